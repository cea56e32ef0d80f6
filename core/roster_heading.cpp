#include "core/roster_heading.h"

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "platform/db/db.h"

using namespace report;

void AddRosterHeading(Report &r, Section &band, const RosterHeading &h)
{
    const Align main = h.centred ? Align::Center : Align::Left;
    const Align captions = h.centredCaptions ? Align::Center : Align::Left;
    r.addField(band, QStringLiteral("txt公司名稱"), QString(), h.companyLeft, 0, h.companyWidth, 540, kai(20)).align = main;
    r.addLabel(band, QStringLiteral("Label1"), h.title, h.titleLeft, 540, h.titleWidth, 540, kai(18)).align = main;
    const auto place = [&](const HeadingPlace &p, bool label, const QString &text) -> Control & {
        return label ? r.addLabel(band, p.name, text, p.left, p.top, p.width, p.height, h.font)
                     : r.addField(band, p.name, QString(), p.left, p.top, p.width, p.height, h.font);
    };
    place(h.dateCaption, true, QStringLiteral("印表日期：")).align = captions;
    place(h.date, false, QString());
    place(h.pageCaption, true, QStringLiteral("頁　　次：")).align = captions;
    r.addPageNumber(band, h.page.name, h.page.left, h.page.top, h.page.width, h.page.height, h.font);

    const QString dateName = h.date.name;
    band.onFormat = [&r, dateName, own = band.onFormat](Section &s) {
        if (own)
            own(s);
        r.control(QStringLiteral("txt公司名稱")).text = shared().ReportCompanyName;
        r.control(dateName).text = TodayRocSlashed();
    };
}

std::optional<QString> ReadReportCompanyName(db::Connection &c)
{
    const QVariant name = c.scalar(QStringLiteral("select 公司名稱 from 公司基本資料 order by rowid limit 1"));
    if (!name.isValid())
        return std::nullopt;
    return vb::Trim(name.toString());
}

std::optional<QString> ReadReportCompanyName()
{
    db::Connection c;
    return ReadReportCompanyName(c);
}
