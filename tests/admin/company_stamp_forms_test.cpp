/*
 * Drives the company data form and the stamp form through their real widgets, with key presses,
 * clicks and focus changes, and then checks what reached the store. Message boxes, the file
 * chooser and modal dialogs are answered by helper objects that must exist before the action that
 * opens them. The stamp tests follow a picture from the database to a working file on disk and
 * back, including refusal, cancelling and a change made by another form. The last test checks the
 * arithmetic that places a stamp in its view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "admin/company_form.h"
#include "admin/company_store.h"
#include "core/photo_view.h"
#include "core/shared_values.h"
#include "core/stamp_form.h"
#include "core/stamp_store.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// The same width and height give the same bytes on every call, so tests can compare a stored stamp
// with a freshly made picture.
QByteArray picture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

QString writeFile(const TempDataFolder &folder, const QString &name, const QByteArray &bytes)
{
    QFile f(folder.file(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// A file that cannot be opened gives an empty array, which then fails the comparison with a real
// picture.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the stamp form's file chooser while alive.
class ChosenFile {
public:
    explicit ChosenFile(QString path)
    {
        // The chooser is a replaceable global function. The earlier one is kept and put back by
        // the destructor, so a replacement lasts no longer than its block. The path is captured by
        // value, and an empty path plays a cancelled chooser.
        m_previous = chooseOpenFile;
        chooseOpenFile = [path](QWidget *, const QString &, const QString &) { return path; };
    }
    ~ChosenFile() { chooseOpenFile = m_previous; }

private:
    ChooseOpenFileFn m_previous;
};

} // namespace

TEST(CompanyForm, LoadsEditsAndSavesTheRow)
{
    TempDataFolder folder;
    resetSharedValues();
    CompanyData d;
    d.公司名稱 = QStringLiteral("舊公司");
    d.系統設定 = QStringLiteral("stored text");
    SaveCompanyData(d);

    MessageRecorder messages;
    frm公司基本資料 form;
    form.show();
    form.activateWindow();
    // Qt reports a focus widget just for an active window, so the focus checks below would mean
    // nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.txt公司名稱->text(), QStringLiteral("舊公司"));
    EXPECT_EQ(form.txt系統設定->text(), QStringLiteral("stored text"));

    // Enter in the company name copies it to the billing name and moves on.
    form.txt公司名稱->setFocus();
    form.txt公司名稱->setText(QStringLiteral("新公司"));
    QTest::keyClick(form.txt公司名稱, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form.txt請款名稱->text(), QStringLiteral("新公司"));
    EXPECT_EQ(QApplication::focusWidget(), form.txt啟用日期);

    // F8 saves from any box; the untouched system text survives.
    form.txt電話->setText(QStringLiteral(" 02-555 "));
    // Sent to the start date box, not to the phone box that was just changed, so the save has to
    // collect the text of all boxes. The phone number is stored without its surrounding blanks.
    QTest::keyClick(form.txt啟用日期, Qt::Key_F8);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    std::optional<CompanyData> back = LoadCompanyData();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->公司名稱, QStringLiteral("新公司"));
    EXPECT_EQ(back->請款名稱, QStringLiteral("新公司"));
    EXPECT_EQ(back->電話, QStringLiteral("02-555"));
    EXPECT_EQ(back->系統設定, QStringLiteral("stored text"));

    // Neither Tab nor Enter from the last box reaches the system text.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Return)}) {
        // This is the last box before the system text. Reaching that box by keyboard would be
        // risky for the stored text, because a click into it replaces what it holds.
        form.txt稅藉編號->setFocus();
        QTest::keyClick(form.txt稅藉編號, Qt::Key(key));
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), form.txt系統設定) << key;
    }
    EXPECT_EQ(form.txt系統設定->text(), QStringLiteral("stored text"));

    // A click into the system text puts the fixed text in.
    QTest::mouseClick(form.txt系統設定, Qt::LeftButton);
    EXPECT_EQ(form.txt系統設定->text(), CompanySystemText());
    form.SaveCompanyData();
    EXPECT_EQ(LoadCompanyData()->系統設定, CompanySystemText());
}

TEST(CompanyForm, AStartDateThatIsNoDateIsRefusedAtSave)
{
    TempDataFolder folder;
    MessageRecorder messages;
    frm公司基本資料 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txt公司名稱->setText(QStringLiteral("好印"));
    // Read as year 115, month 13, day 40, so seven digits alone are not enough to pass.
    form.txt啟用日期->setText(QStringLiteral("1151340"));
    // Puts the focus elsewhere first, so that finding it in the date box afterwards proves the
    // refusal moved it there.
    form.txt電話->setFocus();
    form.SaveCompanyData();
    // Exactly one message: the error appears and no notice of a completed save follows it.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("「啟用日期」日期輸入錯誤!"));
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("錯誤"));
    // The mask 0x70 picks the icon out of a VB message box style, leaving the button bits aside.
    EXPECT_EQ(messages.shown()[0].style & 0x70, vbExclamation);
    EXPECT_EQ(QApplication::focusWidget(), form.txt啟用日期);
    EXPECT_FALSE(LoadCompanyData().has_value());

    // Six digits get their leading zero; an empty date is no date to check.
    for (const char *typed : {"950101", ""}) {
        messages.clear();
        form.txt啟用日期->setText(QString::fromLatin1(typed));
        form.SaveCompanyData();
        EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"))) << typed;
    }
    // The loop ended with an empty box, so the six digits are typed again to see the padded form
    // both on screen and in the store.
    form.txt啟用日期->setText(QStringLiteral("950101"));
    form.SaveCompanyData();
    EXPECT_EQ(form.txt啟用日期->text(), QStringLiteral("0950101"));
    EXPECT_EQ(LoadCompanyData()->啟用日期, QStringLiteral("0950101"));
}

TEST(CompanyForm, BoxesRefuseTextBeyondTheirByteLimit)
{
    TempDataFolder folder;
    frm公司基本資料 form;
    form.show();
    form.txt啟用日期->setFocus();
    // Ten digits are typed and the first seven stay; the rest are dropped as they arrive.
    QTest::keyClicks(form.txt啟用日期, QStringLiteral("1130101999"));
    EXPECT_EQ(form.txt啟用日期->text(), QStringLiteral("1130101"));
}

class StampForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        // Set after the reset so that the reset cannot undo it. The forms put their working files
        // in this folder, where files() can count them.
        shared().ProgramFolder = folder.path() + QLatin1Char('/');
    }
    // What the data folder holds besides the database.
    QStringList files() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files);
        names.removeIf([](const QString &n) { return n.startsWith(QStringLiteral("Marovel")); });
        return names;
    }
    TempDataFolder folder;
};

TEST_F(StampForm, StoredStampIsShownThroughAWorkingFileOfItsOwnRemovedWithTheForm)
{
    const QByteArray stored = picture(20, 10);
    SaveStamp(stored);
    {
        frm公司章 form;
        form.show();
        EXPECT_TRUE(form.mblnHasPicture);
        EXPECT_TRUE(form.imgView1->isVisibleTo(&form));
        EXPECT_EQ(QFileInfo(form.mstrStampFile).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
        EXPECT_EQ(readFile(form.mstrStampFile), stored);

        // The viewer gets the working file.
        QString shown;
        // Has to be in place before the click, because a modal dialog holds up the calling code
        // until it is closed.
        ModalAnswerer viewer([&shown](QDialog *d) {
            if (auto *v = dynamic_cast<frmPhotoView *>(d))
                shown = v->mstrPictureName;
        });
        form.cmdDetail->click();
        EXPECT_EQ(viewer.count(), 1);
        EXPECT_EQ(shown, form.mstrStampFile);
        // A second form holds a file of its own.
        frm公司章 other;
        other.show();
        EXPECT_NE(other.mstrStampFile, form.mstrStampFile);
        EXPECT_EQ(files().size(), 2);
    }
    EXPECT_EQ(files(), QStringList());
}

TEST_F(StampForm, EmptyTableShowsNothingAndDetailDoesNothing)
{
    frm公司章 form;
    form.show();
    EXPECT_FALSE(form.mblnHasPicture);
    EXPECT_FALSE(form.imgView1->isVisibleTo(&form));
    // Esc does not close this form.
    form.cmdClear->setFocus();
    // A plain QDialog closes on Escape, so staying visible is behaviour this form has to provide
    // itself.
    QTest::keyClick(form.cmdClear, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    ModalAnswerer viewer([](QDialog *) {});
    form.cmdDetail->click();
    EXPECT_EQ(viewer.count(), 0);
}

TEST_F(StampForm, ChosenPictureIsSavedInOneRow)
{
    // Stores a first stamp so that the save below has a row to replace; a second row would make
    // the count 2.
    SaveStamp(picture(5, 5));
    const QByteArray chosen = picture(30, 30);
    ChosenFile file(writeFile(folder, QStringLiteral("stamp.bmp"), chosen));
    frm公司章 form;
    form.show();
    form.cmdLoadPhoto->click();
    EXPECT_TRUE(form.mblnHasPicture);
    // The working file already holds the chosen picture before OK is pressed.
    EXPECT_EQ(readFile(form.mstrStampFile), chosen);
    form.scmd確定->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(QStringLiteral("公司章")), 1);
    EXPECT_EQ(LoadStamp().bytes, chosen);
}

// A stamp another workstation stored since this form read it is never
// written over, not even by the stamp as read: the save is refused and the
// stored stamp shown, whose save then goes through. One nobody changed,
// none at all included, is saved at once.
TEST_F(StampForm, AStampStoredElsewhereSinceItWasShownIsNotOverwritten)
{
    MessageRecorder messages;
    {
        // With no stamp stored when shown and none stored since, saving at once is accepted.
        frm公司章 none;
        none.show();
        none.scmd確定->click();
        EXPECT_EQ(none.result(), QDialog::Accepted);
    }
    SaveStamp(picture(5, 5));
    frm公司章 a, b;
    a.show();
    b.show();
    const QByteArray chosen = picture(30, 30);
    ChosenFile file(writeFile(folder, QStringLiteral("stamp.bmp"), chosen));
    b.cmdLoadPhoto->click();
    b.scmd確定->click();
    ASSERT_EQ(b.result(), QDialog::Accepted);

    // This form still holds the 5×5 stamp it read and has not been touched, yet its save would
    // bring back the old picture over the new one.
    a.scmd確定->click();
    EXPECT_TRUE(messages.saw(kChangedElsewhereMessage, QStringLiteral("錯誤")));
    EXPECT_NE(a.result(), QDialog::Accepted);
    EXPECT_EQ(LoadStamp().bytes, chosen);
    EXPECT_EQ(a.pictureBytes(), chosen);
    // The refusal reloaded the form, so it now holds what is stored and the same click goes
    // through.
    a.scmd確定->click();
    EXPECT_EQ(a.result(), QDialog::Accepted);
    EXPECT_EQ(LoadStamp().bytes, chosen);
}

TEST_F(StampForm, RefusedFilesChangeNothing)
{
    const QByteArray stored = picture(8, 8);
    SaveStamp(stored);
    MessageRecorder messages;
    frm公司章 form;
    form.show();
    const QString sourceBefore = form.mstrSourceFile;

    QByteArray big = picture(8, 8);
    // Pads the picture to one byte over 500 × 1024 = 512000. The picture data at the front stays
    // intact, so size is the reason for the refusal.
    big.append(QByteArray(512001 - big.size(), '\0'));
    {
        ChosenFile file(writeFile(folder, QStringLiteral("big.bmp"), big));
        form.cmdLoadPhoto->click();
    }
    EXPECT_TRUE(messages.saw(QStringLiteral("圖片檔案大小不能超過 500k !"), QStringLiteral("警告")));
    {
        ChosenFile file(writeFile(folder, QStringLiteral("broken.jpg"), QByteArray("no picture here")));
        form.cmdLoadPhoto->click();
    }
    EXPECT_EQ(messages.shown().back().title, QStringLiteral("無法載入圖檔"));
    EXPECT_EQ(form.mstrSourceFile, sourceBefore);
    EXPECT_EQ(form.pictureBytes(), stored);
    EXPECT_EQ(readFile(form.mstrStampFile), stored);

    // Cancelling the chooser is silent.
    messages.clear();
    {
        // Braces are needed here: with round brackets the line would declare a function and no
        // chooser would be replaced.
        ChosenFile file{QString()};
        form.cmdLoadPhoto->click();
    }
    EXPECT_TRUE(messages.shown().empty());

    form.scmd確定->click();
    // Pressing OK after the refused files writes back the original stamp, so nothing of them
    // lingered in the form.
    EXPECT_EQ(LoadStamp().bytes, stored);
}

TEST_F(StampForm, ClearThenOkStoresNoPictureAndCancelStoresNothing)
{
    SaveStamp(picture(8, 8));
    {
        ChosenFile file(writeFile(folder, QStringLiteral("other.bmp"), picture(9, 9)));
        frm公司章 form;
        form.show();
        form.cmdLoadPhoto->click();
        // Cancel comes after a picture was loaded into the form, which shows that loading alone
        // does not touch the database.
        form.scmd取消->click();
    }
    EXPECT_EQ(LoadStamp().bytes, picture(8, 8));

    frm公司章 form;
    form.show();
    form.cmdClear->click();
    EXPECT_FALSE(form.imgView1->isVisibleTo(&form));
    form.scmd確定->click();
    // Clearing keeps the single row and empties its picture column rather than deleting the row.
    EXPECT_EQ(countRows(QStringLiteral("公司章"), QStringLiteral("\"IMAGE\" is null")), 1);
}

TEST(StampView, CentredAtOwnSizeOrShrunkToFit)
{
    const QSize box(2880, 2220);
    // Centred by halving the space left over: (2880 − 1000) / 2 = 940 and (2220 − 500) / 2 = 860.
    // The shrunk cases are scaled first and then centred the same way: 5760 × 1000 halves to 2880
    // × 500, and 1000 × 4440 to 500 × 2220 with (2880 − 500) / 2 = 1190 on the left.
    EXPECT_EQ(StampViewRect(box, QSize(1000, 500)), QRect(940, 860, 1000, 500));
    // Wider than the box: shrunk by width, proportions kept.
    EXPECT_EQ(StampViewRect(box, QSize(5760, 1000)), QRect(0, 860, 2880, 500));
    // Taller: shrunk by height.
    EXPECT_EQ(StampViewRect(box, QSize(1000, 4440)), QRect(1190, 0, 500, 2220));
    // Equal in one direction counts as not smaller.
    EXPECT_EQ(StampViewRect(box, QSize(2880, 100)), QRect(0, 1060, 2880, 100));
}
