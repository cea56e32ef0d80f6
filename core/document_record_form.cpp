#include "core/document_record_form.h"

#include <QLabel>

DocumentRecordForm::DocumentRecordForm(RecordFormSpec definition, const DocumentStoreSpec &store, bool keepsKeyList,
                                       QWidget *parent)
    : RecordForm(std::move(definition), parent), m_store(store), m_keepsKeys(keepsKeyList)
{
}

std::optional<QString> DocumentRecordForm::storeNewestCode()
{
    if (!m_keepsKeys)
        return docstore::newestNumber(m_store);
    if (m_keepKeysOnce) {
        m_keepKeysOnce = false;
        if (m_keys.count() == 0)
            return std::nullopt;
        return m_keys.at(m_keys.count() - 1);
    }
    m_keys.load({QStringLiteral("select [%1] from [%2] order by [%1]").arg(m_store.keyColumn, m_store.table), {}});
    return m_keys.last();
}

std::optional<QString> DocumentRecordForm::storeMove(const QString &directionWord, const QString &current)
{
    if (!m_keepsKeys) {
        const bool shown = current.trimmed().compare(m_shownNumber, Qt::CaseInsensitive) == 0;
        return docstore::move(m_store, directionWord, current, shown ? m_shownPlace : QVariantList());
    }
    if (directionWord == kMoveFirst)
        return m_keys.first();
    if (directionWord == kMoveLast)
        return m_keys.last();
    if (directionWord == kMovePrevious)
        return m_keys.previous();
    if (directionWord == kMoveNext)
        return m_keys.next();
    return std::nullopt;
}

std::optional<QVariantMap> DocumentRecordForm::storeRead(const QString &code)
{
    // Every showing but one reads the number under the cursor; the one that
    // does not (a document opened by number) moves the cursor to it.
    if (m_keepsKeys && m_keys.isLoaded() && code.compare(m_keys.current().trimmed(), Qt::CaseInsensitive) != 0)
        m_keys.find(code);
    const std::optional<Document> doc = docstore::read(m_store, code);
    if (!doc)
        return std::nullopt;
    m_shownNumber = code.trimmed();
    m_shownPlace.clear();
    for (const QString &column : m_store.moveOrder)
        m_shownPlace << doc->header.value(column);
    return doc->header;
}

QString DocumentRecordForm::storeProposeCode() { return docstore::nextNumber(m_store, recordValues()); }

QString DocumentRecordForm::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    return docstore::save(m_store, Document{values, {}}, request);
}

void DocumentRecordForm::storeDelete(const QString &code) { docstore::remove(m_store, code); }

std::optional<std::pair<int, int>> DocumentRecordForm::storePosition(const QString &code)
{
    Q_UNUSED(code);
    if (!m_keepsKeys || !m_keys.isLoaded())
        return std::nullopt;
    return std::pair{m_keys.position(), m_keys.count()};
}

bool DocumentRecordForm::canMove() const { return !m_keepsKeys || m_keys.count() > 0; }

void DocumentRecordForm::afterSaved(bool isNew)
{
    if (isNew)
        m_keepKeysOnce = m_keepsKeys;
}

void DocumentRecordForm::onModeChanged(const QString &modeWord)
{
    // Past the end the cursor has no place to show.
    if (modeWord == kModeEdit && m_keys.pastEnd())
        statusPanel(2)->clear();
}
