/*
 * Reads, checks, saves and deletes memos, and builds the statements behind the query list and the
 * printouts. SaveMemo ties the parts together: CheckMemo runs before a connection is opened, then
 * one transaction covers the comparison with the shown memo, the issue of a code, the removal of
 * the old row and the insert. The query and print functions run nothing; they return a statement
 * with its parameters for the caller.
 */
#include "masters/memo_store.h"

#include "core/document.h"
#include "core/numbering.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/msgbox.h"

namespace {

const QString kTable = QStringLiteral("備忘錄");

const MasterStoreSpec &memoTable()
{
    static const MasterStoreSpec store = MasterStoreSpec::keyed(kTable, QStringLiteral("代號"));
    return store;
}

// The index counts from 0 and the columns from 1: 0 gives 摘要1 and 10 gives 摘要11.
QString lineColumn(int i)
{
    return QStringLiteral("摘要%1").arg(i + 1);
}

// What a save writes of the stored memo from the screen.
recordcheck::Shape comparedShape()
{
    // These columns, with the key, must stay in step with those SaveMemo inserts. One left out
    // here would not be compared, and a save could overwrite another workstation's change to it.
    QStringList columns{QStringLiteral("日期"), QStringLiteral("對象")};
    for (int i = 0; i < kMemoLines; ++i)
        columns << lineColumn(i);
    return {{kTable, QStringLiteral("代號"), columns, {}}, {}, {}, {}};
}

QString issueCode(db::Connection &c)
{
    // Rethrown under its own type so that a caller can tell a failed code issue from a failed
    // save.
    try {
        return NextSerialNumber(c, kTable, QStringLiteral("代號"), MemoCodePrefix(), 2);
    } catch (const DbError &e) {
        throw MemoCodeError(e);
    }
}

} // namespace

std::optional<MemoRecord> LoadMemo(const QString &code)
{
    const RowArray rows = db::select(QStringLiteral("select * from \"備忘錄\" where 代號 = ?"), {vb::Trim(code)});
    if (rows.rowCount() == 0)
        return std::nullopt;
    // A database null reads as an empty string, so the record never tells the two apart.
    auto raw = [&](const QString &col) {
        const QVariant v = rows(rows.columnIndex(col), 0);
        return v.isNull() ? QString() : v.toString();
    };
    MemoRecord m;
    m.代號 = vb::Trim(raw(QStringLiteral("代號")));
    m.日期 = vb::Trim(raw(QStringLiteral("日期")));
    m.對象 = vb::Trim(raw(QStringLiteral("對象")));
    for (int i = 0; i < kMemoLines; ++i)
        m.摘要[size_t(i)] = raw(lineColumn(i));
    return m;
}

std::optional<QString> NewestMemoCode()
{
    return masterstore::newestCode(memoTable());
}

int MoveMemoCode(QString &current, const QString &word)
{
    return masterstore::moveCode(memoTable(), current, word);
}

QString MemoCodePrefix()
{
    return TodayRoc();
}

QString NextMemoCode()
{
    db::Connection c;
    return issueCode(c);
}

MemoCheck CheckMemo(MemoRecord &r, bool isNew)
{
    if (!isNew && vb::Trim(r.代號).isEmpty())
        return {QStringLiteral("「代號」欄位不可為空白!"), vbCritical, QStringLiteral("錯誤"), false};
    r.日期 = PadRocDateText(vb::Trim(r.日期), 7);
    if (CheckRocDate(r.日期) != 0)
        return {QStringLiteral("「日期」輸入錯誤!"), vbExclamation, QStringLiteral("錯誤"), true};
    return {};
}

QString SaveMemo(const MemoRecord &record, bool isNew, const QString &oldCode, const RecordContent *shown)
{
    // A copy, because CheckMemo writes the padded date back and the insert below must store that
    // form.
    MemoRecord r = record;
    const MemoCheck check = CheckMemo(r, isNew);
    if (!check.ok())
        throw DbError(check.message);
    // CheckMemo looks only at the code in the record; the code of the row to replace comes
    // separately and needs its own test.
    const QString old = vb::Trim(oldCode);
    if (!isNew && old.isEmpty())
        throw DbError(QStringLiteral("「代號」欄位不可為空白!"));

    db::Connection c;
    db::Transaction t(c);
    // The comparison has to come before the delete, while the stored row is still there to
    // compare.
    if (!isNew && shown)
        recordcheck::refuseIfOvertaken(c, comparedShape(), old, *shown);
    QString code = isNew ? issueCode(c) : vb::Trim(StorableText(r.代號));
    // An edit is a delete followed by an insert. Deleting first lets a memo keep its code without
    // colliding with its own old row. No row deleted means the memo is gone, and the throw leaves
    // before the commit.
    if (!isNew && c.execute(QStringLiteral("delete from \"備忘錄\" where 代號 = ?"), {old}) == 0)
        throw DbError(masterstore::notFoundText(old));

    QStringList columns = {QStringLiteral("代號"), QStringLiteral("日期"), QStringLiteral("對象")};
    for (int i = 0; i < kMemoLines; ++i)
        columns << lineColumn(i);
    // The three head columns and eleven lines give 14 placeholders; the values below must follow
    // the same order.
    const QString sql = QStringLiteral("insert into \"備忘錄\" (%1) values (%2)")
                            .arg(columns.join(QStringLiteral(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (int attempt = 0;; ++attempt) {
        QVariantList values = {code, r.日期, vb::Trim(StorableText(r.對象))};
        for (const QString &line : r.摘要)
            values << StorableText(line);
        try {
            c.execute(sql, values, db::Refusal::Handled);
            break;
        } catch (const DbError &e) {
            // Only a new memo may change its code to get past a duplicate; an edit reports it at
            // once. The attempt limit keeps the loop from running forever.
            if (!isNew || !e.isDuplicateKey() || attempt >= 1000)
                throw;
            // Another workstation saved a memo under this code first.
            const QString next = issueCode(c);
            const QString prefix = MemoCodePrefix();
            // The code must move on even if issueCode gives the same one again. After 113051707 is
            // refused, bumped is 8: an issued 113051708 is not greater, so the code is built as
            // 113051708, while an issued 113051710 is taken as it is. Serial 99 goes on to 100,
            // since the padding only fills up to two digits.
            const qint64 bumped = code.mid(prefix.size()).toLongLong() + 1;
            code = next.mid(prefix.size()).toLongLong() > bumped
                       ? next
                       : prefix + QString::number(bumped).rightJustified(2, u'0');
        }
    }
    db::recordWritten(kTable, code);
    t.commit();
    return code;
}

QString MemoSaveErrorText(const DbError &e)
{
    return e.isDuplicateKey() ? QStringLiteral("代號重複!") : e.text();
}

bool DeleteMemo(const QString &code, const RecordContent *shown)
{
    const QString key = vb::Trim(code);
    if (key.isEmpty())
        return false;
    db::Connection c;
    db::Transaction t(c);
    if (shown)
        recordcheck::refuseDeleteIfOvertaken(c, comparedShape(), key, *shown);
    // The count decides the result: false tells the caller that no row had this code.
    const int n = c.execute(QStringLiteral("delete from \"備忘錄\" where 代號 = ?"), {key});
    t.commit();
    return n > 0;
}

db::Statement MemoQuerySql(int condition, const QString &searchText, const QString &dateFrom,
                           const QString &dateTo)
{
    db::Statement s;
    // The code is selected twice, once to be shown and once as the key H代號, whose column width is
    // 0.
    s.sql = QStringLiteral("Select 代號, 日期, 對象, 摘要1, 代號 as \"H代號\" From 備忘錄 ");
    s.order = {db::descending(-1)};
    static const char *const columns[] = {"代號", "對象", "摘要1"};
    if (condition >= 0 && condition <= 2) {
        // Only a name from the fixed array goes into the SQL text; the search text and dates are
        // bound, in the order of the placeholders. The dates compare as text, which relies on the
        // seven-digit padding: 0990517 sorts before 1130517, but 990517 would sort after it.
        s.sql += QStringLiteral("Where %1 Like ?%2 And 日期 between ? And ? Order By 代號 desc")
                     .arg(QString::fromUtf8(columns[condition]), kLikeEscape);
        s.params << LikeContaining(vb::Trim(searchText)) << vb::Trim(dateFrom) << vb::Trim(dateTo);
    }
    return s;
}

std::vector<int> MemoQueryColumnWidths()
{
    return {1400, 1200, 3100, 4200, 0};
}

QString MemoQueryDefaultFrom()
{
    // Keeps year and month and sets the day: 1130318 becomes 1130301.
    return RocDaysAgo60().left(5) + QStringLiteral("01");
}

QString MemoQueryDefaultTo()
{
    return MonthEndRoc();
}

db::Statement MemoListSql(const QString &printFrom, const QString &printTo)
{
    const QString base = QStringLiteral("select * from 備忘錄 ");
    if (printFrom == QStringLiteral("-8"))
        return {base + QStringLiteral("where 代號 = ?"), {printTo}};
    if (printFrom == QStringLiteral("-9"))
        return {base + QStringLiteral("order by 代號"), {}};
    // Both ends belong to the range; a start that sorts after the end finds nothing.
    return {base + QStringLiteral("where 代號 between ? And ? order by 代號"), {printFrom, printTo}};
}
