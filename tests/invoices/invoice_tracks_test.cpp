// The number-track editor and picker: the sheet saved whole in one
// transaction (counted rows past the last filled one left out, a pair given
// twice refused with the table unchanged), periods padded, and the picker's
// two searches.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/line_sheet.h"
#include "core/shared_values.h"
#include "invoices/invoice_track_form.h"
#include "invoices/invoice_tracks.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

void addTrack(const char *period, const char *number)
{
    insertRow(S("發票月份資料"), {S("發票月份"), S("發票號碼")}, {S(period), S(number)});
}

QStringList stored()
{
    const RowArray r = invoices::readTracks();
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r(0, i).toString() + QLatin1Char('/') + r(1, i).toString();
    return out;
}

class InvoiceTracks : public ::testing::Test {
protected:
    TempDataFolder data;
};

TEST_F(InvoiceTracks, TheSheetIsSavedWholeOrNotAtAll)
{
    addTrack("1130506", "AB00000001");
    MessageRecorder msgs;
    frm發票月份資料 f;
    f.LoadInvoiceTracks();
    EXPECT_EQ(f.UsedRowCount(), 1);
    EXPECT_EQ(f.StatusBar1[1]->text(), S("1"));
    Sheet &s = *f.fml明細;
    // A period of six digits is padded; an eleventh character is cut.
    QString period = S("130708");
    ASSERT_TRUE(f.Lines->editRule(2, 1, period));
    EXPECT_EQ(period, S("0130708"));
    // Eight digits would name another period: refused, the cell kept.
    QString tooLong = S("11301020");
    EXPECT_FALSE(f.Lines->editRule(2, 1, tooLong));
    EXPECT_TRUE(msgs.saw(S("最多只可輸入7個字!"), S("訊息")));
    s.setTextRC(2, 1, period);
    // Typed in lower case, stored as the tax office prints it.
    s.setTextRC(2, 2, S("cd00000001"));
    // Two rows counted beyond the last one holding data.
    f.Lines->LineCount = 4;
    ASSERT_TRUE(f.SaveInvoiceTracks());
    EXPECT_TRUE(msgs.saw(S("資料儲存完畢!"), S("資料儲存")));
    EXPECT_EQ(stored(), (QStringList{S("0130708/CD00000001"), S("1130506/AB00000001")}));

    // The same pair twice: refused, the table as it was.
    s.setTextRC(3, 1, S("0130708"));
    s.setTextRC(3, 2, S("CD00000001"));
    msgs.clear();
    EXPECT_FALSE(f.SaveInvoiceTracks());
    EXPECT_TRUE(msgs.saw(invoices::kTrackDuplicateMessage, S("儲存錯誤")));
    EXPECT_EQ(stored().size(), 2);

    // Every row deleted and saved: the table is empty.
    f.Lines->LineCount = 0;
    EXPECT_TRUE(f.SaveInvoiceTracks());
    EXPECT_TRUE(stored().isEmpty());
}

// A period is a code of seven digits, padded as it is typed: every
// workstation shows it as stored, and a save writes only the rows changed
// on its screen, so a screen that changed nothing rewrites nothing.
TEST_F(InvoiceTracks, APeriodIsShownAsStoredAndASaveWritesOnlyWhatChanged)
{
    addTrack("1150102", "AB00000001");
    MessageRecorder msgs;
    {
        frm發票月份資料 f;
        showActive(&f);
        Sheet &s = *f.fml明細;
        // The first key opens the cell's editor, which takes the rest.
        const auto type = [&](int row, int col, const QString &text) {
            s.setActiveCell(row, col);
            QTest::keyClicks(s.view(), text.left(1));
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
        };
        type(2, 1, S("11512"));
        type(2, 2, S("cd00000001"));
        ASSERT_EQ(s.textRC(2, 1), S("0011512"));
        ASSERT_TRUE(f.SaveInvoiceTracks()) << msgs.said();
    }
    const QStringList saved{S("0011512/CD00000001"), S("1150102/AB00000001")};
    EXPECT_EQ(stored(), saved);

    // Another workstation, where nothing may be written now.
    refuseWrites(S("tracks_kept"), S("insert"), S("發票月份資料"), S("rewritten"));
    frm發票月份資料 other;
    showActive(&other);
    EXPECT_EQ(other.fml明細->textRC(1, 1), S("0011512"));
    refuseWrites(S("tracks_not_deleted"), S("delete"), S("發票月份資料"), S("rewritten"));
    msgs.clear();
    EXPECT_TRUE(other.SaveInvoiceTracks()) << msgs.said();
    EXPECT_EQ(stored(), saved);
    // A row deleted there: that row alone goes.
    allowWrites(S("tracks_not_deleted"), S("發票月份資料"));
    other.fml明細->setActiveCell(2, 1);
    other.Lines->CellChanged();
    ASSERT_TRUE(other.cmd刪除->isEnabled());
    other.cmd刪除->click();
    EXPECT_TRUE(other.SaveInvoiceTracks()) << msgs.said();
    EXPECT_EQ(stored(), QStringList{S("0011512/CD00000001")});
}

// 總筆數 counts the tracks stored, not the rows the screen counted: the
// workstation that saved one track (and counted a blank row below it) and
// another that opens the editor afterwards both show 1.
TEST_F(InvoiceTracks, TheTotalCountsTheTracksStored)
{
    MessageRecorder msgs;
    frm發票月份資料 f;
    showActive(&f);
    EXPECT_EQ(f.StatusBar1[1]->text(), S("0"));
    Sheet &s = *f.fml明細;
    // Keys as the user types them, Enter after each cell: the first opens
    // the cell's editor, which takes the rest.
    const auto type = [&](const QString &text, std::initializer_list<Qt::Key> keys) {
        QTest::keyClicks(s.view(), text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        for (const Qt::Key k : keys)
            QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    };
    type(S("1150304"), {Qt::Key_Return});
    type(S("ab00000001"), {Qt::Key_Return});
    // A period begun on the next row and rubbed out: that row is counted.
    type(S("1"), {Qt::Key_Backspace, Qt::Key_Return});
    ASSERT_EQ(f.UsedRowCount(), 2);
    ASSERT_TRUE(f.SaveInvoiceTracks()) << msgs.said();
    EXPECT_EQ(stored(), QStringList{S("1150304/AB00000001")});
    EXPECT_EQ(f.StatusBar1[1]->text(), S("1"));

    frm發票月份資料 other;
    showActive(&other);
    EXPECT_EQ(other.StatusBar1[1]->text(), S("1"));
    // The other workstation deletes it: there 0, and 0 here once read again.
    other.fml明細->setActiveCell(1, 1);
    other.Lines->CellChanged();
    other.cmd刪除->click();
    ASSERT_TRUE(other.SaveInvoiceTracks()) << msgs.said();
    EXPECT_EQ(other.StatusBar1[1]->text(), S("0"));
    f.LoadInvoiceTracks();
    EXPECT_EQ(f.StatusBar1[1]->text(), S("0"));
}

TEST_F(InvoiceTracks, ThePickerFallsBackToThePeriodAloneWhenTheNumberMatchesNone)
{
    addTrack("1130506", "AB00000001");
    addTrack("1130506", "AB00000251");
    addTrack("1130304", "ZZ00000001");
    const auto listed = [](const char *period, const char *number) {
        shared().PrintTo = S(number);
        const std::vector<db::Statement> steps = TrackPickerDefinition().searchSteps(S(period));
        for (const db::Statement &st : steps) {
            const RowArray r = db::select(st.sql, st.params);
            if (r.rowCount() > 0)
                return r.rowCount();
        }
        return 0;
    };
    EXPECT_EQ(listed("", ""), 3);
    EXPECT_EQ(listed("1130506", "251"), 1);
    EXPECT_EQ(listed("1130506", "XX"), 2);
    EXPECT_EQ(listed("999", ""), 0);
    // The latest period first.
    const RowArray r = db::select(TrackPickerDefinition().searchSteps(S(""))[0].sql,
                                  TrackPickerDefinition().searchSteps(S(""))[0].params);
    EXPECT_EQ(r(0, 0).toString(), S("1130506"));
}

}  // namespace
