// Purchase orders: the query list as the form runs it (default condition),
// the open purchase-line picker's list, a save of an order of thirty lines
// (new and edited, the materials' costs set), and a range of 100 orders
// filled into the print work table, read, laid out and written to PDF on
// the full page.

#include "bench/cases.h"

#include <QTemporaryDir>

#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/render.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/purchase_print.h"
#include "purchasing/purchase_report.h"
#include "purchasing/purchase_store.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("採購作業系統");
const QList<int> kWidthsTwips{1000, 800, 800, 1000, 1500, 2800, 1400, 700, 700, 700, 0, 0};

// Takes the newest order as its pattern and adds no result when that order can't be read or has no
// lines. The orders it writes are removed again, by the store or by the raw deletes, so the print
// case that follows doesn't meet them.
void saves(const Context &c, std::vector<Row> &out, const QString &newest)
{
    const std::optional<Document> source = purchases::store().read(newest);
    // An order without lines has to stop here: the modulo below would divide by zero.
    if (!source || source->lines.isEmpty())
        return;
    Document doc = *source;
    doc.header[purchases::kNumber] = QString();
    doc.lines.clear();
    for (int i = 0; i < 30; ++i) {
        QVariantMap line = source->lines.at(i % source->lines.size());
        // A copied line drops its old sequence and order number, since lines used several times
        // over would otherwise carry the same keys into the new order.
        line.remove(purchases::kSequence);
        line.remove(purchases::kNumber);
        doc.lines << line;
    }
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        // The number is found before the clock starts and the order removed after it stops, so the
        // sample holds the save alone.
        const QString number = purchases::nextNumber();
        doc.header[purchases::kNumber] = number;
        const double t0 = now();
        purchases::store().save(doc, SaveRequest::forNew(true));
        added.ms.push_back(now() - t0);
        purchases::store().remove(number);
    }
    // The floor: the same rows as plain inserts.
    const QString number = purchases::nextNumber();
    // The header goes first and its lines after it. The list is built once and reused by each raw
    // run, under one number.
    std::vector<std::pair<QString, QVariantList>> st{
        {QStringLiteral("insert into 採購資料 (採購單號, 廠商代號, 廠商簡稱) values (?, ?, ?)"),
         {number, doc.header.value("廠商代號"), doc.header.value("廠商簡稱")}}};
    int seq = 0;
    for (const QVariantMap &l : doc.lines)
        st.push_back({QStringLiteral("insert into 採購明細資料 (物料代號, 物料名稱, 規格, 數量, 單位, 單價, 小計, 備註, 序, 採購單號) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {l.value("物料代號"), l.value("物料名稱"), l.value("規格"), l.value("數量").toDouble(), l.value("單位"),
                       l.value("單價").toDouble(), l.value("小計").toDouble(), l.value("備註"), ++seq, number}});
    // Lines go before their header, the reverse of the inserts. Run untimed after each raw write,
    // this frees the number for the next run.
    const std::vector<std::pair<QString, QVariantList>> drop{
        {QStringLiteral("delete from 採購明細資料 where 採購單號 = ?"), {number}},
        {QStringLiteral("delete from 採購資料 where 採購單號 = ?"), {number}}};
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, drop);
    }
    out.push_back({kCaption + QStringLiteral(" save (new, 30 lines, costs set)"), 30, added, addedRaw, Budget::Absolute,
                   kSaveMs, {}});

    // The raw runs have deleted their rows, so their number is free for the order that the edits
    // work on.
    doc.header[purchases::kNumber] = number;
    const QString stored = purchases::store().save(doc, SaveRequest::forNew(true));
    // Read back rather than copied from doc, because the lines in doc had their sequence removed
    // and the raw update below finds each line by it.
    Document edited = *purchases::store().read(stored);
    ScreenEdit screen(edited);
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        // The quantity differs in each run (1001, 1002, ...), so no save is handed the same order
        // as the one before it.
        edited.lines[0][QStringLiteral("數量")] = 1000 + ++run;
        purchases::store().save(edited, screen.request(stored));
    });
    // The floor: the header and each line updated in place, the costs set.
    std::vector<std::pair<QString, QVariantList>> update;
    // Turns columns A and B into "A" = ?,"B" = ?. The marks are bound by position, so the values
    // must be gathered from the same column list in the same order.
    const auto sets = [](const QStringList &columns) {
        QStringList out;
        for (const QString &col : columns)
            out << QStringLiteral("\"%1\" = ?").arg(col);
        return out.join(QLatin1Char(','));
    };
    QVariantList header;
    for (const QString &col : purchases::headerColumns())
        header << edited.header.value(col, QString());
    // The order number is appended last because its mark stands in the where clause, after those
    // of the set list. A column the document lacks is bound as an empty string.
    update.push_back({QStringLiteral("update 採購資料 set %1 where 採購單號 = ?").arg(sets(purchases::headerColumns())),
                      header << stored});
    for (const QVariantMap &l : edited.lines) {
        QVariantList values;
        for (const QString &col : purchases::lineColumns())
            values << l.value(col, QString());
        // One statement per line, with two more values after the columns: the order number and the
        // line's own sequence.
        update.push_back({QStringLiteral("update 採購明細資料 set %1 where 採購單號 = ? and 序 = ?")
                              .arg(sets(purchases::lineColumns())),
                          values << stored << l.value(purchases::kSequence)});
    }
    // A material's cost becomes the unit price of its last line in the order: if the same code and
    // specification stand at sequence 3 for 10 and at 8 for 12, the cost is 12. The outer where
    // limits the update to materials on this order; without it the others would get a null cost,
    // as the subquery finds no line for them.
    update.push_back({QStringLiteral("update 物料資料 set 成本 = (select l.單價 from 採購明細資料 l where l.採購單號 = ? "
                                     "and l.物料代號 = 物料資料.物料代號 and l.規格 = 物料資料.規格 order by l.序 desc limit 1) "
                                     "where (物料代號, 規格) in (select 物料代號, 規格 from 採購明細資料 where 採購單號 = ? "
                                     "group by 物料代號, 規格)"),
                      {stored, stored}});
    out.push_back({kCaption + QStringLiteral(" save (edit, 30 lines kept by 序)"), 30, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, update); }), Budget::Absolute, kSaveMs, {}});
    // The order has to outlast the raw updates timed just above, which address its rows by number.
    purchases::store().remove(stored);
}

// Each stage feeds the next: the rows of the last fill are laid out, and the last layout gives the
// page count and the document written to PDF.
void prints(const Context &c, std::vector<Row> &out)
{
    const RowArray numbers = db::select(QStringLiteral("select 採購單號 from 採購資料 order by 採購單號"));
    if (numbers.rowCount() == 0)
        return;
    const int count = std::min(100, numbers.rowCount());
    // Centres the range in the list: of 250 orders it takes 100 from index 75 to 174; with 40
    // orders it takes them all from index 0.
    const int first = (numbers.rowCount() - count) / 2;
    const PrintSelection range{numbers.text(0, first), numbers.text(0, first + count - 1)};
    const QString name = QStringLiteral("採購單 %1 orders").arg(count);
    RowArray rows;
    Sample fill = timeRuns(c.runs, [&] { rows = purchaseprint::printRows(range, purchaseprint::kFullPageLines); });
    const QVariantList params{range.from, range.to};
    Sample raw = timeRuns(c.runs, [&] {
        // The work table is emptied first, or the lines of the previous run would still be in it.
        // The select after it belongs to the same sample, as our side is also timed until it has
        // its rows.
        rawWrite(c.dbFile,
                 {{QStringLiteral("delete from 採購資料報表"), {}},
                  {QStringLiteral("insert into 採購資料報表 (採購單號, 序, 物料代號, 物料名稱, 規格, 數量, 單位, 單價, 小計, 備註) "
                                  "select 採購單號, 序, 物料代號, 物料名稱, 規格, 數量, 單位, 單價, 小計, 備註 from 採購明細資料 "
                                  "where 採購單號 between ? and ?"),
                   params}});
        rawSelect(c.dbFile, QStringLiteral("select * from 採購單 where 採購單號 between ? and ? order by 採購單號, 序"), params);
    });
    Row r{name + QStringLiteral(": work table filled and read"), rows.rowCount(), fill, raw, Budget::Absolute, 500, {}};
    r.note = QStringLiteral("採購單: ") + baselineName()
             + QStringLiteral(" copies the lines in one statement; ours converts each value to its printed text and "
                              "adds the blank rows of every page");
    out.push_back(r);

    const CompanyHeading company{QStringLiteral("測試公司"), QStringLiteral("台北市"), QString(), QString()};
    report::Document doc;
    // The report is built inside the timed run, so its construction counts as layout time.
    Sample layout = timeRuns(c.runs, [&] {
        rpt採購單 report(rows, company);
        doc = report.layout();
    });
    // Known only after the layout has run; the budgets of the layout and of the PDF both depend on
    // it.
    const size_t pages = doc.pages.size();
    out.push_back({QStringLiteral("%1 layout, %2 pages").arg(name).arg(pages), rows.rowCount(), layout, {},
                   Budget::Absolute, perPage(1.0, pages), {}});
    // The directory and the PDF in it are deleted when this object goes out of scope.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("purchases.pdf"));
    // At most three runs, even when the context asks for more.
    Sample write = timeRuns(std::min(c.runs, 3), [&] { report::writePdf(doc, pdf); });
    out.push_back({QStringLiteral("%1 PDF, %2 pages").arg(name).arg(pages), rows.rowCount(), write, {},
                   Budget::Absolute, perPage(2.0, pages), {}});
}

}  // namespace

void benchPurchases(const Context &c, std::vector<Row> &out)
{
    const std::optional<QString> newest = purchases::store().newestNumber();
    if (!newest)
        return;
    // The shop's today is the day of its newest order.
    const std::optional<Document> last = purchases::store().read(*newest);
    // A date of seven digits, the year counted from 1911: 1130415 gives 113 + 1911 = 2024, month
    // 04, day 15. Any other length leaves today as it was. This must come before the query
    // conditions, which are reckoned from today.
    const QString today = last ? last->header.value(QStringLiteral("採購日期")).toString() : QString();
    if (today.size() == 7)
        setTodayForTests(QDate(today.left(3).toInt() + 1911, today.mid(3, 2).toInt(), today.mid(5, 2).toInt()));
    {
        // On screen, as on the form: it reads the rows it shows first.
        ListGrid grid;
        grid.resize(1000, 560);
        grid.show();
        purchases::QueryConditions q;
        // Keeps the year and month and puts day 01 after them: 1130215 becomes 1130201.
        q.from = RocDaysAgo60().left(5) + QStringLiteral("01");
        q.to = MonthEndRoc();
        const db::Statement s = purchases::queryStatement(q);
        queryListRows(c, out, &grid, kCaption + QStringLiteral(" query list, default"), s, kWidthsTwips);
    }
    {
        // On screen, as in the picker.
        ListGrid grid;
        grid.resize(1000, 560);
        grid.show();
        const PickerDefinition lines = PurchaseLinePickerDefinition();
        queryListRows(c, out, &grid, QStringLiteral("frm採購輔助視窗 open lines (no seed)"),
                      asPickerLists(db::Statement{lines.listSql, {QString("")}}, lines),
                      {1100, 1500, 3000, 1300, 1000, 600, 0, 0, 1000});
    }
    saves(c, out, *newest);
    prints(c, out);
    setTodayForTests(QDate());
}

}  // namespace bench
