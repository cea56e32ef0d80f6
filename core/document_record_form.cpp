/*
 * Passes the record form's questions on to a DocumentStore, with documents that have a header and
 * no lines. Moves, the newest number and the position go either to the store or to the numbers
 * kept in m_numbers, as m_keepsKeys decides once for the form's life. storeRead tells the kept
 * numbers which document is on screen, so later moves start from there.
 */
#include "core/document_record_form.h"

#include <QLabel>

DocumentRecordForm::DocumentRecordForm(RecordFormSpec definition, const DocumentStore &store, bool keepsKeyList,
                                       QWidget *parent)
    : RecordForm(std::move(definition), parent), m_store(store), m_keepsKeys(keepsKeyList), m_numbers(store.definition())
{
}

std::optional<QString> DocumentRecordForm::storeNewestCode()
{
    return m_keepsKeys ? m_numbers.newest() : m_store.newestNumber();
}

std::optional<QString> DocumentRecordForm::storeMove(const QString &directionWord, const QString &current)
{
    if (!m_keepsKeys) {
        // From the document shown, as stored: where it stood still places a
        // move from it once another workstation deleted it.
        QVariantList shownPlace;
        // The place is filled only when the move starts from the record on screen, compared
        // without regard to case. Otherwise it stays empty, and a start number no longer stored
        // leads the store to its newest document.
        const ShownRecord &shown = record();
        if (shown.isStored() && shown.content() && current.trimmed().compare(shown.key(), Qt::CaseInsensitive) == 0)
            for (const QString &column : m_store.definition().moveOrder)
                shownPlace << shown.content()->header.value(column);
        return m_store.move(directionWord, current, shownPlace);
    }
    return m_numbers.move(directionWord, current);
}

void DocumentRecordForm::forgetMoves()
{
    if (m_keepsKeys)
        m_numbers.forget();
}

std::optional<QVariantMap> DocumentRecordForm::storeRead(const QString &code)
{
    const std::optional<Document> doc = m_store.read(code);
    // Told even when the read found nothing, so the cursor follows the number asked for.
    if (m_keepsKeys)
        m_numbers.showing(code);
    if (!doc)
        return std::nullopt;
    return doc->header;
}

QString DocumentRecordForm::storeProposeCode() { return m_store.nextNumber(recordValues()); }

QString DocumentRecordForm::storeSave(const QVariantMap &values, const SaveRequest &request)
{
    return m_store.save(Document{values, {}}, request);
}

void DocumentRecordForm::storeDelete(const QString &code, const Document *shown) { m_store.remove(code, shown); }

std::optional<std::pair<int, int>> DocumentRecordForm::storePosition(const QString &code)
{
    if (!m_keepsKeys)
        return std::nullopt;
    return m_numbers.position(code);
}

// A form without kept numbers can tell only by asking the store, so it permits the move.
bool DocumentRecordForm::canMove() const { return !m_keepsKeys || m_numbers.keys().count() > 0; }

void DocumentRecordForm::afterSaved(bool isNew)
{
    if (isNew && m_keepsKeys)
        m_numbers.keepOnce();
}

