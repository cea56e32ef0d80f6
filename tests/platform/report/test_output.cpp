// Output of laid-out reports: a PDF read back with pdftotext, the preview
// window, the printer dialog and the paper dialog, answered as a user would.

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/paper_dialog.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "tests/platform/report/sample_reports.h"
#include "tests/support/support.h"

using namespace report;

namespace {

QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(30000))
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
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
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString &t = pages[i];
        EXPECT_TRUE(t.contains("客戶名冊資料表"));  // 標楷體
        EXPECT_TRUE(t.contains("大發貼紙印刷有限公司"));
        EXPECT_TRUE(t.contains("印表日期："));
        EXPECT_TRUE(t.contains("113/5/3"));
        EXPECT_TRUE(t.contains("客戶代號"));
    }
    EXPECT_TRUE(pages[0].contains("C001"));
    EXPECT_TRUE(pages[0].contains("大發貼紙印刷有限公司31"));
    EXPECT_TRUE(pages[1].contains("C032"));
    EXPECT_TRUE(pages[2].contains("C070"));
    EXPECT_FALSE(pages[1].contains("合"));
    EXPECT_TRUE(pages[2].contains("合"));
    EXPECT_TRUE(pages[2].contains("70"));
    EXPECT_TRUE(pages[2].contains("件"));

    // A file that cannot be written is reported, not taken for printed.
    EXPECT_THROW(r.exportPdf("/no/such/folder/x.pdf"), ReportError);
}

TEST(ReportOutput, PreviewMovesZoomsAndSavesPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("from-preview.pdf");
    sample::Roster r(sample::customers(70));
    int checked = 0;
    ModalAnswerer answer([&](QDialog *d) {
        if (auto *fd = qobject_cast<QFileDialog *>(d)) {
            // As typed into the name box (selectFile leaves a focused box alone).
            fd->findChild<QLineEdit *>("fileNameEdit")->setText(file);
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
        ++checked;
        p->findChild<QPushButton *>("cmdClose")->click();
    });
    r.preview();
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(pdfPages(file).size(), 3);
}

TEST(ReportOutput, PrinterDialogPrintsOnAcceptAndNothingOnCancel)
{
    sample::Roster r(sample::customers(40));
    {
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
        pd->printer()->setOutputFileName(file);
        pd->done(QDialog::Accepted);
    });
    EXPECT_TRUE(r.printWithDialog());
    EXPECT_EQ(pdfPages(file).size(), 2);
    QProcess info;
    info.start("pdfinfo", {file});
    ASSERT_TRUE(info.waitForFinished(30000));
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
        EXPECT_EQ(choosePaperSize(1), 9);
    }
    {
        ModalAnswerer answer([](QDialog *d) {
            EXPECT_EQ(dynamic_cast<PaperDialog *>(d)->paperCode(), 256);
            d->reject();
        });
        EXPECT_EQ(choosePaperSize(256), 0);
    }
}
