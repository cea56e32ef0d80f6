// The rosters of every master: the whole table laid out through the report
// engine, then written to PDF, as the print panel's "all" choice runs them.

#include "bench/cases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>

#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "masters/bank_roster_report.h"
#include "masters/bank_store.h"
#include "masters/customer_roster_reports.h"
#include "masters/customer_store.h"
#include "masters/die_reports.h"
#include "masters/die_store.h"
#include "masters/employee_roster_reports.h"
#include "masters/employee_store.h"
#include "masters/material_stock_report.h"
#include "masters/memo_reports.h"
#include "masters/memo_store.h"
#include "masters/phrase_reports.h"
#include "masters/phrase_store.h"
#include "masters/product_reports.h"
#include "masters/product_store.h"
#include "masters/vendor_roster_reports.h"
#include "masters/vendor_store.h"
#include "platform/db/db.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "sales/delivery_print.h"
#include "sales/delivery_report.h"
#include "sales/quotation_print.h"
#include "sales/quotation_report.h"
#include "sales/delivery_list_report.h"
#include "sales/workorder_list_report.h"

namespace bench {

// Times printed documents in stages and appends one result row per stage to the caller's vector.
// Rosters go through one shared routine that builds and lays out a report, writes the PDF, then
// runs the same selection as a plain statement for comparison. Quotations and delivery notes
// instead fill a work table first and lay out the rows it returned. In both, the document from the
// last layout run feeds the PDF timing, the page count and the optional dump. Page budgets grow
// with the page count but treat short documents as 100 pages: at 1 ms a page, 40 pages get 100 ms
// and 250 pages get 250 ms.
double perPage(double msPerPage, size_t pages) { return msPerPage * double(std::max<size_t>(pages, 100)); }

// Writes a finished document as readable text plus a PDF, both named after the benchmark. The
// callers run it outside their timed lambdas, so the dump adds nothing to a sample. A second dump
// under the same name replaces the first.
void dumpLayout(const Context &c, const QString &name, const report::Document &doc)
{
    // An empty folder setting turns dumping off.
    if (c.dumpFolder.isEmpty())
        return;
    QDir().mkpath(c.dumpFolder);
    QFile f(QDir(c.dumpFolder).filePath(name + QStringLiteral(".txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw std::runtime_error("cannot write the layout dump");
    QTextStream out(&f);
    // Position first, then size: a rectangle at 10,20 that is 300 wide and 40 high prints as 10,20
    // 300x40.
    const auto rect = [](const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const report::Page &page = doc.pages[p];
        // The position in the document comes first, then the number and count the page itself
        // carries, so a numbering change shows up apart from a change in page order.
        out << "page " << (p + 1) << ": " << page.number << "/" << page.count << '\n';
        for (const report::Item &i : page.items) {
            switch (i.kind) {
            case report::ItemKind::Text:
                // The bars around the text make leading and trailing spaces visible, and a line
                // break is written as a backslash and n so that the item stays on one line. The
                // text is copied first because replace changes the string it is called on, and the
                // page is const here.
                out << "text " << i.name << ' ' << rect(i.rect) << ' ' << i.font.face << ' ' << i.font.points
                    << (i.font.bold ? " b" : "") << (i.font.italic ? " i" : "") << (i.font.underline ? " u" : "")
                    << " a" << int(i.align) << (i.wordWrap ? " w" : "") << " |"
                    << QString(i.text).replace(QLatin1Char('\n'), QLatin1String("\\n")) << "|\n";
                break;
            case report::ItemKind::Line:
                // A line is written by its two end points, which keeps its direction; a rectangle
                // would lose that.
                out << "line " << i.name << ' ' << i.line.x1() << ',' << i.line.y1() << ' ' << i.line.x2() << ','
                    << i.line.y2() << " w" << i.lineWidth << '\n';
                break;
            case report::ItemKind::Box:
                out << "box " << i.name << ' ' << rect(i.rect) << " w" << i.lineWidth << '\n';
                break;
            case report::ItemKind::Image:
                // The pixels are represented by their size and a SHA-1 of the image buffer, enough
                // to show that a picture changed without writing it out. The view wraps the
                // image's own memory, so nothing is copied for the hash.
                out << "image " << i.name << ' ' << rect(i.rect) << ' ' << i.image.width() << 'x' << i.image.height()
                    << ' ' << QCryptographicHash::hash(QByteArrayView(i.image.constBits(), i.image.sizeInBytes()),
                                                       QCryptographicHash::Sha1)
                                  .toHex()
                    << '\n';
                break;
            }
        }
    }
    // Its PDF beside it: two builds' content streams compare page by page.
    report::writePdf(doc, QDir(c.dumpFolder).filePath(name + QStringLiteral(".pdf")));
}

// Adds two rows to the results: layout with the raw read as its floor, then the PDF. The make
// function is called inside the timed layout, so a database read done while constructing the
// report counts as layout time. The sql and params must select what the report prints, because the
// row count and the floor both come from them.
void roster(const Context &c, std::vector<Row> &out, const QString &name,
            const std::function<std::unique_ptr<report::Report>()> &make, const QString &sql,
            const QVariantList &params, const QString &overNote)
{
    // These are set before make is first called, and they match the "-9" and empty bounds that
    // benchRosters gives its statements. They stay set after the function returns.
    SharedValues &s = shared();
    s.PrintFrom = QStringLiteral("-9");
    s.PrintTo = QString();
    {
        // The block ends the connection's life before any timing starts.
        db::Connection read;
        const std::optional<CompanyHeading> company = ReadCompanyHeading(read);
        // Without a stored company heading the fixed test name is used, so the run goes on.
        s.ReportCompanyName = company ? company->name : QStringLiteral("測試公司");
    }

    // Rosters are long: three runs are enough to see their spread.
    const int runs = std::min(c.runs, 3);
    // Declared outside the lambda so that the last run's result outlives it; the PDF, the dump and
    // the text count below all use it.
    report::Document doc;
    Sample layout = timeRuns(runs, [&] {
        // A new report is built for each run and destroyed at its end, so construction, layout and
        // destruction are all in the sample. The document must therefore stand on its own once its
        // report is gone.
        std::unique_ptr<report::Report> r = make();
        doc = r->layout();
    });
    // The folder and its contents are removed when this object goes out of scope. The runs all
    // write to the same path.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("roster.pdf"));
    Sample write = timeRuns(runs, [&] { report::writePdf(doc, pdf); });
    const size_t pages = doc.pages.size();
    dumpLayout(c, name, doc);
    // This untimed call supplies the row count shown in the results; the timed runs after it
    // discard theirs.
    const qint64 rows = rawSelect(c.dbFile, sql, params);
    Sample raw = timeRuns(runs, [&] { rawSelect(c.dbFile, sql, params); });

    // Counts texts that have something to print; empty text items are left out, so the density
    // below reflects visible content.
    size_t texts = 0;
    for (const report::Page &p : doc.pages)
        for (const report::Item &i : p.items)
            texts += i.kind == report::ItemKind::Text && !i.text.isEmpty() ? 1 : 0;
    // Over a per-page budget, the density of the pages says why.
    auto dense = [&](const Sample &s) {
        // A note given by the caller replaces the computed density, for reports whose cost does
        // not follow their pages.
        if (!overNote.isEmpty())
            return name + QStringLiteral(": ") + overNote;
        // With 50 pages, 10000 texts and a median of 200 ms this reports 200 texts a page at 20.0
        // µs a text. Both divisors are raised to at least 1, so a document without pages or texts
        // does not divide by zero. Texts per page is an integer division and drops the fraction.
        return name + QStringLiteral(": dense pages, %1 texts a page at about %2 µs a text; the budget is per page")
                          .arg(texts / std::max<size_t>(pages, 1))
                          .arg(1000.0 * s.median() / double(std::max<size_t>(texts, 1)), 0, 'f', 1);
    };

    // The note starts empty because choosing it needs met() and rawOver(), which are asked of the
    // finished row.
    Row r1{QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows, layout, raw, Budget::Absolute,
           perPage(1.0, pages), {}};
    // Three cases in order: within budget, the note says what the floor leaves out; over budget
    // with the raw read over it too, the statement is named as the cause; otherwise the density of
    // the pages is given.
    r1.note = r1.met() ? name + QStringLiteral(": ") + baselineName()
                             + QStringLiteral(" reads the rows only; the layout measures and places every text")
              : r1.rawOver() ? name + QStringLiteral(": reading the rows alone (") + baselineName()
                                   + QStringLiteral(") takes longer than the pages' budget; the statement, not the "
                                                    "layout, sets the floor")
                             : dense(layout);
    out.push_back(r1);
    // There is no raw sample here, since a plain statement has no counterpart to writing a PDF.
    // The budget is 2 ms a page, so 250 pages get 500 ms, and a note is added only when that is
    // missed.
    Row r2{QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows, write, {}, Budget::Absolute,
           perPage(2.0, pages), {}};
    if (!r2.met())
        r2.note = dense(write);
    out.push_back(r2);
}

void benchRosters(const Context &c, std::vector<Row> &out)
{
    using report::Report;
    // One statement serves the three customer reports, so their floors are measured on the same
    // rows and differ only by run.
    const auto cs = customers::printStatement({QStringLiteral("-9"), QString()});
    roster(c, out, QStringLiteral("客戶名冊 簡易報表1"), [] { return std::make_unique<rpt客戶名冊資料表_簡表1>(); },
           cs.sql, cs.params);
    roster(c, out, QStringLiteral("客戶名冊 簡易報表2"), [] { return std::make_unique<rpt客戶名冊資料表_簡表2>(); },
           cs.sql, cs.params);
    roster(c, out, QStringLiteral("客戶名冊 詳細報表"), [] { return std::make_unique<rpt客戶名冊資料表>(); }, cs.sql,
           cs.params);
    const db::Statement vs = VendorPrintSelection(QStringLiteral("-9"), QString());
    roster(c, out, QStringLiteral("廠商名冊 簡表"), [] { return std::make_unique<rpt廠商名冊資料表_簡表>(); }, vs.sql,
           vs.params);
    roster(c, out, QStringLiteral("廠商名冊 詳細"), [] { return std::make_unique<rpt廠商名冊資料表>(); }, vs.sql,
           vs.params);
    const db::Statement es = EmployeeRosterSql(QStringLiteral("-9"), QString());
    roster(c, out, QStringLiteral("員工名冊"), [] { return std::make_unique<rpt員工名冊資料表>(); }, es.sql, es.params);
    // The same selection goes to the statement and, copied into the lambda, to the report, which
    // keeps the two on the same range.
    const PrintSelection allBanks{QStringLiteral("-9"), QString()};
    const db::Statement bs = banks::listStatement(allBanks);
    roster(c, out, QStringLiteral("銀行名冊"), [allBanks] { return std::make_unique<rpt銀行名冊資料表>(allBanks); },
           bs.sql, bs.params);
    const db::Statement ps = PhraseListSql(QStringLiteral("-9"), QString());
    roster(c, out, QStringLiteral("片語名冊"), [] { return std::make_unique<rpt片語名冊資料表>(); }, ps.sql, ps.params);
    // The memo list and the notice report share this statement as their floor.
    const db::Statement ms = MemoListSql(QStringLiteral("-9"), QString());
    roster(c, out, QStringLiteral("備忘錄資料表"), [] { return std::make_unique<rpt備忘錄資料表>(); }, ms.sql,
           ms.params);
    roster(c, out, QStringLiteral("公告"), [] { return std::make_unique<rpt公告>(); }, ms.sql, ms.params);

    // The materials' stock list as the print panel opens: every code.
    materials::StockListChoice mc;
    // The choice must be complete before the statement is built and before the lambda copies it; a
    // later change would reach neither.
    mc.codeTo = materials::paddedCodeTo(QString());
    const db::Statement ml = materials::stockListStatement(mc);
    roster(c, out, QStringLiteral("物料庫存表"), [mc] { return std::make_unique<rpt物料名冊資料表>(mc); }, ml.sql,
           ml.params);

    // The print panel's "all": every product of the first to the last customer.
    products::PrintChoice pc;
    pc.productBound = false;
    const RowArray customerCodes = products::customerList();
    // The arguments of text are column, then row, so these are the first and last entries of the
    // customer list. With no customers the bounds keep their defaults.
    if (customerCodes.rowCount() > 0) {
        pc.customerFrom = customerCodes.text(0, 0).trimmed();
        pc.customerTo = customerCodes.text(0, customerCodes.rowCount() - 1).trimmed();
    }
    const db::Statement pl = products::printStatement(pc, false);
    roster(c, out, QStringLiteral("產品庫存表 橫印"), [pc] { return std::make_unique<rpt產品名冊資料表>(pc); }, pl.sql,
           pl.params);
    roster(c, out, QStringLiteral("產品庫存表 直印"), [pc] { return std::make_unique<rpt產品名冊資料表_直印>(pc); },
           pl.sql, pl.params);
    // The same choice with the flag set gives the statement for the value totals; the two stock
    // lists above use it unset.
    const db::Statement pv = products::printStatement(pc, true);
    roster(c, out, QStringLiteral("庫存價值總表"), [pc] { return std::make_unique<rpt庫存價值總表>(pc); }, pv.sql,
           pv.params,
           QStringLiteral("the statement reads and sums every product for one line per customer, so the work goes "
                          "with the products, not the pages; the budget is per page"));
    // Every die of every shape, whatever its date.
    const QString dateFrom = QStringLiteral("0000000"), dateTo = QStringLiteral("9999999");
    // The bounds are the lowest and highest seven-digit strings. The lambda below may capture them
    // by reference because roster finishes calling it before it returns.
    const db::Statement dl = dies::listStatement(QString(), dateFrom, dateTo);
    roster(c, out, QStringLiteral("刀模明細表"),
           [&] { return std::make_unique<rpt刀模明細表>(QString(), dateFrom, dateTo); }, dl.sql, dl.params);
}

// The work-order lists of the shop's last year, every customer and number,
// as 訂單明細表 runs them: the rows read once, then laid out (the layout
// time holds the read).
void benchWorkOrderLists(const Context &c, std::vector<Row> &out)
{
    // On an empty table the maximum is null, which becomes an empty string and fails the length
    // check.
    const QString last = db::scalar(QStringLiteral("select max(異動日期) from 訂單資料")).toString();
    if (last.size() != 7)
        return;
    // The first three characters are the year: a newest date of 1130615 gives 1130101 to 1130615,
    // so the list runs from the start of that year. The runs of z serve as upper bounds for the
    // text ranges.
    const ListRanges s{last.left(3) + QStringLiteral("0101"), last, QString(), QString(10, QLatin1Char('z')),
                                   QString(), QString(9, QLatin1Char('z'))};
    for (const bool byCustomer : {false, true}) {
        const db::Statement st = WorkOrderListRows(byCustomer, s);
        const QString sql = st.sql;
        const QVariantList params = st.params;
        roster(c, out,
               byCustomer ? QStringLiteral("訂單明細表 依客戶 (一年)") : QStringLiteral("訂單明細表 依日期 (一年)"),
               [=] { return std::make_unique<rpt訂單明細表>(byCustomer, db::select(sql, params), s); }, sql, params);
    }
}

namespace {

// A range of 100 delivery notes from the middle of the numbers: the work
// table filled and read, the half sheets laid out and written to PDF.
void benchDeliveryNotes(const Context &c, std::vector<Row> &out)
{
    // The order matters: the range is picked by position in this list and then used as between
    // bounds.
    const RowArray numbers = db::select(QStringLiteral("select 送貨單號 from 送貨資料 order by 送貨單號"));
    if (numbers.rowCount() == 0)
        return;
    const int count = std::min(100, numbers.rowCount());
    // Centres the window: 1000 notes give first 450 and rows 450 to 549, while 40 notes give count
    // 40 and first 0, the whole list.
    const int first = (numbers.rowCount() - count) / 2;
    const PrintSelection range{numbers.text(0, first), numbers.text(0, first + count - 1)};
    const QString name = QStringLiteral("送貨單 %1 notes").arg(count);

    RowArray rows;
    Sample fill = timeRuns(c.runs, [&] { rows = deliveryprint::printRows(range); });
    const QVariantList params{range.from, range.to};
    const QString copy = QStringLiteral(
        "insert into 送貨資料報表 (送貨單號, 序, 工單單號, 印件代號, 印件名稱, 數量, 單位, 備品, 單價, 小計, 送清, 備註) "
        "select 送貨單號, 序, 工單單號, 印件代號, 印件名稱, 數量, 單位, 備品, 單價, 小計, 送清, 備註 from 送貨明細資料 "
        "where 送貨單號 between ? and ?");
    const QString read = QStringLiteral("select * from 送貨單 where 送貨單號 between ? and ? order by 送貨單號, 序");
    // The work table is emptied before the copy in each run; otherwise the lines of the previous
    // run would still be there and be read back with the new ones. Both statements bind the same
    // two bounds.
    Sample raw = timeRuns(c.runs, [&] {
        rawWrite(c.dbFile, {{QStringLiteral("delete from 送貨資料報表"), {}}, {copy, params}});
        rawSelect(c.dbFile, read, params);
    });
    Row r1{name + QStringLiteral(": work table filled and read"), rows.rowCount(), fill, raw, Budget::Absolute, 500, {}};
    r1.note = QStringLiteral("送貨單: ") + baselineName()
              + QStringLiteral(" copies the lines in one statement; ours converts each value to its printed text and "
                               "adds the blank rows of every page");
    out.push_back(r1);

    DeliveryNoteTexts texts{QStringLiteral("測試公司"), QStringLiteral("台北市"), QString(), QString(),
                            {QStringLiteral("請當面點清"), QString(), QString(), QString()}, QString()};
    report::Document doc;
    // Uses the rows kept from the last fill run, so the work-table step is not counted again.
    Sample layout = timeRuns(c.runs, [&] {
        rpt送貨單_xp r(rows, texts);
        doc = r.layout();
    });
    const size_t pages = doc.pages.size();
    dumpLayout(c, name, doc);
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows.rowCount(), layout, {},
                   Budget::Absolute, perPage(1.0, pages), {}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    out.push_back({QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows.rowCount(), write, {},
                   Budget::Absolute, perPage(2.0, pages), {}});
}

}  // namespace

// The delivery lists as their forms run them: the daily list over the last
// month of deliveries (the form's default range), every customer and note;
// the undelivered list of every open order, as the work-order screen's
// button asks for it.
void benchDeliveryLists(const Context &c, std::vector<Row> &out)
{
    const QString last = db::scalar(QStringLiteral("select max(送貨日期) from 送貨資料")).toString();
    // Guards the daily list alone; the undelivered list below runs whether or not there are
    // deliveries.
    if (last.size() == 7) {
        ListRanges s = AllOpenDeliveryListSelection();
        // A newest date of 1130215 gives 1130201 to 1130231. Day 31 need not exist in the month,
        // as it is only an upper bound on the text.
        s.dateFrom = last.left(5) + QStringLiteral("01");
        s.dateTo = last.left(5) + QStringLiteral("31");
        const db::Statement st = DailyDeliveryRows(s);
        // The select runs inside the lambda, so the layout time includes reading the rows. The
        // statement is captured by value.
        roster(c, out, QStringLiteral("每日送貨明細表 (一個月)"),
               [st] { return std::make_unique<rpt每日送貨明細表>(db::select(st.sql, st.params)); }, st.sql, st.params);
    }
    const db::Statement open = UndeliveredRows(AllOpenDeliveryListSelection());
    roster(c, out, QStringLiteral("未送清明細表 (全部未送清)"),
           [open] { return std::make_unique<rpt未送清明細表>(db::select(open.sql, open.params)); }, open.sql,
           open.params);
}

void benchDocumentPrints(const Context &c, std::vector<Row> &out)
{
    // A range of 100 quotations from the middle of the numbers, as the print
    // panel's range choice prints them.
    const RowArray numbers = db::select(QStringLiteral("select 報價單號 from 報價資料 order by 報價單號"));
    if (numbers.rowCount() == 0)
        return;
    const int count = std::min(100, numbers.rowCount());
    // The same centring as for the delivery notes: 250 quotations give first 75 and last 174.
    const int first = (numbers.rowCount() - count) / 2;
    const PrintSelection range{numbers.text(0, first), numbers.text(0, first + count - 1)};
    const QString name = QStringLiteral("報價單 %1 quotations").arg(count);

    RowArray rows;
    Sample fill = timeRuns(c.runs, [&] { rows = quoteprint::printRows(range); });
    // The floor: the lines copied into the work table and the saved query read back.
    const QVariantList params{range.from, range.to};
    const QString copy = QStringLiteral(
        "insert into 報價明細報表 (報價單號, 序, 項目, 材質, 顏色, 規格, 數量, 單位, 單價, 小計, 備註) "
        "select 報價單號, 序, 項目, 材質, 顏色, 規格, 數量, 單位, 單價, 小計, 備註 from 報價明細 "
        "where 報價單號 between ? and ?");
    const QString read = QStringLiteral("select * from 報價單 where 報價單號 between ? and ? order by 報價單號, 序");
    // Delete, copy and read back form one run, so each starts from an empty work table and reads
    // just the lines of this range.
    Sample raw = timeRuns(c.runs, [&] {
        rawWrite(c.dbFile, {{QStringLiteral("delete from 報價明細報表"), {}}, {copy, params}});
        rawSelect(c.dbFile, read, params);
    });
    Row r1{name + QStringLiteral(": work table filled and read"), rows.rowCount(), fill, raw, Budget::Absolute, 500, {}};
    r1.note = QStringLiteral("報價單: ") + baselineName()
              + QStringLiteral(" copies the lines in one statement; ours converts each value to its printed text and "
                               "adds the blank rows of every page");
    out.push_back(r1);

    const CompanyHeading company{QStringLiteral("測試公司"), QStringLiteral("台北市"), QString(), QString()};
    report::Document doc;
    Sample layout = timeRuns(c.runs, [&] {
        rpt報價單1_xp r(rows, company, QByteArray());
        doc = r.layout();
    });
    const size_t pages = doc.pages.size();
    dumpLayout(c, name, doc);
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows.rowCount(), layout, {},
                   Budget::Absolute, perPage(1.0, pages), {}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("quotes.pdf"));
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    out.push_back({QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows.rowCount(), write, {},
                   Budget::Absolute, perPage(2.0, pages), {}});

    // Shares the temporary folder with the PDF and is removed along with it.
    const QString csv = dir.filePath(QStringLiteral("quotes.csv"));
    int written = 0;
    // The export is given the range, not the rows read above. The count it returns on the last run
    // becomes the row count of the result.
    Sample exported = timeRuns(c.runs, [&] { written = quoteprint::exportCsv(csv, range); });
    out.push_back({name + QStringLiteral(": CSV export"), written, exported, {}, Budget::Absolute, 500, {}});

    benchDeliveryNotes(c, out);
}

}  // namespace bench
