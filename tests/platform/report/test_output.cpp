// Output of laid-out reports: a PDF read back with pdftotext, the preview
// window, the printer dialog and the paper dialog, answered as a user would.

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/paper_dialog.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "tests/platform/report/sample_reports.h"
#include "tests/support/support.h"

using namespace report;

namespace {

// Runs pdftotext and splits its output at the form feeds that end each page. Three pages give four
// pieces, the last one blank, and that piece is dropped. A run that does not finish within 30
// seconds gives an empty list, so a caller's page count fails instead of the test hanging.
QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    // Only one trailing piece goes, so a blank last page would still be counted. Empty output
    // splits into a single empty string and so ends as no pages at all.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

TEST(ReportOutput, PdfCarriesTheChineseTextAndTheRepeatedHeader)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("roster.pdf");
    sample::Roster r(sample::customers(70));
    r.exportPdf(file);
    ASSERT_TRUE(QFile::exists(file));

    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 3);
    // The title, company, print date and column heading are looked for on each page, since the
    // header has to be repeated after every break.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString &t = pages[i];
        EXPECT_TRUE(t.contains("客戶名冊資料表"));  // 標楷體
        EXPECT_TRUE(t.contains("大發貼紙印刷有限公司"));
        EXPECT_TRUE(t.contains("印表日期："));
        // The year is counted from 1911, so 113/5/3 is 3 May 2024. It is a literal, so the sample
        // report must not take its date from the clock.
        EXPECT_TRUE(t.contains("113/5/3"));
        EXPECT_TRUE(t.contains("客戶代號"));
    }
    EXPECT_TRUE(pages[0].contains("C001"));
    // Customer 31 on the first page and C032 on the second place the first break between them.
    EXPECT_TRUE(pages[0].contains("大發貼紙印刷有限公司31"));
    EXPECT_TRUE(pages[1].contains("C032"));
    EXPECT_TRUE(pages[2].contains("C070"));
    // The totals line belongs to the last page only. This check relies on no other text of the
    // second page containing the character.
    EXPECT_FALSE(pages[1].contains("合"));
    EXPECT_TRUE(pages[2].contains("合"));
    EXPECT_TRUE(pages[2].contains("70"));
    EXPECT_TRUE(pages[2].contains("件"));

    // A file that cannot be written is reported, not taken for printed.
    EXPECT_THROW(r.exportPdf("/no/such/folder/x.pdf"), ReportError);
}

TEST(ReportOutput, PreviewOpensOnTheScreenWithThePageFitted)
{
    sample::Roster upright(sample::customers(70));
    sample::Roster sideways(sample::customers(10));
    // The page setup is changed by the report's own start handler. This report is expected to open
    // fitted to the page width, the other one to the whole page.
    sideways.onReportStart = [&] { sideways.setPage(2, 1, 400, 500, 400, 500); };
    std::vector<PreviewDialog::Fit> fits;
    ModalAnswerer answer([&](QDialog *d) {
        auto *p = dynamic_cast<PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        // Recorded before any setFit call, so it is the fit the window chose for itself on
        // opening.
        fits.push_back(p->fit());
        const QRect free = p->screen()->availableGeometry();
        // A share of the free screen in whole numbers: 1920 pixels across ask for at least 1728,
        // and 1080 down for at least 864.
        EXPECT_GE(p->width(), free.width() * 9 / 10);
        EXPECT_GE(p->height(), free.height() * 8 / 10);
        auto *zoom = p->findChild<QComboBox *>("cboZoom");
        EXPECT_EQ(zoom->itemText(0), "整頁");
        EXPECT_EQ(zoom->itemText(1), "頁寬");
        auto *scroll = p->findChild<QScrollArea *>();
        // Reads the label's pixmap afresh at each call, because its size is compared again after
        // the fit changes.
        const auto shown = [&] { return static_cast<QLabel *>(scroll->widget())->pixmap().size(); };

        // The whole page in view, or the page's width without sideways scrolling.
        p->setFit(PreviewDialog::Fit::WholePage);
        EXPECT_EQ(zoom->currentText(), "整頁");
        EXPECT_LE(shown().width(), scroll->viewport()->width());
        EXPECT_LE(shown().height(), scroll->viewport()->height());
        // The lower bound keeps a tiny page from passing as fitted: a viewport 700 pixels high
        // accepts heights from 560 to 700.
        EXPECT_GE(shown().height(), scroll->viewport()->height() * 8 / 10);
        p->setFit(PreviewDialog::Fit::PageWidth);
        EXPECT_EQ(zoom->currentText(), "頁寬");
        EXPECT_LE(shown().width(), scroll->viewport()->width());
        EXPECT_GE(shown().width(), scroll->viewport()->width() * 8 / 10);
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        // A percentage leaves the fit; the box offers the fits again.
        zoom->setCurrentIndex(zoom->findText("100%"));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself.
        emit zoom->activated(zoom->currentIndex());
        EXPECT_EQ(p->fit(), PreviewDialog::Fit::None);
        EXPECT_EQ(p->zoom(), 100);
        zoom->setCurrentIndex(0);
        emit zoom->activated(0);
        EXPECT_EQ(p->fit(), PreviewDialog::Fit::WholePage);
        d->reject();
    });
    // Closed without printing or saving: nothing left the window.
    EXPECT_FALSE(upright.preview());
    sideways.preview();
    // One entry for each preview, in the order they were opened.
    EXPECT_EQ(fits, (std::vector<PreviewDialog::Fit>{PreviewDialog::Fit::WholePage, PreviewDialog::Fit::PageWidth}));
}

TEST(ReportOutput, PreviewMovesZoomsAndSavesPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("from-preview.pdf");
    // The documents folder of a home of the test's own.
    const QByteArray home = qgetenv("HOME");
    // Must come before the proposed path is worked out, as the documents folder is looked up under
    // HOME. The old value is put back once the preview has closed.
    qputenv("HOME", dir.filePath("home").toLocal8Bit());
    const QDate today = QDate::currentDate();
    // The year is padded to three digits and month and day to two, so 3 May 2024 ends the name
    // with _1130503.pdf.
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/客戶名冊資料表_%1%2%3.pdf")
                                 .arg(today.year() - 1911, 3, 10, QLatin1Char('0'))
                                 .arg(today.month(), 2, 10, QLatin1Char('0'))
                                 .arg(today.day(), 2, 10, QLatin1Char('0'));
    sample::Roster r(sample::customers(70));
    r.setTitle(QStringLiteral("客戶名冊資料表"));
    int checked = 0;
    // Answers two dialogs, one inside the other: clicking cmdPdf in the preview opens the file
    // dialog, which comes back here and takes the first branch before the click returns.
    ModalAnswerer answer([&](QDialog *d) {
        if (auto *fd = qobject_cast<QFileDialog *>(d)) {
            EXPECT_TRUE(proposed.startsWith(dir.filePath("home")));
            EXPECT_EQ(fd->selectedFiles().value(0), proposed);
            // As typed into the name box (selectFile leaves a focused box alone).
            fd->findChild<QLineEdit *>("fileNameEdit")->setText(file);
            // QFileDialog declares accept as protected, while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(fd)->accept();
            return;
        }
        auto *p = dynamic_cast<PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pageCount(), 3);
        EXPECT_EQ(p->pageIndex(), 0);
        auto *label = p->findChild<QLabel *>("lblPage");
        EXPECT_EQ(label->text(), "第 1 / 3 頁");
        p->findChild<QPushButton *>("cmdNext")->click();
        EXPECT_EQ(p->pageIndex(), 1);
        p->findChild<QPushButton *>("cmdLast")->click();
        EXPECT_EQ(p->pageIndex(), 2);
        p->findChild<QPushButton *>("cmdNext")->click();  // stays on the last
        EXPECT_EQ(p->pageIndex(), 2);
        EXPECT_EQ(label->text(), "第 3 / 3 頁");
        p->setZoom(200);
        EXPECT_EQ(p->findChild<QComboBox *>("cboZoom")->currentText(), "200%");
        p->findChild<QPushButton *>("cmdPdf")->click();
        // Counted only after all the preview checks, so the test also fails if the handler stopped
        // early or was never called.
        ++checked;
        p->findChild<QPushButton *>("cmdClose")->click();
    });
    // Saved as a PDF: the pages left the window.
    EXPECT_TRUE(r.preview());
    qputenv("HOME", home);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(pdfPages(file).size(), 3);
}

TEST(ReportOutput, PrinterDialogPrintsOnAcceptAndNothingOnCancel)
{
    sample::Roster r(sample::customers(40));
    {
        // The inner block ends the first answerer before the second is made, so each dialog has a
        // single handler.
        bool sawDialog = false;
        ModalAnswerer answer([&](QDialog *d) {
            sawDialog = qobject_cast<QPrintDialog *>(d) != nullptr;
            d->reject();
        });
        EXPECT_FALSE(r.printWithDialog());
        EXPECT_TRUE(sawDialog);
    }
    // Accepted with the printer writing to a file: every page on the
    // paper the layout set (Letter), not the printer's default.
    QTemporaryDir dir;
    const QString file = dir.filePath("printed.pdf");
    ModalAnswerer answer([&](QDialog *d) {
        auto *pd = qobject_cast<QPrintDialog *>(d);
        ASSERT_NE(pd, nullptr);
        // An output file name makes QPrinter write to that file instead of sending the pages to a
        // device.
        pd->printer()->setOutputFileName(file);
        pd->done(QDialog::Accepted);
    });
    EXPECT_TRUE(r.printWithDialog());
    EXPECT_EQ(pdfPages(file).size(), 2);
    QProcess info;
    info.start("pdfinfo", {file});
    ASSERT_TRUE(info.waitForFinished(30000));
    // Letter is 8.5 by 11 inches; at 72 points to the inch that is 612 by 792.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("612 x 792 pts"));
}

TEST(ReportOutput, PaperDialogReturnsTheChosenCode)
{
    {
        ModalAnswerer answer([](QDialog *d) {
            auto *p = dynamic_cast<PaperDialog *>(d);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->paperCode(), 1);  // opened on the stored choice
            EXPECT_TRUE(p->selectCode(9));
            p->accept();
        });
        // Accepting returns the code selected in the dialog, not the one it was opened with.
        EXPECT_EQ(choosePaperSize(1), 9);
    }
    {
        ModalAnswerer answer([](QDialog *d) {
            EXPECT_EQ(dynamic_cast<PaperDialog *>(d)->paperCode(), 256);
            d->reject();
        });
        // Cancelling returns 0, not the code passed in, so a caller has to take 0 as no choice
        // made.
        EXPECT_EQ(choosePaperSize(256), 0);
    }
}
