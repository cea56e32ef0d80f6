/*
 * Lays out two printouts, a postal list and an address label, over the rows of a saved mailing
 * list. Each constructor sets title and rows, places the controls and installs callbacks; text
 * that depends on a row or on the run is filled in later, as the sections are formatted. The
 * callbacks find their controls by name, so a name given at creation and the one looked up must
 * agree. The list keeps one running value, its serial, which is cleared at report start, raised by
 * each detail row and printed as the count in the footer.
 */
#include "accounts/bulk_mail_reports.h"

#include "core/roc_dates.h"

using namespace report;

rpt大宗郵件明細::rpt大宗郵件明細(const bulkmail::Side &side, const RowArray &rows, const CompanyHeading &company)
{
    setTitle(QStringLiteral("大宗郵件明細表"));
    setRows(rows);
    // Clearing the serial here, and not only when the object is built, lets a repeated run number
    // from 1 again.
    onReportStart = [this] {
        setPage(1, 1, 400, 500, 400, 1000);
        m_serial = 0;
    };
    const Font f = ming(11);

    // The whole list is one group: its header heads every page, its footer
    // closes the list.
    Group &all = addGroup();
    Section &h = all.header;
    h.name = QStringLiteral("GroupHeader1");
    h.height = 2355;
    h.repeatOnEveryPage = true;
    addLabel(h, QStringLiteral("Label1"), QStringLiteral("大宗郵件明細表"), 3960, 90, 2970, 450, kai(18)).align =
        Align::Center;
    const struct {
        const char *name, *text;
        int left, top;
    } captions[] = {
        {"Label2", "種　　類：", 90, 975},   {"Label3", "頁　　次：", 8280, 975},
        {"Label4", "寄  件  人：", 90, 1290}, {"Label5", "寄件日期：", 8280, 1290},
        {"Label6", "詳細地址：", 90, 1620}, {"Label7", "電話號碼：", 8280, 1620},
    };
    // Each caption ends a text's gap before its value.
    for (const auto &c : captions)
        addLabel(h, QString::fromUtf8(c.name), QString::fromUtf8(c.text), c.left, c.top, 1020, 270, f).shrinkToFit =
            true;
    addPageNumber(h, QStringLiteral("txt頁次"), 9360, 975, 1440, 270, f);
    addField(h, QStringLiteral("txt公司名稱"), QString(), 1170, 1290, 6930, 270, f).shrinkToFit = true;
    addField(h, QStringLiteral("txt印表日期"), QString(), 9360, 1290, 1440, 270, f);
    addField(h, QStringLiteral("txt公司地址"), QString(), 1170, 1620, 6930, 270, f).shrinkToFit = true;
    addField(h, QStringLiteral("txt電話"), QString(), 9360, 1620, 1440, 270, f).shrinkToFit = true;
    addLine(h, QStringLiteral("Line1"), 90, 1980, 10800, 1980);
    const struct {
        const char *text;
        int left, width;
    } headings[] = {
        {"序號", 90, 540},   {"掛號號碼", 675, 900}, {"收 件 人 姓 名", 1620, 1800}, {"通　訊　地　址", 3465, 4230},
        {"回執", 7740, 540}, {"航空", 8325, 540},    {"印刷物", 8910, 720},          {"重量", 9675, 540},
        {"郵資", 10260, 540},
    };
    // The nine headings take Label10 to Label18 and Line10 to Line18, clear of the names used
    // elsewhere in this report. A label and its rule share a number because n rises only in the
    // addLine call.
    int n = 10;
    for (const auto &c : headings) {
        addLabel(h, QStringLiteral("Label%1").arg(n), QString::fromUtf8(c.text), c.left, 2040, c.width, 270, f)
            .shrinkToFit = true;
        addLine(h, QStringLiteral("Line%1").arg(n++), c.left, 2340, c.left + c.width, 2340);
    }
    // The company is captured by value, since this runs after the constructor's reference argument
    // may be gone.
    h.onFormat = [this, company](Section &) {
        control(QStringLiteral("txt公司名稱")).text = company.name;
        control(QStringLiteral("txt公司地址")).text = company.address;
        control(QStringLiteral("txt電話")).text = company.phone;
        control(QStringLiteral("txt印表日期")).text = TodayRocSlashed();
    };

    Section &d = detail();
    d.height = 420;
    addField(d, QStringLiteral("txt序號"), QString(), 90, 75, 540, 270, f).align = Align::Right;
    const QString recipient = QStringLiteral("fld") + side.shortName();
    addField(d, recipient, QString(), 1620, 75, 1800, 270, f).shrinkToFit = true;
    // Wider than its 4230 heading: 3465 + 7335 = 10800, so a long address may run across the
    // hand-filled columns up to the end of the rule before it is shrunk.
    addField(d, QStringLiteral("txt通訊地址"), QStringLiteral("通訊地址"), 3465, 75, 7335, 270, f).shrinkToFit = true;
    addLine(d, QStringLiteral("Line9"), 90, 405, 10800, 405);
    d.onFormat = [this, side, recipient](Section &) {
        control(QStringLiteral("txt序號")).text = QString::number(++m_serial);
        control(recipient).text = text(side.code()) + QLatin1Char(' ') + text(side.shortName());
    };

    Section &foot = all.footer;
    foot.name = QStringLiteral("GroupFooter1");
    foot.height = 510;
    addLabel(foot, QStringLiteral("Label8"), QStringLiteral("合　　計："), 90, 90, 1110, 270, f).shrinkToFit = true;
    addField(foot, QStringLiteral("txt筆數"), QString(), 1260, 90, 570, 270, f).align = Align::Right;
    addLabel(foot, QStringLiteral("Label9"), QStringLiteral("件"), 1890, 90, 360, 270, f);
    addLine(foot, QStringLiteral("Line2"), 90, 450, 10800, 450);
    // The last serial printed, so the count agrees with the numbering of the rows; it is 0 when no
    // row was printed.
    foot.onFormat = [this](Section &) { control(QStringLiteral("txt筆數")).text = QString::number(m_serial); };
}

rpt橫式標籤::rpt橫式標籤(const bulkmail::Side &side, const RowArray &rows)
{
    setTitle(QStringLiteral("橫式標籤"));
    setRows(rows);
    onReportStart = [this] {
        setPage(1, 256, 600, 200, 0, 0);
        pageSetup().paperWidth = 7704;
        pageSetup().paperHeight = 2150;
    };
    Section &d = detail();
    // Two rows would need at least 2790 twips, more than the 2150 of the paper, so a second
    // address never fits on the same label.
    d.height = side.party == QStringLiteral("客戶") ? 1410 : 1395;
    addLabel(d, QStringLiteral("Label1"), QStringLiteral("TO："), 270, 180, 630, 330, ming(12));
    addField(d, QStringLiteral("txt通訊地址"), QStringLiteral("通訊地址"), 810, 180, 5490, 450, ming(12)).shrinkToFit =
        true;
    const QString name = QStringLiteral("fld") + side.fullName();
    addField(d, name, QString(), 630, 630, 5670, 360, ming(14)).shrinkToFit = true;
    // The field is bound to no column because the name needs the closing 收 added; the side is
    // copied for use after construction.
    d.onFormat = [this, side, name](Section &) {
        control(name).text = text(side.fullName()) + QStringLiteral("　收");
    };
}
