#pragma once
// A store failure that names the title its message is shown under, where the
// title of the operation that met it would mislead (a code that could not be
// issued is not a failed save). The forms show any other DbError under the
// operation's own title.

#include "platform/db/db.h"
#include "platform/ui/msgbox.h"

#include <utility>

class TitledDbError : public DbError {
public:
    TitledDbError(const QString &title, const DbError &cause) : DbError(cause), m_title(title) {}
    TitledDbError(const QString &title, const QString &text, int nativeCode = 0)
        : DbError(text, nativeCode), m_title(title)
    {
    }
    // A refusal shown with its own icon (a warning rather than a failure).
    TitledDbError(const QString &title, const DbError &cause, int icon) : TitledDbError(title, cause)
    {
        m_icon = icon;
    }
    QString title() const { return m_title; }
    int icon() const { return m_icon; }

private:
    QString m_title;
    int m_icon = 0;
};

// A save refused because of one line of the document (`row`, 1-based in
// sheet order): the form shows the text and puts the focus on that line.
class LineRefusal : public TitledDbError {
public:
    LineRefusal(int row, const QString &text, const QString &title = QString(), int icon = 0)
        : TitledDbError(title, DbError(text), icon), m_row(row)
    {
    }
    int row() const { return m_row; }

private:
    int m_row;
};

// A save refused because of one column's value (a blank it requires): the
// form shows the text and puts the focus in that column's box, its text
// selected, for the value to be typed there.
class FieldRefusal : public TitledDbError {
public:
    FieldRefusal(const QString &column, const QString &text) : TitledDbError(QString(), DbError(text)), m_column(column) {}
    QString column() const { return m_column; }

private:
    QString m_column;
};

// A save or delete refused because the record is no longer what its screen
// read: another workstation changed it, or deleted or renumbered it (gone():
// nothing is stored under the key it was read with, which cannot tell the
// two apart, so the words name both as the 查詢 list's do). Nothing was
// written; the form shows the stored record again, or the newest where it
// is gone. The words say so after the written sentence, for the clerk's
// change is about to leave the screen.
enum class OvertakenWork { Save, Delete };

inline const QString kChangedElsewhereMessage = QStringLiteral(
    "此筆資料已被其他使用者修改, 請重新載入!\n您這次的修改沒有儲存; 按「確定」後畫面將換成目前儲存的資料。");
inline const QString kDeletedElsewhereMessage = QStringLiteral(
    "此筆資料已被其他使用者刪除或更改代號!\n您這次的修改沒有儲存; 按「確定」後畫面將改為顯示最新的一筆資料。");
inline const QString kChangedBeforeDeleteMessage = QStringLiteral(
    "此筆資料已被其他使用者修改, 請重新載入!\n此筆資料沒有刪除; 按「確定」後畫面將換成目前儲存的資料。");
inline const QString kDeletedBeforeDeleteMessage =
    QStringLiteral("此筆資料已被其他使用者刪除或更改代號!\n按「確定」後畫面將改為顯示最新的一筆資料。");

inline QString OvertakenMessage(bool gone, OvertakenWork work)
{
    if (work == OvertakenWork::Delete)
        return gone ? kDeletedBeforeDeleteMessage : kChangedBeforeDeleteMessage;
    return gone ? kDeletedElsewhereMessage : kChangedElsewhereMessage;
}

class RecordOvertaken : public DbError {
public:
    explicit RecordOvertaken(bool gone, OvertakenWork work = OvertakenWork::Save)
        : DbError(OvertakenMessage(gone, work)), m_gone(gone), m_work(work)
    {
    }
    bool gone() const { return m_gone; }
    OvertakenWork work() const { return m_work; }

private:
    bool m_gone;
    OvertakenWork m_work;
};

// Runs a delete, or its check of the stored record: refused as overtaken,
// it says so in a delete's words.
template <class Delete>
void AsDelete(Delete &&remove)
{
    try {
        remove();
    } catch (const RecordOvertaken &e) {
        if (e.work() == OvertakenWork::Delete)
            throw;
        throw RecordOvertaken(e.gone(), OvertakenWork::Delete);
    }
}

// The title to show a store error under: its own when it names one, else `fallback`.
inline QString ErrorTitle(const DbError &e, const QString &fallback)
{
    const auto *titled = dynamic_cast<const TitledDbError *>(&e);
    return titled && !titled->title().isEmpty() ? titled->title() : fallback;
}

// The icon to show a store error with: its own when it names one, else `fallback`.
inline int ErrorIcon(const DbError &e, int fallback)
{
    const auto *titled = dynamic_cast<const TitledDbError *>(&e);
    return titled && titled->icon() != 0 ? titled->icon() : fallback;
}

// Runs a delete. Its refusal because other records still name the row
// (`refusal`) is a warning under "警告" with the exclamation icon, not a
// failed delete; any other error passes as it is.
template <class Delete>
void WarnOfRefusal(const QString &refusal, Delete &&remove)
{
    try {
        remove();
    } catch (const DbError &e) {
        if (e.text() == refusal)
            throw TitledDbError(QStringLiteral("警告"), e, vbExclamation);
        throw;
    }
}
