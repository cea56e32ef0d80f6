/*
 * Builds the two memo printouts, a list form with all fields and a notice, and starts whichever
 * was chosen. PrintMemos gives RunListPrint the selection, its statement and a factory for the
 * report. Both reports bind their rows through bindSelection when they initialize, reading the
 * code range from the shared print values and not from constructor arguments. That range must
 * therefore be in place before a report starts.
 */
#include "masters/memo_reports.h"

#include <memory>

#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "masters/memo_store.h"

using namespace report;

namespace {

void bindSelection(Report &r)
{
    const db::Statement s = MemoListSql(shared().PrintFrom, shared().PrintTo);
    r.setSource(s.sql, s.params);
}

} // namespace

// Text that is not a whole number of 0 or more comes back as stored, so "12.5" stays "12.5". Going
// through a number drops leading zeros: "0990105" gives 99/01/05, and a zero prints as nothing.
QString MemoListDate(const QString &stored)
{
    // The "###/##/##" mask on the date read as a number.
    double v = 0;
    if (!vb::IsNumeric(stored, &v) || v < 0 || v != double(qint64(v)))
        return stored;
    QString d = QString::number(qint64(v));
    if (d == QStringLiteral("0"))
        d.clear();
    // Both slashes are placed from the right, so the first does not disturb the second: 1130105
    // becomes 113/0105, then 113/01/05. With three or four digits only the second applies, and 105
    // gives 1/05.
    if (d.size() > 4)
        d.insert(d.size() - 4, u'/');
    if (d.size() > 2)
        d.insert(d.size() - 2, u'/');
    return d;
}

rpt備忘錄資料表::rpt備忘錄資料表()
{
    onInitialize = [this] { bindSelection(*this); };
    onReportStart = [this] { setPage(1, 1, 300, 300, 200, 300); };

    const Font f = ming(12);
    Section &h = pageHeader();
    h.name = QStringLiteral("PageHeader");
    h.height = 1800;
    RosterHeading heading;
    heading.title = QStringLiteral("備忘錄資料表");
    heading.companyLeft = 450;
    heading.companyWidth = 10080;
    heading.titleLeft = 4050;
    heading.titleWidth = 2880;
    heading.dateCaption = {QStringLiteral("Label21"), 630, 1440, 1260, 360};
    heading.date = {QStringLiteral("txt列表日期"), 1890, 1440, 1350, 360};
    heading.pageCaption = {QStringLiteral("Label28"), 8280, 1440, 1260, 360};
    heading.page = {QStringLiteral("txt頁次"), 9540, 1440, 720, 360};
    heading.font = f;
    heading.centred = true;
    AddRosterHeading(*this, h, heading);

    Section &d = detail();
    d.height = 12330;
    addLabel(d, "Label2", "代　　號：", 630, 270, 1260, 360, f);
    addLabel(d, "Label3", "日　　期：", 630, 990, 1260, 360, f);
    addLabel(d, "Label4", "對　　象：", 630, 1710, 1260, 360, f);
    addLine(d, "Line2", 450, 12240, 10530, 12240);
    addLabel(d, "Label20", "摘　　要：", 630, 2430, 1260, 360, f);
    addField(d, "txt代號", "代號", 1890, 270, 3690, 360, f);
    addField(d, "txt日期", "日期", 1890, 990, 3690, 360, f);
    addField(d, "txt對象", "對象", 1890, 1710, 8280, 360, f);
    addField(d, "txt摘要1", "摘要1", 1890, 2430, 8280, 360, f);
    addLine(d, "Line3", 450, 0, 10530, 0);
    for (int n = 2; n <= kMemoLines; ++n)
        addField(d, QStringLiteral("txt摘要%1").arg(n), QStringLiteral("摘要%1").arg(n), 1890, 2880 + 450 * (n - 2),
                 8280, 360, f);
    ShrinkFieldsToFit(d);
    // The field is bound to the stored date; this puts the slashed form in its place for each
    // memo.
    d.onFormat = [this](Section &) { control("txt日期").text = MemoListDate(text("日期")); };
}

// The notice shows the addressee and the lines but neither the memo's code nor its date; the date
// in its heading is the day of printing. It places its own heading, so the handler below fills
// that date.
rpt公告::rpt公告()
{
    setTitle(QStringLiteral("公告"));
    onInitialize = [this] { bindSelection(*this); };
    onReportStart = [this] { setPage(1, 1, 300, 500, 200, 300); };

    Section &h = pageHeader();
    h.name = QStringLiteral("PageHeader");
    h.height = 1890;
    addLabel(h, "Label1", "公　告", 3960, 270, 2880, 900, kai(36, true)).align = Align::Center;
    addLabel(h, "Label21", "印表日期：", 630, 1530, 1260, 360, ming(12));
    addField(h, "txt列表日期", "", 8550, 1440, 1710, 450, ming(18, true));
    addLabel(h, "Label28", "頁　　次：", 7740, 720, 1260, 360, ming(12));
    addPageNumber(h, "Field2", 9000, 720, 720, 360, ming(12));
    h.onFormat = [this](Section &) { control("txt列表日期").text = TodayRocSlashed(); };

    Section &d = detail();
    d.height = 12585;
    addLabel(d, "Label20", "摘　要：", 630, 375, 1260, 360, ming(14));
    addLabel(d, "Label4", "對　象：", 630, 5940, 1260, 360, ming(14));
    addField(d, "txt對象", "對象", 1890, 5910, 8640, 360, ming(16));
    addField(d, "txt摘要1", "摘要1", 1890, 360, 8640, 360, ming(16));
    addLine(d, "Line3", 450, 0, 10530, 0);
    addLine(d, "Line4", 450, 5580, 10530, 5580);
    for (int n = 2; n <= kMemoLines; ++n)
        addField(d, QStringLiteral("txt摘要%1").arg(n), QStringLiteral("摘要%1").arg(n), 1890, 810 + 450 * (n - 2),
                 8640, 360, ming(16));
    ShrinkFieldsToFit(d);
}

void PrintMemos(bool preview, int style, const QString &printFrom, const QString &printTo, QWidget *parent)
{
    const db::Statement s = MemoListSql(printFrom, printTo);
    // The return type is spelled out because the two branches make pointers to different classes,
    // which a lambda cannot deduce as one type.
    RunListPrint(preview, printFrom, printTo, s, [style]() -> std::unique_ptr<Report> {
        if (style == 0)
            return std::make_unique<rpt備忘錄資料表>();
        return std::make_unique<rpt公告>();
    }, parent, true);
}
