/*
 * Supplies the names, document store, party look-up and list statements for the customer and
 * vendor registers. One party word yields the table and column names, which the functions place in
 * the SQL as identifiers, while search texts, dates and numbers are bound as values. Names and
 * stores are function statics, built at first use and kept, so the references handed out stay
 * valid.
 */
#include "invoices/invoice_register_store.h"

#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "platform/db/db.h"

namespace registers {

namespace {

// From 客戶 come the form frm客戶發票登錄, the table 客戶發票登錄, the columns 客戶代號 and 客戶簡稱 and the master
// 客戶資料. These are real database names, so the word cannot be changed as mere wording.
Names makeNames(const QString &word)
{
    Names n;
    n.word = word;
    n.form = QStringLiteral("frm%1發票登錄").arg(word);
    n.table = QStringLiteral("%1發票登錄").arg(word);
    n.code = word + QStringLiteral("代號");
    n.shortName = word + QStringLiteral("簡稱");
    n.master = word + QStringLiteral("資料");
    n.lookUpErrorTitle = QStringLiteral("依%1代號取得%1資料錯誤").arg(word);
    n.listTitle = QStringLiteral("%1發票明細表").arg(word);
    return n;
}

DocumentStoreSpec makeSpec(Party party)
{
    const Names &n = names(party);
    DocumentStoreSpec s;
    s.table = n.table;
    s.keyColumn = kNumber;
    s.columns = columns(party);
    s.numericColumns = {kAmount, kTax, kTotal};
    s.requiredColumns = {{kNumber, kRequiredMessage}, {kDate, kRequiredMessage}};
    s.dateColumns = {{kDate, kDateMessage}};
    s.dateColumn = kDate;
    // The same date and number sequence by which the query list and the print are sorted.
    s.moveOrder = {kDate, kNumber};
    s.numberWidth = kNumberWidth;
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kRequiredMessage;
    return s;
}

}  // namespace

const Names &names(Party party)
{
    static const Names customer = makeNames(QStringLiteral("客戶"));
    static const Names vendor = makeNames(QStringLiteral("廠商"));
    return party == Party::Customer ? customer : vendor;
}

QStringList columns(Party party)
{
    const Names &n = names(party);
    // The short name is a column of the register row itself, so a row keeps the name it was saved
    // with even if the master's changes.
    return {kNumber, kDate, n.code, n.shortName, kAmount, kTax, kTotal, kRemark};
}

const DocumentStore &store(Party party)
{
    static const DocumentStore customer(makeSpec(Party::Customer));
    static const DocumentStore vendor(makeSpec(Party::Vendor));
    return party == Party::Customer ? customer : vendor;
}

std::optional<ShownParty> shownParty(Party party, const QString &number)
{
    const Names &n = names(party);
    // The inner join takes code and name from the master, not from the register row; a row whose
    // code has no master record gives no result, hence nullopt.
    const RowArray rows = db::select(QStringLiteral("select m.\"%1\", m.\"%2\", m.發票稅率 from \"%3\" m inner join \"%4\" r "
                                                    "on m.\"%1\" = r.\"%1\" where r.發票號碼 = ?")
                                         .arg(n.code, n.shortName, n.master, n.table),
                                     {number.trimmed()});
    if (rows.rowCount() == 0)
        return std::nullopt;
    // RowArray is indexed by column, then row. The rate stays a percentage: the form divides by
    // 100, so 5 becomes 0.05.
    return ShownParty{TrimmedValueText(rows(0, 0)), TrimmedValueText(rows(1, 0)), rows(2, 0).toDouble()};
}

db::Statement queryStatement(Party party, int condition, const QString &text, const QString &from, const QString &to)
{
    const Names &n = names(party);
    // Indexed by condition, in the sequence of the form's query options: 0 number, 1 code, 2 short
    // name.
    const QString searched[] = {kNumber, n.code, n.shortName};
    const QString shown = QStringLiteral("發票號碼, 發票日期, \"%1\" as %2, 金額, 發票稅額, 發票總額, 說明, 發票號碼 as \"H發票號碼\" ")
                              .arg(n.shortName, n.word);
    db::Statement s;
    // Position 1 is 發票日期 and -1 the trailing H發票號碼, the same sort as the order text below.
    s.order = {db::descending(1), db::descending(-1)};
    // Any other condition lists the whole register, with neither text nor dates applied and
    // nothing bound.
    if (condition < 0 || condition > 2) {
        s.sql = QStringLiteral("select %1from \"%2\" ").arg(shown, n.table);
        return s;
    }
    const QString typed = text.trimmed(), first = from.trimmed(), last = to.trimmed();
    const QString like = QStringLiteral("\"%1\" like ?%2").arg(searched[condition], kLikeEscape);
    const QString order = QStringLiteral("order by 發票日期 desc, 發票號碼 desc");
    if (typed.isEmpty()) {
        // Every row of the range: walked newest first on the date index, the
        // first screen comes at once.
        s.sql = QStringLiteral("select %1from \"%2\" where %3 and 發票日期 between ? and ? %4").arg(shown, n.table, like, order);
    } else {
        // A text anywhere can use no index: the matching rows are gathered
        // first and sorted, where walking the dates newest first (a cursor's
        // plan for its first rows) would pass every row of the register. Over
        // every date the rows are read in the table's order, not one by one
        // from the date index.
        const bool everyDate = !DateOfRoc(first).isValid() && !DateOfRoc(last).isValid();
        // The inner select must carry each column that shown names, since the outer one reads only
        // from 範圍. For every date the column is wrapped in an expression, which a plain index on
        // it cannot serve; the range test itself remains.
        s.sql = QStringLiteral("with 範圍 as materialized (select 發票號碼, 發票日期, \"%1\", 金額, 發票稅額, 發票總額, 說明 "
                               "from \"%2\" where %3 and %4 between ? and ?) select %5from 範圍 %6")
                    .arg(n.shortName, n.table, like,
                         everyDate ? QStringLiteral("(發票日期 || '')") : QStringLiteral("發票日期"), shown, order);
    }
    // Both forms have their question marks in this sequence: text, first date, last date.
    s.params << LikeContaining(typed) << first << last;
    return s;
}

const QList<int> &queryWidthsTwips()
{
    // One width for each column of the query list; the two zeros belong to 說明 and H發票號碼.
    static const QList<int> widths{1700, 1300, 2200, 1600, 1500, 1600, 0, 0};
    return widths;
}

QString ListSelection::dateToText() const
{
    // An open end becomes 9999999, which sorts after a seven-digit date such as 1130105.
    return dateTo.trimmed().isEmpty() ? QStringLiteral("9999999") : dateTo.trimmed();
}

// Every number that begins with the typed text falls inside the range.
QString ListSelection::numberToText() const { return numberTo.leftJustified(kNumberWidth, QLatin1Char('z')); }

// Rows come oldest first, unlike the query list. The party text may match code or short name, so
// its pattern is bound twice, and the parentheses keep that or inside the two ranges. An upper
// number AB is padded with z to the full number width, which lets AB12345678 through.
db::Statement listStatement(Party party, const ListSelection &s)
{
    const Names &n = names(party);
    const QString like = QStringLiteral("like ?") + kLikeEscape;
    const QString pattern = LikeContaining(s.party.trimmed());
    return {QStringLiteral("select * from \"%1\" where 發票日期 between ? and ? and 發票號碼 between ? and ? "
                           "and (\"%2\" %4 or \"%3\" %4) order by 發票日期, 發票號碼")
                .arg(n.table, n.code, n.shortName, like),
            {s.dateFrom.trimmed(), s.dateToText(), s.numberFrom.trimmed(), s.numberToText(), pattern, pattern}};
}

}  // namespace registers
