#pragma once
// Invoice printing without widgets: the print settings kept in 發票設定, the
// work table 發票明細報表 filled with the chosen valid invoices (作廢 "N"),
// each padded with blank rows to whole blocks of four, and the rows of the
// saved query 發票列印作業查詢 read back in the same transaction; the
// printed mark 列印 set on the invoices that went to paper or to a file.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "core/record_form.h"
#include "invoices/invoice_store.h"
#include "platform/db/rowarray.h"

class QWidget;

namespace invoiceprint {

inline const QString kWorkTable = QStringLiteral("發票明細報表");
inline const QString kQuery = QStringLiteral("發票列印作業查詢");
// One pre-printed form holds four lines.
constexpr int kRowsPerInvoice = 4;

inline const QString kNoInvoiceMessage = QStringLiteral("查無任何資料!");
inline const QString kNothingMessage = QStringLiteral("資料庫中沒有符合條件的資料!");

// Columns of 發票列印作業查詢 by position, as the layouts read them.
enum Column {
    kNumber = 0, kDate = 1, kTime = 2, kPeriod = 3, kBuyerName = 4, kBuyerTaxId = 5, kTaxKind = 6, kItem = 7,
    kQuantity = 8, kPrice = 9, kAmount = 10, kRemark1 = 11, kTotal = 14, kTax = 15, kGrandTotal = 16,
    kColumnCount = 17
};

// The settings of 發票設定: margins in twips as text, the layout family
// ("2": 版式2, anything else 版式1) and whether the time is left out.
struct Settings {
    QString top = QStringLiteral("450");
    QString left = QStringLiteral("200");
    QString family = QStringLiteral("1");
    bool omitTime = false;
};
inline constexpr int kDefaultTop = 450, kDefaultLeft = 200;

// The first row of 發票設定, trimmed (不印時間 set when it is "1"); none when
// the table has no row.
std::optional<Settings> storedSettings();
// What a print uses: the stored row, else the defaults.
Settings printSettings();
// Replaces every row of 發票設定 by one row, in one transaction.
void saveSettings(const Settings &settings);
// A margin's twips: its number, or `fallback` when the text is empty or
// not a whole number.
int marginTwips(const QString &text, int fallback);

// The work table filled with the valid invoices of the selection ({"-8",
// number}, {"-9", ""} every one, else the numbers from..to) and the rows of
// 發票列印作業查詢 read back by 發票號碼 and 序, in one transaction, with
// what each invoice's paper stood for when it was read: the invoice and the
// lines and amounts of its note. No valid invoice: the work table keeps its
// previous rows and `invoices` is 0.
struct PrintRows {
    int invoices = 0;
    RowArray rows;
    QMap<QString, invoices::Paper> papers;  // by invoice number
};
PrintRows printRows(const PrintSelection &selection);
// The invoice numbers of the rows, each once, in their order.
QStringList numbersOf(const RowArray &rows);
// 列印 = "Y" on the invoices that went to paper or to a file, in one
// transaction: those still valid whose paper still stands for what it stood
// for when they were read. An invoice another workstation changed meanwhile,
// or whose note's lines or amounts it changed (an unprinted invoice does not
// hold its note), is not on the paper: left unmarked, and named.
struct Marked {
    QStringList printed;      // marked
    QStringList changed;      // the invoice itself changed or deleted
    QList<std::pair<QString, QString>> noteChanged;  // its note changed: (invoice, note as printed)
};
Marked markPrinted(const PrintRows &printed);
// What the print says of the invoices it left unmarked; empty when none.
QString unmarkedText(const Marked &marked);
// 列印 = "Y" on those of the invoices that are valid as they stand now.
void markPrinted(const QStringList &numbers);

}  // namespace invoiceprint

// The print command of the invoice form: the selection filled and read, the
// layout chosen by the settings and the company name, previewed or printed
// through the printer dialog. The invoices are marked printed once they went
// to paper or to a file: printed (from the dialog or from the preview) or
// saved from the preview as a PDF; never for a preview closed without
// either, nor a cancelled dialog. Messages: no valid invoice "查無任何資料!"
// (訊息); no row "資料庫中沒有符合條件的資料!" (訊息); a failure its text
// under "印表錯誤"; invoices left unmarked (markPrinted) unmarkedText under
// "警告". Returns the numbers marked printed.
QStringList PrintInvoices(QWidget *parent, bool preview, const PrintSelection &selection);
