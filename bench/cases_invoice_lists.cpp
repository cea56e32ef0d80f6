// Uniform-invoice lists and printouts: the form's query list over every
// invoice, a print of 100 invoices, the ten-run period list and the two
// issued lists, each through the program's own code beside raw SQLite.

#include <QTemporaryDir>

#include "bench/cases.h"

#include "core/record_form.h"
#include "invoices/invoice_print.h"
#include "invoices/invoice_query.h"
#include "invoices/invoice_report.h"
#include "invoices/issued_list_report.h"
#include "invoices/period_list.h"
#include "invoices/period_list_report.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/render.h"

namespace bench {

namespace {

// Lays out and writes `doc`'s report to PDF, two rows against the per-page budgets.
void layoutAndPdf(const Context &c, std::vector<Row> &out, const QString &name, qint64 rows,
                  const std::function<report::Document()> &layout)
{
    report::Document doc;
    Sample laid = timeRuns(std::min(c.runs, 3), [&] { doc = layout(); });
    const size_t pages = doc.pages.size();
    dumpLayout(c, name, doc);
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows, laid, {}, Budget::Absolute,
                   perPage(1.0, pages), {}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    out.push_back({QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows, write, {}, Budget::Absolute,
                   perPage(2.0, pages), {}});
}

}  // namespace

void benchInvoiceLists(const Context &c, std::vector<Row> &out)
{
    const qint64 all = db::scalar(QStringLiteral("select count(*) from 發票列印作業")).toLongLong();
    if (all == 0)
        return;

    // The query list: every invoice, newest first, as the number condition
    // with an empty text over every date lists them.
    {
        invoices::InvoiceListQuery q;
        q.dateFrom = QStringLiteral("000-00-00");
        q.dateTo = QStringLiteral("999-99-99");
        const db::Statement st = invoices::InvoiceListStatement(q);
        ListGrid grid;
        grid.resize(1000, 600);
        queryListRows(c, out, &grid, QStringLiteral("發票列印作業 query (every invoice, newest first)"), st,
                      {1500, 1200, 1100, 1500, 1000, 600, 1000, 1000, 1000, 0});
    }

    // 100 valid invoices printed: the work table filled and read in one
    // transaction, laid out on half sheets, written to PDF.
    {
        const RowArray ends = db::select(QStringLiteral(
            "select min(發票號碼), max(發票號碼) from (select 發票號碼 from 發票列印作業 where 作廢 = 'N' "
            "order by 發票號碼 desc limit 100) as newest"));
        const PrintSelection range{ends(0, 0).toString(), ends(1, 0).toString()};
        invoiceprint::PrintRows found;
        Sample fill = timeRuns(c.runs, [&] { found = invoiceprint::printRows(range); });
        const QString copy = QStringLiteral(
            "insert into 發票明細報表 (發票號碼, 序, 品名代號, 發票品名, 數量, 單價, 金額) "
            "select 發票明細.發票號碼, 序, 品名代號, 發票品名, 數量, 單價, 金額 from 發票明細 join 發票列印作業 "
            "using (發票號碼) where 發票號碼 between ? and ? and 作廢 = 'N'");
        const QVariantList params{range.from, range.to};
        Sample raw = timeRuns(c.runs, [&] {
            rawWrite(c.dbFile, {{QStringLiteral("delete from 發票明細報表"), {}}, {copy, params}});
            rawSelect(c.dbFile, QStringLiteral("select * from 發票列印作業查詢 order by 發票號碼, 序"));
        });
        Row r{QStringLiteral("發票列印 100 invoices: work table filled and read"), found.rows.rowCount(), fill, raw,
              Budget::Absolute, 500, {}};
        r.note = QStringLiteral("發票列印: ") + baselineName()
                 + QStringLiteral(" copies the lines in one statement; ours converts each value to its printed text "
                                  "and adds the blank rows of every block of four");
        out.push_back(r);
        const InvoiceLayoutOptions options{QStringLiteral("測試公司"), QStringLiteral("台北市"), QStringLiteral("02-1234567"),
                                           QStringLiteral("12345678")};
        layoutAndPdf(c, out, QStringLiteral("發票列印 100 invoices"), found.rows.rowCount(), [&] {
            rpt發票列印作業 report(found.rows, options);
            return report.layout();
        });
    }

    // The period list of the period with the most runs, ten at least: the
    // build and its read in one transaction (rolled back, so the file stays
    // as generated), then the filing form laid out.
    {
        const QString period = db::scalar(QStringLiteral("select 發票月份 from 發票月份資料 group by 發票月份 "
                                                         "order by count(*) desc, 發票月份 desc limit 1"))
                                   .toString();
        if (!period.isEmpty()) {
            periodlist::Build build;
            RowArray rows;
            const auto run = [&] {
                db::Connection conn;
                db::Transaction t(conn);
                const int runs = conn.scalar(QStringLiteral("select count(*) from 發票月份資料 where 發票月份 = ?"), {period}).toInt();
                // Runs of a letter pair no invoice uses, up to ten in all.
                for (int i = runs; i < 10; ++i)
                    conn.execute(QStringLiteral("insert into 發票月份資料 (發票月份, 發票號碼) values (?, ?)"),
                                 {period, QStringLiteral("ZY%1").arg(i * 250, 8, 10, QLatin1Char('0'))});
                periodlist::BuildPeriodInvoiceList(conn, period, QString(), build);
                const db::Statement st = periodlist::PeriodListRows(period);
                rows = conn.select(st.sql, st.params);
            };
            Sample built = timeRuns(c.runs, run);
            out.push_back({QStringLiteral("統一發票明細 %1 runs: built and read").arg(build.runs.size()), rows.rowCount(),
                           built, {}, Budget::Absolute, 500, {}});
            layoutAndPdf(c, out, QStringLiteral("統一發票明細 %1 runs").arg(build.runs.size()), rows.rowCount(), [&] {
                rpt統一發票明細 report(rows, build);
                return report.layout();
            });
        }
    }

    // The issued lists over the newest month of invoices, every customer.
    {
        const QString newest = db::scalar(QStringLiteral("select max(建檔日期) from 發票列印作業")).toString();
        for (bool byNumber : {false, true}) {
            IssuedListSelection s;
            s.byNumber = byNumber;
            s.dateFrom = newest.left(6) + QStringLiteral("-01");
            s.dateTo = newest.left(6) + QStringLiteral("-31");
            s.numberFrom = QString();
            s.numberTo = QString(10, QLatin1Char('z'));
            s.customerTo = QString(10, QLatin1Char('z'));
            const db::Statement st = IssuedInvoiceRows(s);
            roster(
                c, out, byNumber ? QStringLiteral("依單號排發票明細 (a month)") : QStringLiteral("依客戶排發票明細 (a month)"),
                [st, s] { return std::make_unique<rpt依客戶排發票明細>(db::select(st.sql, st.params), s); }, st.sql,
                st.params);
        }
    }
}

}  // namespace bench
