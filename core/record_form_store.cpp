#include "core/record_form_store.h"

#include <cmath>
#include <utility>

#include "core/document.h"
#include "core/numbering.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"

namespace masterstore {

namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

std::optional<QString> firstCode(const QString &sql, const QVariantList &params)
{
    db::Connection c;
    const RowArray r = c.select(sql, params);
    if (r.rowCount() == 0)
        return std::nullopt;
    return r(0, 0).toString().trimmed();
}

QVariant valueFor(const MasterStoreSpec &s, const QVariantMap &values, const QString &column)
{
    return storableValue(s.numericColumns, values, column);
}

void insertRow(db::Connection &c, const MasterStoreSpec &s, const QVariantMap &values, const QString &code)
{
    QStringList marks;
    QVariantList params;
    QStringList cols;
    for (const QString &col : s.columns) {
        cols << quoted(col);
        marks << QStringLiteral("?");
        params << (col == s.keyColumn ? QVariant(code) : valueFor(s, values, col));
    }
    try {
        c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(quoted(s.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  params);
    } catch (const DbError &e) {
        if (e.isDuplicateKey())
            throw DbError(s.duplicateText, e.nativeCode(), true);
        throw;
    }
}

// The master columns that copies or guards find their rows by (matchBy).
template <class Holders>
QStringList matchedColumns(const Holders &holders)
{
    QStringList columns;
    for (const auto &h : holders)
        for (const auto &[own, master] : h.matchBy)
            if (!columns.contains(master))
                columns << master;
    return columns;
}

// The stored values of the matched columns, read inside the caller's
// transaction; empty when none is needed or the record is not stored. With
// the screen's record given, the read that compares it reads them too.
template <class Holders>
QVariantMap matchedValues(db::Connection &c, const MasterStoreSpec &s, const QString &code, const Holders &holders,
                          const RecordContent *shown = nullptr, const std::optional<QVariantMap> &values = std::nullopt)
{
    const QStringList columns = matchedColumns(holders);
    if (shown)
        return recordcheck::refuseIfOvertaken(c, comparedShape(s, values), code, *shown, columns);
    QVariantMap stored;
    if (columns.isEmpty())
        return stored;
    QStringList quotedColumns;
    for (const QString &col : columns)
        quotedColumns << quoted(col);
    const RowArray r = c.select(QStringLiteral("select %1 from %2 where %3 = ?")
                                    .arg(quotedColumns.join(QLatin1Char(',')), quoted(s.table), quoted(s.keyColumn)),
                                {code});
    if (r.rowCount() > 0)
        for (int i = 0; i < columns.size() && i < r.columnCount(); ++i)
            stored.insert(columns[i], r(i, 0));
    return stored;
}

// The condition that finds a holder's rows: its column equal to the key, or
// its matchBy columns equal to the stored values. False when a matched
// holder has nothing to match (the record is not stored).
template <class Holder>
bool holderWhere(const Holder &h, const QString &column, const QString &code, const QVariantMap &stored,
                 QString &where, QVariantList &params)
{
    QStringList tests;
    if (h.matchBy.isEmpty()) {
        tests << quoted(column) + QStringLiteral(" = ?");
        params << code;
    } else {
        if (stored.isEmpty())
            return false;
        for (const auto &[own, master] : h.matchBy) {
            tests << quoted(own) + QStringLiteral(" = ?");
            params << stored.value(master);
        }
    }
    where = tests.join(QStringLiteral(" and "));
    return true;
}

}  // namespace

namespace {

// A number handed as text is read as the box reads it; one handed as a
// number must be finite.
std::optional<double> numberOf(const QVariant &v)
{
    if (v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::QString)
        return StorableNumber(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}  // namespace

recordcheck::Shape comparedShape(const MasterStoreSpec &s, const std::optional<QVariantMap> &values)
{
    recordcheck::Shape shape;
    shape.header.table = s.table;
    shape.header.keyColumn = s.keyColumn;
    for (const QString &col : s.columns) {
        if (col == s.keyColumn || s.notCompared.contains(col))
            continue;
        if (s.editWritesOnlyGiven.contains(col) && !(values && values->contains(col)))
            continue;
        shape.header.columns << col;
        if (s.numericColumns.contains(col))
            shape.header.numericColumns << col;
    }
    for (const QString &col : s.pictureColumns) {
        if (values && !values->contains(col))
            continue;
        shape.header.columns << col;
        shape.header.binaryColumns << col;
    }
    return shape;
}

QVariant storableValue(const QStringList &numericColumns, const QVariantMap &values, const QString &column)
{
    const QVariant v = values.value(column);
    if (numericColumns.contains(column)) {
        const std::optional<double> n = numberOf(v);
        if (!n)
            throw DbError(NumberInputMessage(column));
        return *n;
    }
    return v.isNull() ? QVariant(QString()) : QVariant(StorableText(v.toString()).trimmed());
}


bool exists(db::Connection &c, const MasterStoreSpec &s, const QString &code)
{
    return c.scalar(QStringLiteral("select 1 from %1 where %2 = ?").arg(quoted(s.table), quoted(s.keyColumn)), {code})
        .isValid();
}

std::optional<QString> newestCode(const MasterStoreSpec &s)
{
    return firstCode(QStringLiteral("select %2 from %1 order by %2 desc limit 1").arg(quoted(s.table), quoted(s.keyColumn)),
                     {});
}

std::optional<QString> move(const MasterStoreSpec &s, const QString &directionWord, const QString &current)
{
    const std::optional<MovedTo> to = moveTo(s, directionWord, current);
    return to ? std::optional<QString>(to->code) : std::nullopt;
}

std::optional<MovedTo> moveTo(const MasterStoreSpec &s, const QString &directionWord, const QString &current)
{
    const QString t = quoted(s.table), k = quoted(s.keyColumn);
    // The neighbour with its place among the codes and their count: one
    // statement, each count a plan of its own (the last one's place is the
    // count, left null; the first one's 1).
    QString sql;
    QVariantList params;
    if (directionWord == kMoveFirst) {
        sql = QStringLiteral("select %2, 1, (select count(*) from %1) from %1 order by %2 limit 1").arg(t, k);
    } else if (directionWord == kMoveLast) {
        sql = QStringLiteral("select %2, null, (select count(*) from %1) from %1 order by %2 desc limit 1")
                  .arg(t, k);
    } else if (directionWord == kMovePrevious || directionWord == kMoveNext) {
        // A step compares with the number shown, not its row, so a record
        // deleted elsewhere steps to its neighbour.
        const bool back = directionWord == kMovePrevious;
        sql = QStringLiteral("select \"n\".%2, (select count(*) from %1 where %2 <= \"n\".%2), (select count(*) from %1) "
                             "from (select %2 from %1 where %2 %3 ? order by %2%4 limit 1) as \"n\"")
                  .arg(t, k, back ? QStringLiteral("<") : QStringLiteral(">"),
                       back ? QStringLiteral(" desc") : QString());
        params << current;
    } else {
        return std::nullopt;
    }
    db::Connection c;
    const RowArray r = c.select(sql, params);
    if (r.rowCount() == 0)
        return std::nullopt;
    const QString code = r(0, 0).toString().trimmed();
    const int count = r(2, 0).toInt();
    return MovedTo{code, {r(1, 0).isNull() ? count : r(1, 0).toInt(), count}};
}

int moveCode(const MasterStoreSpec &s, QString &current, const QString &directionWord)
{
    if (const std::optional<QString> code = move(s, directionWord, current)) {
        current = *code;
        return 0;
    }
    const bool steps = directionWord == kMovePrevious || directionWord == kMoveNext;
    return steps && newestCode(s) ? 1 : 0;
}

std::optional<QVariantMap> read(const MasterStoreSpec &s, const QString &code)
{
    db::Connection c;
    // A picture comes as its bytes, not as hex text of twice its size.
    const db::ValuesAs as = s.pictureColumns.isEmpty() ? db::ValuesAs::Text : db::ValuesAs::Binary;
    const QList<QVariantMap> rows = rowMaps(c.select(
        QStringLiteral("select * from %1 where %2 = ?").arg(quoted(s.table), quoted(s.keyColumn)), {code.trimmed()}, as));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<QVariantMap> rowMaps(const RowArray &rows)
{
    QList<int> kept;
    for (int col = 0; col < rows.columnCount() && col < rows.columns.size(); ++col)
        if (rows.columns.at(col).compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
            kept << col;
    QList<QVariantMap> out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantMap row;
        for (int col : kept)
            row.insert(rows.columns.at(col), rows(col, r));
        out << row;
    }
    return out;
}

QString proposeCode(const MasterStoreSpec &s)
{
    db::Connection c;
    return NextMasterCode(c, s.table, s.keyColumn);
}

QString onlyWhereDifferent(const QStringList &columns)
{
    QStringList tests;
    for (const QString &col : columns)
        // Byte for byte: the joined text carries no column's collation.
        tests << QStringLiteral("(%1 || '') is distinct from ?").arg(quoted(col));
    return QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

void rewriteCopies(db::Connection &c, const QList<CopyRewrite> &rewrites)
{
    if (rewrites.isEmpty())
        return;
    QStringList asks;
    QVariantList params;
    for (const CopyRewrite &r : rewrites) {
        asks << QStringLiteral("case when exists (select 1 from %1 where %2%3) then 1 else 0 end")
                    .arg(quoted(r.table), r.where, onlyWhereDifferent(r.written));
        params << r.whereParams << r.writtenValues;
    }
    const RowArray differ = c.select(QStringLiteral("select ") + asks.join(QLatin1Char(',')), params);
    for (qsizetype i = 0; i < rewrites.size(); ++i) {
        if (differ.rowCount() > 0 && differ(int(i), 0).toInt() == 0)
            continue;
        const CopyRewrite &r = rewrites.at(i);
        QStringList sets;
        for (const QString &col : r.written)
            sets << quoted(col) + QStringLiteral(" = ?");
        c.execute(QStringLiteral("update %1 set %2 where %3").arg(quoted(r.table), sets.join(QLatin1Char(',')), r.where)
                      + onlyWhereDifferent(r.written),
                  QVariantList(r.writtenValues) << r.whereParams << r.writtenValues);
    }
}

void checkValues(const MasterStoreSpec &s, QVariantMap &values)
{
    for (const QString &col : s.requiredColumns)
        if (StorableText(values.value(col).toString()).trimmed().isEmpty())
            throw DbError(s.emptyKeyText);
    for (const auto &[col, refusal] : s.dateColumns) {
        const QString date = PadRocDateText(values.value(col).toString().trimmed(), 7);
        if (CheckRocDate(date) != 0)
            throw DbError(refusal);
        values.insert(col, date);
    }
    for (const QString &col : s.numericColumns)
        if (!numberOf(values.value(col)))
            throw DbError(NumberInputMessage(col));
}

QString notFoundText(const QString &code) { return QStringLiteral("找不到此筆資料: %1").arg(code); }

void deleteRow(db::Connection &c, const MasterStoreSpec &s, const QString &code, const QString &notFound)
{
    if (c.execute(QStringLiteral("delete from %1 where %2 = ?").arg(quoted(s.table), quoted(s.keyColumn)), {code}) == 0)
        throw DbError(notFound.isEmpty() ? notFoundText(code) : notFound);
}

QString save(const MasterStoreSpec &s, const QVariantMap &given, const SaveRequest &request)
{
    QVariantMap values = given;
    checkValues(s, values);
    QString code = StorableText(values.value(s.keyColumn).toString()).trimmed();
    const bool issued = request.isNew && s.issueBlankKey && s.nextCode && code.isEmpty();
    if ((code.isEmpty() && !issued) || (!request.isNew && request.oldCode.trimmed().isEmpty()))
        throw DbError(s.emptyKeyText);

    db::Connection c;
    db::Transaction t(c);
    if (request.isNew) {
        if (issued) {
            code = s.nextCode(c, values);
            if (code.isEmpty())
                throw DbError(s.emptyKeyText);
        }
        // Only a code the program proposed or issued moves on when another
        // workstation took it; a typed code that exists is refused.
        if (request.keyWasProposed || issued) {
            for (int tries = 0; tries < 100 && exists(c, s, code); ++tries) {
                const QString next = s.nextCode ? s.nextCode(c, values) : NextMasterCode(c, s.table, s.keyColumn);
                if (next.isEmpty() || next == code)
                    break;
                code = next;
            }
        }
        insertRow(c, s, values, code);
        if (s.afterRow)
            s.afterRow(c, code, values);
        db::recordWritten(s.table, code);
        t.commit();
        return code;
    }

    const QString old = request.oldCode;
    // Without a confirmed rename the record keeps its code, whatever the key
    // box holds (it can differ when the record panel is reached back from a
    // new record): a changed key would leave the holders that only a rename
    // rewrites pointing at a code that no longer exists.
    if (!request.renameConfirmed)
        code = old.trimmed();
    const QVariantMap stored = matchedValues(c, s, old, s.copies, request.shown, values);
    QList<CopyRewrite> rewrites;
    for (const KeyCopyTable &copy : s.copies) {
        if (!copy.everyEdit && !request.renameConfirmed)
            continue;
        CopyRewrite r{copy.table, {}, {}, {}, {}};
        if (copy.matchBy.isEmpty()) {
            r.written << copy.codeColumn;
            r.writtenValues << code;
        }
        for (const auto &[target, source] : copy.copied) {
            r.written << target;
            r.writtenValues << valueFor(s, values, source);
        }
        if (!holderWhere(copy, copy.codeColumn, old, stored, r.where, r.whereParams))
            continue;
        rewrites << r;
    }
    rewriteCopies(c, rewrites);

    if (s.editAsDeleteInsert) {
        deleteRow(c, s, old);
        insertRow(c, s, values, code);
    } else {
        QStringList sets;
        QVariantList params;
        for (const QString &col : s.columns) {
            if (s.editWritesOnlyGiven.contains(col) && !values.contains(col))
                continue;
            sets << quoted(col) + QStringLiteral(" = ?");
            params << (col == s.keyColumn ? QVariant(code) : valueFor(s, values, col));
        }
        params << old;
        int changed = 0;
        try {
            changed = c.execute(QStringLiteral("update %1 set %2 where %3 = ?")
                                    .arg(quoted(s.table), sets.join(QLatin1Char(',')), quoted(s.keyColumn)),
                                params);
        } catch (const DbError &e) {
            if (e.isDuplicateKey())
                throw DbError(s.duplicateText, e.nativeCode(), true);
            throw;
        }
        // Deleted by another workstation since it was shown: nothing to update.
        if (changed == 0)
            throw DbError(notFoundText(old));
    }
    if (s.afterRow)
        s.afterRow(c, code, values);
    db::recordWritten(s.table, code);
    t.commit();
    if (request.written) {
        request.written->header = values;
        request.written->header.insert(s.keyColumn, code);
    }
    return code;
}

void remove(const MasterStoreSpec &s, const QString &given, const RecordContent *shown)
{
    const QString code = given.trimmed();
    if (code.isEmpty())
        throw DbError(s.emptyKeyText);
    db::Connection c;
    db::Transaction t(c);
    QVariantMap stored;
    AsDelete([&] { stored = matchedValues(c, s, code, s.guards, shown); });
    for (const GuardTable &g : s.guards) {
        QString where;
        QVariantList params;
        if (holderWhere(g, g.column, code, stored, where, params)
            && c.scalar(QStringLiteral("select 1 from %1 where %2 limit 1").arg(quoted(g.table), where), params).isValid())
            throw DbError(s.refusalText);
    }
    deleteRow(c, s, code);
    t.commit();
}

std::pair<int, int> position(const MasterStoreSpec &s, const QString &code)
{
    db::Connection c;
    const QString t = quoted(s.table), k = quoted(s.keyColumn);
    // One statement (each costs a round trip on a server); each count keeps
    // a plan of its own.
    const RowArray r = c.select(QStringLiteral("select (select count(*) from %1), (select count(*) from %1 where %2 <= ?), "
                                               "case when exists (select 1 from %1 where %2 = ?) then 1 else 0 end")
                                    .arg(t, k),
                                {code, code});
    const int count = r(0, 0).toInt();
    if (r(2, 0).toInt() == 0)
        return {0, count};
    return {r(1, 0).toInt(), count};
}

QString selectionWhere(const MasterStoreSpec &s, const PrintSelection &sel, QVariantList &params)
{
    params.clear();
    if (sel.from == QLatin1String("-9"))
        return QString();
    if (sel.from == QLatin1String("-8")) {
        params << sel.to;
        return QStringLiteral("where %1 = ? ").arg(quoted(s.keyColumn));
    }
    params << sel.from << sel.to;
    return QStringLiteral("where %1 between ? and ? ").arg(quoted(s.keyColumn));
}

QStringList codesFor(const MasterStoreSpec &s, const PrintSelection &sel)
{
    QVariantList params;
    const QString where = selectionWhere(s, sel, params);
    const RowArray rows =
        db::select(QStringLiteral("select %2 from %1 %3order by %2").arg(quoted(s.table), quoted(s.keyColumn), where), params);
    QStringList codes;
    for (int i = 0; i < rows.rowCount(); ++i)
        codes << rows(0, i).toString().trimmed();
    return codes;
}

}  // namespace masterstore
