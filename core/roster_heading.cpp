/*
 * Builds the heading and the count footer that list reports share, and carries a list from its
 * query to preview or printer. Both RunListPrint forms work inside GuardedPrint, which turns the
 * errors it knows into messages. They read the data and set the company first, close the
 * connection, and only then make and show the report. The heading handler reads the company name
 * when its band is formatted, so the name must be set by then.
 */
#include "core/roster_heading.h"

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/text/table_file.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

using namespace report;

void AddRosterHeading(Report &r, Section &band, const RosterHeading &h)
{
    // A title the report already has is kept; only an untitled one takes the heading's.
    if (r.title().isEmpty())
        r.setTitle(h.title);
    const Align main = h.centred ? Align::Center : Align::Left;
    const Align captions = h.centredCaptions ? Align::Center : Align::Left;
    Control &company = r.addField(band, QStringLiteral("txt公司名稱"), QString(), h.companyLeft, 0, h.companyWidth, 540, kai(20));
    company.align = main;
    company.shrinkToFit = true;
    r.addLabel(band, h.titleName, h.title, h.titleLeft, 540, h.titleWidth, 540, kai(18)).align = main;
    const auto place = [&](const HeadingPlace &p, bool label, const QString &text) -> Control & {
        return label ? r.addLabel(band, p.name, text, p.left, p.top, p.width, p.height, h.font)
                     : r.addField(band, p.name, QString(), p.left, p.top, p.width, p.height, h.font);
    };
    place(h.dateCaption, true, h.dateCaptionText).align = captions;
    place(h.date, false, QString()).shrinkToFit = true;
    if (!h.page.name.isEmpty()) {
        place(h.pageCaption, true, h.pageCaptionText).align = captions;
        r.addPageNumber(band, h.page.name, h.page.left, h.page.top, h.page.width, h.page.height, h.font);
    }

    // The handler outlives h, so it holds copies of these two values; r is held by reference and
    // must still exist when the band is formatted.
    const QString dateName = h.date.name;
    const bool slashed = h.slashedDate;
    // A handler already on the band is captured and runs first. One assigned after this call would
    // replace both.
    band.onFormat = [&r, dateName, slashed, own = band.onFormat](Section &s) {
        if (own)
            own(s);
        r.control(QStringLiteral("txt公司名稱")).text = shared().ReportCompanyName;
        r.control(dateName).text = slashed ? TodayRocSlashed() : TodayRoc();
    };
}

void ShrinkFieldsToFit(Section &band)
{
    for (Control &c : band.controls)
        if (c.kind == ControlKind::Field)
            c.shrinkToFit = true;
}

void ShrinkTextsToFit(Section &band)
{
    for (Control &c : band.controls)
        if (c.kind == ControlKind::Field || c.kind == ControlKind::Label)
            c.shrinkToFit = true;
}

RosterHeading BlockRosterHeading(const QString &title)
{
    RosterHeading h;
    h.title = title;
    // Company and title share a centre: 180 + 10530 / 2 and 3870 + 3150 / 2 are both 5445.
    h.companyLeft = 180;
    h.companyWidth = 10530;
    h.titleLeft = 3870;
    h.titleWidth = 3150;
    h.dateCaption = {QStringLiteral("Label21"), 180, 1305, 1170, 270};
    h.date = {QStringLiteral("txt列表日期"), 1350, 1305, 1350, 270};
    h.pageCaption = {QStringLiteral("Label28"), 7740, 1305, 1170, 270};
    h.page = {QStringLiteral("txt頁次"), 8910, 1305, 720, 270};
    h.font = ming(11);
    return h;
}

void AddRosterCount(Report &r, Section &detail, Section &footer, int right, double &counter)
{
    // This replaces a handler already on the detail band. The count goes on from the value the
    // caller's counter holds, and both handlers refer to that variable, so it must live until the
    // report has been formatted.
    detail.onFormat = [&counter](Section &) { ++counter; };
    footer.height = 435;
    r.addLine(footer, QStringLiteral("Line11"), 90, 360, right, 360);
    r.addLabel(footer, QStringLiteral("Label10"), QStringLiteral("合　　計："), 90, 60, 1080, 270);
    r.addField(footer, QStringLiteral("txt筆數"), QString(), 1170, 60, 540, 270);
    r.addLabel(footer, QStringLiteral("Label11"), QStringLiteral("件"), 1710, 60, 360, 270);
    footer.onFormat = [&r, &counter](Section &) {
        r.control(QStringLiteral("txt筆數")).text = QString::number(static_cast<long long>(counter));
    };
}

QString RosterDate(const QString &rocDate)
{
    // Going through a number drops leading zeros: "0950305" prints as 95 年 3 月 5 日.
    const auto part = [&](int start, int length) {
        return QString::number(static_cast<long long>(vb::Val(rocDate.mid(start, length))));
    };
    return part(0, 3) + QStringLiteral(" 年 ") + part(3, 2) + QStringLiteral(" 月 ") + part(5, 2) + QStringLiteral(" 日");
}

void RunListPrint(bool preview, const QString &printFrom, const QString &printTo, const db::Statement &check,
                  const std::function<std::unique_ptr<Report>()> &make, QWidget *parent, bool companyRequired)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            // These are set before the check, so they keep the new range even when no rows are
            // found.
            shared().PrintFrom = printFrom;
            shared().PrintTo = printTo;
            {
                // The block ends the connection before the report is made and shown, so this one
                // is not held open while a preview is on screen.
                db::Connection c;
                if (c.select(check.sql, check.params).rowCount() == 0) {
                    wait.reset();
                    MsgBox(QStringLiteral("查無任何資料!"), vbExclamation, QStringLiteral("訊息"));
                    return;
                }
                const std::optional<CompanyHeading> company = ReadCompanyHeading(c);
                if (!company && companyRequired)
                    throw DbError(kNoCompanyRecord);
                shared().ReportCompanyName = company ? company->name : QString();
            }
            wait.reset();
            const std::unique_ptr<Report> report = make();
            if (preview)
                report->preview(parent);
            else
                report->printWithDialog(parent);
        },
        vbCritical, QStringLiteral("印表錯誤"));
}

namespace {

bool holdsAValue(const RowArray &rows)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        for (int c = 0; c < rows.columnCount(); ++c)
            if (!rows(c, r).isNull())
                return true;
    return false;
}

}  // namespace

void RunListPrint(const ListPrintJob &job, QWidget *parent)
{
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            // Declared outside the try so that the rows outlive the connection and can be handed
            // to job.make.
            RowArray rows;
            // A stop is said once the connection (and a fill's transaction) is gone.
            const auto stop = [&wait](const QString &text, int icon, const QString &title) {
                wait.reset();
                MsgBox(text, icon, title);
            };
            QString refusal;
            bool none = false;
            // The fill has a title of its own until it is done.
            bool filling = job.fill && !job.fillErrorTitle.isEmpty();
            try {
                db::Connection c;
                std::optional<db::Transaction> t;
                if (job.fill) {
                    // The transaction is made after c and so destroyed before it. It is committed
                    // only once the rows and the company heading have been read; a refusal, an
                    // empty result or an error leaves without a commit.
                    t.emplace(c);
                    refusal = job.fill(c);
                }
                // From here an error is rethrown to GuardedPrint and shown under job.errorTitle
                // instead of the fill's title.
                filling = false;
                if (refusal.isEmpty()) {
                    rows = c.select(job.rows.sql, job.rows.params);
                    // For a job laid out once, rows that hold nothing but nulls count as no data;
                    // a query of sums, for one, gives a single row of nulls when nothing matches.
                    none = rows.rowCount() == 0 || (job.laidOutOnce && !holdsAValue(rows));
                }
                if (refusal.isEmpty() && !none) {
                    const std::optional<CompanyHeading> company = ReadCompanyHeading(c, job.company);
                    if (!company && job.companyRequired)
                        throw DbError(kNoCompanyRecord);
                    SetReportCompany(company.value_or(CompanyHeading{}));
                    if (t)
                        t->commit();
                }
            } catch (const DbError &e) {
                if (!filling)
                    throw;
                return stop(e.text(), job.errorIcon, job.fillErrorTitle);
            }
            if (!refusal.isEmpty())
                return stop(refusal, job.fillRefusalIcon, QStringLiteral("訊息"));
            if (none)
                return stop(job.noRowsText, job.noRowsIcon, job.noRowsTitle);
            wait.reset();
            const std::unique_ptr<Report> report = job.make(rows);
            if (job.preview)
                report->preview(parent);
            else
                report->printWithDialog(parent);
        },
        job.errorIcon, job.errorTitle);
}

void GuardedPrint(const std::function<void(std::optional<WaitCursor> &wait)> &body, int icon, const QString &title)
{
    // Held as an optional so that the body can end the wait before a message of its own; the
    // resets below do no harm when it already has. Errors of other types pass through to the
    // caller.
    std::optional<WaitCursor> wait(std::in_place);
    try {
        body(wait);
    } catch (const DbError &e) {
        wait.reset();
        MsgBox(e.text(), icon, title);
    } catch (const ReportError &e) {
        wait.reset();
        MsgBox(e.text(), icon, title);
    } catch (const TextFileError &e) {
        wait.reset();
        MsgBox(e.text(), icon, title);
    }
}
