#pragma once
// The vendor master 廠商資料: show, move in code order, newest, proposals,
// save with the code cascade into the tables that copy the vendor, delete
// under the reference guard, the query list and the print selections.
// No widgets; every call opens and closes its own connection and throws
// DbError on failure.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

#include "platform/db/statement.h"

struct RecordContent;

// One vendor row, each value as the text of its box. 發票稅率 is stored as a
// number (0 when empty; a text that is no number is refused) and read back
// as its plain text.
struct VendorRecord {
    QString 廠商代號;
    QString 廠商簡稱;
    QString 廠商全銜;
    QString 建檔日期;
    QString 付款方式;
    QString 負責人;
    QString 聯絡人;
    QString 發票稅率;
    QString 電話1;
    QString 電話2;
    QString 結帳日;
    QString 行動電話;
    QString 傳真號碼;
    QString 統一編號;
    QString 通訊地址;
    QString 送貨地址1;
    QString 送貨地址2;
    QString 送貨地址3;
    QString EMAIL;
    QString 備註;
};

// The twenty columns in table order, as the save writes them.
const QStringList &VendorColumns();
// The value of a column by its name.
QString &VendorField(VendorRecord &r, const QString &column);
QString VendorField(const VendorRecord &r, const QString &column);

// A new vendor's defaults (the code is proposed separately).
VendorRecord NewVendorDefaults();

// The vendor under its trimmed code; nothing when there is none.
std::optional<VendorRecord> LoadVendor(const QString &code);

// The greatest code in text order; nothing when the table is empty.
std::optional<QString> NewestVendorCode();

enum class VendorMove { First, Previous, Next, Last };
struct VendorMoveResult {
    int result = 0;  // 0 moved (or empty table), 1 already at the first / last
    QString code;    // the code moved to; the current code when not moved
};
// One step through the codes in text order from `current`. A current code
// that is no longer stored steps to its neighbour in that order.
VendorMoveResult MoveVendorCode(VendorMove move, const QString &current);

// The proposal for a new vendor: empty for an empty table.
QString NextVendorCode();

// What a save must check before anything is written; the creation date is
// padded as leaving its box would pad it.
enum class VendorCheck { Ok, BlankRequired, BadDate, BadRate };
VendorCheck CheckVendorForSave(VendorRecord &r);
QString VendorCheckMessage(VendorCheck check);

struct VendorSaveOptions {
    bool isNew = true;            // 新增: insert; otherwise rewrite the row under oldCode
    QString oldCode;              // the code the shown vendor was loaded with
    bool renameConfirmed = false; // the user confirmed a change of the code
    bool codeProposed = false;    // the code is the form's proposal, not typed
    // An edit: the vendor as the screen read it; one another workstation
    // changed or deleted since is refused (RecordOvertaken). Null: not compared.
    const RecordContent *shown = nullptr;
};
// Saves the vendor in one transaction and returns the code it was saved
// under. An edit rewrites the code and short name in 採購資料, 物料資料 and
// 廠商發票登錄, and, when the rename was confirmed, the code in 付款銷帳資料
// and 刀模資料. Without a confirmed rename the code stays the old one. A
// proposed code that another workstation took meanwhile is replaced by the
// next free one; a typed duplicate throws DbError "代號重複!" with
// isDuplicateKey().
// A failed check throws DbError with the check's message.
QString SaveVendor(VendorRecord r, const VendorSaveOptions &how);

// The refusal text of a delete while another table holds the code.
QString VendorInUseMessage();
// The report of a save or delete whose vendor is no longer stored.
QString VendorNotFoundMessage(const QString &code);
// Deletes the vendor unless 付款銷帳資料, 採購資料, 物料資料, 廠商發票登錄
// or 刀模資料 (checked in that order) holds its code: then DbError with
// VendorInUseMessage(). An empty code is refused; a code no vendor has
// throws VendorNotFoundMessage().
// With `shown`, refused as a save is when the stored vendor is no longer it.
void DeleteVendor(const QString &code, const RecordContent *shown = nullptr);

// The query list: option 0..5 (code, short name, telephone, business
// number, address, closing day) contains the text; -1 lists every vendor
// without order.
db::Statement BuildVendorQuery(int option, const QString &text);
// The list's column widths in twips; the last (the key) is hidden.
const std::vector<int> &VendorQueryColumnWidths();
// Caption label and input limit of a query option.
QString VendorQueryCaption(int option);
int VendorQueryLimit(int option);

// The rows the rosters print: PrintFrom "-8" one vendor (code in PrintTo),
// "-9" every vendor, otherwise the codes from PrintFrom to PrintTo.
db::Statement VendorPrintSelection(const QString &printFrom, const QString &printTo);
bool VendorPrintSelectionHasRows(const QString &printFrom, const QString &printTo);

// The quick search: the first vendor whose short name and/or first
// telephone equal the given non-empty texts; nothing when none matches.
std::optional<QString> QuickFindVendor(const QString &shortName, const QString &phone);
