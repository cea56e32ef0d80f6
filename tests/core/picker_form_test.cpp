/*
 * Exercises the picker dialog, which is built entirely from a definition holding its SQL, column
 * widths and titles. The caller leaves a seed in the shared values and shows the dialog; the
 * picker reads the seed when it is first activated, lists the matching rows or else the fallback
 * list, and copies the row picked into the shared PickedRow. Seed and answer outlive the dialog,
 * so the fixture resets the shared values before each test. The last tests cover where a picker is
 * placed beside the form opened before it, and that a column's look touches the display alone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "core/picker_form.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/support.h"

namespace {

// A small picker of the family: code, short name and telephone of the
// customers whose code or short name contains the seed, else all of them.
PickerDefinition TestDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm測試輔助視窗");
    d.caption = QStringLiteral("測試輔助視窗");
    d.widthTwips = 5000;
    d.heightTwips = 6000;
    // The seed is bound to both placeholders as a value, so a quote in it cannot end the string
    // and change the statement.
    d.listSql = QStringLiteral(
        "Select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話 From 客戶資料 "
        "Where 客戶代號 Like '%' || ? || '%' or 客戶簡稱 Like '%' || ? || '%' "
        "Order By 客戶代號");
    d.fallbackSql = QStringLiteral(
        "Select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話 From 客戶資料 Order By 客戶代號");
    // Gives the order of both Order By clauses again as a column index: column 0 is 客戶代號. Whoever
    // changes one must change the others.
    d.order = {db::ascending(0)};
    // A width of 0 hides the telephone column, but its text is still handed back when a row is
    // picked.
    d.columnWidthsTwips = {1300, 2000, 0};
    d.errorTitle = QStringLiteral("取得所有測試資料錯誤");
    return d;
}

// The cast is not checked. It holds because the dialogs passed to it here are all PickerForms.
PickerForm *picker(QDialog *d) { return static_cast<PickerForm *>(d); }

QStringList listedCodes(PickerForm *p)
{
    QStringList codes;
    for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
        codes << p->MSHFlexGrid1->text(r, 0);
    return codes;
}

// The point is in the viewport's coordinates, so the mouse events must be sent to g->viewport()
// and not to the grid itself, and the row must be scrolled into view.
QPoint rowCentre(ListGrid *g, int row)
{
    return g->visualRect(g->model()->index(row, 0)).center();
}

class PickerFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        shared().GridColours = defaultGridColours();
        // The last row has a quote in its code and an empty short name, for the seeds that must
        // find it by code alone.
        for (const auto &[code, name, phone] :
             std::vector<std::tuple<QString, QString, QString>>{{"C001", "大同印刷", "02-1111"},
                                                                 {"C002", "永和貼紙", "02-2222"},
                                                                 {"D010", "同心標籤", "03-3333"},
                                                                 {"E'01", "", "04-4444"}})
            insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1"}, {code, name, phone});
    }

    // Shows a fresh test picker for `seed`; the handler acts on it.
    int run(const QString &seed, const std::function<void(PickerForm *)> &act)
    {
        // The seed must be in place before the picker is shown, since the list is read from it
        // then.
        shared().PickerSeed = seed;
        ModalAnswerer answer([&](QDialog *d) { act(picker(d)); });
        PickerForm p(TestDefinition());
        return showModal(&p);
    }

    TempDataFolder folder;
};

TEST_F(PickerFormTest, SeedFiltersCodeOrShortNameAndFallsBackToEveryRow)
{
    struct Case {
        QString seed;
        QStringList codes;
    } cases[] = {
        {"同", {"C001", "D010"}},                       // anywhere in the short name
        {"01", {"C001", "D010", "E'01"}},               // in the code; empty short name still found
        {"c00", {"C001", "C002"}},                      // case does not matter
        {"", {"C001", "C002", "D010", "E'01"}},         // empty seed: all in code order
        {"沒有", {"C001", "C002", "D010", "E'01"}},     // no match: all, not an empty list
        {"'", {"E'01"}},                                // a quote is only a value
        {"x' or '1'='1", {"C001", "C002", "D010", "E'01"}},  // found nowhere: the fallback
    };
    for (const Case &c : cases) {
        QStringList seen;
        // The codes are copied out while the picker is open, because run() destroys it before it
        // returns.
        run(c.seed, [&](PickerForm *p) { seen = listedCodes(p); });
        EXPECT_EQ(seen, c.codes) << c.seed.toStdString();
    }
    // The seeds written like SQL have changed nothing: the four rows from SetUp are still there.
    EXPECT_EQ(countRows("客戶資料"), 4);
}

TEST_F(PickerFormTest, ListOpensWithFirstRowCurrentAndWrittenHeadingsAndWidths)
{
    run("", [](PickerForm *p) {
        ListGrid *g = p->MSHFlexGrid1;
        EXPECT_EQ(p->windowTitle(), "測試輔助視窗");
        EXPECT_EQ(p->objectName(), "frm測試輔助視窗");
        // No key or click has been sent, so the first row is made current by the opening itself,
        // and Return would pick it at once.
        EXPECT_EQ(g->currentRow(), 0);
        // The heading is the alias given in the SQL, not the name of the table's column.
        EXPECT_EQ(g->heading(2), "聯絡電話");
        EXPECT_EQ(g->columnWidthTwips(0), 1300);
        EXPECT_TRUE(g->isColumnHidden(2));
        EXPECT_TRUE(p->isEnabled());
        EXPECT_EQ(g->colours().numbers[0], defaultGridColours()[0]);
    });
}

// A picker that keeps its place on a new list keeps one past the new
// list's first screen too, and takes the last row of a shorter list.
TEST_F(PickerFormTest, ANewListKeepsThePlaceWhereThePickerSaysSoPastItsFirstScreenToo)
{
    {
        db::Connection c;
        db::Transaction t(c);
        // Three first screens of rows, so that a place two screens down lies beyond what the list
        // reads first and can be kept only by reading on.
        for (int i = 0; i < 3 * ListGrid::kFirstScreenRows; ++i)
            c.exec(QStringLiteral("insert into 客戶資料 (客戶代號, 客戶簡稱) values (?, '')"),
                   {QStringLiteral("K%1").arg(i, 4, 10, QChar('0'))});
        t.commit();
    }
    PickerDefinition d = TestDefinition();
    d.keepsCurrentRow = true;
    const int deep = 2 * ListGrid::kFirstScreenRows;
    int kept = -1, last = -1;
    ModalAnswerer answer([&](QDialog *dialog) {
        PickerForm *p = picker(dialog);
        p->MSHFlexGrid1->setCurrentRow(deep);
        // An empty text lists every row again, so the old place still exists in the new list. The
        // next load leaves two rows, and the place falls back to the last of them, index 1.
        p->LoadPickerList(QString());
        kept = p->MSHFlexGrid1->currentRow();
        p->LoadPickerList(QStringLiteral("C00"));
        last = p->MSHFlexGrid1->currentRow();
    });
    PickerForm p(d);
    showModal(&p);
    EXPECT_EQ(kept, deep);
    EXPECT_EQ(last, 1);  // C001, C002
}

TEST_F(PickerFormTest, EnterDoubleClickAndRightButtonPickTheCurrentRowIntoPickedRow)
{
    const std::vector<std::function<void(ListGrid *)>> triggers = {
        [](ListGrid *g) { QTest::keyClick(g, Qt::Key_Return); },
        [](ListGrid *g) {
            // A real double click is preceded by a plain one, so both are sent.
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 1));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 1));
        },
        // The right button takes the row under the pointer, not the highlighted one.
        [](ListGrid *g) {
            g->setCurrentRow(3);
            QTest::mouseClick(g->viewport(), Qt::RightButton, {}, rowCentre(g, 1));
        },
    };
    for (size_t i = 0; i < triggers.size(); ++i) {
        // Old values in every element, so that one the pick failed to overwrite or empty would
        // show.
        shared().PickedRow.fill(QVariant("stale"));
        const int result = run("", [&](PickerForm *p) {
            p->MSHFlexGrid1->setCurrentRow(1);
            triggers[i](p->MSHFlexGrid1);
        });
        EXPECT_EQ(result, QDialog::Accepted) << i;
        const auto &row = shared().PickedRow;
        EXPECT_EQ(row[0].toString(), "C002") << i;
        EXPECT_EQ(row[1].toString(), "永和貼紙") << i;
        EXPECT_EQ(row[2].toString(), "02-2222") << i;  // a hidden column is handed back too
        // The list has three columns and the shared row more elements; those past the list must be
        // emptied, or a caller could read the rest of an earlier pick.
        for (size_t e = 3; e < row.size(); ++e)
            EXPECT_TRUE(row[e].toString().isEmpty()) << i << " element " << e;
    }

    // The right button below the last row is on no row: nothing is picked
    // and the picker stays open.
    bool open = false;
    const int result = run("", [&](PickerForm *p) {
        ListGrid *g = p->MSHFlexGrid1;
        const QRect last = g->visualRect(g->model()->index(g->gridModel()->rowCount() - 1, 0));
        // A point one row height under the bottom edge of the last row.
        const QPoint below(last.center().x(), last.bottom() + last.height());
        // Outside the viewport the click would prove nothing. A failure here leaves just this
        // handler, and `open` then stays false and fails the check after it.
        ASSERT_LT(below.y(), g->viewport()->height());
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, below);
        open = p->isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, QDialog::Rejected);
    for (const QVariant &v : shared().PickedRow)
        EXPECT_TRUE(v.toString().isEmpty());
}

TEST_F(PickerFormTest, EscCloseBoxAndLoadLeaveEveryElementEmpty)
{
    shared().PickedRow.fill(QVariant("from the caller"));
    {
        // Loading alone empties the answer.
        PickerForm p(TestDefinition());
        for (const QVariant &v : shared().PickedRow)
            EXPECT_TRUE(v.toString().isEmpty());
    }
    // The first pass leaves by Esc, the second by closing the window. The seed "C" lists two rows,
    // so there is a current row that must not be handed back.
    for (int closeBox = 0; closeBox < 2; ++closeBox) {
        shared().PickedRow.fill(QVariant("from the caller"));
        const int result = run("C", [&](PickerForm *p) {
            if (closeBox)
                p->close();
            else
                QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Escape);
            EXPECT_FALSE(p->isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        for (const QVariant &v : shared().PickedRow)
            EXPECT_TRUE(v.toString().isEmpty());
    }
}

TEST_F(PickerFormTest, SeedIsReadAtFirstActivationNotAtLoad)
{
    shared().PickerSeed = QStringLiteral("C002");
    QStringList seen;
    ModalAnswerer answer([&](QDialog *d) { seen = listedCodes(picker(d)); });
    PickerForm p(TestDefinition());
    // The seed changes between building and showing the picker, and the later value wins: a caller
    // may still set it after constructing the form.
    shared().PickerSeed = QStringLiteral("D0");
    showModal(&p);
    EXPECT_EQ(seen, QStringList{"D010"});
}

TEST_F(PickerFormTest, EmptyTableOrNoFallbackPicksEmptyTexts)
{
    db::execute("delete from 客戶資料");
    PickerDefinition noFallback = TestDefinition();
    noFallback.fallbackSql.clear();
    // A single row that the first seed does not match, so the list is empty for want of a fallback
    // and not for want of data.
    insertRow("客戶資料", {"客戶代號"}, {"Z001"});
    // The order matters: the first pass needs the row Z001, and the pass with the empty seed
    // deletes it.
    for (const QString &seed : {QStringLiteral("沒有"), QStringLiteral("")}) {
        // First: nothing matches and there is no fallback; then: an empty table.
        if (seed.isEmpty())
            db::execute("delete from 客戶資料");
        shared().PickerSeed = seed;
        int rows = -1;
        ModalAnswerer answer([&](QDialog *d) {
            rows = picker(d)->MSHFlexGrid1->rowCount();
            // Return is pressed with no row to take: RunPicker must answer false and the first
            // element must be an empty text.
            QTest::keyClick(picker(d)->MSHFlexGrid1, Qt::Key_Return);
        });
        EXPECT_FALSE(RunPicker(new PickerForm(seed.isEmpty() ? TestDefinition() : noFallback)));
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(shared().PickedRow[0].toString(), "");
    }
}

TEST_F(PickerFormTest, FailedReadShowsTheProviderTextAndThePickerStaysOpen)
{
    MessageRecorder messages;
    PickerDefinition broken = TestDefinition();
    // The table does not exist, so the statement fails when the list is read and not before.
    broken.listSql = QStringLiteral("Select 客戶代號 From 沒有這個表 Where 客戶代號 like ?");
    bool openAfterMessage = false;
    ModalAnswerer answer([&](QDialog *d) {
        // Enabled is checked as well as visible, because a picker left disabled after the message
        // could not be used or closed by the user.
        openAfterMessage = d->isVisible() && d->isEnabled();
        d->reject();
    });
    EXPECT_FALSE(RunPicker(new PickerForm(broken)));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "取得所有測試資料錯誤");
    EXPECT_EQ(messages.shown()[0].style, vbCritical);
    EXPECT_TRUE(messages.shown()[0].text.contains("沒有這個表"));
    EXPECT_TRUE(openAfterMessage);
}

// ---- placement ------------------------------------------------------------------

TEST(PickerPlacement, ReferenceFormByDistanceAndPassedOverName)
{
    // These widgets are never shown; the function works on the list it is given and on their
    // object names.
    QWidget main, work, mail, other;
    main.setObjectName("frm主畫面");
    work.setObjectName("frm出貨單");
    mail.setObjectName("frm大宗郵件明細");
    other.setObjectName("frm報價單");
    struct Case {
        QList<QWidget *> loaded;
        int distance;
        QString passOver;
        QWidget *expected;
    } cases[] = {
        {{}, 1, "", nullptr},
        {{&main}, 1, "", nullptr},  // two forms with the picker: stays centred
        {{&main, &work}, 1, "", &work},
        {{&main, &work, &mail}, 1, "frm大宗郵件明細", &work},
        {{&main, &mail}, 1, "frm大宗郵件明細", &main},
        {{&main, &work, &mail}, 1, "frm大宗郵件", &mail},  // a different name is not passed over
        {{&main, &work}, 2, "", &main},                   // three forms: the first
        {{&main, &work, &other}, 2, "", &work},           // four forms: the second
        {{&main}, 2, "", nullptr},
    };
    // The distance counts back from the end of the list: of main, work and other, a distance of 2
    // gives work. Where the form found bears exactly the name to pass over, the one before it is
    // taken. A list with a single form gives null at either distance.
    for (const Case &c : cases)
        EXPECT_EQ(PickerReferenceForm(c.loaded, c.distance, c.passOver), c.expected)
            << c.loaded.size() << " " << c.distance << " " << c.passOver.toStdString();
}

TEST(PickerPlacement, PickerSitsBesideTheFormOpenedBeforeIt)
{
    resetSharedValues();
    QWidget main, caller;
    main.setGeometry(10, 10, 400, 300);
    caller.setGeometry(50, 60, 800, 600);
    // The order of showing decides the order in loadedForms(), so the caller must be shown last to
    // be the picker's neighbour.
    main.show();
    caller.show();
    ASSERT_GE(loadedForms().size(), 2);
    // Other forms may be loaded as well, so just the last two are compared.
    EXPECT_EQ(loadedForms().mid(loadedForms().size() - 2), (QList<QWidget *>{&main, &caller}));

    PickerForm p(TestDefinition());
    // It is the picker's right edge that is fixed, 11850 twips from the caller's left, which is
    // 790 pixels at 15 twips each; its left edge follows from its width. The place is already set
    // by the constructor, as the picker is never shown here.
    EXPECT_EQ(p.x() + p.frameGeometry().width(), caller.pos().x() + twipsToPixels(11850));
    EXPECT_EQ(p.y(), caller.pos().y() + twipsToPixels(1150));

    // Hiding is enough to take a form off the list, so a hidden form cannot be the one a picker is
    // placed by.
    caller.hide();
    EXPECT_FALSE(loadedForms().contains(&caller));
}

}  // namespace

// A column's look changes what the list shows, never what a pick hands back.
TEST(ListColumnLooks, AFormattedColumnShowsItsMaskAndAPickGetsTheCellAsRead)
{
    TempDataFolder data;
    PickerDefinition d = TestDefinition();
    // Each look names its column by index, then the alignment and the mask; an empty mask leaves
    // the text as it is.
    d.columnLooks = {{1, Qt::AlignRight, QStringLiteral("#,##0")}, {2, Qt::AlignHCenter, QString()}};
    PickerForm p(d);
    ListGrid *g = p.MSHFlexGrid1;
    // This fills the grid with a query of four columns, so the last one has no look and shows what
    // the list does by itself.
    g->fill(QStringLiteral("select 'A', '1234.5', 'x', '12' union all select 'B', '', 'y', '7'"));
    const auto shown = [g](int row, int column) { return g->model()->index(row, column).data().toString(); };
    const auto aligned = [g](int row, int column) {
        // The role also carries vertical bits, which the mask removes before the comparison.
        return g->model()->index(row, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
    };
    // The half is rounded away from zero: 1234.5 shows as 1,235, where rounding to the even
    // neighbour would give 1,234.
    EXPECT_EQ(shown(0, 1), QStringLiteral("1,235"));
    EXPECT_EQ(shown(1, 1), QString());  // empty stays empty
    EXPECT_EQ(aligned(0, 1), int(Qt::AlignRight));
    EXPECT_EQ(shown(0, 2), QStringLiteral("x"));
    EXPECT_EQ(aligned(0, 2), int(Qt::AlignHCenter));
    EXPECT_EQ(aligned(0, 3), int(Qt::AlignLeft));  // a number kept as text, no look: as the list has it
    // The texts handed back keep 1234.5 as it was read. Taking them from the display would give
    // callers the rounded figure.
    EXPECT_EQ(g->rowTexts(0), (QStringList{"A", "1234.5", "x", "12"}));
}
