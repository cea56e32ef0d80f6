/*
 * Serves two kinds of document that differ only in their names, through one set of functions that
 * take the kind. names() supplies the form, table and view names, makeSpec() turns them into the
 * description of a DocumentStore, and store() keeps one store per kind. save() recomputes the
 * totals before it hands a document to its store. The remaining functions run nothing themselves:
 * they return a db::Statement, with table names written into the text and the values bound to its
 * ? marks in the same order.
 */
#include "accounts/indirect_store.h"

#include "core/roc_dates.h"
#include "core/tax.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace indirect {

namespace {

// Stands in for an open end of a date range. Dates are compared as text, and no date of seven
// digits sorts after this one.
const QString kOpenDate = QStringLiteral("9999999");
// The same for document numbers: digits sort before letters, so a number such as 1130105001 lies
// below ten z's.
const QString kOpenNumber = QString(10, QLatin1Char('z'));

DocumentStoreSpec makeSpec(Kind kind)
{
    const Names &n = names(kind);
    DocumentStoreSpec s;
    s.table = n.headerTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.numericColumns = {QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")};
    s.dateColumns = {{kDate, kDateMessage}};
    s.dateColumn = kDate;
    s.lineTable = n.lineTable;
    s.lineKeyColumn = kNumber;
    s.lineColumns = lineColumns();
    s.lineNumericColumns = {QStringLiteral("金額")};
    // The day of saving, never the document's date.
    s.numberPrefix = [](const QVariantMap &) { return TodayRoc(); };
    // Seven digits of the day and three of the serial make the ten of numberWidth: 1130105 and 001
    // give 1130105001. The two widths and kDayFullMessage, which names 999 as the last serial,
    // have to change together.
    s.serialWidth = 3;
    s.numberWidth = 10;
    s.serialsUsedUpText = kDayFullMessage;
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kBlankNumberMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const Names &names(Kind kind)
{
    static const Names expense{QStringLiteral("frm間接費用管理"), QStringLiteral("間接費用管理"),
                               QStringLiteral("間接費用資料"), QStringLiteral("間接費用明細"),
                               QStringLiteral("間接費用明細表")};
    static const Names income{QStringLiteral("frm間接收入管理"), QStringLiteral("間接收入管理"),
                              QStringLiteral("間接收入資料"), QStringLiteral("間接收入明細"),
                              QStringLiteral("間接收入明細表")};
    return kind == Kind::Expense ? expense : income;
}

const QStringList &headerColumns()
{
    static const QStringList cols = QString::fromUtf8("單號 日期 合計 稅額 總計").split(QLatin1Char(' '));
    return cols;
}

const QStringList &lineColumns()
{
    static const QStringList cols = QString::fromUtf8("科目 金額 經辦代號 經辦 說明").split(QLatin1Char(' '));
    return cols;
}

// Both stores are built at the first call, whichever kind is asked for, and the reference returned
// stays valid until the program ends.
const DocumentStore &store(Kind kind)
{
    static const DocumentStore expense(makeSpec(Kind::Expense));
    static const DocumentStore income(makeSpec(Kind::Income));
    return kind == Kind::Expense ? expense : income;
}

// The prefix depends on today alone, so no values of a document are needed to work out the number.
QString nextNumber(Kind kind) { return docstore::nextNumber(store(kind).definition(), {}); }

QString save(Kind kind, const Document &given, const SaveRequest &request)
{
    // The totals the summary adds up always agree with the lines it lists.
    Document doc = given;
    double sum = 0;
    // A document without lines leaves the sum at 0, and its totals are written all the same.
    for (const QVariantMap &line : doc.lines)
        sum += vb::Val(line.value(QStringLiteral("金額")).toString());
    // The tax goes on top of the sum: lines of 1000 and 500 give 合計 1500, 稅額 75 and 總計 1575.
    const tax::Amounts a = tax::compute(sum, tax::kFixedRate, tax::Rule::Added);
    doc.header.insert(QStringLiteral("合計"), a.net);
    doc.header.insert(QStringLiteral("稅額"), a.tax);
    doc.header.insert(QStringLiteral("總計"), a.total);
    return store(kind).save(doc, request);
}


db::Statement queryStatement(Kind kind, int option, const QString &text, const QString &from, const QString &to)
{
    const Names &n = names(kind);
    db::Statement s;
    // The left join keeps a document without lines as a row with nulls from l. Options 1 and 2
    // test columns of l, which a null never matches, so there such a document drops out.
    s.sql = QStringLiteral("select h.單號, h.日期, l.科目, l.說明, l.金額, l.經辦, l.序 as 序, h.單號 as \"H單號\" "
                           "from \"%1\" h left join \"%2\" l on h.單號 = l.單號 ")
                .arg(n.headerTable, n.lineTable);
    // A document's lines by 序, the hidden column before its number.
    s.order = {db::descending(-1), db::ascending(-2)};
    const QString like = QStringLiteral("like ?") + kLikeEscape;
    const QString pattern = LikeContaining(text.trimmed());
    switch (option) {
    case 0:
        s.sql += QStringLiteral("where h.單號 ") + like;
        s.params << pattern;
        break;
    case 1:
        s.sql += QStringLiteral("where l.科目 ") + like;
        s.params << pattern;
        break;
    case 2:
        // The text replaces %1 in both places, so its one ? becomes two and the pattern is bound
        // twice.
        s.sql += QStringLiteral("where (l.經辦代號 %1 or l.經辦 %1)").arg(like);
        s.params << pattern << pattern;
        break;
    default:
        // Returns before the dates are added: the text then has neither where nor order by, and
        // the order rests on s.order alone.
        return s;
    }
    s.sql += QStringLiteral(" and h.日期 between ? and ? order by h.單號 desc, l.序");
    s.params << from.trimmed() << to.trimmed();
    return s;
}

const QList<int> &queryListWidths()
{
    // One width for each of the eight columns queryStatement selects, in the same order; the two
    // zeros hide 序 and H單號.
    static const QList<int> widths{1200, 1000, 2000, 3700, 1000, 1000, 0, 0};
    return widths;
}

QString ListSelection::dateToText() const { return dateTo.trimmed().isEmpty() ? kOpenDate : dateTo.trimmed(); }

QString ListSelection::numberToText() const
{
    return numberTo.trimmed().isEmpty() ? kOpenNumber : numberTo.trimmed();
}

db::Statement listRows(Kind kind, const ListSelection &s)
{
    db::Statement st;
    st.sql = QStringLiteral("select * from \"%1\" ").arg(names(kind).lineView);
    switch (s.scope) {
    case ListSelection::Scope::One:
        st.sql += QStringLiteral("where 單號 = ? ");
        st.params << s.number.trimmed();
        break;
    case ListSelection::Scope::All:
        break;
    case ListSelection::Scope::Range:
        st.sql += QStringLiteral("where 日期 between ? and ? and 單號 between ? and ? ");
        st.params << s.dateFrom.trimmed() << s.dateToText() << s.numberFrom.trimmed() << s.numberToText();
        break;
    }
    // Rows of one subject or one day have to be adjacent, because the printed list closes a
    // subtotal at the end of each run.
    st.sql += s.bySubject ? QStringLiteral("order by 科目, 日期, 單號, 序") : QStringLiteral("order by 日期, 單號, 序");
    return st;
}

db::Statement summaryTotals(const QString &from, const QString &to)
{
    const QString f = from.trimmed();
    const QString t = to.trimmed().isEmpty() ? kOpenDate : to.trimmed();
    // Two separate subselects give exactly one row even when one kind has no documents in the
    // range. Each has its own pair of ? marks, so the range is bound twice. The monthly report
    // reads the columns by position, income first.
    return {QStringLiteral("select (select sum(合計) from \"間接收入資料\" where 日期 between ? and ?) as 收入金額, "
                           "(select sum(合計) from \"間接費用資料\" where 日期 between ? and ?) as 費用金額"),
            {f, t, f, t}};
}

db::Statement subjectSums(Kind kind, const QString &from, const QString &to)
{
    const Names &n = names(kind);
    return {QStringLiteral("select l.科目, sum(l.金額) as 金額 from \"%1\" h inner join \"%2\" l on h.單號 = l.單號 "
                           "where h.日期 between ? and ? group by l.科目 order by l.科目")
                .arg(n.headerTable, n.lineTable),
            {from.trimmed(), to.trimmed().isEmpty() ? kOpenDate : to.trimmed()}};
}

}  // namespace indirect
