// Material receipts and issues: each form's move to the previous document
// (its numbers held since it opened), each query list as the form runs it
// (default condition), a range of 100 slips filled into the work table,
// read, laid out and written to PDF, a month's list, and the saves (a new
// receipt of ten lines against its order, an issue of the same lines past
// the stock check, each edited).

#include "bench/cases.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/render.h"
#include "purchasing/material_document_form.h"
#include "purchasing/material_reports.h"
#include "stock/material_print.h"
#include "stock/material_movements.h"

namespace bench {

namespace {

using materialdocs::Kind;

QString word(Kind kind) { return kind == Kind::Receipt ? QStringLiteral("物料入庫作業") : QStringLiteral("物料出庫作業"); }

// The database does the sorting, so callers take last() as the newest document and index into the
// list by position. A table without documents gives an empty list, which each caller tests for
// before it indexes.
QStringList numbers(Kind kind)
{
    const materialdocs::Names &n = materialdocs::names(kind);
    const RowArray r = db::select(QStringLiteral("select %1 from %2 order by %1").arg(n.number, n.table));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(0, i);
    return out;
}

// A move: the number comes from memory, the document and its lines from
// the tables, the place from one probe of whether the numbers changed.
void move(const Context &c, std::vector<Row> &out, Kind kind)
{
    // The form is built, shown and put on the newest document before the clock starts, so the
    // sample holds only the click and the painting. Nothing steps back between runs: each click
    // starts from the document the click before it ended on.
    const materialdocs::Names &n = materialdocs::names(kind);
    auto f = std::make_unique<MaterialDocumentForm>(kind);
    f->show();
    // Works off the events that show() queued, which would otherwise be handled inside the first
    // timed run.
    QApplication::processEvents();
    f->ShowNewest();
    Sample moved = timeRuns(c.runs, [&] {
        f->ToolbarClick(QStringLiteral("previous"));
        paint(f.get());
    });
    // Read after the timed clicks, so the baseline fetches the document the form ended on, its
    // header row and its lines.
    const QString shown = f->CurrentCode();
    const QString header = QStringLiteral("select * from %1 where %2 = ?").arg(n.table, n.number);
    const QString lines = QStringLiteral("select * from %1 where %2 = ? order by 序").arg(n.lineTable, n.number);
    Row r{word(kind) + QStringLiteral(" move to the previous document"), 1, moved, timeRuns(c.runs, [&] {
              rawSelect(c.dbFile, header, {shown});
              rawSelect(c.dbFile, lines, {shown});
          }),
          Budget::Absolute, kFirstScreenMs, {}};
    // The ratio is the screen's time against the two raw reads; the note is added only when it
    // passes 5.
    if (r.ratio() > 5)
        r.note = word(kind) + QStringLiteral(": the move also clears, fills and paints every box and the line sheet "
                                             "and looks the names up");
    out.push_back(r);
    f->close();
}

void slips(const Context &c, std::vector<Row> &out, Kind kind)
{
    const QStringList all = numbers(kind);
    if (all.isEmpty())
        return;
    const materialdocs::Names &n = materialdocs::names(kind);
    // Takes up to 100 numbers from the middle of the list. With 250 documents count is 100 and
    // first is 75, so the range runs from index 75 to 174; with 60 documents first is 0 and the
    // range covers them all.
    const int count = std::min(100, int(all.size()));
    const int first = (int(all.size()) - count) / 2;
    // Both ends belong to the range, which is why the last index is first + count - 1 and the
    // baseline's SQL uses between.
    const PrintSelection range{all.at(first), all.at(first + count - 1)};
    const QString name = QStringLiteral("%1 %2 slips").arg(materialprint::slipQuery(kind)).arg(count);
    // Declared outside the timed lambda because the rows of the last run feed the layout and the
    // row counts below.
    RowArray rows;
    Sample fill = timeRuns(c.runs, [&] { rows = materialprint::slipRows(kind, range); });
    const QVariantList params{range.from, range.to};
    Sample raw = timeRuns(c.runs, [&] {
        // The work table is emptied before the insert, so each run writes the same lines instead
        // of adding to those of the run before. The select that follows reads through the slip
        // query and therefore needs the insert done first. Both use the same two range ends.
        rawWrite(c.dbFile, {{QStringLiteral("delete from %1").arg(n.slipTable), {}},
                            {QStringLiteral("insert into %1 (%2, 序, 物料代號, 物料名稱, 規格, 數量, 單位) "
                                            "select %2, 序, 物料代號, 物料名稱, 規格, 數量, 單位 from %3 "
                                            "where %2 between ? and ?")
                                 .arg(n.slipTable, n.number, n.lineTable),
                             params}});
        rawSelect(c.dbFile,
                  QStringLiteral("select * from %1 where %2 between ? and ? order by %2, 序")
                      .arg(materialprint::slipQuery(kind), n.number),
                  params);
    });
    Row r{name + QStringLiteral(": work table filled and read"), rows.rowCount(), fill, raw, Budget::Absolute, 500, {}};
    // Set whatever the ratio turns out to be, unlike the note in move().
    r.note = materialprint::slipQuery(kind) + QStringLiteral(": ") + baselineName()
             + QStringLiteral(" copies the lines in one statement; ours converts each value to its printed text and "
                              "adds the blank rows of every page");
    out.push_back(r);

    const CompanyHeading company{QStringLiteral("測試公司"), QStringLiteral("台北市"), QString(), QString()};
    // Kept outside the lambda so that the last layout remains for the page count, the dump and the
    // PDF; the PDF sample thus leaves the layout work out.
    report::Document doc;
    Sample layout = timeRuns(c.runs, [&] {
        MaterialSlipReport report(kind, rows, company);
        doc = report.layout();
    });
    const size_t pages = doc.pages.size();
    dumpLayout(c, materialprint::slipQuery(kind), doc);
    // The empty sample means there is no baseline to compare with. The budget is worked out from
    // the page count, since the number of pages depends on which slips fall in the range.
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows.rowCount(), layout, {},
                   Budget::Absolute, perPage(1.0, pages), {}});
    // The directory and the PDF in it are deleted when this object goes out of scope. Each run
    // writes to the same path.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slips.pdf"));
    // Three runs at most, however many the context asks for.
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    out.push_back({QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows.rowCount(), write, {},
                   Budget::Absolute, perPage(2.0, pages), {}});
}

void list(const Context &c, std::vector<Row> &out, Kind kind)
{
    // The first five digits of the date are year and month, so 1130517 gives 1130501 as the start.
    // The month is that of the today set in benchMaterialDocuments, which has to be set before
    // this runs.
    const materialprint::ListChoice month{TodayRoc().left(5) + QStringLiteral("01"), MonthEndRoc(), QString(), QString(),
                                          QString()};
    const db::Statement st = materialprint::listStatement(kind, month);
    // The lambda captures by value, so it holds its own copies of the month and the statement, and
    // each report it makes runs the select again. The bare SQL and parameters go along beside it.
    roster(c, out, materialprint::listQuery(kind) + QStringLiteral(" (一月)"),
           [=] { return std::make_unique<MaterialListReport>(kind, month, db::select(st.sql, st.params)); }, st.sql,
           st.params);
}

// A receipt of ten lines of the newest receipt against its order, and an
// issue of the same lines right after it (the stock the receipt brought in
// passes the check), each saved new and edited, then both deleted.
void saves(const Context &c, std::vector<Row> &out)
{
    const QStringList receipts = numbers(Kind::Receipt);
    if (receipts.isEmpty())
        return;
    const std::optional<Document> source = materialdocs::store(Kind::Receipt).read(receipts.last());
    if (!source || source->lines.isEmpty())
        return;
    Document in = *source, outDoc;
    in.lines.clear();
    // Repeats the source's lines until there are ten: a receipt of three lines gives indexes 0, 1,
    // 2, 0, 1, 2, 0, 1, 2, 0. The check above for an empty list also keeps the modulo from
    // dividing by zero.
    for (int i = 0; i < 10; ++i)
        in.lines << source->lines.at(i % source->lines.size());
    outDoc.header = {{QStringLiteral("單別"), QStringLiteral("領料")}, {QStringLiteral("出庫日期"), TodayRoc()}};
    // Only these five fields cross over to the issue; whatever else a receipt line carries stays
    // behind. The issue's number is filled in inside the loop.
    for (const QVariantMap &l : in.lines)
        outDoc.lines << QVariantMap{{QStringLiteral("物料代號"), l.value(QStringLiteral("物料代號"))},
                                    {QStringLiteral("物料名稱"), l.value(QStringLiteral("物料名稱"))},
                                    {QStringLiteral("規格"), l.value(QStringLiteral("規格"))},
                                    {QStringLiteral("數量"), l.value(QStringLiteral("數量"))},
                                    {QStringLiteral("單位"), l.value(QStringLiteral("單位"))}};
    Sample newReceipt, newIssue, editReceipt, editIssue;
    // Timed by hand instead of through timeRuns, because each pass takes four separate samples
    // from steps that depend on one another.
    for (int i = 0; i < c.runs; ++i) {
        // The number is fetched before the clock starts, so issuing it is not part of the sample.
        // The same holds for the issue below.
        in.header[QStringLiteral("入庫單號")] = materialdocs::nextNumber(Kind::Receipt);
        double t0 = now();
        const QString r = materialdocs::save(Kind::Receipt, in, SaveRequest::forNew(true));
        newReceipt.ms.push_back(now() - t0);
        outDoc.header[QStringLiteral("出庫單號")] = materialdocs::nextNumber(Kind::Issue);
        t0 = now();
        const QString s = materialdocs::save(Kind::Issue, outDoc, SaveRequest::forNew(true));
        newIssue.ms.push_back(now() - t0);
        // Reading the stored documents back and preparing the screen edits is untimed. No field is
        // changed here, so the edit rows measure saving ten unchanged lines again.
        Document storedIn = *materialdocs::store(Kind::Receipt).read(r);
        Document storedOut = *materialdocs::store(Kind::Issue).read(s);
        ScreenEdit receiptScreen(storedIn), issueScreen(storedOut);
        t0 = now();
        materialdocs::save(Kind::Receipt, storedIn, receiptScreen.request(r));
        editReceipt.ms.push_back(now() - t0);
        t0 = now();
        materialdocs::save(Kind::Issue, storedOut, issueScreen.request(s));
        editIssue.ms.push_back(now() - t0);
        // Removed in the reverse of the order they were saved, so the receipt is not withdrawn
        // while the issue that draws on its stock still stands. The next pass then begins without
        // either document.
        materialdocs::store(Kind::Issue).remove(s);
        materialdocs::store(Kind::Receipt).remove(r);
    }
    // No baseline: what a save does is the program's own. Over the budget,
    // the note says what the save does beside writing its rows.
    auto saveRow = [&out](Kind kind, const QString &what, const Sample &s, const QString &does) {
        // The 10 is the line count of both documents built above, and has to change with the loop
        // that fills them.
        Row r{word(kind) + QStringLiteral(" save (") + what + QLatin1Char(')'), 10, s, {}, Budget::Absolute, kSaveMs,
              {}};
        if (!r.met())
            r.note = r.operation + QStringLiteral(": the save also ") + does;
        out.push_back(r);
    };
    saveRow(Kind::Receipt, QStringLiteral("new, 10 lines, order lines kept"), newReceipt,
            QStringLiteral("checks each line's material and order line, moves the stock, recounts the order lines "
                           "it names and fixes what the receipt owes"));
    saveRow(Kind::Receipt, QStringLiteral("edit, 10 lines by difference"), editReceipt,
            QStringLiteral("takes the stored lines' stock back and recounts their order lines without the receipt, "
                           "then moves the stock, recounts them with it and fixes what the receipt owes"));
    saveRow(Kind::Issue, QStringLiteral("new, 10 lines, stock check"), newIssue,
            QStringLiteral("checks each line's material and its stock, then moves the stock"));
    saveRow(Kind::Issue, QStringLiteral("edit, 10 lines by difference"), editIssue,
            QStringLiteral("gives the stored lines' stock back, checks each line's material and its stock and moves "
                           "the stock again"));
}

}  // namespace

void benchMaterialDocuments(const Context &c, std::vector<Row> &out)
{
    const QStringList receipts = numbers(Kind::Receipt);
    if (receipts.isEmpty())
        return;
    // The shop's today is the day of its newest receipt.
    const std::optional<Document> last = materialdocs::store(Kind::Receipt).read(receipts.last());
    // Stays empty when the receipt can't be read, and then the length test below leaves today as
    // it was.
    const QString today = last ? last->header.value(QStringLiteral("入庫日期")).toString() : QString();
    // Seven digits are three of year, two of month and two of day, with the year counted from
    // 1911: 1130517 becomes 113 + 1911 = 2024, May 17. The lists and the saves below take their
    // dates from this, so it comes before the loop.
    if (today.size() == 7)
        setTodayForTests(QDate(today.left(3).toInt() + 1911, today.mid(3, 2).toInt(), today.mid(5, 2).toInt()));
    for (Kind kind : {Kind::Receipt, Kind::Issue}) {
        // On screen, as on the form: it reads the rows it shows first.
        ListGrid grid;
        grid.resize(1000, 560);
        grid.show();
        // The range starts on the first of the month that holds the day thirty days back. From
        // 1130517 that day is 1130417, so the list starts at 1130401.
        const db::Statement s = materialdocs::queryStatement(kind, 0, QString(), RocDaysAgo30().left(5) + QStringLiteral("01"),
                                                             MonthEndRoc());
        const QList<int> widths = kind == Kind::Receipt ? QList<int>{1200, 1000, 1500, 2900, 1500, 900, 900, 0, 0, 0}
                                                        : QList<int>{1200, 1000, 1500, 2800, 1400, 1000, 1000, 0, 0, 0};
        move(c, out, kind);
        queryListRows(c, out, &grid, word(kind) + QStringLiteral(" query list, default"), s, widths);
        slips(c, out, kind);
        list(c, out, kind);
    }
    // Runs after both kinds have been measured, so the moves, lists and slips see the stored
    // documents before any benchmark save has touched the tables.
    saves(c, out);
    // Hands back a null date so that the receipt's day is not left set for whatever runs next.
    setTodayForTests(QDate());
}

}  // namespace bench
