/*
 * Checks that the phrase picker selects by the beginning of the category, shows the seed in its
 * caption and hands back three texts. Dialogs are inspected by a ModalAnswerer while PickPhrase is
 * running; the choice is read from shared().PickedRow afterwards. Unlike a search with fallback, a
 * seed without a match gives an empty list.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/shared_values.h"
#include "masters/phrase_picker.h"
#include "platform/listgrid/listgrid.h"
#include "tests/support/support.h"

namespace {

// The 13- phrases are inserted in reverse, so the expected lists also show that the picker sorts
// by code.
class PhrasePickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        insertRow("片語資料", {"代號", "類別", "內容", "備註"}, {"13-002", "13-項目", "模切", "r2"});
        insertRow("片語資料", {"代號", "類別", "內容", "備註"}, {"13-001", "13-項目", "印刷", "r1"});
        insertRow("片語資料", {"代號", "類別", "內容", "備註"}, {"14-001", "14-材質", "銅版紙", ""});
        insertRow("片語資料", {"代號", "類別", "內容", "備註"}, {"01-001", "01-單位", "張", ""});
    }
    TempDataFolder folder;
};

// What one opened picker showed, copied out because the dialog cannot be asked once PickPhrase has
// returned.
struct Seen {
    QString caption;
    QStringList codes;
};

Seen seen(QDialog *d)
{
    auto *g = static_cast<frm片語輔助視窗 *>(d)->MSHFlexGrid1;
    Seen s{d->windowTitle(), {}};
    for (int r = 0; r < g->rowCount(); ++r)
        s.codes << g->text(r, 0);
    return s;
}

TEST_F(PhrasePickerTest, CategoryPrefixWithoutFallbackAndSeedInCaption)
{
    // The seed "1" reaches 13-項目 and 14-材質 but not 01-單位, whose 1 is not at the start. An empty
    // seed is the beginning of every category and lists all four phrases.
    struct Case {
        QString seed;
        QString caption;
        QStringList codes;
    } cases[] = {
        {"13-項目", "片語輔助視窗 ( 13-項目 )", {"13-001", "13-002"}},
        {"1", "片語輔助視窗 ( 1 )", {"13-001", "13-002", "14-001"}},  // a prefix of several
        {"", "片語輔助視窗 (  )", {"01-001", "13-001", "13-002", "14-001"}},
        {"項目", "片語輔助視窗 ( 項目 )", {}},  // not at the start: nothing, no fallback
        {"13-項目'", "片語輔助視窗 ( 13-項目' )", {}},
    };
    for (const Case &c : cases) {
        Seen s;
        // Declared after s, so it is destroyed before the variable its function writes to. It
        // presses no key, which is why PickPhrase returns false even where phrases are listed.
        ModalAnswerer answer([&](QDialog *d) { s = seen(d); });
        EXPECT_FALSE(PickPhrase(c.seed));
        EXPECT_EQ(s.caption, c.caption) << c.seed.toStdString();
        EXPECT_EQ(s.codes, c.codes) << c.seed.toStdString();
    }
}

TEST_F(PhrasePickerTest, PickGivesCodePhraseAndRemark)
{
    ModalAnswerer answer([](QDialog *d) {
        ListGrid *g = static_cast<frm片語輔助視窗 *>(d)->MSHFlexGrid1;
        EXPECT_EQ(g->columnCount(), 3);
        EXPECT_EQ(g->columnWidthTwips(0), 1100);
        EXPECT_EQ(g->columnWidthTwips(1), 3000);
        EXPECT_EQ(g->columnWidthTwips(2), 1150);
        // Row 1 is 13-002 after sorting, so the expected texts cannot come from a pick that
        // ignores the current row.
        g->setCurrentRow(1);
        QTest::keyClick(g, Qt::Key_Return);
    });
    ASSERT_TRUE(PickPhrase("13-項目"));
    // A reference, not a copy: the last check reads through it what the second PickPhrase call
    // left behind.
    const auto &row = shared().PickedRow;
    EXPECT_EQ(row[0].toString(), "13-002");
    EXPECT_EQ(row[1].toString(), "模切");
    EXPECT_EQ(row[2].toString(), "r2");
    // Elements 3 to 25 must stay empty, since a phrase fills only the first three.
    for (size_t e = 3; e < 26; ++e)
        EXPECT_TRUE(row[e].toString().isEmpty()) << e;

    // No phrase of the category: a pick hands back empty texts.
    EXPECT_FALSE(PickPhrase("99-"));
    EXPECT_TRUE(row[0].toString().isEmpty());
}

}  // namespace
