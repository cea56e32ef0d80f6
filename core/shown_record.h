#pragma once
// The record on a record form's record panel, as one thing: whether it is a
// new record being typed, a stored record or none; the key it is stored
// under and its content as read or last saved (what a save or a delete
// compares with); the values the screen showed then, against which the
// clerk's pending change is weighed; the form's place among its records
// (where the moves step from and what the print panel names); and the
// record the 查詢 list stands on when it is read again.
//
// What the screen shows is kept apart from what is stored, as a
// QDataWidgetMapper with a manual submit keeps the pending edit apart from
// its model: a value the program itself puts on the record after a load
// (a flag it stored, a number it issued) goes to the stored side and to the
// screen at once, so it is never the clerk's change and never undoes one.

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct RecordContent;  // core/document.h

// Where a form's screen values (RecordForm::recordSnapshot) hold a one-row
// side table's values, by column: keyed apart from every column name.
inline QString sideRowsKey(const QString &table) { return QStringLiteral("\x01side ") + table; }

class ShownRecord {
public:
    enum class Kind { None, New, Stored };

    ShownRecord();
    ~ShownRecord();
    ShownRecord(const ShownRecord &) = delete;
    ShownRecord &operator=(const ShownRecord &) = delete;

    Kind kind() const { return m_kind; }
    bool isStored() const { return m_kind == Kind::Stored; }
    bool isNew() const { return m_kind == Kind::New; }
    bool isNone() const { return m_kind == Kind::None; }

    // 新增 or 修改: the record panel's mode, whatever panel is in front.
    const QString &mode() const { return m_mode; }
    void setMode(const QString &modeWord) { m_mode = modeWord; }

    // The stored key and content; empty / null unless a stored record is shown.
    const QString &key() const { return m_key; }
    const RecordContent *content() const { return m_content.get(); }

    // Where the form stands among its records: the stored record's key, or
    // what a new record or a failed show stands on (the newest, the key asked
    // for).
    const QString &place() const { return m_place; }
    void standOn(const QString &key) { m_place = key.trimmed(); }
    // Its position among the records and their count, as the move that
    // reached `key` found it: asked once, right after that move.
    void holdPosition(const QString &key, std::pair<int, int> position)
    {
        m_position = std::make_pair(key.trimmed(), position);
    }
    // The move that held it did not land.
    void dropPosition() { m_position.reset(); }
    std::optional<std::pair<int, int>> takePosition(const QString &key)
    {
        const auto held = std::exchange(m_position, std::nullopt);
        if (held && held->first.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return held->second;
        return std::nullopt;
    }

    // The key the 查詢 list stands on when it is read again (the record last
    // opened from it, saved or deleted); empty: its first row.
    const QString &listKey() const { return m_listKey; }
    void setListKey(const QString &key) { m_listKey = key.trimmed(); }

    // A new record started: nothing stored, `screen` as its boxes stand.
    void startNew(const QVariantMap &screen);
    // A stored record being shown, read under `key` (its boxes are filled
    // next; markClean once they show it).
    void showStored(const QString &key, RecordContent content);
    // Nothing on the record panel (a show that failed, an empty table): no
    // change to weigh, nothing to save over or delete.
    void clear();
    // A save wrote the record under `key`: `written` is what the store wrote
    // (columns it did not write keep what was read); the screen as it now
    // stands is no change.
    void saved(const QString &key, const RecordContent &written, const QVariantMap &screen);

    // Whether the screen differs from what was last shown, started or saved.
    bool changed(const QVariantMap &screen) const { return m_clean && screen != *m_clean; }
    // The screen as it now stands is no change.
    void markClean(const QVariantMap &screen);

    // The program put `value` into the record's `column` (of the one-row
    // side table `sideTable`, when named) beside its save, or read it anew
    // as stored: it goes to the stored content and, through `show`, to the
    // screen, where it is no change; `screen` gives the values as the boxes
    // show them. Every other value the write moved with it (a total) is the
    // program's too, where the clerk had left it as it was: the clerk's
    // changes stay changes.
    void putStored(const QString &column, const QVariant &value, const QString &sideTable,
                   const std::function<void()> &show, const std::function<QVariantMap()> &screen);

    // The leave check let the screen go as it stands (a loader that then
    // replaces a changed record asks whether it did).
    void left(const QVariantMap &screen) { m_left = screen; }
    bool wasLeft(const QVariantMap &screen) const { return !changed(screen) || (m_left && *m_left == screen); }

private:
    Kind m_kind = Kind::None;
    QString m_mode;
    QString m_key;
    std::unique_ptr<RecordContent> m_content;
    QString m_place;
    std::optional<std::pair<QString, std::pair<int, int>>> m_position;
    QString m_listKey;
    std::optional<QVariantMap> m_clean;
    std::optional<QVariantMap> m_left;
};
