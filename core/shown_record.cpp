#include "core/shown_record.h"

#include <QSet>

#include "core/document.h"

ShownRecord::ShownRecord() = default;
ShownRecord::~ShownRecord() = default;

void ShownRecord::startNew(const QVariantMap &screen)
{
    m_kind = Kind::New;
    m_key.clear();
    m_content.reset();
    markClean(screen);
}

void ShownRecord::showStored(const QString &key, RecordContent content)
{
    m_kind = Kind::Stored;
    m_key = key.trimmed();
    m_place = m_key;
    m_content = std::make_unique<RecordContent>(std::move(content));
    m_clean.reset();
    m_left.reset();
}

void ShownRecord::clear()
{
    m_kind = Kind::None;
    m_key.clear();
    m_content.reset();
    m_clean.reset();
    m_left.reset();
}

void ShownRecord::saved(const QString &key, const RecordContent &written, const QVariantMap &screen)
{
    if (!m_content || m_kind != Kind::Stored) {
        m_content = std::make_unique<RecordContent>(written);
    } else {
        // Columns the save left as stored keep what was read.
        for (auto it = written.header.cbegin(); it != written.header.cend(); ++it)
            m_content->header.insert(it.key(), it.value());
        m_content->lines = written.lines;
        for (auto it = written.sideLines.cbegin(); it != written.sideLines.cend(); ++it)
            m_content->sideLines.insert(it.key(), it.value());
        for (auto it = written.sideRows.cbegin(); it != written.sideRows.cend(); ++it)
            m_content->sideRows.insert(it.key(), it.value());
    }
    m_kind = Kind::Stored;
    if (!key.trimmed().isEmpty())
        m_key = key.trimmed();
    m_place = m_key;
    markClean(screen);
}

void ShownRecord::markClean(const QVariantMap &screen)
{
    m_clean = screen;
    m_left.reset();
}

namespace {

// Takes into `clean` each value the program's write moved (from `before`
// to `after`) that the clerk had left as it was.
void takeMoved(QVariantMap &clean, const QVariantMap &before, const QVariantMap &after)
{
    QSet<QString> keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        keys.insert(it.key());
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        keys.insert(it.key());
    for (const QString &k : keys) {
        const QVariant was = before.value(k);
        const QVariant now = after.value(k);
        if (was == now)
            continue;
        if (was.typeId() == QMetaType::QVariantMap || now.typeId() == QMetaType::QVariantMap) {
            QVariantMap side = clean.value(k).toMap();
            takeMoved(side, was.toMap(), now.toMap());
            clean.insert(k, side);
        } else if (clean.value(k) == was) {
            clean.insert(k, now);
        }
    }
}

}  // namespace

void ShownRecord::putStored(const QString &column, const QVariant &value, const QString &sideTable,
                            const std::function<void()> &show, const std::function<QVariantMap()> &screen)
{
    if (m_content) {
        if (sideTable.isEmpty())
            m_content->header.insert(column, value);
        else
            m_content->sideRows[sideTable].insert(column, value);
    }
    if (!m_clean) {
        show();
        return;
    }
    const QVariantMap before = screen();
    show();
    const QVariantMap after = screen();
    // What the write moved beside its own value (a total) is the
    // program's where the clerk had left it as it was.
    takeMoved(*m_clean, before, after);
    // Its own value now shows as stored, whatever stood there before; a
    // value no box shows (a printed mark) has nothing to weigh.
    if (sideTable.isEmpty()) {
        if (after.contains(column))
            m_clean->insert(column, after.value(column));
    } else {
        const QString side = sideRowsKey(sideTable);
        const QVariantMap shown = after.value(side).toMap();
        if (shown.contains(column)) {
            QVariantMap row = m_clean->value(side).toMap();
            row.insert(column, shown.value(column));
            m_clean->insert(side, row);
        }
    }
}
