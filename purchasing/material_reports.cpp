/*
 * Lays out the material slip and the material list, for receipts and issues alike, and runs their
 * printing. The constructors place the controls once and leave format handlers behind, which fill
 * in the values as each section is printed. Slip handlers read cells by column position, while the
 * list's handler reads them by column name. The run functions read the rows, report an empty
 * result and otherwise preview or print the report.
 */
#include "purchasing/material_reports.h"

#include <QMargins>

#include <iterator>

#include "core/half_sheet_form.h"
#include "core/roc_dates.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/msgbox.h"

using namespace report;
using materialprint::Kind;

namespace {

const QString kPrintErrorTitle = QStringLiteral("印表錯誤");
constexpr int kSlipWidth = 12240, kSlipHeight = 7920;
constexpr int kSlipLeft = 270, kSlipRight = 10620;

// Keeps a value on one line by shrinking it, since the boxes have a fixed height with no room for
// a second line. The control is returned so that the alignment can be set in the same statement.
Control &oneLine(Control &c)
{
    c.wordWrap = false;
    c.shrinkToFit = true;
    return c;
}

}  // namespace

// ---- the slip --------------------------------------------------------------------------------

MaterialSlipReport::MaterialSlipReport(Kind kind, const RowArray &slipRows, const CompanyHeading &company)
    : PurchaseSheetReport(slipRows, company, materialprint::kSlipLines)
{
    const bool receipt = kind == Kind::Receipt;
    const QString word = receipt ? QStringLiteral("入庫") : QStringLiteral("出庫");
    setTitle(QStringLiteral("物料%1單").arg(word));
    UseHalfSheetPaper(*this, kSlipWidth, kSlipHeight, QString(), QMargins(400, 500, 400, 500));
    const Font f = ming(12);

    Section &h = pageHeader();
    h.height = 3255;
    oneLine(addField(h, "fld公司名稱", QString(), kSlipLeft, 0, kSlipRight - kSlipLeft, 540, kai(20))).align =
        Align::Center;
    oneLine(addField(h, "fld公司地址", QString(), kSlipLeft, 540, kSlipRight - kSlipLeft, 270, ming(10))).align =
        Align::Center;
    addLabel(h, "lbl標題", title(), 4050, 900, 2430, 540, kai(18)).align = Align::Center;
    // The caption fills the space from left to valueLeft and the value starts right there. For 單號
    // the caption runs from 360 to 1530 and the value, 1620 wide, ends at 3150, clear of the date
    // caption at 4140. The field name also makes the control name that the header's format handler
    // sets.
    const auto headerValue = [&](const QString &caption, const char *field, int left, int valueLeft, int top, int width) {
        oneLine(addLabel(h, QStringLiteral("lbl") + QString::fromUtf8(field), caption, left, top, valueLeft - left, 300, f));
        oneLine(addField(h, QStringLiteral("fld") + QString::fromUtf8(field), QString(), valueLeft, top, width, 300, f));
    };
    headerValue(word + QStringLiteral("單號:"), "單號", 360, 1530, 1980, 1620);
    headerValue(word + QStringLiteral("日期:"), "日期", 4140, 5310, 1980, 1620);
    // A receipt has no receiver, so its clerk takes the right-hand place and the remark gets the
    // whole second row. On an issue the receiver stands there, the clerk moves down and the remark
    // is narrowed. Both remarks end on the right border: 1530 + 9090 and 5310 + 5310 each give
    // 10620.
    if (receipt) {
        headerValue(QStringLiteral("入庫驗收:"), "經辦", 7650, 8820, 1980, 1800);
        headerValue(QStringLiteral("備　　註:"), "備註", 360, 1530, 2340, 9090);
    } else {
        headerValue(QStringLiteral("領  料  人:"), "領料人", 7650, 8820, 1980, 1800);
        headerValue(QStringLiteral("經　　辦:"), "經辦", 360, 1530, 2340, 1620);
        headerValue(QStringLiteral("備　　註:"), "備註", 4140, 5310, 2340, 5310);
    }
    // The first two rules enclose the document's values, the last two the column headings.
    for (int y : {1905, 2790, 3240})
        addLine(h, QStringLiteral("LineHead%1").arg(y), kSlipLeft, y, kSlipRight, y);
    addLine(h, "LineHeadLeft", kSlipLeft, 1905, kSlipLeft, h.height);
    addLine(h, "LineHeadRight", kSlipRight, 1905, kSlipRight, h.height);
    // The edges must match the upright lines drawn in the detail section, or the grid breaks
    // between heading and rows. The table is static and shared by both kinds, so the quantity
    // heading, which depends on the kind, is left null and made in the loop.
    static const struct {
        const char *heading;
        int left, right;
    } columns[] = {{"物   料   代   號", 270, 2340}, {"物　　　料　　　名　　　稱", 2340, 6750},
                   {"規　　　格", 6750, 8820},       {nullptr, 8820, 9990},
                   {"單位", 9990, 10620}};
    int n = 0;
    for (const auto &c : columns) {
        const QString heading = c.heading ? QString::fromUtf8(c.heading) : word + QStringLiteral("數量");
        oneLine(addLabel(h, QStringLiteral("lbl欄%1").arg(++n), heading, c.left, 2880, c.right - c.left, 300, f)).align =
            Align::Center;
        // The first column needs no line of its own because LineHeadLeft already runs down that
        // edge.
        if (c.left != kSlipLeft)
            addLine(h, QStringLiteral("LineCol%1").arg(n), c.left, 2790, c.left, h.height);
    }

    Section &d = detail();
    d.height = 450;
    // Text is kept off the grid lines by its position. The code starts at 360, which is 90 past
    // the line at 270, and ends at 2340; the right-aligned quantity gives up 45 of its width, so
    // it ends at 9945 before the line at 9990.
    const auto lineField = [&](const char *name, int left, int width, Align align) {
        oneLine(addField(d, QString::fromUtf8(name), QString(), left, 45, width, 300, f)).align = align;
    };
    lineField("fld物料代號", 360, 1980, Align::Left);
    lineField("fld物料名稱", 2430, 4230, Align::Left);
    lineField("fld規格", 6840, 1980, Align::Left);
    lineField("fld數量", 8820, 1170 - 45, Align::Right);
    lineField("fld單位", 9990, 630, Align::Center);
    n = 0;
    for (int x : {270, 2340, 6750, 8820, 9990, 10620})
        addLine(d, QStringLiteral("LineRow%1").arg(++n), x, 0, x, 450);
    addLine(d, "LineRowBottom1", kSlipLeft, 450, kSlipRight, 450);
    // At 465 this rule lies below the 450 of an ordinary row and inside the 540 given to startLine
    // for the taller one.
    addLine(d, "LineRowBottom2", kSlipLeft, 465, kSlipRight, 465);

    // The positions depend on the kind. The handlers capture them by value because they run after
    // this constructor has returned and its locals are gone.
    const materialprint::SlipColumns at = materialprint::slipColumns(kind);
    h.onFormat = [this, at, receipt](Section &) {
        setText(QStringLiteral("fld公司名稱"), m_company.name);
        setText(QStringLiteral("fld公司地址"), m_company.address + QStringLiteral("　TEL：") + m_company.phone +
                                                   QStringLiteral("　FAX：") + m_company.fax);
        if (rows().holdsNoRows())
            return;
        // Every row of a page belongs to one document: its first row speaks for the page.
        const int r = qMax(row(), 0);
        // The index is held at 0 when row() is still negative, so the header can read its document
        // before a detail row has been reached. The company lines above are set before the check
        // for rows and so appear even when there are none.
        setText(QStringLiteral("fld單號"), cell(at.number, r));
        setText(QStringLiteral("fld日期"), ListDateText(cell(at.date, r)));
        setText(QStringLiteral("fld經辦"), cell(at.clerk, r));
        setText(QStringLiteral("fld備註"), cell(at.remark, r));
        if (!receipt)
            setText(QStringLiteral("fld領料人"), cell(at.receiver, r));
    };
    d.onFormat = [this, at](Section &s) {
        // The seventh row of a page is a little taller, a new page after it.
        if (!startLine(s, 450, 540))
            return;
        const int r = row();
        setText(QStringLiteral("fld物料代號"), cell(at.code, r));
        setText(QStringLiteral("fld物料名稱"), cell(at.name, r));
        setText(QStringLiteral("fld規格"), cell(at.grade, r));
        const QString quantity = FormatAmount(cell(at.quantity, r));
        // A quantity that formats to 0 is printed as a blank. The test is made on the formatted
        // text, not on the stored value.
        setText(QStringLiteral("fld數量"), quantity == QLatin1String("0") ? QString("") : quantity);
        setText(QStringLiteral("fld單位"), cell(at.unit, r));
    };
}

// ---- the list --------------------------------------------------------------------------------

MaterialListReport::MaterialListReport(Kind kind, const materialprint::ListChoice &choice, const RowArray &rows)
{
    const bool receipt = kind == Kind::Receipt;
    const materialdocs::Names &names = materialdocs::names(kind);
    const QString word = receipt ? QStringLiteral("入庫") : QStringLiteral("出庫");
    setTitle(materialprint::listQuery(kind));
    onReportStart = [this] { setPage(1, 1, 400, 500, 400, 1000); };
    setRows(rows);
    const Font f = ming(10);
    constexpr int kRight = 10800;

    // One group encloses the entire list, so its header can repeat on every page while its footer
    // closes the list once with the count.
    Group &whole = addGroup();
    Section &head = whole.header;
    head.height = 2085;
    head.repeatOnEveryPage = true;
    RosterHeading rh;
    rh.title = title();
    rh.titleName = QStringLiteral("lbl標題");
    rh.companyLeft = 90;
    rh.companyWidth = kRight - 90;
    rh.titleLeft = 3960;
    rh.titleWidth = 6930 - 3960;
    rh.pageCaption = {QStringLiteral("lbl頁次"), 8910, 1110, 990, 270};
    rh.page = {QStringLiteral("fld頁次"), 9900, 1110, 900, 270};
    rh.dateCaption = {QStringLiteral("lbl印表日期"), 8910, 1380, 990, 270};
    rh.date = {QStringLiteral("fld印表日期"), 9900, 1380, 900, 270};
    rh.font = f;
    rh.centred = true;
    rh.slashedDate = false;
    AddRosterHeading(*this, head, rh);
    // These controls are created by AddRosterHeading, so they can be looked up only after that
    // call.
    for (const char *name : {"lbl頁次", "lbl印表日期", "fld印表日期"})
        oneLine(control(QString::fromUtf8(name)));
    oneLine(addLabel(head, "lbl日期", word + QStringLiteral("日期："), 90, 1380, 1080, 270, f));
    // The range is already known when the report is built, so it goes into labels and needs no
    // format handler.
    oneLine(addLabel(head, "fld日期起", ListDateText(choice.dateFrom), 1170, 1380, 810, 270, f)).align = Align::Center;
    addLabel(head, "lbl至", QStringLiteral("～"), 1980, 1380, 270, 270, f).align = Align::Center;
    oneLine(addLabel(head, "fld日期迄", ListDateText(choice.dateToText()), 2250, 1380, 810, 270, f)).align = Align::Center;
    addLine(head, "LineHead", 90, 1710, kRight, 1710);

    // One entry drives three things: the heading label, the detail field named "fld" plus the
    // column, and the value the format handler reads. A column added to the list therefore needs
    // no other change, provided the rows carry a column of that name.
    struct Column {
        QString heading, column;
        int left, right;
        Align align;
    };
    QList<Column> columns = {{word + QStringLiteral("日期"), names.date, 90, 990, Align::Center},
                             {word + QStringLiteral("單號"), names.number, 1035, 1935, Align::Center},
                             {QStringLiteral("單別"), QStringLiteral("單別"), 1980, 2430, Align::Left},
                             {QStringLiteral("物  料  代  號"), QStringLiteral("物料代號"), 2475, 3915, Align::Left}};
    // The issue makes room for its receiver by narrowing three columns: the name by 360, 規格 by 180
    // and the clerk by 225. That frees 765, which is the receiver's width of 720 and the gap of 45
    // before it. Both layouts end at 10800.
    if (receipt)
        columns << Column{QStringLiteral("物　　料　　名　　稱"), QStringLiteral("物料名稱"), 3960, 6930, Align::Left}
                << Column{QStringLiteral("規　　格"), QStringLiteral("規格"), 6975, 8370, Align::Left}
                << Column{QStringLiteral("入庫數量"), QStringLiteral("數量"), 8415, 9315, Align::Right}
                << Column{QStringLiteral("單位"), QStringLiteral("單位"), 9360, 9810, Align::Left}
                << Column{QStringLiteral("入庫驗收"), QStringLiteral("經辦名稱"), 9855, 10800, Align::Left};
    else
        columns << Column{QStringLiteral("物　　料　　名　　稱"), QStringLiteral("物料名稱"), 3960, 6570, Align::Left}
                << Column{QStringLiteral("規　　格"), QStringLiteral("規格"), 6615, 7830, Align::Left}
                << Column{QStringLiteral("出庫數量"), QStringLiteral("數量"), 7875, 8775, Align::Right}
                << Column{QStringLiteral("單位"), QStringLiteral("單位"), 8820, 9270, Align::Left}
                << Column{QStringLiteral("經  辦"), QStringLiteral("經辦名稱"), 9315, 10035, Align::Left}
                << Column{QStringLiteral("領料人"), QStringLiteral("領料人名稱"), 10080, 10800, Align::Left};

    Section &d = detail();
    d.height = 420;
    for (int i = 0; i < int(columns.size()); ++i) {
        const Column &c = columns[i];
        const int width = c.right - c.left;
        oneLine(addLabel(head, QStringLiteral("lbl欄%1").arg(i + 1), c.heading, c.left, 1770, width, 270, f)).align =
            Align::Center;
        addLine(head, QStringLiteral("LineCol%1").arg(i + 1), c.left, 2070, c.right, 2070);
        oneLine(addField(d, QStringLiteral("fld") + c.column, QString(), c.left, 75, width, 270, f)).align = c.align;
    }
    addLine(d, "LineRow", 90, 405, kRight, 405);
    const QString dateColumn = names.date;
    // The column list is copied into the handler since it must outlive the constructor. The date
    // is recognised by the kind's own column name, and only the date and the quantity are
    // reformatted; the others are printed as trimmed text.
    d.onFormat = [this, columns, dateColumn](Section &) {
        for (const Column &c : columns) {
            const QString value = vb::Trim(text(c.column));
            QString shown = value;
            if (c.column == dateColumn)
                shown = ListDateText(value);
            else if (c.column == QLatin1String("數量"))
                shown = FormatAmount(value);
            control(QStringLiteral("fld") + c.column).text = shown;
        }
    };

    Section &foot = whole.footer;
    foot.height = 525;
    oneLine(addLabel(foot, "lbl合計", QStringLiteral("合　　計："), 90, 90, 990, 270, f));
    addField(foot, "fld件數", QString(), 1080, 90, 720, 270, f).align = Align::Center;
    addLabel(foot, "lbl件", QStringLiteral("件"), 1800, 90, 360, 270, f);
    addLine(foot, "LineFoot", 90, 450, kRight, 450);
    foot.onFormat = [this](Section &) {
        // Every line carries its ID: the count of IDs is the count of rows.
        control(QStringLiteral("fld件數")).text = QString::number(rowCount());
    };
}

// ---- the runs --------------------------------------------------------------------------------

void PrintMaterialSlips(QWidget *parent, Kind kind, bool preview, const PrintSelection &selection)
{
    // The wait cursor covers the reading and the building of the report. It is dropped before the
    // message, the preview or the printer dialog, so that it does not stay while the user has to
    // act.
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            const RowArray rows = materialprint::slipRows(kind, selection);
            // The company heading is read before the rows are counted, so a failure to get it
            // comes ahead of the message that nothing was found.
            const CompanyHeading company = RequireCompanyHeading();
            SetReportCompany(company);
            if (rows.rowCount() == 0) {
                wait.reset();
                MsgBox(materialprint::kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            MaterialSlipReport report(kind, rows, company);
            wait.reset();
            if (preview)
                report.preview(parent);
            else
                report.printWithDialog(parent);
        },
        vbInformation, kPrintErrorTitle);
}

void PrintMaterialList(QWidget *parent, Kind kind, bool preview, const materialprint::ListChoice &choice)
{
    // The choice is also left in the shared print values, with the upper ends taken through
    // dateToText and codeToText like the printed heading. The clerk is a single text and not a
    // range, so only PrintFrom2 is set for it.
    SharedValues &s = shared();
    s.PrintDateFrom = choice.dateFrom;
    s.PrintDateTo = choice.dateToText();
    s.PrintFrom = choice.codeFrom;
    s.PrintTo = choice.codeToText();
    s.PrintFrom2 = choice.clerk;
    ListPrintJob job;
    job.preview = preview;
    job.rows = materialprint::listStatement(kind, choice);
    job.companyRequired = true;
    job.noRowsText = materialprint::kNothingMessage;
    job.noRowsIcon = vbInformation;
    job.errorIcon = vbInformation;
    // The report can only be built once the rows are there, so the job gets a factory. It holds
    // its own copies of the kind and the choice.
    job.make = [kind, choice](const RowArray &rows) { return std::make_unique<MaterialListReport>(kind, choice, rows); };
    RunListPrint(job, parent);
}
