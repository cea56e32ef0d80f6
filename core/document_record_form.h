#pragma once
// A record form over a document store without lines (finished-goods
// receipts and issues, the invoice registers): the newest number, the moves,
// the reading, the number proposal, the save and the delete all come from
// the document's DocumentStore (core/document_store.h), so the store
// keeps its numbering, effects and checks and the form only its screen.
//
// A form may keep its numbers in memory (keepsKeyList): read when the
// newest document is shown (the first showing, 修改, after a delete) and
// after a renumbering, not after a new document is saved; the moves step a
// cursor through them without a query (core/kept_numbers.h says when they
// read them again), the status bar shows the cursor's place and the count,
// and a document opened by number (the query list) puts the cursor on it,
// or past the end when the numbers read lack it. With no number held the
// moves do nothing. Without a kept list every move asks the
// store, and a step from a document deleted elsewhere lands on its
// neighbour in the store's move order, where it stood when it was shown.

#include <optional>

#include "core/document_store.h"
#include "core/kept_numbers.h"
#include "core/record_form.h"

class DocumentRecordForm : public RecordForm {
    Q_OBJECT
public:
    // `store` must outlive the form (the stores declare theirs once).
    DocumentRecordForm(RecordFormSpec definition, const DocumentStore &store, bool keepsKeyList,
                       QWidget *parent = nullptr);

    const DocumentStore &store() const { return m_store; }
    const KeyList &keyList() const { return m_numbers.keys(); }

protected:
    std::optional<QString> storeNewestCode() override;
    std::optional<QString> storeMove(const QString &directionWord, const QString &current) override;
    std::optional<QVariantMap> storeRead(const QString &code) override;
    QString storeProposeCode() override;
    QString storeSave(const QVariantMap &values, const SaveRequest &request) override;
    void storeDelete(const QString &code, const Document *shown) override;
    std::optional<std::pair<int, int>> storePosition(const QString &code) override;
    bool canMove() const override;
    void forgetMoves() override;
    // Forms that override it call this class's version first.
    void afterSaved(bool isNew) override;

private:
    const DocumentStore &m_store;
    const bool m_keepsKeys;
    KeptNumbers m_numbers;
    // The document last read and its values in the store's move order.
};
