/*
 * Reads, saves, copies and deletes numbered documents in the tables a DocumentStoreSpec describes,
 * so the SQL is built from the spec's table and column names. Saves and copies meet in saveIn: it
 * checks the document, settles its number, writes header, lines and side tables, and then runs the
 * effects hook. An edit first undoes the old effects and rewrites what was stored. The overloads
 * that open their own connection for writing put the work in one transaction and commit at the
 * end, so a refusal thrown midway leaves nothing committed. Values are passed as parameters, cut
 * into statements by kValuesPerStatement.
 */
#include "core/document_store.h"

#include <algorithm>
#include <cmath>

#include "core/numbering.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "core/text_helpers.h"

namespace docstore {

namespace {

// Only puts quotes around the name; a quote inside it is not doubled, so names must come from the
// spec and not from input.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

MasterStoreSpec keyed(const DocumentStoreSpec &s) { return MasterStoreSpec::keyed(s.table, s.keyColumn); }

QVariant storable(const QStringList &numeric, const QVariantMap &values, const QString &column)
{
    return masterstore::storableValue(numeric, values, column);
}

QString trimmedText(const QVariant &v) { return StorableText(v.toString()).trimmed(); }

// The form's checks made again, whoever calls: required values, dates
// padded (written back) and valid, numbers numbers.
void checkDocument(const DocumentStoreSpec &s, Document &doc)
{
    // Texts are trimmed before the test, so a value of blanks counts as missing.
    for (const auto &[col, refusal] : s.requiredColumns)
        if (trimmedText(doc.header.value(col)).isEmpty())
            throw DbError(refusal);
    for (const auto &[col, refusal] : s.dateColumns) {
        const QString date = PadRocDateText(trimmedText(doc.header.value(col)), 7);
        if (CheckRocDate(date) != 0)
            throw DbError(refusal);
        // The padded form replaces the typed one, so the header that is written and compared holds
        // full-length dates. This is why saveIn works on a copy of the document.
        doc.header.insert(col, date);
    }
    // The converted values are dropped here and in the loops below; the call is made for its
    // refusal, before anything is written. The insert and update code converts again.
    for (const QString &col : s.numericColumns)
        storable(s.numericColumns, doc.header, col);
    for (const QVariantMap &line : doc.lines)
        for (const QString &col : s.lineNumericColumns)
            storable(s.lineNumericColumns, line, col);
    for (const LineTableSpec &t : s.moreLineTables)
        for (const QVariantMap &line : doc.sideLines.value(t.table))
            for (const QString &col : t.numericColumns)
                storable(t.numericColumns, line, col);
    for (const SideTableSpec &t : s.sideTables)
        for (const QString &col : t.numericColumns)
            storable(t.numericColumns, doc.sideRows.value(t.table), col);
}

// A side or line table that names no key column of its own is keyed by a column of the header
// key's name.
QString keyOf(const DocumentStoreSpec &s, const QString &own) { return own.isEmpty() ? s.keyColumn : own; }

void insertValues(db::Connection &c, const QString &table, const QStringList &keyColumns, const QVariantList &keys,
                  const QStringList &columns, const QStringList &numeric, const QVariantMap &values)
{
    QStringList cols, marks;
    // The parameters start with the keys, so the key columns have to be listed first and in the
    // same order; the loops below keep to that.
    QVariantList params = keys;
    for (const QString &col : keyColumns) {
        cols << quoted(col);
        marks << QStringLiteral("?");
    }
    for (const QString &col : columns) {
        cols << quoted(col);
        marks << QStringLiteral("?");
        params << storable(numeric, values, col);
    }
    c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(quoted(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              params);
}

// Rows added to `table`, their values one row after another, each in the
// order of `columns`, several rows to a statement: a save of many lines
// makes a few round trips to a server, not one a line.
void insertRows(db::Connection &c, const QString &table, const QStringList &columns, const QVariantList &values)
{
    const qsizetype width = columns.size();
    if (values.isEmpty() || width == 0)
        return;
    QStringList cols;
    for (const QString &col : columns)
        cols << quoted(col);
    const QString head = QStringLiteral("insert into %1 (%2) values ").arg(quoted(table), cols.join(QLatin1Char(',')));
    const QString row = QStringLiteral("(") + QStringList(width, QStringLiteral("?")).join(QLatin1Char(','))
                        + QStringLiteral(")");
    // Counts values, not rows, and is a whole number of rows. With a limit of 1000 and 12 columns
    // it is 83 rows, 996 values. A row wider than the limit still goes out, alone.
    const qsizetype perStatement = std::max<qsizetype>(1, kValuesPerStatement / width) * width;
    for (qsizetype from = 0; from < values.size(); from += perStatement) {
        const qsizetype count = std::min(values.size() - from, perStatement);
        // The values hold whole rows, so count divides evenly by the width, in the last and
        // shorter statement too.
        c.execute(head + QStringList(count / width, row).join(QLatin1Char(',')), values.mid(from, count));
    }
}

}  // namespace

// Builds the rows after the word "values", without that word. For table T, columns a and an empty
// name, and two rows it gives (coalesce(?, (select "a" from "T" where 1 = 0)),?),(?,?). The inner
// select finds no row, so it adds no value and only lends the parameter its column's type. An
// empty name leaves its parameter untyped.
QString typedValues(const QString &table, const QStringList &typedBy, qsizetype rows)
{
    if (rows <= 0 || typedBy.isEmpty())
        return {};
    QStringList first;
    for (const QString &col : typedBy)
        first << (col.isEmpty() ? QStringLiteral("?")
                                : QStringLiteral("coalesce(?, (select %1 from %2 where 1 = 0))").arg(quoted(col), quoted(table)));
    const QString row = QStringLiteral("(") + QStringList(typedBy.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QStringLiteral(")");
    QStringList all(rows - 1, row);
    all.prepend(QStringLiteral("(") + first.join(QLatin1Char(',')) + QStringLiteral(")"));
    return all.join(QLatin1Char(','));
}

// Stored rows of the document `number` rewritten in place, several to a
// statement: `values` holds each row's sequence and then its values in the
// order of `columns`, one row after another, joined to the stored rows by
// the sequence. The first row's values are typed by their columns (a value
// or the column's empty read), so the server infers every value's type
// from its column, as for one row's "set column = ?", and the file stores
// each value as given. Row triggers fire once for each row named.
void updateRows(db::Connection &c, const QString &table, const QString &keyColumn, const QString &sequenceColumn,
                const QString &number, const QStringList &columns, const QVariantList &values)
{
    if (values.isEmpty() || columns.isEmpty())
        return;
    // A few rows cost the file less one a statement than batched behind the
    // typed first row, and the server hardly more.
    constexpr qsizetype kPlainRows = 3;
    const QString t = quoted(table), key = quoted(keyColumn), seq = quoted(sequenceColumn);
    // The sequence is put in front, matching the layout of the values: position 0 names the row,
    // the rest are what is set.
    const QStringList all = QStringList{sequenceColumn} + columns;
    const qsizetype width = all.size();
    // One parameter fewer than the limit, as the document's number is added to the statement.
    const qsizetype perStatement = std::max<qsizetype>(1, (kValuesPerStatement - 1) / width) * width;
    for (qsizetype from = 0; from < values.size(); from += perStatement) {
        const qsizetype count = std::min(values.size() - from, perStatement);
        QStringList sets;
        if (count <= kPlainRows * width) {
            for (const QString &col : columns)
                sets << quoted(col) + QStringLiteral(" = ?");
            const QString plain = QStringLiteral("update %1 set %2 where %3 = ? and %4 = ?")
                                      .arg(t, sets.join(QLatin1Char(',')), key, seq);
            // The parameters follow the placeholders: the new values first, then the number, then
            // the sequence that stood at the front of the row.
            for (qsizetype at = from; at < from + count; at += width)
                c.execute(plain, values.mid(at + 1, width - 1) << number << values.at(at));
            continue;
        }
        // The columns of a values list are named column1, column2 and so on. column1 is the
        // sequence used for the join, so the column at index 1 is set from column2.
        for (qsizetype i = 1; i < width; ++i)
            sets << quoted(all.at(i)) + QStringLiteral(" = \"v\".\"column%1\"").arg(i + 1);
        const QString rows = typedValues(table, all, count / width);
        // The number goes last, because its placeholder stands after those of the values list.
        c.execute(QStringLiteral("update %1 set %2 from (values %3) as \"v\" where %1.%4 = ? and %1.%5 = \"v\".\"column1\"")
                      .arg(t, sets.join(QLatin1Char(',')), rows, key, seq),
                  values.mid(from, count) << number);
    }
}

namespace {

// The stored rows of the document `number` under these sequences deleted,
// several to a statement.
void deleteRows(db::Connection &c, const QString &table, const QString &keyColumn, const QString &sequenceColumn,
                const QString &number, const QList<int> &sequences)
{
    // One place is left for the document's number. An empty list of sequences makes no statement.
    const qsizetype perStatement = kValuesPerStatement - 1;
    for (qsizetype from = 0; from < sequences.size(); from += perStatement) {
        const qsizetype to = std::min(sequences.size(), from + perStatement);
        QVariantList params{number};
        for (qsizetype i = from; i < to; ++i)
            params << sequences.at(i);
        c.execute(QStringLiteral("delete from %1 where %2 = ? and %3 in (%4)")
                      .arg(quoted(table), quoted(keyColumn), quoted(sequenceColumn),
                           QStringList(to - from, QStringLiteral("?")).join(QLatin1Char(','))),
                  params);
    }
}

// The further line tables and side rows of a document whose stored ones (if
// any) are gone: written under `number` from the document as given.
void writeMore(db::Connection &c, const DocumentStoreSpec &s, const Document &doc, const QString &number)
{
    // A row is inserted for each side table even when the document carries none for it; its
    // columns are then made from missing values.
    for (const SideTableSpec &t : s.sideTables)
        insertValues(c, t.table, {keyOf(s, t.keyColumn)}, {number}, t.columns, t.numericColumns,
                     doc.sideRows.value(t.table));
    for (const LineTableSpec &t : s.moreLineTables) {
        QVariantList values;
        // Further lines are numbered afresh from 1 at each save, also where the document's own
        // lines keep stable sequences. Nothing may therefore refer to them by sequence across
        // saves.
        int seq = 0;
        for (const QVariantMap &line : doc.sideLines.value(t.table)) {
            values << number << ++seq;
            for (const QString &col : t.columns)
                values << storable(t.numericColumns, line, col);
        }
        insertRows(c, t.table, QStringList{keyOf(s, t.keyColumn), t.sequenceColumn} + t.columns, values);
    }
}

// Clears by document number alone. An edit that renames passes the old number here and the new one
// to writeMore.
void deleteMore(db::Connection &c, const DocumentStoreSpec &s, const QString &number)
{
    for (const SideTableSpec &t : s.sideTables)
        c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(t.table), quoted(keyOf(s, t.keyColumn))),
                  {number});
    for (const LineTableSpec &t : s.moreLineTables)
        c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(t.table), quoted(keyOf(s, t.keyColumn))),
                  {number});
}

// Whether an edit save writes the header column.
bool editWrites(const DocumentStoreSpec &s, const QVariantMap &header, const QString &column)
{
    // Columns not listed in keptOnEdit are written as the screen has them.
    for (const KeptColumn &k : s.keptOnEdit) {
        if (k.column != column)
            continue;
        // Without the value as first shown there is nothing to tell a user's change from a stale
        // one, so the stored value stays.
        if (k.shownKey.isEmpty() || !header.contains(k.shownKey))
            return false;
        // Written only if the user changed it. Shown as 5 and still 5, the column is left alone
        // even if it is 7 in the table by now; changed to 6, it is written as 6.
        return trimmedText(header.value(column)) != trimmedText(header.value(k.shownKey));
    }
    return true;
}

// Puts the document's own wording on a duplicate key and keeps the native code and the duplicate
// mark for the caller. Other errors pass with their own text.
DbError asDuplicate(const DocumentStoreSpec &s, const DbError &e)
{
    return e.isDuplicateKey() ? DbError(s.duplicateText, e.nativeCode(), true) : e;
}

void insertHeader(db::Connection &c, const DocumentStoreSpec &s, const QVariantMap &header, const QString &number)
{
    QStringList cols, marks;
    QVariantList params;
    for (const QString &col : s.columns) {
        cols << quoted(col);
        marks << QStringLiteral("?");
        // The key comes from the number settled by saveIn; the header may still hold an empty box
        // or a proposal that was taken meanwhile.
        params << (col == s.keyColumn ? QVariant(number) : storable(s.numericColumns, header, col));
    }
    try {
        c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoted(s.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  params);
    } catch (const DbError &e) {
        throw asDuplicate(s, e);
    }
}

// Inserts lines, each under its sequence.
void insertLines(db::Connection &c, const DocumentStoreSpec &s, const QList<std::pair<int, QVariantMap>> &lines,
                 const QString &number)
{
    QStringList cols = QStringList{s.lineKeyColumn, s.sequenceColumn} + s.lineColumns;
    QStringList extra;
    // Values for new lines only. Columns the lines carry themselves are skipped, as naming a
    // column twice would break the insert. Kept lines go through updateRows, so what has been
    // stored in these columns since is not reset.
    if (s.stableSequence) {
        for (auto it = s.newLineValues.cbegin(); it != s.newLineValues.cend(); ++it) {
            if (s.lineColumns.contains(it.key()))
                continue;
            cols << it.key();
            extra << it.key();
        }
    }
    QVariantList values;
    for (const auto &[seq, line] : lines) {
        values << number << seq;
        for (const QString &col : s.lineColumns)
            values << storable(s.lineNumericColumns, line, col);
        for (const QString &col : extra)
            values << s.newLineValues.value(col);
    }
    insertRows(c, s.lineTable, cols, values);
}

// The lines of a new document, or of an edited one whose stored lines were
// already moved to `number` (stable) or deleted (renumbered); the sequence
// of each line, in the order given.
QList<int> writeLines(db::Connection &c, const DocumentStoreSpec &s, const QList<QVariantMap> &lines,
                      const QString &number, bool stored)
{
    QList<int> out;
    if (s.lineTable.isEmpty())
        return out;
    // Collects the lines to insert with their sequences, so that they go out together at the end.
    QList<std::pair<int, QVariantMap>> added;
    // Without stable sequences the lines are numbered 1, 2, 3 in the order given; the caller has
    // already deleted the stored ones.
    if (!s.stableSequence) {
        int seq = 0;
        for (const QVariantMap &line : lines) {
            added.append({++seq, line});
            out << seq;
        }
        insertLines(c, s, added, number);
        return out;
    }
    const QString lt = quoted(s.lineTable), lk = quoted(s.lineKeyColumn), sq = quoted(s.sequenceColumn);
    QList<int> storedSeqs;
    if (stored) {
        const RowArray r = c.select(QStringLiteral("select %3 from %1 where %2 = ? order by %3").arg(lt, lk, sq), {number});
        for (int i = 0; i < r.rowCount(); ++i)
            storedSeqs << r(0, i).toInt();
    }
    // A line is kept if it names a stored sequence. One naming a sequence this document does not
    // have, or one already claimed by an earlier line, is handled as new.
    QList<int> kept;
    for (const QVariantMap &line : lines) {
        const int seq = line.value(s.sequenceColumn).toInt();
        if (seq > 0 && storedSeqs.contains(seq) && !kept.contains(seq))
            kept << seq;
    }
    // The guards run for the lines to be removed before the first delete, and may refuse by
    // throwing.
    for (int seq : storedSeqs)
        if (!kept.contains(seq) && s.lineRemovalGuard)
            s.lineRemovalGuard(c, number, seq);
    QList<int> removed;
    for (int seq : storedSeqs)
        if (!kept.contains(seq))
            removed << seq;
    deleteRows(c, s.lineTable, s.lineKeyColumn, s.sequenceColumn, number, removed);
    int next = storedSeqs.isEmpty() ? 0 : *std::max_element(storedSeqs.begin(), storedSeqs.end());
    // Raises the start when the hook knows of a higher sequence than the stored lines show; a
    // lower answer changes nothing.
    if (s.namedSequenceFloor)
        next = std::max(next, s.namedSequenceFloor(c, number));
    QList<int> written;
    QVariantList changed;
    for (const QVariantMap &line : lines) {
        const int seq = line.value(s.sequenceColumn).toInt();
        // The first line with a kept sequence updates the stored row. A second one with the same
        // sequence falls to the other branch and gets a new number, so no row is updated twice.
        if (kept.contains(seq) && !written.contains(seq)) {
            written << seq;
            out << seq;
            changed << seq;
            for (const QString &col : s.lineColumns)
                changed << storable(s.lineNumericColumns, line, col);
        } else {
            added.append({++next, line});
            out << next;
        }
    }
    updateRows(c, s.lineTable, s.lineKeyColumn, s.sequenceColumn, number, s.lineColumns, changed);
    insertLines(c, s, added, number);
    return out;
}

// The document as a save wrote it, for the screen's next save to compare
// with and to show: the number it was saved under, each kept line under its
// sequence, and after an edit the kept columns as stored now (another
// document's, or the effects', rather than the screen's).
void keepWritten(db::Connection &c, const DocumentStoreSpec &s, const SaveRequest &request, const Document &doc,
                 const QString &number, const QList<int> &seqs)
{
    // The caller asked for no copy of what was written, which also spares the select below.
    if (!request.written)
        return;
    *request.written = doc;
    request.written->header.insert(s.keyColumn, number);
    // The sizes differ when the document has no line table, since writeLines then returns no
    // sequences; the lines are left as given.
    if (s.stableSequence && seqs.size() == doc.lines.size())
        for (qsizetype i = 0; i < seqs.size(); ++i)
            request.written->lines[i].insert(s.sequenceColumn, seqs.at(i));
    // A new document has had its kept columns inserted from the screen, so they are not read back.
    if (request.isNew || s.keptOnEdit.empty())
        return;
    QStringList columns;
    for (const KeptColumn &k : s.keptOnEdit)
        columns << quoted(k.column);
    // Read on the same connection after the effects have run, so what they changed in the header
    // is included.
    const RowArray stored = c.select(QStringLiteral("select %1 from %2 where %3 = ?")
                                         .arg(columns.join(QLatin1Char(',')), quoted(s.table), quoted(s.keyColumn)),
                                     {number});
    if (stored.rowCount() == 0)
        return;
    for (size_t i = 0; i < s.keptOnEdit.size(); ++i) {
        const KeptColumn &k = s.keptOnEdit[i];
        const QVariant value = stored(int(i), 0);
        request.written->header.insert(k.column, value);
        // Column and shown value start out equal again. Otherwise the next save would take the
        // difference for a change by the user and write the column.
        if (!k.shownKey.isEmpty())
            request.written->header.insert(k.shownKey, value);
    }
}

QString issue(db::Connection &c, const DocumentStoreSpec &s, const QVariantMap &header)
{
    QString number;
    try {
        // The spec's own hook goes before the prefix and serial scheme. With neither the number
        // stays empty, which a save refuses.
        if (s.nextNumber)
            number = s.nextNumber(c, header);
        else if (s.numberPrefix)
            number = NextSerialNumber(c, s.table, s.keyColumn, s.numberPrefix(header), s.serialWidth);
    } catch (const DbError &e) {
        throw TitledDbError(s.numberingErrorTitle, e);
    }
    // Serials that have run out show as a number grown too long: with a numberWidth of 8, one of 9
    // characters is refused. The test is made only for documents that have a text for it.
    if (!s.serialsUsedUpText.isEmpty() && number.size() > s.numberWidth)
        throw TitledDbError(s.numberingErrorTitle, s.serialsUsedUpText);
    return number;
}

QString refusalIn(db::Connection &c, const DocumentStoreSpec &s, const QString &number, const QString &date)
{
    // The tests run from cheap to dear, and the first refusal wins; the table is asked last. An
    // empty result means the number and date will do.
    if (number.isEmpty())
        return s.emptyKeyText;
    if (number.size() > s.numberWidth)
        return QStringLiteral("最多只可輸入%1個字元!").arg(s.numberWidth);
    QString dateRefusal;
    for (const auto &[col, refusal] : s.dateColumns)
        if (col == s.dateColumn)
            dateRefusal = refusal;
    const QString padded = PadRocDateText(date, 7);
    // An empty date is refused here on its own account, whatever the check of a date makes of
    // empty text.
    if (padded.isEmpty() || CheckRocDate(padded) != 0)
        return dateRefusal;
    if (exists(c, s, number))
        return s.duplicateText;
    return QString();
}

QString saveIn(db::Connection &c, const DocumentStoreSpec &s, const Document &given, const SaveRequest &request,
              QList<int> *lineSequences)
{
    // A copy, because checkDocument pads the dates in place.
    Document doc = given;
    checkDocument(s, doc);
    QString number = trimmedText(doc.header.value(s.keyColumn));

    if (request.isNew) {
        // True only for a proposal the user left as it was; it allows the loop below to move on to
        // another number.
        bool chosenHere = request.keyWasProposed;
        if (number.isEmpty()) {
            // Issued free, inside the transaction that holds the writer lock:
            // no other workstation can take it before the header is written.
            number = issue(c, s, doc.header);
            chosenHere = false;
        }
        // No number, no save.
        if (number.isEmpty())
            throw DbError(s.emptyKeyText);
        // Only a number the program chose moves on when another workstation
        // took it; a typed number that exists is refused.
        for (int tries = 0; chosenHere && tries < 100 && exists(c, s, number); ++tries) {
            // Asks for a fresh number first. If that brings nothing new and the spec has no hook
            // of its own, the taken number is counted up by one.
            QString next = issue(c, s, doc.header);
            // A hook of its own knows which numbers may be used at all.
            if ((next.isEmpty() || next == number) && !s.nextNumber)
                next = IncrementCode(number);
            // No further number to try. The insert then meets the taken one and reports it as a
            // duplicate, as it also does after 100 tries.
            if (next.isEmpty() || next == number)
                break;
            number = next;
        }
        // Runs once the number is settled and before the first write of a new document.
        if (s.checkBeforeSave)
            s.checkBeforeSave(c, doc);
        db::recordWritten(s.table, number);
        // Header, lines and side tables are written before the hooks. applyEffects is given only
        // the number, so what it needs from the document has to be stored by then.
        insertHeader(c, s, doc.header, number);
        const QList<int> seqs = writeLines(c, s, doc.lines, number, false);
        if (lineSequences)
            *lineSequences = seqs;
        writeMore(c, s, doc, number);
        if (s.writeSideRows)
            s.writeSideRows(c, number, doc);
        if (s.applyEffects)
            s.applyEffects(c, number);
        keepWritten(c, s, request, doc, number, seqs);
        return number;
    }

    const QString old = request.oldCode.trimmed();
    // An edit finds its row by the number it was opened under, so without one there is nothing to
    // update.
    if (old.isEmpty())
        throw DbError(s.emptyKeyText);
    // Without a confirmed rename the document keeps its number, whatever the
    // number box holds.
    if (!request.renameConfirmed)
        number = old;
    if (number.isEmpty())
        throw DbError(s.emptyKeyText);
    // Changed or deleted by another workstation since the screen read it:
    // nothing is written. Without a screen, only a deleted one is reported.
    if (request.shown)
        recordcheck::refuseIfOvertaken(c, comparedShape(s), old, *request.shown);
    else if (!exists(c, s, old))
        throw DbError(masterstore::notFoundText(old));
    // An exact comparison of the two numbers, so a change of case alone also counts as a rename.
    const bool renamed = number != old;
    if (renamed && s.renameGuard)
        s.renameGuard(c, old);
    // Has to run while the old header and lines are still stored under the old number, as that
    // number is all the hook gets. After the update below it would undo the new values instead.
    if (s.undoEffects)
        s.undoEffects(c, old);
    // Comes after the undo, so the check sees the database without this document's earlier effects
    // and does not count them against the new values.
    if (s.checkBeforeSave)
        s.checkBeforeSave(c, doc);

    QStringList sets;
    QVariantList params;
    for (const QString &col : s.columns) {
        // The key is written in any case, which also carries out a rename. Other columns may be
        // kept as stored.
        if (col != s.keyColumn && !editWrites(s, doc.header, col))
            continue;
        sets << quoted(col) + QStringLiteral(" = ?");
        params << (col == s.keyColumn ? QVariant(number) : storable(s.numericColumns, doc.header, col));
    }
    params << old;
    try {
        c.execute(QStringLiteral("update %1 set %2 where %3 = ?")
                      .arg(quoted(s.table), sets.join(QLatin1Char(',')), quoted(s.keyColumn)),
                  params);
    } catch (const DbError &e) {
        // Reached with a duplicate when the document is renamed to a number already in use.
        throw asDuplicate(s, e);
    }
    db::recordWritten(s.table, number);

    if (renamed) {
        // Tables that refer to the document by number follow it to the new one, and take the
        // header values they hold copies of from the document being saved. This happens on a
        // rename only.
        for (const KeyCopyTable &copy : s.renameCascade) {
            QStringList copySets{quoted(copy.codeColumn) + QStringLiteral(" = ?")};
            QVariantList copyParams{number};
            for (const auto &[target, source] : copy.copied) {
                copySets << quoted(target) + QStringLiteral(" = ?");
                copyParams << storable(s.numericColumns, doc.header, source);
            }
            copyParams << old;
            c.execute(QStringLiteral("update %1 set %2 where %3 = ?")
                          .arg(quoted(copy.table), copySets.join(QLatin1Char(',')), quoted(copy.codeColumn)),
                      copyParams);
        }
    }

    QList<int> seqs;
    if (!s.lineTable.isEmpty()) {
        const QString lt = quoted(s.lineTable), lk = quoted(s.lineKeyColumn);
        if (s.stableSequence) {
            // The stored lines move first, because writeLines looks them up under the new number.
            // Left under the old one they would not be found, and kept lines would be inserted as
            // new.
            if (renamed)
                c.execute(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(lt, lk), {number, old});
            seqs = writeLines(c, s, doc.lines, number, true);
        } else {
            // Deleted under the old number and written again from 1 under the new, so a rename
            // needs no step of its own here.
            c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(lt, lk), {old});
            seqs = writeLines(c, s, doc.lines, number, false);
        }
        if (lineSequences)
            *lineSequences = seqs;
    }
    // Side tables are replaced whole: cleared under the old number, written under the new one.
    deleteMore(c, s, old);
    writeMore(c, s, doc, number);
    if (s.writeSideRows)
        s.writeSideRows(c, number, doc);
    if (s.applyEffects)
        s.applyEffects(c, number);
    // Comes last, so that the copy for the screen includes what the hooks did to the kept columns.
    keepWritten(c, s, request, doc, number, seqs);
    return number;
}

// The rows of a table under a document's number by column, in sequence
// order when a sequence column is given.
QList<QVariantMap> rowsOf(db::Connection &c, const QString &table, const QString &keyColumn, const QString &sequence,
                          const QString &number)
{
    QString sql = QStringLiteral("select * from %1 where %2 = ?").arg(quoted(table), quoted(keyColumn));
    // Without a sequence column the order of the rows is left to the database.
    if (!sequence.isEmpty())
        sql += QStringLiteral(" order by ") + quoted(sequence);
    return masterstore::rowMaps(c.select(sql, {number}));
}

}  // namespace

bool exists(db::Connection &c, const DocumentStoreSpec &s, const QString &number)
{
    // The scalar is valid only if a row came back, so the constant 1 serves as the answer.
    return c.scalar(QStringLiteral("select 1 from %1 where %2 = ?").arg(quoted(s.table), quoted(s.keyColumn)), {number})
        .isValid();
}

namespace {

// The first key in moveOrder, ascending or descending, after or before the
// row values given (none: from the end).
std::optional<QString> firstInOrder(db::Connection &c, const DocumentStoreSpec &s, bool descending,
                                    const QVariantList &from = {})
{
    // Descending for the newest or the previous document, ascending for the first or the next.
    // With the order date, number and a place given, going back yields: where ("date","number") <
    // (?,?) order by "date" desc,"number" desc limit 1. The comparison is strict, which leaves out
    // the document stood on. The order's columns together must tell documents apart, as one with
    // equal values would be stepped over.
    QStringList cols, order;
    for (const QString &col : s.moveOrder) {
        cols << quoted(col);
        order << quoted(col) + (descending ? QStringLiteral(" desc") : QString());
    }
    QString sql = QStringLiteral("select %1 from %2").arg(quoted(s.keyColumn), quoted(s.table));
    if (!from.isEmpty()) {
        // Row values compare column by column, each by its own collation, and
        // run along an index on the same columns.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" where (%1) %2 (%3)")
                   .arg(cols.join(QLatin1Char(',')), descending ? QStringLiteral("<") : QStringLiteral(">"),
                        marks.join(QLatin1Char(',')));
    }
    sql += QStringLiteral(" order by %1 limit 1").arg(order.join(QLatin1Char(',')));
    const QVariant v = c.scalar(sql, from);
    if (!v.isValid())
        return std::nullopt;
    return v.toString().trimmed();
}

}  // namespace

std::optional<QString> newestNumber(const DocumentStoreSpec &s)
{
    // Without a move order the document is handled like a master, by its key alone.
    if (s.moveOrder.isEmpty())
        return masterstore::newestCode(keyed(s));
    db::Connection c;
    return firstInOrder(c, s, true);
}

std::optional<QString> move(const DocumentStoreSpec &s, const QString &directionWord, const QString &current,
                            const QVariantList &shownPlace)
{
    if (s.moveOrder.isEmpty())
        return masterstore::move(keyed(s), directionWord, current);
    db::Connection c;
    // First and last need no place to start from, so the current number is not looked up.
    if (directionWord == kMoveFirst || directionWord == kMoveLast)
        return firstInOrder(c, s, directionWord == kMoveLast);
    if (directionWord != kMovePrevious && directionWord != kMoveNext)
        return std::nullopt;
    QStringList cols;
    for (const QString &col : s.moveOrder)
        cols << quoted(col);
    // The place is read afresh, so a document whose date was changed elsewhere is left from where
    // it stands now, not from where it was when shown.
    const RowArray row = c.select(QStringLiteral("select %1 from %2 where %3 = ?")
                                      .arg(cols.join(QLatin1Char(',')), quoted(s.table), quoted(s.keyColumn)),
                                  {current.trimmed()});
    QVariantList place;
    if (row.rowCount() > 0) {
        for (int i = 0; i < cols.size(); ++i)
            place << row(i, 0);
    } else if (shownPlace.size() == cols.size()) {
        // Deleted elsewhere: its neighbours are where it stood when shown.
        place = shownPlace;
    } else {
        // Neither stored nor shown with a full set of order values: the move ends on the newest
        // document.
        return firstInOrder(c, s, true);
    }
    return firstInOrder(c, s, directionWord == kMovePrevious, place);
}

// Returns 0 with current replaced when a document was found. A step that finds none returns 1 if
// there are documents, meaning the end was reached, and 0 if the table is empty; current is then
// unchanged.
int moveNumber(const DocumentStoreSpec &s, QString &current, const QString &directionWord)
{
    if (s.moveOrder.isEmpty())
        return masterstore::moveCode(keyed(s), current, directionWord);
    if (const std::optional<QString> number = move(s, directionWord, current)) {
        current = *number;
        return 0;
    }
    const bool steps = directionWord == kMovePrevious || directionWord == kMoveNext;
    return steps && newestNumber(s) ? 1 : 0;
}

std::optional<Document> read(const DocumentStoreSpec &s, const QString &given)
{
    const QString number = given.trimmed();
    db::Connection c;
    // The header and its side rows in one read (a round trip each on a
    // server): each side row's key and columns under names of their own
    // ("sideN_M"), empty when it is not stored.
    QStringList picked, joins;
    QVariantList params;
    // Each side table gets an alias by its index and is joined by the document's number. The left
    // join keeps the header row when a side row is missing.
    for (size_t i = 0; i < s.sideTables.size(); ++i) {
        const auto &t = s.sideTables[i];
        const QString alias = QStringLiteral("s%1").arg(i);
        const QStringList cols = QStringList{keyOf(s, t.keyColumn)} + t.columns;
        // Column 0 is the side table's key, so for the first table side0_0 is the key and side0_1
        // its first column. The names of their own avoid a clash with header columns.
        for (qsizetype j = 0; j < cols.size(); ++j)
            picked << QStringLiteral("%1.%2 as \"side%3_%4\"").arg(alias, quoted(cols[j])).arg(i).arg(j);
        joins << QStringLiteral("left join %1 %2 on %2.%3 = ?").arg(quoted(t.table), alias, quoted(keyOf(s, t.keyColumn)));
        params << number;
    }
    // The number is passed once for each join and once more for the header, whose placeholder
    // comes last in the text.
    params << number;
    const RowArray read = c.select(QStringLiteral("select h.*%1 from %2 h %3 where h.%4 = ?")
                                       .arg(picked.isEmpty() ? QString() : QLatin1Char(',') + picked.join(QLatin1Char(',')),
                                            quoted(s.table), joins.join(QLatin1Char(' ')), quoted(s.keyColumn)),
                                   params);
    if (read.rowCount() == 0)
        return std::nullopt;
    Document doc;
    const qsizetype sideColumns = picked.size();
    const QVariantMap first = masterstore::rowMaps(read).first();
    // The side columns were selected after h.*, so cutting them off the end leaves the header's.
    for (const QString &name : read.columns.mid(0, read.columns.size() - sideColumns))
        if (first.contains(name))
            doc.header.insert(name, first.value(name));
    qsizetype at = read.columnCount() - sideColumns;
    for (const SideTableSpec &t : s.sideTables) {
        const QStringList cols = QStringList{keyOf(s, t.keyColumn)} + t.columns;
        QVariantMap row;
        // The key was selected for this test: a stored row was joined on it and so has it filled,
        // and a null means the join found no row.
        if (read(int(at), 0).isNull()) {
            // Not stored: every value empty, never another document's.
            for (const QString &col : t.columns)
                row.insert(col, QString());
        } else {
            for (qsizetype j = 0; j < cols.size(); ++j)
                row.insert(cols[j], read(int(at + j), 0));
        }
        // Moves on by key and columns whether or not the row was stored, or the next table would
        // read its neighbour's values.
        at += cols.size();
        doc.sideRows.insert(t.table, row);
    }
    // Remembers the value as read beside the column the user may change; editWrites compares the
    // two at the save.
    for (const KeptColumn &k : s.keptOnEdit)
        if (!k.shownKey.isEmpty())
            doc.header.insert(k.shownKey, doc.header.value(k.column));
    if (!s.lineTable.isEmpty())
        doc.lines = rowsOf(c, s.lineTable, s.lineKeyColumn, s.sequenceColumn, number);
    for (const auto &t : s.moreLineTables)
        doc.sideLines.insert(t.table, rowsOf(c, t.table, keyOf(s, t.keyColumn), t.sequenceColumn, number));
    return doc;
}

QString nextNumber(db::Connection &c, const DocumentStoreSpec &s, const QVariantMap &header)
{
    return issue(c, s, header);
}

// Gives a proposal only. Nothing reserves the number, so another workstation may take it before
// the save, which then moves on if the request says the number was proposed.
QString nextNumber(const DocumentStoreSpec &s, const QVariantMap &header)
{
    db::Connection c;
    return issue(c, s, header);
}

QString save(const DocumentStoreSpec &s, const Document &doc, const SaveRequest &request, QList<int> *lineSequences)
{
    db::Connection c;
    db::Transaction t(c);
    const QString number = saveIn(c, s, doc, request, lineSequences);
    // Reached only if saveIn did not throw.
    t.commit();
    return number;
}

// For a caller with a connection of its own. No transaction is opened or committed here, so the
// caller must hold one for the writes to stand or fall together.
QString save(db::Connection &c, const DocumentStoreSpec &s, const Document &doc, const SaveRequest &request,
             QList<int> *lineSequences)
{
    return saveIn(c, s, doc, request, lineSequences);
}

QString copyRefusal(const DocumentStoreSpec &s, const QString &number, const QString &date)
{
    db::Connection c;
    // The same test that copy makes. This one answers the dialog; copy asks again within its
    // transaction, because the number can be taken in between.
    return refusalIn(c, s, StorableText(number).trimmed(), StorableText(date).trimmed());
}

QString copy(const DocumentStoreSpec &s, const Document &source, const QString &givenNumber, const QString &givenDate)
{
    const QString number = StorableText(givenNumber).trimmed();
    const QString date = PadRocDateText(StorableText(givenDate).trimmed(), 7);
    // Read from the source, as the copy's key is overwritten below; afterCopy needs both numbers.
    const QString sourceNumber = trimmedText(source.header.value(s.keyColumn));
    Document doc = source;
    // The resets go in before the key and the date, so a reset for one of those two columns has no
    // effect.
    for (auto it = s.copyResets.cbegin(); it != s.copyResets.cend(); ++it)
        doc.header.insert(it.key(), it.value());
    doc.header.insert(s.keyColumn, number);
    doc.header.insert(s.dateColumn, date);
    for (QVariantMap &line : doc.lines)
        line.remove(s.sequenceColumn);  // a copy's lines are new lines
    for (const KeptColumn &k : s.keptOnEdit)
        doc.header.remove(k.shownKey);

    db::Connection c;
    db::Transaction t(c);
    const QString refusal = refusalIn(c, s, number, date);
    // The last argument marks the error as a duplicate when that was the reason, as a failed
    // insert would be marked.
    if (!refusal.isEmpty())
        throw DbError(refusal, 0, refusal == s.duplicateText);
    SaveRequest request;
    request.isNew = true;
    const QString used = saveIn(c, s, doc, request, nullptr);
    // Part of the same transaction: if this hook throws, the copy is not committed either.
    if (s.afterCopy)
        s.afterCopy(c, sourceNumber, used);
    t.commit();
    return used;
}

void remove(const DocumentStoreSpec &s, const QString &given, const Document *shown)
{
    const QString number = StorableText(given).trimmed();
    if (number.isEmpty())
        throw DbError(s.emptyKeyText);
    db::Connection c;
    db::Transaction t(c);
    if (shown)
        recordcheck::refuseDeleteIfOvertaken(c, comparedShape(s), number, *shown);
    else if (!exists(c, s, number))
        throw DbError(masterstore::notFoundText(number));
    // The guards come before the first change. One row that names the document in a guard table is
    // enough to refuse.
    for (const GuardTable &g : s.deleteGuards) {
        if (c.scalar(QStringLiteral("select 1 from %1 where %2 = ? limit 1").arg(quoted(g.table), quoted(g.column)),
                     {number})
                .isValid())
            throw DbError(s.deleteRefusalText);
    }
    if (s.deleteGuard)
        s.deleteGuard(c, number);
    // Needs the lines and side rows still stored, so it stands before the deletes.
    if (s.undoEffects)
        s.undoEffects(c, number);
    if (!s.lineTable.isEmpty())
        c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(s.lineTable), quoted(s.lineKeyColumn)),
                  {number});
    deleteMore(c, s, number);
    for (const DeleteAlsoTable &also : s.deleteAlso)
        c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(also.table), quoted(also.column)), {number});
    // The header goes last, after the rows that refer to it by number.
    c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(s.table), quoted(s.keyColumn)), {number});
    t.commit();
}

// Tells the overtaken checks which columns make up the document when the screen's copy is held
// against the stored one. It has to follow what a save writes: a column left out here can change
// elsewhere without stopping a save.
recordcheck::Shape comparedShape(const DocumentStoreSpec &s)
{
    const auto part = [&s](const QString &table, const QString &key, const QStringList &columns,
                           const QStringList &numbers, const QStringList &left, const QString &sequence = QString()) {
        recordcheck::Part p{table, key, {}, {}, sequence};
        for (const QString &col : columns) {
            // The key only finds the rows and the sequence only orders them. Columns in left or
            // notCompared may differ without the document counting as changed.
            if (col == key || col == sequence || left.contains(col) || s.notCompared.contains(col))
                continue;
            p.columns << col;
            if (numbers.contains(col))
                p.numericColumns << col;
        }
        return p;
    };
    // Kept columns may change after the screen read them, through effects or other documents, and
    // an edit leaves them as stored unless the user changed them. Compared, they would refuse such
    // saves.
    QStringList kept;
    for (const KeptColumn &k : s.keptOnEdit)
        kept << k.column;
    recordcheck::Shape shape;
    shape.header = part(s.table, s.keyColumn, s.columns, s.numericColumns, kept);
    if (!s.lineTable.isEmpty()) {
        shape.lines = part(s.lineTable, s.lineKeyColumn, s.lineColumns, s.lineNumericColumns, {}, s.sequenceColumn);
        // Other rows name a stable line by its sequence: another line under
        // it is another line.
        if (s.stableSequence) {
            // Added by hand, since part() leaves the sequence out of the compared columns.
            shape.lines->columns << s.sequenceColumn;
            shape.lines->numericColumns << s.sequenceColumn;
        }
    }
    for (const LineTableSpec &t : s.moreLineTables)
        shape.moreLines.push_back(
            part(t.table, keyOf(s, t.keyColumn), t.columns, t.numericColumns, {}, t.sequenceColumn));
    for (const SideTableSpec &t : s.sideTables)
        shape.sideRows.push_back(part(t.table, keyOf(s, t.keyColumn), t.columns, t.numericColumns, {}));
    return shape;
}

QString storableText(const QVariant &value) { return StorableText(value.toString()).trimmed(); }

// The result has exactly the columns asked for: missing ones are filled in from an empty value and
// others in the given row are dropped.
QVariantMap storableRow(const QVariantMap &given, const QStringList &columns, const QStringList &numbers)
{
    QVariantMap out;
    for (const QString &col : columns)
        out.insert(col, numbers.contains(col) ? QVariant(ValueNumber(given.value(col)))
                                              : QVariant(storableText(given.value(col))));
    return out;
}

// Splits at single spaces. Two in a row, or one at either end, would give an empty column name.
QStringList columnList(const char *words) { return QString::fromUtf8(words).split(QLatin1Char(' ')); }

}  // namespace docstore
