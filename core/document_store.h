#pragma once
// The records side of a numbered document: a header row and its line rows,
// declared once per document. Moves in number order, reading a document
// whole, issuing the next number, saving (new, edited, renamed) and copying
// in one transaction, and the guarded delete. The shared rules live here:
// lines rewritten in sheet order, a number issued at save when none was
// given, a clash on a number the program chose moving on to the next free
// one, a typed number that exists refused, effects taken from the stored
// rows inside the transaction. Failures come back as DbError with the text
// the form shows.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/document.h"
#include "core/record_form.h"
#include "core/record_form_store.h"
#include "core/stored_record_check.h"
#include "platform/db/db.h"

// A further line table: its lines are renumbered 1..n in sheet order on
// every save, move with a rename and go with a delete.
struct LineTableSpec {
    QString table;
    QString keyColumn;  // empty: the document's key column
    QString sequenceColumn = QStringLiteral("序");
    QStringList columns;  // written from each line (key and sequence apart)
    QStringList numericColumns;
};

// A table holding one row per document beside the header: every save
// rewrites the row from Document::sideRows (a row is written even when the
// document gives no values), a rename moves it, a delete removes it. A
// document stored without the row reads back with every column empty.
struct SideTableSpec {
    QString table;
    QString keyColumn;    // empty: the document's key column
    QStringList columns;  // written (key apart)
    QStringList numericColumns;
};

// A header column that other forms set after the document was saved: a new
// document writes it, an edit keeps the stored value unless the form changed
// it. Without a shownKey an edit never writes it; with one, an edit writes
// it only when the header's value differs from header[shownKey], the value
// the document was shown with (read fills it). What an edit reports it
// wrote (SaveRequest::written) holds the column as stored once the save is
// done, under shownKey too.
struct KeptColumn {
    QString column;
    QString shownKey;
};

// A table whose rows go with the document when it is deleted (print work
// rows, rows that exist only for it).
struct DeleteAlsoTable {
    QString table;
    QString column;
};

struct DocumentStoreSpec {
    QString table;       // "報價資料"
    QString keyColumn;   // "報價單號"
    QStringList columns;  // header columns the save writes (key first)
    QStringList numericColumns;
    QList<QPair<QString, QString>> requiredColumns;  // (column, refusal): not blank
    QList<QPair<QString, QString>> dateColumns;      // (column, refusal): padded and checked
    QString dateColumn;  // the document date a copy sets
    // The order of the moves and of the newest document: these columns, the
    // key last (invoices: 建檔日期, 建檔時間, 發票號碼); empty: the key alone.
    // A step from a document deleted elsewhere lands on the newest, or on its
    // neighbour when the caller gives where it stood (docstore::move).
    QStringList moveOrder;

    QString lineTable;        // empty: a document without lines
    QString lineKeyColumn;    // the lines' document number
    QString sequenceColumn = QStringLiteral("序");
    QStringList lineColumns;  // written from each line (key and sequence apart)
    QStringList lineNumericColumns;
    // Lines renumbered 1..n in sheet order on every save (the default), or
    // kept under their stored sequence (other rows name them): a line given
    // with its sequence is updated in place, a new one takes the next free
    // sequence, a stored one no longer given is deleted, and the columns
    // outside lineColumns stay as stored.
    bool stableSequence = false;
    // With stableSequence: the values a new line is inserted with in the
    // columns outside lineColumns (received marks the sheet never writes).
    QVariantMap newLineValues;
    // With stableSequence: throws to refuse removing the stored line `seq`
    // of the document `number` (other rows still name it). Runs after the
    // rename cascade, so `number` is the number the document is saved under.
    std::function<void(db::Connection &c, const QString &number, int seq)> lineRemovalGuard;
    // With stableSequence: the greatest sequence of the document `number`
    // that rows elsewhere name (0 for none). A new line takes a sequence
    // above it as well as above the stored lines', so a sequence is never
    // issued again while something names it.
    std::function<int(db::Connection &c, const QString &number)> namedSequenceFloor;

    // Further line sheets and one-row side records (Document::sideLines,
    // Document::sideRows), written in the same transaction as the header.
    std::vector<LineTableSpec> moreLineTables;
    std::vector<SideTableSpec> sideTables;
    // Header columns an edit save leaves as stored.
    std::vector<KeptColumn> keptOnEdit;
    // Columns of the header, the lines and the side tables that a save
    // writes but not from the screen (what the effects set, what the store
    // derives): never compared with what the screen read. The key, the
    // keptOnEdit columns and a renumbered sequence are not compared either.
    QStringList notCompared;

    // Numbering: the prefix of the next number (a month or a day of the
    // document), the serial's width; or a hook of its own (numbers within
    // ranges of their own). `numberWidth` is the written width a copy's
    // number must keep to.
    std::function<QString(const QVariantMap &header)> numberPrefix;
    int serialWidth = 4;
    int numberWidth = 9;
    // The hook gives only free numbers, or none when it has none left: a clash
    // on a proposed number then fails as a duplicate.
    std::function<QString(db::Connection &c, const QVariantMap &header)> nextNumber;
    // A prefix whose serials are used up (a day past its 999th number):
    // empty, the issued number widens past numberWidth; otherwise the save
    // stops with this text under numberingErrorTitle and nothing is written.
    QString serialsUsedUpText;

    // A confirmed rename rewrites these copies of the number, in order.
    std::vector<KeyCopyTable> renameCascade;
    // Throws to refuse a rename of the stored document `oldNumber`.
    std::function<void(db::Connection &c, const QString &oldNumber)> renameGuard;

    // Effects on other tables, always from the stored rows inside the save's
    // or delete's transaction: undo runs on the stored document before it is
    // rewritten or deleted, apply on the document as just stored.
    std::function<void(db::Connection &c, const QString &number)> undoEffects;
    std::function<void(db::Connection &c, const QString &number)> applyEffects;
    // Throws to refuse a save after the stored effects were undone (a stock
    // check sees what the document itself held).
    std::function<void(db::Connection &c, const Document &doc)> checkBeforeSave;

    // Delete: refused while a guard table names the number, or when the hook throws.
    std::vector<GuardTable> deleteGuards;
    QString deleteRefusalText;
    std::function<void(db::Connection &c, const QString &number)> deleteGuard;
    std::vector<DeleteAlsoTable> deleteAlso;

    // Rows of the document's own that the tables above do not cover,
    // written after the lines of every save from the document as given.
    std::function<void(db::Connection &c, const QString &number, const Document &doc)> writeSideRows;

    // A copy starts from the given document with these header values; the
    // hook then runs on the stored copy (rows copied from the stored source,
    // values derived from the copy's date).
    QVariantMap copyResets;
    std::function<void(db::Connection &c, const QString &sourceNumber, const QString &copyNumber)> afterCopy;

    QString duplicateText;    // "報價單號重複!"
    QString emptyKeyText;     // "「報價單號」欄位不可為空白!"
    QString numberingErrorTitle;  // a database error while issuing a number is shown under it
};

namespace docstore {

// A value as a store writes it into a text column: storable and trimmed.
QString storableText(const QVariant &value);
// A row's `columns` as a store writes them: those among `numbers` by their
// leading number (ValueNumber), every other one as storableText.
QVariantMap storableRow(const QVariantMap &given, const QStringList &columns, const QStringList &numbers = {});
// A column list written as one space-separated line.
QStringList columnList(const char *words);
// Within the bound values every engine takes in one statement.
inline constexpr int kValuesPerStatement = 999;
// A values list of `rows` rows, each as wide as `typedBy`. The first row's
// values are typed by the columns `typedBy` names in `table` (left as given
// where a name is empty), so the server compares and stores them as those
// columns do and walks their indexes; the file takes each value as given.
QString typedValues(const QString &table, const QStringList &typedBy, qsizetype rows);
// Stored rows of the document `number` (its `keyColumn`) rewritten in place,
// several to a statement: `values` holds each row's `sequenceColumn` value
// and then its values in the order of `columns`, row after row.
void updateRows(db::Connection &c, const QString &table, const QString &keyColumn, const QString &sequenceColumn,
                const QString &number, const QStringList &columns, const QVariantList &values);

// The newest and the moves, in moveOrder (or key order).
std::optional<QString> newestNumber(const DocumentStoreSpec &s);
// First/last: none only when there is no document. Previous/next: none at the limit.
// A step from a document deleted elsewhere lands on its neighbour at
// `shownPlace` (its moveOrder values as it was shown), or on the newest
// when no place is given.
std::optional<QString> move(const DocumentStoreSpec &s, const QString &directionWord, const QString &current,
                            const QVariantList &shownPlace = {});
// The move in the shape of the forms' move routines (masterstore::moveCode):
// 0 moved or nothing to do, 1 at the end of the list (`current` unchanged).
int moveNumber(const DocumentStoreSpec &s, QString &current, const QString &directionWord);
// The header by column and the lines in sequence order; every further line
// table and side table under its name (empty when none is stored), and the
// shown values of the kept columns.
std::optional<Document> read(const DocumentStoreSpec &s, const QString &number);
bool exists(db::Connection &c, const DocumentStoreSpec &s, const QString &number);

// The next free number for a document with this header (its prefix hook
// reads the header); empty when none can be made.
QString nextNumber(db::Connection &c, const DocumentStoreSpec &s, const QVariantMap &header);
QString nextNumber(const DocumentStoreSpec &s, const QVariantMap &header);

// Saves the document and returns the number used. New: the header's number,
// issued here when empty; a number the program chose (request.keyWasProposed
// or issued here) moves on to the next free one when another workstation
// took it, a typed one that exists is refused. Edit: the document stored
// under request.oldCode, renamed to the header's number only when
// request.renameConfirmed; a document deleted meanwhile is reported, one no
// longer request.shown refused (RecordOvertaken) before anything is written.
// request.written, when given, receives the document as written.
// `lineSequences`, when given, receives the sequence each line was stored
// under, in the order of doc.lines.
QString save(const DocumentStoreSpec &s, const Document &doc, const SaveRequest &request,
             QList<int> *lineSequences = nullptr);
// The same save inside the caller's transaction on `c` (several documents
// written together); the caller commits or rolls back.
QString save(db::Connection &c, const DocumentStoreSpec &s, const Document &doc, const SaveRequest &request,
             QList<int> *lineSequences = nullptr);

// The refusal of a copy under this number and date, or empty text when both
// will do: not empty, within the written width, not in use, a valid date.
QString copyRefusal(const DocumentStoreSpec &s, const QString &number, const QString &date);
// Stores `doc` as a new document under the number and date, with the copy
// resets; the checks of copyRefusal run again inside the save.
QString copy(const DocumentStoreSpec &s, const Document &doc, const QString &number, const QString &date);

// Deletes the document, its lines, side rows and the rows of deleteAlso in one
// transaction, after the guards; a number that is not stored is reported,
// and with `shown` a document that is no longer what it holds is refused
// (RecordOvertaken).
void remove(const DocumentStoreSpec &s, const QString &number, const Document *shown = nullptr);

// What a save or delete compares of the stored document with the screen's:
// the header, side rows and lines as the save writes them from the screen.
recordcheck::Shape comparedShape(const DocumentStoreSpec &s);

}  // namespace docstore

// A document store as one declaration: its tables and rules, and the
// operations over them. A store declares one (store() beside its tables)
// and keeps as functions of its own only what differs from these.
class DocumentStore {
public:
    explicit DocumentStore(DocumentStoreSpec declaration) : m_spec(std::move(declaration)) {}
    const DocumentStoreSpec &definition() const { return m_spec; }

    std::optional<QString> newestNumber() const { return docstore::newestNumber(m_spec); }
    std::optional<QString> move(const QString &directionWord, const QString &current,
                                const QVariantList &shownPlace = {}) const
    {
        return docstore::move(m_spec, directionWord, current, shownPlace);
    }
    int moveNumber(QString &current, const QString &directionWord) const
    {
        return docstore::moveNumber(m_spec, current, directionWord);
    }
    std::optional<Document> read(const QString &number) const { return docstore::read(m_spec, number); }
    QString save(const Document &doc, const SaveRequest &request, QList<int> *lineSequences = nullptr) const
    {
        return docstore::save(m_spec, doc, request, lineSequences);
    }
    void remove(const QString &number, const Document *shown = nullptr) const
    {
        docstore::remove(m_spec, number, shown);
    }
    QString nextNumber(const QVariantMap &header = {}) const { return docstore::nextNumber(m_spec, header); }

private:
    DocumentStoreSpec m_spec;
};
