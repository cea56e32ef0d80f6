#pragma once
// What the printout tests share: a data folder of their own with the shared
// values reset and, where the test names a day, today fixed; the company's
// row; the fonts the pages are printed in; and the checks they make of what
// they print: the texts of a control page by page, where a control stands,
// what a print command showed, a print written to a PDF.

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "platform/report/document.h"
#include "tests/support/support.h"

class QDialog;
class QPrintDialog;

// The company's row (公司基本資料); a box left null stays out of the row,
// as when the company never filled it in.
struct CompanyRow {
    QString name;
    QString address = {};
    QString phone = {};
    QString fax = {};
    QString billingName = {};  // 請款名稱
    QString taxId = {};        // 統一編號
};
void addCompany(const CompanyRow &company);

class PrintTest : public ::testing::Test {
protected:
    // `today` is fixed for each test when it is a valid date.
    explicit PrintTest(QDate today = QDate()) : m_today(today) {}
    void SetUp() override;
    void TearDown() override;

    TempDataFolder data;

private:
    QDate m_today;
};

// Fails the running test, fatally, unless the two faces of the printouts
// are the fonts their measures are taken in (AR PL UMing and UKai).
void assertPrintFonts();

// The text of the first `name` on each page, "-" on a page without one.
QStringList textsByPage(const report::Document &d, const QString &name);
// The texts of every `name` on the page, in their order.
QStringList textsOn(const report::Page &page, const QString &name);
// Where the `nth` `name` on the page stands; fails the test, and gives an
// empty rectangle, when the page has no such control.
QRect placeOf(const report::Page &page, const QString &name, size_t nth = 0);

// What a print command showed: how many windows it opened, the pages of
// its preview, and whether it opened the printer dialog. `answer`, when
// given, handles each window after it is recorded (print from the preview,
// accept the printer dialog); a window left open is closed as every modal
// window of a test is.
struct Printed {
    int windows = 0;
    bool previewed = false;
    report::Document preview;
    bool printerDialog = false;
    int pages() const { return static_cast<int>(preview.pages.size()); }
};
Printed printedBy(const std::function<void()> &command, const std::function<void(QDialog *)> &answer = {});

// Accepts the printer dialog as a user printing into `file` as a PDF.
void printToPdf(QPrintDialog *dialog, const QString &file);
// With MAROVEL_PRINTOUT_DIR set, writes the pages there as <name>.pdf, to
// look at.
void keepPdfIfAsked(const report::Document &d, const QString &name);
