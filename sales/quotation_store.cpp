/*
 * Describes the quotation tables to the shared document store and adds the reads and writes that
 * only quotations need. One definition, built on first use, holds the columns, checks and
 * numbering; the numbering and copy functions pass it to docstore, so a rule changed in makeSpec
 * reaches them all. The won flag, the customer look-up and the default remark go straight to the
 * database. For the query list a statement is built and returned for the caller to run.
 */
#include "sales/quotation_store.h"

#include "core/roc_dates.h"
#include "core/stored_record_check.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace quotes {

const QStringList &headerColumns()
{
    // The names are split at single spaces; a doubled space would add an empty column name.
    static const QStringList cols = QString::fromUtf8("報價單號 報價日期 成交 客戶代號 聯絡電話 傳真電話 聯絡人 品名 合計 稅額 總計 備註")
                                        .split(QLatin1Char(' '));
    return cols;
}

const QStringList &lineColumns()
{
    static const QStringList cols =
        QString::fromUtf8("項目 材質 顏色 規格 數量 單位 單價 小計 備註").split(QLatin1Char(' '));
    return cols;
}

namespace {

// yyyMM of the quotation date, or of today when the date is empty.
QString monthPrefix(const QString &date)
{
    const QString d = PadRocDateText(date.trimmed(), 7);
    // The first five of the seven digits are year and month: "0980305" gives "09803".
    return (d.isEmpty() ? TodayRoc() : d).left(5);
}

DocumentStoreSpec makeSpec()
{
    DocumentStoreSpec s;
    s.table = kTable;
    s.keyColumn = kNumber;
    s.columns = headerColumns();
    s.numericColumns = {QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")};
    s.requiredColumns = {{QStringLiteral("客戶代號"), kBlankMessage}, {kDate, kBlankMessage}};
    s.dateColumns = {{kDate, kDateMessage}};
    s.dateColumn = kDate;
    s.lineTable = kLineTable;
    s.lineKeyColumn = kNumber;
    s.lineColumns = lineColumns();
    s.lineNumericColumns = {QStringLiteral("數量"), QStringLiteral("單價"), QStringLiteral("小計")};
    s.numberPrefix = [](const QVariantMap &header) { return monthPrefix(header.value(kDate).toString()); };
    // The five-digit prefix and this serial make up the nine digits of numberWidth, as in
    // "098030012", so the three must change together.
    s.serialWidth = 4;
    s.numberWidth = 9;
    // Asks the database for the flag rather than relying on the screen, and stops the rename by
    // throwing. An empty flag or "N" lets it through.
    s.renameGuard = [](db::Connection &c, const QString &old) {
        const QString won = c.scalar(QStringLiteral("select \"成交\" from \"報價資料\" where \"報價單號\" = ?"), {old})
                                .toString()
                                .trimmed();
        if (won == QLatin1String("Y"))
            throw DbError(kWonRenameRefusal);
    };
    s.deleteAlso = {{QStringLiteral("報價明細報表"), kNumber}};
    // A copy starts as not won, even when its source was.
    s.copyResets = {{kWon, QStringLiteral("N")}};
    s.duplicateText = kDuplicateMessage;
    s.emptyKeyText = kBlankNumberMessage;
    s.numberingErrorTitle = kNumberingTitle;
    return s;
}

}  // namespace

const DocumentStore &store()
{
    static const DocumentStore def(makeSpec());
    return def;
}

std::optional<Customer> customerOf(const QString &number)
{
    // The inner join makes a quotation whose customer is no longer on file look the same as an
    // unknown number: both give nullopt.
    const RowArray q = db::select(QStringLiteral("select q.\"客戶代號\", c.\"客戶簡稱\", c.\"發票稅率\" from \"客戶資料\" c "
                                                 "inner join \"報價資料\" q on c.\"客戶代號\" = q.\"客戶代號\" "
                                                 "where q.\"報價單號\" = ?"),
                                  {number.trimmed()});
    if (q.rowCount() == 0)
        return std::nullopt;
    Customer cust;
    cust.code = q(0, 0).toString().trimmed();
    cust.shortName = q(1, 0).toString().trimmed();
    const double rate = q(2, 0).toDouble();
    // The rate is stored in percent and handed on as a fraction, so 5 becomes 0.05. Zero, a
    // negative rate or NULL gives 0.
    cust.taxRate = rate > 0 ? rate / 100.0 : 0.0;
    return cust;
}

QString nextNumber(const QString &date)
{
    return docstore::nextNumber(store().definition(), {{kDate, date}});
}

// The empty date makes monthPrefix take today's month.
QString nextCopyNumber() { return nextNumber(QString()); }

QString copyRefusal(const QString &number, const QString &date)
{
    return docstore::copyRefusal(store().definition(), number, date);
}

QString copy(const Document &doc, const QString &number, const QString &date)
{
    return docstore::copy(store().definition(), doc, number, date);
}

bool setWon(const QString &number, bool won)
{
    // The count of changed rows is the answer: false means no quotation has this number.
    return db::execute(QStringLiteral("update \"報價資料\" set \"成交\" = ? where \"報價單號\" = ?"),
                       {won ? QStringLiteral("Y") : QStringLiteral("N"), number.trimmed()})
        > 0;
}

QString defaultRemark()
{
    // Spaces only: line breaks at the ends are part of the remark.
    return vb::Trim(db::scalar(QStringLiteral("select \"備註\" from \"備註預設值1\" limit 1")).toString());
}

namespace {

// The list's columns from the customer's name on; `customer` is how the
// name is read.
QString queryColumns(const QString &customer)
{
    // The line's 序 and H報價單號 must stay the last two columns, because queryStatement gives its sort
    // order by counting from the end. A flag other than "Y" is shown as empty.
    return QStringLiteral("select 報價資料.報價單號, 報價資料.報價日期, %1 as 客戶, 報價資料.品名, "
                          "報價明細.項目, 報價明細.規格, 報價明細.數量, 報價明細.單價, 報價明細.小計, "
                          "case when 報價資料.成交 = 'Y' then 'Y' else '' end as 成交, 報價明細.序 as 序, "
                          "報價資料.報價單號 as \"H報價單號\" ")
        .arg(customer);
}

// Begins with "and", so a where clause has to stand before it. Both ends of the range are
// included, and its two dates are the last parameters of a statement.
const QString kQueryOrder = QStringLiteral("and 報價資料.報價日期 between ? and ? order by 報價資料.報價單號 desc, 報價明細.序");

}  // namespace

db::Statement queryStatement(int option, const QString &text, const QString &from, const QString &to)
{
    db::Statement s;
    // A quotation's lines by 序, the hidden column before its number.
    s.order = {db::descending(-1), db::ascending(-2)};
    s.sql = queryColumns(QStringLiteral("coalesce(客戶資料.客戶簡稱, '')"))
            + QStringLiteral("from 報價資料 left join 客戶資料 on 客戶資料.客戶代號 = 報價資料.客戶代號 "
                             "inner join 報價明細 on 報價明細.報價單號 = 報價資料.報價單號 ");
    static const QStringList columns{QStringLiteral("報價資料.報價單號"), QStringLiteral("報價資料.客戶代號"),
                                     QStringLiteral("coalesce(客戶資料.客戶簡稱, '')"), QStringLiteral("報價資料.品名")};
    // An option outside the four columns returns the list without a filter, a date range or
    // parameters.
    if (option < 0 || option >= columns.size())
        return s;
    const QString pattern = LikeContaining(text.trimmed());
    // A name that few customers bear: their quotations are picked through
    // the customer index by those customers' codes, read first, a few to
    // sort, where walking every quotation newest first would pass them all
    // before the list is whole. Each listed quotation then looks its own
    // customer's name up, so no other customer's name is read again. A name
    // many bear is walked: its first screen comes at once.
    if (option == 2 && !text.trimmed().isEmpty()) {
        constexpr int kFewCustomers = 32;
        // Asks for one more than the limit: 33 rows already tell that the name is too common,
        // without reading the rest.
        const RowArray bearers =
            db::select(QStringLiteral("select 客戶代號 from 客戶資料 where 客戶簡稱 like ?%1 limit %2")
                           .arg(kLikeEscape)
                           .arg(kFewCustomers + 1),
                       {pattern});
        if (bearers.rowCount() > 0 && bearers.rowCount() <= kFewCustomers) {
            const QString name =
                QStringLiteral("coalesce((select 客戶簡稱 from 客戶資料 where 客戶資料.客戶代號 = 報價資料.客戶代號), '')");
            QStringList marks;
            db::Statement few;
            few.order = s.order;
            few.params << pattern;
            // Parameters are bound by position, so their order follows the text: the pattern, one
            // code for each mark, then the two dates. Three customers give "?,?,?" and six
            // parameters.
            for (int r = 0; r < bearers.rowCount(); ++r) {
                marks << QStringLiteral("?");
                few.params << bearers(0, r);
            }
            few.sql = queryColumns(name)
                      + QStringLiteral("from 報價資料 inner join 報價明細 on 報價明細.報價單號 = 報價資料.報價單號 "
                                       "where %1 like ?%2 and 報價資料.客戶代號 in (%3) ")
                            .arg(name, kLikeEscape, marks.join(QLatin1Char(',')))
                      + kQueryOrder;
            few.params << from.trimmed() << to.trimmed();
            return few;
        }
        if (bearers.rowCount() == 0) {
            // None bears it: the same test finds none again, at once.
            s.sql += QStringLiteral("where %1 like ?%2 and 報價資料.客戶代號 in (select 客戶代號 from 客戶資料 "
                                    "where 客戶簡稱 like ?%2) ")
                         .arg(columns[option], kLikeEscape);
            // The pattern is bound twice because the clause above compares with it twice.
            s.params << pattern << pattern;
            s.sql += kQueryOrder;
            s.params << from.trimmed() << to.trimmed();
            return s;
        }
    }
    // Reached by the other three options, by a blank name and by a name more than 32 customers
    // bear.
    s.sql += QStringLiteral("where %1 like ?%2 ").arg(columns[option], kLikeEscape);
    s.params << pattern;
    s.sql += kQueryOrder;
    s.params << from.trimmed() << to.trimmed();
    return s;
}

QString storedDefaultRemark()
{
    // Returned untrimmed, unlike defaultRemark, so that it can be compared with the stored row as
    // it stands.
    return db::scalar(QStringLiteral("select \"備註\" from \"備註預設值1\" limit 1")).toString();
}

void saveDefaultRemark(const QString &remark, const QString *shown)
{
    db::Connection c;
    db::Transaction t(c);
    // The check runs inside the transaction and before the delete, so a refusal leaves the stored
    // remark alone. A null shown skips it.
    if (shown)
        recordcheck::refuseIfRowOvertaken(c, QStringLiteral("備註預設值1"), {QStringLiteral("備註")}, {*shown});
    // Delete and insert together keep the table at one row, also when it was empty before, and the
    // shared commit keeps others from finding it without a remark.
    c.execute(QStringLiteral("delete from \"備註預設值1\""));
    c.execute(QStringLiteral("insert into \"備註預設值1\" (\"備註\") values (?)"), {remark});
    t.commit();
}

}  // namespace quotes
