/*
 * Fills the work table behind the period invoice list and totals it. For each chosen run it
 * derives the 250 numbers, reads the invoices that bear them in one query, writes one row per
 * number and counts by kind as it goes. The totals go into the build, one entry per run, and into
 * the shared PeriodTrackTotals with the axes swapped. PeriodListRows reads the rows back and so
 * must run after the build, on data the same connection can see.
 */
#include "invoices/period_list.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariantList>

#include "core/print_work.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "invoices/invoice_numbers.h"
#include "platform/db/db.h"

namespace periodlist {

namespace {

// The report knows a blank row by comparing the date with this same text, so the two must change
// together.
const QString kBlankDate = QStringLiteral("9999999");
// The insert list, the select below and each row appended to the values must all have this many
// columns, in the same order.
constexpr int kWorkColumns = 11;

// An amount as the totals take it: rounded to a whole number first.
double whole(const QVariant &v) { return vb::RoundHalfAway(vb::Val(TrimmedValueText(v)), 0); }

}  // namespace

bool BuildPeriodInvoiceList(db::Connection &c, const QString &givenPeriod, const QString &firstNumber, Build &build)
{
    const QString period = PadRocDateText(givenPeriod.trimmed(), 7);
    build = Build{period, {}, {}};
    c.execute(QStringLiteral("delete from 發票明細表"));
    // A period of 1130102 is stored as year 113 and months 01-02.
    c.execute(QStringLiteral("insert into 發票明細表 (年, 月份) values (?, ?)"),
              {period.left(3), period.mid(3, 2) + QLatin1Char('-') + period.mid(5, 2)});
    c.execute(QStringLiteral("delete from 發票列印作業報表"));

    QString runSql = QStringLiteral("select 發票號碼 from 發票月份資料 where 發票月份 = ? ");
    QVariantList runParams{period};
    if (!firstNumber.trimmed().isEmpty()) {
        runSql += QStringLiteral("and 發票號碼 = ? ");
        runParams << firstNumber.trimmed();
    }
    QStringList runs;
    QSqlQuery q = c.exec(runSql + QStringLiteral("order by 發票號碼"), runParams);
    while (q.next())
        runs << TrimmedValueText(q.value(0));
    q.finish();
    // By now the earlier work rows are deleted; PeriodTrackTotals still holds what it held before.
    if (runs.isEmpty())
        return false;

    const QString head = QStringLiteral(
        "insert into 發票列印作業報表 (發票號碼, 建檔日期, 建檔時間, 發票月份, 客戶代號, 統一編號, 作廢, 課稅別, 合計, 稅額, 總計)");
    for (const QString &first : runs) {
        // The first number counts as one of the 250, so 249 successors follow: AB00000001 runs to
        // AB00000250.
        QStringList numbers{first};
        while (numbers.size() < kRunLength)
            numbers << invoices::SuccessorNumber(numbers.last());
        // The run's issued invoices, read at once.
        QStringList marks;
        QVariantList params;
        for (const QString &n : numbers) {
            marks << QStringLiteral("?");
            params << n;
        }
        QHash<QString, QVariantList> issued;
        QSqlQuery inv = c.exec(QStringLiteral("select 發票號碼, 建檔日期, 建檔時間, 發票月份, 客戶代號, 統一編號, 作廢, 課稅別, "
                                              "合計, 稅額, 總計 from 發票列印作業 where 發票號碼 in (%1)")
                                   .arg(marks.join(QLatin1Char(','))),
                               params);
        while (inv.next()) {
            QVariantList row;
            for (int i = 0; i < 8; ++i)
                row << TrimmedValueText(inv.value(i));
            for (int i = 8; i < kWorkColumns; ++i)
                row << vb::Val(TrimmedValueText(inv.value(i)));
            // Stored and looked up in upper case, so a difference in letter case does not turn an
            // issued number into a blank one.
            issued.insert(row.first().toString().toUpper(), row);
        }
        inv.finish();

        RunTotals t{};
        QVariantList values;
        for (const QString &n : numbers) {
            const auto found = issued.constFind(n.toUpper());
            if (found == issued.constEnd()) {
                // A blank number has no invoice to take a period from, so it gets the one asked
                // for; without it PeriodListRows would not find the row. The other eight columns
                // but number and date stay null.
                values << n << kBlankDate << QVariant() << period << QVariant() << QVariant() << QVariant()
                       << QVariant() << QVariant() << QVariant() << QVariant();
                t[BlankCount] += 1;
                continue;
            }
            const QVariantList &row = *found;
            values << row;
            const QString voided = row[6].toString();
            const QString kind = row[7].toString();
            // A void invoice counts as void whatever its kind, and its amounts enter no sum.
            if (voided == QLatin1String("Y")) {
                t[VoidCount] += 1;
            } else if (voided == QLatin1String("N")) {
                if (kind == QStringLiteral("應稅")) {
                    t[TaxableCount] += 1;
                    // Each amount is rounded before it is added: 100.4 twice gives 200, where
                    // rounding the sum would give 201.
                    t[TaxableTotal] += whole(row[10]);
                    t[TaxableSales] += whole(row[8]);
                    t[TaxableTax] += whole(row[9]);
                } else if (kind == QStringLiteral("零稅率")) {
                    t[ZeroRatedCount] += 1;
                    t[ZeroRatedSales] += whole(row[8]);
                } else if (kind == QStringLiteral("免稅")) {
                    t[ExemptCount] += 1;
                    t[ExemptSales] += whole(row[8]);
                }
            }
        }
        InsertWorkRows(c, head, kWorkColumns, values);
        build.runs.push_back(t);
    }
    // The build is indexed by run and then member, the shared totals by member and then run:
    // shared[BlankCount][1] is the second run's blank count. The leading :: reaches the function
    // past the local name.
    auto &shared = ::shared().PeriodTrackTotals;
    for (int m = 0; m < kTotalCount; ++m) {
        shared[size_t(m)].clear();
        for (const RunTotals &t : build.runs)
            shared[size_t(m)].push_back(t[size_t(m)]);
    }
    return true;
}

db::Statement PeriodListRows(const QString &period)
{
    return {QStringLiteral("select 發票號碼, 發票月份, 統一編號, 作廢, 課稅別, 稅額, 合計, 總計, 建檔日期 "
                           "from 發票列印作業報表 where 發票月份 = ? order by 發票號碼"),
            {PadRocDateText(period.trimmed(), 7)}};
}

CompanyHeading PeriodListCompany()
{
    db::Connection c;
    return ReadCompanyHeading(c).value_or(CompanyHeading{});
}

}  // namespace periodlist
