// The month's billing as its forms run it: the statements of the shop's
// last billing month for every customer and note (read once, laid out on
// half sheets, written to PDF), the monthly summary of the shop's last year,
// the bulk-mail candidates of every customer loaded into the form's sheet,
// and the postal list of every customer (the list saved and read back,
// laid out, written to PDF).

#include "bench/cases.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "accounts/billing_statement_report.h"
#include "accounts/bulk_mail_form.h"
#include "accounts/bulk_mail_reports.h"
#include "accounts/bulk_mail_store.h"
#include "accounts/monthly_billing_report.h"
#include "core/line_sheet.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/msgbox.h"

namespace bench {

namespace {

const QString kLastCode = QString(10, QLatin1Char('z'));

// 確認 with the whole range (and a month, when given): from the click to the
// list painted in the sheet, beside raw SQLite reading the candidates.
void candidates(const Context &c, std::vector<Row> &out, const QString &month)
{
    BulkMailForm f(BulkMailForm::Kind::Customers);
    f.show();
    QApplication::processEvents();
    f.txt代號[0]->clear();
    f.txt代號[1]->setText(kLastCode);
    f.txt年月->setText(month);
    qint64 loaded = 0;
    Sample load = timeRuns(c.runs, [&] {
        f.cmd確認->click();
        paint(f.fml明細);
        loaded = f.UsedRowCount();
    });
    const db::Statement st = bulkmail::CandidateRows(bulkmail::Customers(), QString(), kLastCode, month);
    Row r{month.isEmpty() ? QStringLiteral("大宗郵件明細 確認 (every customer)")
                          : QStringLiteral("大宗郵件明細 確認 (customers of %1)").arg(month),
          loaded, load, timeRuns(c.runs, [&] { rawSelect(c.dbFile, st.sql, st.params); }), Budget::Absolute,
          kFirstScreenMs, {}};
    r.note = QStringLiteral("大宗郵件明細: the whole list goes into the sheet as read (a cell's text made when it is "
                            "shown) and the sheet is painted; ")
             + baselineName() + QStringLiteral(" reads the rows only");
    out.push_back(r);
    f.close();
}

} // namespace

void benchBilling(const Context &c, std::vector<Row> &out)
{
    const QString lastMonth = db::scalar(QStringLiteral("select max(請款年月) from 送貨資料")).toString();
    if (lastMonth.size() != 5)
        return;
    const CompanyHeading company{QStringLiteral("測試標籤有限公司"), QStringLiteral("新北市三重區"),
                                 QStringLiteral("02-1234-5678"), QStringLiteral("02-1234-5679")};

    // A month's statements of every customer: rows read once, half sheets.
    const ListRanges month{lastMonth, lastMonth, QString(), kLastCode, QString(), kLastCode};
    const db::Statement lines = BillingStatementRows(month);
    BillingStatementOptions half;
    half.halfSheet = true;
    roster(c, out, QStringLiteral("請款明細表 (一個月, 每位客戶)"),
           [&] { return std::make_unique<rpt請款明細表>(db::select(lines.sql, lines.params), company, half); },
           lines.sql, lines.params);

    // The summary of the shop's last twelve months.
    int y = lastMonth.left(3).toInt() - 1, m = lastMonth.mid(3).toInt() + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    const QString firstMonth = QStringLiteral("%1%2").arg(y, 3, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    const ListRanges year{firstMonth, lastMonth, QString(), kLastCode, {}, {}};
    const db::Statement summary = MonthlyBillingRows(year);
    roster(c, out, QStringLiteral("每月請款總表 (一年)"),
           [&] { return std::make_unique<rpt每月請款總表>(db::select(summary.sql, summary.params), company.name); },
           summary.sql, summary.params);

    // The bulk-mail candidates, then the postal list of every customer.
    candidates(c, out, QString());
    candidates(c, out, lastMonth);
    const db::Statement all = bulkmail::LookupRows(bulkmail::Customers());
    const RowArray everyone = db::select(all.sql, all.params);
    QList<bulkmail::Entry> entries;
    for (int r = 0; r < everyone.rowCount(); ++r)
        entries.append({everyone.text(0, r), everyone.text(3, r)});
    RowArray saved;
    Sample save = timeRuns(c.runs, [&] { saved = bulkmail::SaveList(bulkmail::Customers(), entries); });
    const QString insert = QStringLiteral("insert into 大宗郵件 (客戶代號, 聯絡人) select 客戶代號, 聯絡人 from 客戶資料");
    const QString read = QStringLiteral(
        "SELECT w.客戶代號, m.客戶簡稱, m.客戶全銜, m.通訊地址, w.聯絡人 FROM 客戶資料 m "
        "INNER JOIN 大宗郵件 w ON m.客戶代號 = w.客戶代號 ORDER BY w.客戶代號");
    Sample raw = timeRuns(c.runs, [&] {
        rawWrite(c.dbFile, {{QStringLiteral("delete from 大宗郵件"), {}}, {insert, {}}});
        rawSelect(c.dbFile, read);
    });
    Row r{QStringLiteral("大宗郵件明細 list saved and read (every customer)"), saved.rowCount(), save, raw,
          Budget::Absolute, 500, {}};
    r.note = QStringLiteral("大宗郵件明細: ") + baselineName()
             + QStringLiteral(" copies the list in one statement; ours binds every code and contact the sheet holds");
    out.push_back(r);
    roster(c, out, QStringLiteral("大宗郵件明細表 (每位客戶)"),
           [&] { return std::make_unique<rpt大宗郵件明細>(bulkmail::Customers(), saved, company); }, read, {});
}

}  // namespace bench
