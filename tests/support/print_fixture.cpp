/*
 * Sets up and inspects printouts for the tests. PrintTest resets the shared values around each
 * test and can fix the day; printedBy() runs a print command, notes each modal window it opens and
 * hands it on to the test's answer; the text and place helpers then read the pages of the
 * resulting document by control name.
 */
#include "tests/support/print_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/report/font.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

void addCompany(const CompanyRow &company)
{
    QStringList columns;
    QVariantList values;
    const std::pair<const char *, const QString *> boxes[] = {
        {"公司名稱", &company.name},  {"公司地址", &company.address}, {"電話", &company.phone},
        {"傳真", &company.fax},       {"請款名稱", &company.billingName}, {"統一編號", &company.taxId}};
    // Null and empty differ: a null box gets no column at all, an empty one is written as empty
    // text.
    for (const auto &[column, value] : boxes)
        if (!value->isNull()) {
            columns << QString::fromUtf8(column);
            values << *value;
        }
    insertRow(QStringLiteral("公司基本資料"), columns, values);
}

void PrintTest::SetUp()
{
    resetSharedValues();
    if (m_today.isValid())
        setTodayForTests(m_today);
}

void PrintTest::TearDown()
{
    // Done even when SetUp fixed no day, so that none carries over to the next test.
    setTodayForTests(QDate());
    resetSharedValues();
}

void assertPrintFonts()
{
    // QFontInfo tells the font really matched, so a substitute for a missing face shows up.
    // ASSERT_EQ leaves only this function; the caller goes on unless it checks for a fatal
    // failure.
    ASSERT_EQ(QFontInfo(report::twipFont(report::ming(10))).family(), QStringLiteral("AR PL UMing TW"));
    ASSERT_EQ(QFontInfo(report::twipFont(report::kai(18))).family(), QStringLiteral("AR PL UKai TW"));
}

QStringList textsByPage(const report::Document &d, const QString &name)
{
    QStringList out;
    for (const report::Page &p : d.pages) {
        const report::Item *i = p.find(name);
        // One entry for each page keeps index and page in step: a control on the first and third
        // of three pages gives its text, "-", its text.
        out << (i ? i->text : QStringLiteral("-"));
    }
    return out;
}

QStringList textsOn(const report::Page &page, const QString &name)
{
    QStringList out;
    for (const report::Item *i : page.all(name))
        out << i->text;
    return out;
}

QRect placeOf(const report::Page &page, const QString &name, size_t nth)
{
    const std::vector<const report::Item *> all = page.all(name);
    if (nth >= all.size()) {
        // Counts from 0. ADD_FAILURE does not return, which leaves room to give back a rectangle.
        ADD_FAILURE() << "no " << name.toStdString() << " #" << nth << " on the page";
        return QRect();
    }
    return all[nth]->rect;
}

Printed printedBy(const std::function<void()> &command, const std::function<void(QDialog *)> &answer)
{
    Printed printed;
    ModalAnswerer modal([&](QDialog *d) {
        if (auto *p = dynamic_cast<report::PreviewDialog *>(d)) {
            printed.previewed = true;
            printed.preview = p->document();
        }
        // Stays true once a printer dialog was seen, whatever opens after it.
        printed.printerDialog = printed.printerDialog || qobject_cast<QPrintDialog *>(d) != nullptr;
        // Called after the window is recorded, because the answer may close it.
        if (answer)
            answer(d);
    });
    command();
    printed.windows = modal.count();
    return printed;
}

void printToPdf(QPrintDialog *dialog, const QString &file)
{
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(file);
    // Accepted as set here: the dialog's own settings would name no printer.
    dialog->QDialog::done(QDialog::Accepted);
}

void keepPdfIfAsked(const report::Document &d, const QString &name)
{
    const QString dir = qEnvironmentVariable("MAROVEL_PRINTOUT_DIR");
    if (!dir.isEmpty())
        report::writePdf(d, QDir(dir).filePath(name + QStringLiteral(".pdf")));
}
