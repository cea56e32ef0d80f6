// The delivery-note printout: the print work table and its padding, the
// selections, the saved query's column order, two print runs at once, the
// laid-out half sheets, the print command and the half-sheet paper setting.

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/half_sheet_form.h"
#include "core/print_work.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/report/paper_dialog.h"
#include "sales/delivery_print.h"
#include "sales/delivery_report.h"
#include "tests/support/print_fixture.h"

using namespace deliveryprint;

namespace {

// addNote lists its values in this same order, so a column added or moved here has to be matched
// there.
const QStringList kLineCols = {QStringLiteral("送貨單號"), QStringLiteral("序"), QStringLiteral("工單單號"),
                               QStringLiteral("印件名稱"), QStringLiteral("數量"), QStringLiteral("單位"),
                               QStringLiteral("備品"), QStringLiteral("單價"), QStringLiteral("小計")};

// A note of `lines` lines, line i on work order W<i> (which has a die size
// and is a sticker job when i is odd).
void addNote(const QString &number, int lines, const QString &date = QStringLiteral("1151213"))
{
    // The totals are fixed whatever the number of lines: 5% of 12345 is 617 after rounding, and
    // the sum is 12962. They do not equal the sum of the lines, so a report that added up the
    // lines itself would fail.
    insertRow(QStringLiteral("送貨資料"),
              {QStringLiteral("送貨單號"), QStringLiteral("送貨日期"), QStringLiteral("客戶代號"), QStringLiteral("統一編號"),
               QStringLiteral("發票號碼"), QStringLiteral("送貨地址"), QStringLiteral("聯絡電話"), QStringLiteral("業務員名稱"),
               QStringLiteral("合計"), QStringLiteral("稅額"), QStringLiteral("總計")},
              {number, date, QStringLiteral("C001"), QStringLiteral("12345678"), QStringLiteral("AB12345678"),
               QStringLiteral("新北市三重區"), QStringLiteral("02-2345-6789"), QStringLiteral("王大明"), 12345.0, 617.0,
               12962.0});
    for (int i = 1; i <= lines; ++i)
        insertRow(QStringLiteral("送貨明細資料"), kLineCols,
                  {number, i, QStringLiteral("W%1").arg(i), QStringLiteral("品項%1").arg(i), 1000.0 * i,
                   QStringLiteral("張"), 0.0, 1.5, 1500.0 * i});
}

class DeliveryPrint : public PrintTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the rows below need whatever it prepares.
        PrintTest::SetUp();
        insertRow(QStringLiteral("客戶資料"),
                  {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜"), QStringLiteral("聯絡人")},
                  {QStringLiteral("C001"), QStringLiteral("大華"), QStringLiteral("大華印刷股份有限公司"),
                   QStringLiteral("林小姐")});
        // The name has blanks around it so that the print command can be seen to trim it.
        addCompany({.name = QStringLiteral(" 好印標籤社 "), .address = QStringLiteral("新北市三重區重新路五段"),
                    .phone = QStringLiteral("02-1111-2222"), .fax = QStringLiteral("02-1111-3333")});
        // Only W1 to W12 exist, so a note with twenty lines also has lines without a work order.
        // W2 has empty sizes, and the odd ones are sticker jobs.
        for (int i = 1; i <= 12; ++i) {
            insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模尺寸1"), QStringLiteral("刀模尺寸2")},
                      {QStringLiteral("W%1").arg(i), i == 2 ? QString("") : QStringLiteral("60"),
                       i == 2 ? QString("") : QStringLiteral("40")});
            insertRow(QStringLiteral("訂單資料1"), {QStringLiteral("工單單號"), QStringLiteral("貼紙")},
                      {QStringLiteral("W%1").arg(i), i % 2 ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }

    // Only neighbouring repeats are dropped, so a note whose rows are not kept together shows up
    // twice and fails the comparison.
    static QStringList numbersOf(const RowArray &rows)
    {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            if (out.isEmpty() || out.back() != rows.text(kNumber, i))
                out << rows.text(kNumber, i);
        return out;
    }
    // Fixed texts that bypass the database: one remark has leading blanks and one is null, to show
    // how each is laid out. `paper` is the half-sheet code, empty when none is set.
    static DeliveryNoteTexts texts(const QString &paper = QString())
    {
        return {QStringLiteral("好印標籤社"), QStringLiteral("新北市"), QStringLiteral("02-1"), QStringLiteral("02-2"),
                {QStringLiteral("一、貨品請當面點清"), QStringLiteral("  二、"), QString(), QStringLiteral("四")}, paper};
    }
    // Runs the two steps of a printout without its window: printRows fills and reads the work
    // table, then the report lays out those rows.
    static report::Document layOut(const PrintSelection &sel, const QString &paper = QString())
    {
        rpt送貨單_xp r(printRows(sel), texts(paper));
        return r.layout();
    }
};

}  // namespace

TEST_F(DeliveryPrint, EveryNoteIsPaddedWithBlankRowsToWholePagesOfTen)
{
    // The line counts sit around the page limit: part of a page, exactly one page, one line over,
    // none at all, and exactly two pages.
    const struct {
        const char *number;
        int lines;
    } notes[] = {{"D03", 3}, {"D10", 10}, {"D11", 11}, {"D00", 0}, {"D20", 20}};
    for (const auto &n : notes)
        addNote(QString::fromUtf8(n.number), n.lines);
    const RowArray rows = printRows({QStringLiteral("-9"), QString()});
    EXPECT_EQ(numbersOf(rows), QStringList({"D00", "D03", "D10", "D11", "D20"}));
    // In the order D00, D03, D10, D11, D20: a note without lines still gets one full page, 11
    // lines become 20 rows, and full pages gain no extra one.
    EXPECT_EQ(rows.rowCount(), 10 + 10 + 10 + 20 + 20);
    for (const auto &n : notes) {
        SCOPED_TRACE(n.number);
        // Reads the work table itself, where the rows of the last run are still standing after
        // printRows returns.
        const RowArray r = db::select(QStringLiteral("select 序, 工單單號, 數量, 備品, 單價, 備註 from 送貨資料報表 "
                                                     "where 送貨單號 = ? order by 序"),
                                      {QString::fromUtf8(n.number)});
        ASSERT_EQ(r.rowCount(), PaddedRowCount(n.lines, kRowsPerPage));
        for (int i = 0; i < r.rowCount(); ++i) {
            EXPECT_EQ(r(0, i).toInt(), i + 1);
            // 序 runs on through the padding, but the other columns of a blank row are null. A real
            // line with an empty remark holds empty text instead, so null is what separates
            // padding from a line.
            const bool line = i < n.lines;
            for (int c = 1; c < 6; ++c)
                EXPECT_EQ(r(c, i).isNull(), !line) << "序 " << i + 1 << " column " << c;
            if (line) {
                // Numbers go in as their plain text; an empty value as empty text.
                EXPECT_EQ(r(2, i).toString(), QString::number(1000 * (i + 1)));
                EXPECT_EQ(r(3, i).toString(), QStringLiteral("0"));
                EXPECT_EQ(r(4, i).toString(), QStringLiteral("1.5"));
                EXPECT_EQ(r(5, i).toString(), QString(""));
            }
        }
    }
}

TEST_F(DeliveryPrint, SelectionsTakeOneAllOrARangeInTextOrder)
{
    // "a25" is there for the sort order: letter case is ignored, so it comes after A2 and before
    // A3.
    for (const char *n : {"A1", "A2", "A3", "B1", "a25"})
        addNote(QString::fromUtf8(n), 2);
    const auto numbers = [](const QString &from, const QString &to) { return numbersOf(printRows({from, to})); };
    // A start of "-8" means the single note named as the end, and "-9" means all notes. Other
    // starts are the lower bound of a range that includes both ends.
    EXPECT_EQ(numbers("-8", "A2"), QStringList({"A2"}));
    EXPECT_EQ(numbers("-9", ""), QStringList({"A1", "A2", "a25", "A3", "B1"}));
    EXPECT_EQ(numbers("A1", "A3"), QStringList({"A1", "A2", "a25", "A3"}));
    // The panel's default range: an empty start and ten "z" print every note.
    EXPECT_EQ(numbers("", "zzzzzzzzzz"), QStringList({"A1", "A2", "a25", "A3", "B1"}));
    // The boxes are trimmed.
    EXPECT_EQ(numbers(" A2 ", " A2"), QStringList({"A2"}));
    // A range typed backwards is empty; the ends are not swapped.
    EXPECT_TRUE(numbers("B1", "A1").isEmpty());
    // A note no longer there, or no note shown.
    EXPECT_TRUE(numbers("-8", "GONE").isEmpty());
    EXPECT_TRUE(numbers("-8", "").isEmpty());
    // Typed text is a value, never part of the statement.
    EXPECT_TRUE(numbers("-8", "A1' or '1'='1").isEmpty());
    // The selections before filled this table, so a count of zero shows that a run clears the
    // older rows even when it adds none of its own.
    EXPECT_EQ(db::select(QStringLiteral("select count(*) from 送貨資料報表")).text(0, 0), QStringLiteral("0"));
}

TEST_F(DeliveryPrint, SavedQueryHasItsColumnsInPrintedOrder)
{
    // The report and these tests read the columns by position through constants such as kItem, so
    // the order of the query's columns must stay in step with them.
    EXPECT_EQ(columnsOf(QStringLiteral("送貨單")), QString::fromUtf8("送貨單號 送貨日期 客戶代號 客戶全銜 發票號碼 統一編號 聯絡電話 業務員名稱 送貨地址 聯絡人 "
                                       "工單單號 印件代號 印件名稱 數量 單位 備品 單價 小計 備註 序 送清 請款年月 業務員代號 "
                                       "司機 合計 稅額 總計 成品尺寸 貼紙")
                         .split(QLatin1Char(' ')));

    addNote(QStringLiteral("D1"), 3);
    // A line whose work order is gone keeps its place with no size and no mark.
    db::execute(QStringLiteral("update 送貨明細資料 set 工單單號 = 'NONE' where 序 = 3"));
    const RowArray rows = printRows({QStringLiteral("-9"), QString()});
    ASSERT_EQ(rows.columnCount(), kColumnCount);
    ASSERT_EQ(rows.rowCount(), 10);
    // Row 9 is padding, as the note has three lines. It still carries the customer, the contact,
    // the salesman and the totals, so a page can take its header and closing figures from blank
    // rows too.
    EXPECT_EQ(rows.text(kCustomerName, 9), QStringLiteral("大華印刷股份有限公司"));
    EXPECT_EQ(rows.text(kContact, 9), QStringLiteral("林小姐"));
    EXPECT_EQ(rows.text(kSalesman, 9), QStringLiteral("王大明"));
    EXPECT_EQ(rows(kGrandTotal, 9).toDouble(), 12962.0);
    EXPECT_EQ(rows.text(kItem, 0), QStringLiteral("品項1"));
    EXPECT_EQ(rows.text(kLineNo, 9), QStringLiteral("10"));
    // The query joins the two sizes with "*" in each case, so W2 with empty sizes, the missing
    // work order and the padding row all give a bare "*". The layout prints that as blank.
    const QStringList sizes = {rows.text(kFinishedSize, 0), rows.text(kFinishedSize, 1), rows.text(kFinishedSize, 2),
                               rows.text(kFinishedSize, 3)};
    EXPECT_EQ(sizes, QStringList({"60*40", "*", "*", "*"}));
    EXPECT_EQ(rows.text(kSticker, 0), QStringLiteral("1"));
    EXPECT_EQ(rows.text(kSticker, 1), QStringLiteral("0"));
    // Null, not "0": there is no work order to say whether the line is a sticker job.
    EXPECT_TRUE(rows(kSticker, 2).isNull());
    EXPECT_TRUE(rows(kItem, 3).isNull());
}

// Both runs go through the same work table, so without isolation one thread would clear or read
// the rows of the other. Each run must return its own note alone: 3 lines padded to 10 rows, 12
// lines padded to 20.
TEST_F(DeliveryPrint, TwoPrintRunsAtOnceNeverSeeEachOthersRows)
{
    addNote(QStringLiteral("D1"), 3);
    addNote(QStringLiteral("D2"), 12);
    // Atomic because both threads count into it.
    std::atomic<int> wrong{0};
    const auto many = [&](const QString &number, int rows) {
        for (int i = 0; i < 15; ++i) {
            // An exception that left a thread function would end the whole test program, so a
            // database error is counted as a wrong run instead.
            try {
                const RowArray r = printRows({QStringLiteral("-8"), number});
                if (r.rowCount() != rows || numbersOf(r) != QStringList({number}))
                    ++wrong;
            } catch (const DbError &) {
                ++wrong;
            }
        }
    };
    std::thread t1(many, QStringLiteral("D1"), 10);
    std::thread t2(many, QStringLiteral("D2"), 20);
    // Both threads use the locals above by reference, so they must finish before the count is read
    // and the test returns.
    t1.join();
    t2.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(DeliveryPrint, OneShortNoteIsOneHalfSheetWithItsClosingBlock)
{
    // The year is below 100, so the stored leading zero must disappear: 0980305 prints as
    // 98/03/05.
    addNote(QStringLiteral("D1"), 3, QStringLiteral("0980305"));
    // Zero quantity, spares and price print blank; a zero amount prints "0";
    // more than four decimals are rounded.
    db::execute(QStringLiteral("update 送貨明細資料 set 數量 = 0, 單價 = 0, 小計 = 0 where 序 = 2"));
    // 1.234567 must print as 1.2346, while 12.5 keeps its single decimal without added zeros.
    db::execute(QStringLiteral("update 送貨明細資料 set 數量 = 1.234567, 備品 = 12.5 where 序 = 3"));
    const report::Document d = layOut({QStringLiteral("-8"), QStringLiteral("D1")});
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.layout.paperSize, 256);
    // In twips, 1440 to the inch, this is 8.5 by 5.5 inches.
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));
    EXPECT_EQ(d.printer.paperSize, 256);
    EXPECT_EQ(d.layout.leftMargin, 300);
    EXPECT_EQ(d.layout.topMargin, 400);

    EXPECT_EQ(d.texts(QStringLiteral("fld公司名稱")), QStringList({"好印標籤社－送貨簽認單"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld公司地址")), QStringList({"新北市　電話: 02-1　傳真: 02-2"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld送貨日期")), QStringList({"98/03/05"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld客戶全銜")), QStringList({"大華印刷股份有限公司"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld聯絡人")), QStringList({"林小姐"}));
    // The first three entries are the lines and the fourth is the first padding row, which prints
    // empty.
    EXPECT_EQ(d.texts(QStringLiteral("fld印件名稱")).mid(0, 4), QStringList({"品項1", "品項2", "品項3", ""}));
    // W2 has no sizes, and the bare "*" it gets from the query is printed as blank.
    EXPECT_EQ(d.texts(QStringLiteral("fld成品尺寸")).mid(0, 3), QStringList({"60*40", "", "60*40"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld送貨數量")).mid(0, 4), QStringList({"1,000", "", "1.2346", ""}));
    EXPECT_EQ(d.texts(QStringLiteral("fld備品")).mid(0, 3), QStringList({"", "", "12.5"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld單價")).mid(0, 3), QStringList({"1.5", "", "1.5"}));
    EXPECT_EQ(d.texts(QStringLiteral("fld金額")).mid(0, 4), QStringList({"1,500", "0", "4,500", ""}));
    // Lines 1 and 3 are sticker jobs.
    ASSERT_EQ(d.pages[0].all(QStringLiteral("lbl貼紙")).size(), 2u);
    EXPECT_EQ(placeOf(d.pages[0], QStringLiteral("lbl貼紙"), 0).top() + 285 * 2,
              placeOf(d.pages[0], QStringLiteral("lbl貼紙"), 1).top());
    // The remarks are printed as given, and the leading blanks of the second one survive.
    EXPECT_EQ(d.texts(QStringLiteral("txt備註1")), QStringList({"一、貨品請當面點清"}));
    EXPECT_EQ(d.texts(QStringLiteral("txt備註2")), QStringList({"  二、"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl合計")), QStringList({"12,345"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl營業稅")), QStringList({"617"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl總計")), QStringList({"12,962"}));
    EXPECT_EQ(d.pages[0].find(QStringLiteral("lbl總計"))->align, report::Align::Right);
    // The closing block stays on the half sheet.
    const report::Item *sign = d.pages[0].all(QStringLiteral("LineCloseBottom")).back();
    // 7920 is the height of the half sheet, so the lowest rule of the closing block must end above
    // it.
    EXPECT_LT(sign->line.y1(), 7920);
}

TEST_F(DeliveryPrint, LongNotesGoOnOverPagesAndThePaperChangesAtTheEnd)
{
    // Eleven lines take two pages and the note without lines takes one, three in all.
    addNote(QStringLiteral("D1"), 11);
    addNote(QStringLiteral("D2"), 0);
    const report::Document d = layOut({QStringLiteral("-9"), QString()}, QStringLiteral("9"));
    ASSERT_EQ(d.pages.size(), 3u);
    // The first page is not the last of its note, so asterisks stand in for the amounts and the
    // grand total says that the note goes on. The figures appear on the page that ends the note.
    EXPECT_EQ(d.texts(QStringLiteral("lbl合計")), QStringList({"********", "12,345", "12,345"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl營業稅")), QStringList({"********", "617", "617"}));
    EXPECT_EQ(d.texts(QStringLiteral("lbl總計")), QStringList({"接 下 頁", "12,962", "12,962"}));
    // The same box changes its alignment: centred for the words, right for a figure. It has to be
    // set again on each page, or the second would keep the first one's.
    EXPECT_EQ(d.pages[0].find(QStringLiteral("lbl總計"))->align, report::Align::Center);
    EXPECT_EQ(d.pages[1].find(QStringLiteral("lbl總計"))->align, report::Align::Right);
    // Each page's header belongs to the note of its rows.
    EXPECT_EQ(d.texts(QStringLiteral("fld送貨單號")), QStringList({"D1", "D1", "D2"}));
    EXPECT_EQ(d.pages[1].all(QStringLiteral("fld印件名稱")).front()->text, QStringLiteral("品項11"));
    // The half-sheet paper code goes to the printer; the pages keep the half sheet.
    EXPECT_EQ(d.printer.paperSize, 9);
    EXPECT_EQ(d.layout.paperTwips(), QSize(12240, 7920));

    // Rows that do not fill the last page end it without the closing block.
    RowArray rows = printRows({QStringLiteral("-8"), QStringLiteral("D1")});
    // RowArray is addressed as column, then row. The padded note has 20 rows, and keeping 13
    // leaves three on the second page, short of the tenth.
    RowArray cut(kColumnCount, 13);
    for (int c = 0; c < kColumnCount; ++c)
        for (int r = 0; r < 13; ++r)
            cut(c, r) = rows(c, r);
    rpt送貨單_xp report(cut, texts());
    const report::Document short_ = report.layout();
    ASSERT_EQ(short_.pages.size(), 2u);
    // The second page exists but never fills up, so neither the totals nor the remarks are placed
    // on it.
    EXPECT_EQ(short_.pages[1].find(QStringLiteral("lbl總計")), nullptr);
    EXPECT_EQ(short_.pages[1].find(QStringLiteral("txt備註1")), nullptr);
}

TEST_F(DeliveryPrint, PrintCommandReadsRemarksAndPaperAndOpensPreviewOrPrinterDialog)
{
    addNote(QStringLiteral("D1"), 2);
    {
        MessageRecorder messages;
        // No such note exists, so the command shows its one message and opens no report window.
        PrintDeliveryNotes(nullptr, true, {QStringLiteral("-8"), QStringLiteral("NONE")});
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw(kNothingMessage, QStringLiteral("訊息")));
    }
    // Blanks at the start of a remark are kept and those at its end are cut: "  請當面點清  " becomes "
    // 請當面點清", and "四 " becomes "四". The empty second remark keeps its place.
    insertRow(QStringLiteral("送貨備註預設"),
              {QStringLiteral("備註1"), QStringLiteral("備註2"), QStringLiteral("備註3"), QStringLiteral("備註4")},
              {QStringLiteral("  請當面點清  "), QString(""), QStringLiteral("三"), QStringLiteral("四 ")});
    // Unlike the remarks, the paper code is trimmed at both ends, so " 9 " is used as "9".
    insertRow(QStringLiteral("邊界設定"), {QStringLiteral("半張紙")}, {QStringLiteral(" 9 ")});
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "print");
        MessageRecorder messages;
        // Runs the command and records what it opened. A preview shows one window with one page;
        // printing opens the printer dialog and shows no preview page.
        const Printed printed =
            printedBy([&] { PrintDeliveryNotes(nullptr, preview, {QStringLiteral("-8"), QStringLiteral("D1")}); });
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(printed.windows, 1);
        EXPECT_EQ(printed.pages(), preview ? 1 : 0);
        EXPECT_EQ(printed.printerDialog, !preview);
        EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
        // The command leaves the company name, paper code and remarks in the shared values, so
        // this confirms that they were read from the tables on this run.
        EXPECT_EQ(shared().HalfSheetPaperSize, QStringLiteral("9"));
        EXPECT_EQ(shared().DeliveryRemarks,
                  (std::array<QString, 4>{QStringLiteral("  請當面點清"), QString(""), QStringLiteral("三"), QStringLiteral("四")}));
    }
    {
        // The note is still there but the company row is gone, so the command must end in its
        // error message and not in a report without a company name.
        db::execute(QStringLiteral("delete from 公司基本資料"));
        MessageRecorder messages;
        PrintDeliveryNotes(nullptr, true, {QStringLiteral("-8"), QStringLiteral("D1")});
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral("印表錯誤"));
    }
}

// The blocks build on one another: each starts from the table row the one before left behind, so
// their order matters.
TEST_F(DeliveryPrint, HalfSheetSettingStoresThePrinterChoiceAndCancelKeepsTheOldValue)
{
    // Returns all rows and not just the first, so a save that inserted a second row instead of
    // replacing the old one would be noticed.
    const auto stored = [] {
        QStringList out;
        const RowArray r = db::select(QStringLiteral("select 半張紙 from 邊界設定"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << r(0, i).toString();
        return out;
    };
    // An empty table: 確定 stores the current (empty) value as a row.
    {
        frm邊界設定 form;
        EXPECT_EQ(shared().HalfSheetPaperSize, QString());
        form.scmd確定->click();
        // One row holding empty text, which is different from the empty table at the start.
        EXPECT_EQ(stored(), QStringList({""}));
    }
    // With no code set, a cancelled printer dialog stores the paper it opened on.
    {
        frm邊界設定 form;
        int opened = 0;
        ModalAnswerer modal([&](QDialog *d) {
            auto *p = dynamic_cast<report::PaperDialog *>(d);
            ASSERT_NE(p, nullptr);
            // The code the dialog starts with is recorded instead of assumed, and compared with
            // what is stored after the cancel.
            opened = p->paperCode();
            p->reject();
        });
        form.scmd設定半張紙->click();
        // `opened` is still 0 if the dialog never came up, so this also proves that the answerer
        // ran.
        ASSERT_GT(opened, 0);
        EXPECT_EQ(stored(), QStringList({QString::number(opened)}));
    }
    // Choosing a paper stores it at once; 取消 afterwards does not undo it.
    {
        frm邊界設定 form;
        ModalAnswerer modal([](QDialog *d) {
            auto *p = dynamic_cast<report::PaperDialog *>(d);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->selectCode(11));  // A5
            p->accept();
        });
        // The dialog opens, is answered and closes within this click, and the code is stored
        // before the click returns. The cancel that follows closes the form with 11 already saved.
        form.scmd設定半張紙->click();
        form.scmd取消->click();
        EXPECT_EQ(stored(), QStringList({"11"}));
    }
    // Cancelling the printer dialog stores the code it opened on again.
    {
        // The value in memory is emptied first, so the 11 expected next can only have been read
        // from the table when the form was built.
        shared().HalfSheetPaperSize.clear();
        frm邊界設定 form;
        EXPECT_EQ(shared().HalfSheetPaperSize, QStringLiteral("11"));
        ModalAnswerer modal([](QDialog *d) {
            auto *p = dynamic_cast<report::PaperDialog *>(d);
            ASSERT_NE(p, nullptr);
            // Another paper is selected and then rejected; storing the selection instead of the
            // starting code would leave "1" in the table.
            p->selectCode(1);
            p->reject();
        });
        form.scmd設定半張紙->click();
        EXPECT_EQ(stored(), QStringList({"11"}));
    }
    // 取消 right after opening leaves the table untouched, whatever the value in memory.
    {
        frm邊界設定 form;
        // Memory says 9 and the table says 11, so a cancel that wrote the shared value would be
        // caught.
        shared().HalfSheetPaperSize = QStringLiteral("9");
        form.scmd取消->click();
        EXPECT_EQ(stored(), QStringList({"11"}));
    }
}
