/*
 * Prints invoices in three stages that PrintInvoices runs in order: printRows fills the work table
 * and reads back the rows with a snapshot of each invoice, the report lays them out, and
 * markPrinted compares the snapshots with the stored state before setting 列印. The stages share
 * only the PrintRows value; each opens its own connection and commits, so no transaction stays
 * open while a preview or dialog waits for the user. The settings functions keep the margins as
 * text, turned into numbers only when a print needs them.
 */
#include "invoices/invoice_print.h"

#include <QSet>

#include "core/company_heading.h"
#include "core/print_work.h"
#include "core/roster_heading.h"
#include "core/shared_values.h"
#include "core/vb.h"
#include "invoices/invoice_report.h"
#include "invoices/invoice_store.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"

namespace invoiceprint {

std::optional<Settings> storedSettings()
{
    db::Connection c;
    // Ordering by rowid makes the choice repeatable should the table hold several rows.
    const RowArray r = c.select(QStringLiteral("select 上邊界, 左邊界, 作業系統, 不印時間 from 發票設定 order by rowid limit 1"));
    if (r.rowCount() == 0)
        return std::nullopt;
    const auto text = [&](int col) { return vb::Trim(WorkTableText(r(col, 0))); };
    // A blank margin column stays blank here; marginTwips puts the default in when the layout is
    // built.
    return Settings{text(0), text(1), text(2), text(3) == QLatin1String("1")};
}

// The defaults replace a missing row as a whole, not single blank columns of a stored one.
Settings printSettings() { return storedSettings().value_or(Settings{}); }

void saveSettings(const Settings &s)
{
    db::Connection c;
    // Delete and insert are committed together, so no print reads the table between them and falls
    // back to the defaults.
    db::Transaction t(c);
    c.execute(QStringLiteral("delete from 發票設定"));
    // Margins go in as typed, without a number check. Any family other than exactly "2" is stored
    // as "1".
    c.execute(QStringLiteral("insert into 發票設定 (上邊界, 左邊界, 作業系統, 不印時間) values (?, ?, ?, ?)"),
              {vb::Trim(s.top), vb::Trim(s.left), s.family == QLatin1String("2") ? QStringLiteral("2") : QStringLiteral("1"),
               s.omitTime ? QStringLiteral("1") : QStringLiteral("0")});
    t.commit();
}

int marginTwips(const QString &text, int fallback)
{
    bool ok = false;
    // " 450 " gives 450 and "-20" gives -20; "" and "12.5" fail the conversion and give the
    // fallback.
    const int twips = vb::Trim(text).toInt(&ok);
    return ok ? twips : fallback;
}

PrintRows printRows(const PrintSelection &selection)
{
    db::Connection c;
    db::Transaction t(c);
    PrintRows out;
    // Only 作廢 "N" is a valid invoice to print (a Null is not).
    out.invoices = FillPagedLinesWork(c,
                                      {kWorkTable, invoices::kTable, invoices::kNumber, invoices::kLineTable,
                                       {QStringLiteral("品名代號"), QStringLiteral("發票品名"), QStringLiteral("數量"),
                                        QStringLiteral("單價"), QStringLiteral("金額")},
                                       kRowsPerInvoice, QStringLiteral("作廢 = 'N'")},
                                      selection);
    // Nothing to print: the work table keeps the last print's rows.
    if (out.invoices == 0)
        return out;
    out.rows = c.select(QStringLiteral("select * from \"%1\" order by 發票號碼, 序").arg(kQuery));
    const QStringList numbers = numbersOf(out.rows);
    // Read in the same transaction as the rows, so that a snapshot describes what those rows
    // print; markPrinted depends on this match.
    const QHash<QString, invoices::Paper> papers = invoices::storedPapers(c, numbers);
    for (const QString &number : numbers)
        out.papers.insert(number, papers.value(number));
    t.commit();
    return out;
}

QStringList numbersOf(const RowArray &rows)
{
    QStringList numbers;
    QSet<QString> seen;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // An invoice of five lines fills two blocks, eight rows with the same number, and is
        // listed once.
        const QString n = PrintCellText(rows, kNumber, r);
        if (!seen.contains(n)) {
            seen.insert(n);
            numbers << n;
        }
    }
    return numbers;
}

Marked markPrinted(const PrintRows &printed)
{
    db::Connection c;
    // The writers' turn first: no save of the invoice or its note comes
    // between the look and the mark, and once marked a note's save meets
    // the printed invoice.
    db::Transaction t(c);
    const QHash<QString, invoices::Paper> now = invoices::storedPapers(c, printed.papers.keys());
    Marked out;
    for (auto it = printed.papers.cbegin(); it != printed.papers.cend(); ++it) {
        // A deleted invoice has no entry, so value() hands back an empty Paper for the comparison.
        const invoices::Paper stored = now.value(it.key());
        // Changed or deleted; one voided meanwhile is left unmarked below.
        if (stored.invoice != it->invoice) {
            out.changed << it.key();
            continue;
        }
        // Reached only when the invoice itself is unchanged, so one with both changes is named
        // once, under changed.
        if (stored.note != it->note || stored.noteContent != it->noteContent) {
            out.noteChanged.append({it.key(), it->note});
            continue;
        }
        // The row count decides: an invoice that is no longer valid updates no row and enters none
        // of the three lists, so no warning names it.
        if (c.execute(QStringLiteral("update 發票列印作業 set 列印 = 'Y' where 發票號碼 = ? and 作廢 = 'N'"), {it.key()}) > 0)
            out.printed << it.key();
    }
    t.commit();
    return out;
}

QString unmarkedText(const Marked &marked)
{
    QStringList lines;
    for (const QString &invoice : marked.changed)
        lines << QStringLiteral("發票 %1: 列印期間已被其他工作站修改或刪除").arg(invoice);
    for (const auto &[invoice, note] : marked.noteChanged)
        lines << QStringLiteral("發票 %1: 其送貨單 %2 列印期間已被其他工作站修改").arg(invoice, note);
    // The empty text tells PrintInvoices to show no warning.
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("下列發票與印出的內容已不相符, 未標記為已列印, 請核對後重新列印!\n") + lines.join(QLatin1Char('\n'));
}

// Unlike the overload above, this one compares nothing with the paper; a void or unknown number
// simply updates no row.
void markPrinted(const QStringList &numbers)
{
    db::Connection c;
    db::Transaction t(c);
    for (const QString &n : numbers)
        c.execute(QStringLiteral("update 發票列印作業 set 列印 = 'Y' where 發票號碼 = ? and 作廢 = 'N'"), {n});
    t.commit();
}

}  // namespace invoiceprint

using namespace invoiceprint;

QStringList PrintInvoices(QWidget *parent, bool preview, const PrintSelection &selection)
{
    // Filled only after a successful print, so a cancelled dialog or an empty selection returns an
    // empty list.
    QStringList marked;
    GuardedPrint(
        [&](std::optional<WaitCursor> &wait) {
            const PrintRows found = printRows(selection);
            if (found.invoices == 0) {
                // Ends the wait cursor before a message box waits for the user; the same holds for
                // the resets below.
                wait.reset();
                MsgBox(kNoInvoiceMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            SharedValues &s = shared();
            {
                db::Connection c;
                // Without a company record the heading keeps what it held.
                if (const std::optional<CompanyHeading> company = ReadCompanyHeading(c)) {
                    SetReportCompany(*company);
                    s.ReportCompanyTaxId = company->taxId;
                }
            }
            const Settings settings = printSettings();
            s.InvoiceTopMargin = settings.top;
            s.InvoiceLeftMargin = settings.left;
            s.InvoiceOsSetting = settings.family;
            s.InvoiceOmitTime = settings.omitTime;
            // Differs from the check above: valid invoices were found, but the saved query
            // returned no rows for them.
            if (found.rows.rowCount() == 0) {
                wait.reset();
                MsgBox(kNothingMessage, vbInformation, QStringLiteral("訊息"));
                return;
            }
            // Tested before the next statement overwrites the name, since the layout needs both
            // the flag and the converted text.
            const bool longName = IsLongInvoiceCompanyName(s.ReportCompanyName);
            if (longName)
                s.ReportCompanyName = InvoiceCompanyNameText(s.ReportCompanyName);
            const InvoiceLayoutOptions options{s.ReportCompanyName,
                                               s.ReportCompanyAddress,
                                               s.ReportCompanyPhone,
                                               s.ReportCompanyTaxId,
                                               marginTwips(settings.top, kDefaultTop),
                                               marginTwips(settings.left, kDefaultLeft),
                                               settings.family == QLatin1String("2"),
                                               longName,
                                               settings.omitTime};
            rpt發票列印作業 report(found.rows, options);
            wait.reset();
            const bool printed = preview ? report.preview(parent) : report.printWithDialog(parent);
            // A printed invoice may no longer change: marked once it is on paper or in a file.
            if (printed) {
                // The preview may have stayed open for long while other workstations saved, hence
                // the snapshots in found are passed rather than bare numbers.
                const Marked done = markPrinted(found);
                marked = done.printed;
                if (const QString unmarked = unmarkedText(done); !unmarked.isEmpty())
                    MsgBox(unmarked, vbExclamation, QStringLiteral("警告"));
            }
        },
        vbInformation, QStringLiteral("印表錯誤"));
    return marked;
}
