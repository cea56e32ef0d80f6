#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "admin/company_form.h"
#include "admin/company_store.h"
#include "admin/stamp_form.h"
#include "admin/stamp_store.h"
#include "core/photo_view.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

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

TEST(CompanyForm, BoxesRefuseTextBeyondTheirByteLimit)
{
    TempDataFolder folder;
    frm公司基本資料 form;
    form.show();
    form.txt啟用日期->setFocus();
    QTest::keyClicks(form.txt啟用日期, QStringLiteral("1130101999"));
    EXPECT_EQ(form.txt啟用日期->text(), QStringLiteral("1130101"));
}

class StampForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        shared().ProgramFolder = folder.path() + QLatin1Char('/');
    }
    QString workingFile() const { return folder.file(StampWorkingFileName()); }
    TempDataFolder folder;
};

TEST_F(StampForm, StoredStampIsShownAndKeptInTheWorkingFile)
{
    const QByteArray stored = picture(20, 10);
    SaveStamp(stored);
    frm公司章 form;
    form.show();
    EXPECT_TRUE(form.mblnHasPicture);
    EXPECT_TRUE(form.imgView1->isVisibleTo(&form));
    EXPECT_EQ(readFile(workingFile()), stored);

    // The viewer gets the working file.
    QString shown;
    ModalAnswerer viewer([&shown](QDialog *d) {
        if (auto *v = dynamic_cast<frmPhotoView *>(d))
            shown = v->mstrPictureName;
    });
    form.cmdDetail->click();
    EXPECT_EQ(viewer.count(), 1);
    EXPECT_EQ(shown, workingFile());
}

TEST_F(StampForm, EmptyTableShowsNothingAndDetailDoesNothing)
{
    frm公司章 form;
    form.show();
    EXPECT_FALSE(form.mblnHasPicture);
    EXPECT_FALSE(form.imgView1->isVisibleTo(&form));
    // Esc does not close this form.
    form.cmdClear->setFocus();
    QTest::keyClick(form.cmdClear, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    ModalAnswerer viewer([](QDialog *) {});
    form.cmdDetail->click();
    EXPECT_EQ(viewer.count(), 0);
}

TEST_F(StampForm, ChosenPictureIsSavedInOneRow)
{
    SaveStamp(picture(5, 5));
    const QByteArray chosen = picture(30, 30);
    ChosenFile file(writeFile(folder, QStringLiteral("stamp.bmp"), chosen));
    frm公司章 form;
    form.show();
    form.cmdLoadPhoto->click();
    EXPECT_TRUE(form.mblnHasPicture);
    EXPECT_EQ(readFile(workingFile()), chosen);
    form.scmd確定->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(QStringLiteral("公司章")), 1);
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
    EXPECT_EQ(readFile(workingFile()), stored);

    // Cancelling the chooser is silent.
    messages.clear();
    {
        ChosenFile file{QString()};
        form.cmdLoadPhoto->click();
    }
    EXPECT_TRUE(messages.shown().empty());

    form.scmd確定->click();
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
        form.scmd取消->click();
    }
    EXPECT_EQ(LoadStamp().bytes, picture(8, 8));

    frm公司章 form;
    form.show();
    form.cmdClear->click();
    EXPECT_FALSE(form.imgView1->isVisibleTo(&form));
    form.scmd確定->click();
    EXPECT_EQ(countRows(QStringLiteral("公司章"), QStringLiteral("IMAGE is null")), 1);
}

TEST(StampView, CentredAtOwnSizeOrShrunkToFit)
{
    const QSize box(2880, 2220);
    EXPECT_EQ(StampViewRect(box, QSize(1000, 500)), QRect(940, 860, 1000, 500));
    // Wider than the box: shrunk by width, proportions kept.
    EXPECT_EQ(StampViewRect(box, QSize(5760, 1000)), QRect(0, 860, 2880, 500));
    // Taller: shrunk by height.
    EXPECT_EQ(StampViewRect(box, QSize(1000, 4440)), QRect(1190, 0, 500, 2220));
    // Equal in one direction counts as not smaller.
    EXPECT_EQ(StampViewRect(box, QSize(2880, 100)), QRect(0, 1060, 2880, 100));
}
