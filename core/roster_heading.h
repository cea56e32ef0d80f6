#pragma once
// The heading the rosters and lists share: the company name in 標楷體 20 pt
// over the report's title in 18 pt, and below them "印表日期：" with today's
// ROC date and "頁　　次：" with the page number. Each report keeps its own
// places, fonts and control names; the band fills the texts each time it is
// laid out.

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

#include "core/company_heading.h"
#include "platform/db/rowarray.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"

class QWidget;

namespace db {
class Connection;
}

// A print run with the hourglass on: `body` lets it go through `wait`
// before anything modal; a database, report or file failure ends the run in
// a message box with the failure's text, the hourglass gone.
void GuardedPrint(const std::function<void(std::optional<WaitCursor> &wait)> &body, int icon,
                  const QString &title);

struct HeadingPlace {
    QString name;
    int left = 0, top = 0, width = 0, height = 0;
};

struct RosterHeading {
    QString title;                          // "客戶名冊資料表", in titleName
    QString titleName = QStringLiteral("Label1");
    int companyLeft = 0, companyWidth = 0;  // txt公司名稱: top 0, 540 high
    int titleLeft = 0, titleWidth = 0;      // the title: top 540, 540 high
    HeadingPlace dateCaption;               // "印表日期："
    HeadingPlace date;                      // today, ROC yyy/m/d
    HeadingPlace pageCaption;               // "頁　　次："
    HeadingPlace page;                      // the running page number; no name: no page number at all
    report::Font font;                      // of the two captions, the date and the page number
    bool centred = false;                   // company name and title centred
    bool centredCaptions = false;           // the two captions centred
    QString dateCaptionText = QStringLiteral("印表日期：");
    QString pageCaptionText = QStringLiteral("頁　　次：");
    bool slashedDate = true;                // TodayRocSlashed, else TodayRoc
};

// The heading of the rosters that print each record as a block of its own
// under a page header (customers, vendors): Letter upright, 明體 11 pt.
RosterHeading BlockRosterHeading(const QString &title);

// Adds the heading's controls to `band` and fills the company name (from
// ReportCompanyName) and the date whenever the band is laid out, after the
// band's own format hook, if it has one. The title names the report too,
// unless it has a name already.
void AddRosterHeading(report::Report &r, report::Section &band, const RosterHeading &h);

// Every field of the band sets a text too long for its box smaller rather
// than cut it.
void ShrinkFieldsToFit(report::Section &band);
// Every field and label of the band: a caption too wide for its written box
// is set smaller too.
void ShrinkTextsToFit(report::Section &band);

// The count under a one-line-a-row roster: "合　　計：" n "件" over a line
// ending at `right`, in a footer 435 high; `counter` goes up with each
// detail row (the report sets it back to 0 before a run).
void AddRosterCount(report::Report &r, report::Section &detail, report::Section &footer, int right, double &counter);

// A ROC date as the block rosters print it: "1090503" -> "109 年 5 月 3 日";
// an empty date gives "0 年 0 月 0 日".
QString RosterDate(const QString &rocDate);

// The print run of a list: PrintFrom / PrintTo set, "查無任何資料!" (訊息)
// when `check` finds no row, else ReportCompanyName read and the report
// `make` gives previewed, or printed after the printer dialog. A failure is
// shown under "印表錯誤"; with `companyRequired`, so is a missing company
// record.
void RunListPrint(bool preview, const QString &printFrom, const QString &printTo, const db::Statement &check,
                  const std::function<std::unique_ptr<report::Report>()> &make, QWidget *parent,
                  bool companyRequired = false);

// A list read once and handed to its report: the rows of `rows`, or
// noRowsText (訊息) when there are none; ReportCompanyName (公司名稱 or
// 請款名稱), ReportCompanyAddress, ReportCompanyPhone and ReportCompanyFax
// written; the report `make` builds from the rows previewed, or printed after
// the printer dialog. Failures show under "印表錯誤".
//
// A summary has no row source of its own (laidOutOnce): `rows` reads its
// figures, one row of aggregates, which counts as none when every value in
// it is null (nothing matched); `make` reads the figures from that row and
// builds a report without rows, laid out once (its sub-reports may read
// rows of their own).
struct ListPrintJob {
    bool preview = true;
    db::Statement rows;
    ListCompany company = ListCompany::CompanyName;
    bool companyRequired = false;
    std::function<std::unique_ptr<report::Report>(const RowArray &rows)> make;
    QString noRowsText = QStringLiteral("查無任何資料!");
    bool laidOutOnce = false;
    int noRowsIcon = vbExclamation;
    QString noRowsTitle = QStringLiteral("訊息");
    // A work table filled on the run's connection inside one transaction
    // with the read of `rows` (Mend 8): it returns the text that stops the
    // run (under "訊息" with fillRefusalIcon, nothing of the fill kept), or
    // empty text to go on. Unset: `rows` is read alone.
    std::function<QString(db::Connection &c)> fill;
    int fillRefusalIcon = vbInformation;
    // A failed run is shown under this title with this icon.
    QString errorTitle = QStringLiteral("印表錯誤");
    int errorIcon = vbCritical;
    // Not empty: a failure before the fill is done (its connection or the
    // fill itself) is shown under this title instead, nothing of it kept.
    QString fillErrorTitle;
};
void RunListPrint(const ListPrintJob &job, QWidget *parent);
