// The bank and subject pickers: every bank at a fixed place, the subjects
// whose code or name holds the seed, code columns loaded but hidden.

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "core/shared_values.h"
#include "masters/bank_picker.h"
#include "masters/subject_picker.h"
#include "platform/listgrid/listgrid.h"
#include "platform/ui/look.h"
#include "tests/support/expect_picked.h"
#include "tests/support/support.h"

namespace {

// The TempDataFolder member is constructed before SetUp inserts rows and outlives TearDown. The
// shared values are reset on both sides of a test because PickerSeed and PickedRow outlast any one
// picker.
class BankSubjectPickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        const QStringList bankColumns{"銀行代號", "銀行名稱", "戶名", "帳號"};
        // 0002 goes in before 0001, so the expected list 0001, 0002 shows the picker's own order
        // and not that of insertion.
        insertRow("銀行資料", bankColumns, {"0002", "第一銀行", "好印標籤社", "222-33"});
        insertRow("銀行資料", bankColumns, {"0001", "臺灣銀行", "好印標籤社", "111-22"});
        for (const auto &[code, name] : std::vector<std::pair<QString, QString>>{
                 {"0012", "文具用品"}, {"6111", "郵電費01"}, {"6112", "O'Neil 顧問費"}, {"6113", "印刷_100%"},
                 {"7111", "利息收入"}})
            insertRow("科目資料", {"代號", "科目"}, {code, name});
    }
    void TearDown() override { resetSharedValues(); }

    // Reads column 0, which still holds its text while hidden. The cast is unchecked, so the
    // dialog must be a PickerForm.
    static QStringList codes(QDialog *d)
    {
        ListGrid *g = static_cast<PickerForm *>(d)->MSHFlexGrid1;
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->text(r, 0);
        return out;
    }
    // Aims at column 1 because column 0 is hidden and offers no area to click.
    static QPoint rowCentre(ListGrid *g, int row) { return g->visualRect(g->model()->index(row, 1)).center(); }

    TempDataFolder folder;
};

}  // namespace

TEST_F(BankSubjectPickers, TheBankPickerListsEveryBankWhateverTheSeedAndHandsBackTheName)
{
    QStringList listed;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = static_cast<frm銀行輔助視窗 *>(d);
        EXPECT_EQ(p->windowTitle(), "銀行輔助視窗");
        listed = codes(d);
        ListGrid *g = p->MSHFlexGrid1;
        EXPECT_TRUE(g->isColumnHidden(0));
        EXPECT_EQ(g->columnWidthTwips(1), 2500);
        EXPECT_EQ(g->columnWidthTwips(2), 2000);
        EXPECT_EQ(g->columnWidthTwips(3), 2200);
        // A double click chooses nothing here; Enter does.
        g->setCurrentRow(1);
        // The plain click comes first, as it does when a user double clicks. Row 1 is 0002, the
        // row Enter must hand back later.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rowCentre(g, 1));
        EXPECT_TRUE(p->isVisible());
        // PickedRow was filled with "stale" before the call, so an empty element here shows it was
        // cleared before any choice was made.
        EXPECT_TRUE(shared().PickedRow[0].toString().isEmpty());
        QTest::keyClick(g, Qt::Key_Return);
    });
    // Only 0001 has this text in its name, yet both banks must be listed.
    shared().PickerSeed = QStringLiteral("臺灣");
    shared().PickedRow.fill(QVariant("stale"));
    ASSERT_TRUE(PickBank());
    EXPECT_EQ(listed, (QStringList{"0001", "0002"}));
    ExpectPickedRow<BankPick>({{BankPick::Code, "0002"},
                               {BankPick::Name, "第一銀行"},
                               {BankPick::AccountHolder, "好印標籤社"},
                               {BankPick::AccountNumber, "222-33"}});
}

TEST_F(BankSubjectPickers, TheBankPickerOpensAtOnePlaceTheSubjectPickerBesideItsCaller)
{
    QWidget first, second;
    first.setGeometry(40, 30, 600, 400);
    second.setGeometry(300, 200, 600, 400);
    first.show();
    second.show();
    {
        // The block destroys the bank picker before the subject picker is built, so it is not
        // among the open windows when the second one looks for its place. Neither picker is shown:
        // the position must be set by the constructor.
        frm銀行輔助視窗 p;
        const QPoint origin = p.screen()->geometry().topLeft();
        EXPECT_EQ(p.pos(), origin + QPoint(twipsToPixels(4450), twipsToPixels(1150)));
    }
    frm科目輔助視窗 p;
    // The right edge of the frame is what lines up, so the picker's x depends on its own width: a
    // wider picker starts further left.
    EXPECT_EQ(p.x() + p.frameGeometry().width(), second.x() + twipsToPixels(11850));
    EXPECT_EQ(p.y(), second.y() + twipsToPixels(1150));
}

TEST_F(BankSubjectPickers, TheSubjectSeedMatchesInCodeOrNameWithoutFallbackAndAQuoteIsAValue)
{
    QStringList listed;
    // One answerer serves every call below. It assigns listed afresh each time, and its Enter
    // picks the first row or, on an empty list, nothing.
    ModalAnswerer answer([&](QDialog *d) {
        listed = codes(d);
        auto *g = static_cast<frm科目輔助視窗 *>(d)->MSHFlexGrid1;
        EXPECT_TRUE(g->isColumnHidden(0));
        EXPECT_EQ(g->columnWidthTwips(1), 4000);
        QTest::keyClick(g, Qt::Key_Return);
    });
    struct Case {
        const char *seed;
        QStringList codes;
    };
    // Each seed is compared with code and name: "01" finds 0012 by its code and 6111 by its name
    // 郵電費01. As a wildcard pattern, 61_1 would have found 6111.
    const Case cases[] = {
        {"01", {"0012", "6111"}},  // in the code, in the name
        {"", {"0012", "6111", "6112", "6113", "7111"}},
        {"O'Neil", {"6112"}},
        {"61_1", {}},              // a typed _ or % is itself, not a wildcard
        {"_100%", {"6113"}},
        {"%", {"6113"}},
        {"';--", {}},
        {"無此科目", {}},           // no second search without the seed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        const bool picked = PickSubject(QString::fromUtf8(c.seed));
        EXPECT_EQ(listed, c.codes);
        EXPECT_EQ(picked, !c.codes.isEmpty());
        // An empty list has no first code to compare with, so the picked row is looked at only
        // after a choice.
        if (picked) {
            EXPECT_EQ(shared().PickedRow[0].toString(), c.codes.first());
        }
    }
    ASSERT_TRUE(PickSubject(QStringLiteral("利息")));
    ExpectPickedRow<SubjectPick>({{SubjectPick::Code, "7111"}, {SubjectPick::Name, "利息收入"}});
}

TEST_F(BankSubjectPickers, EscLeavesNothingChosen)
{
    ModalAnswerer answer([](QDialog *d) { QTest::keyClick(static_cast<PickerForm *>(d)->MSHFlexGrid1, Qt::Key_Escape); });
    // After both calls no element may still hold this text, although neither picker made a choice.
    shared().PickedRow.fill(QVariant("stale"));
    EXPECT_FALSE(PickBank());
    EXPECT_FALSE(PickSubject(QString()));
    for (const QVariant &v : shared().PickedRow)
        EXPECT_TRUE(v.toString().isEmpty());
}
