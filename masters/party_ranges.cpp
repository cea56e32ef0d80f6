/*
 * Builds the customer and vendor PartyKind from one helper, which derives the SQL and messages
 * from the party word, while each caller adds its own picker.
 */
#include "masters/party_ranges.h"

#include "masters/customer_picker.h"
#include "masters/vendor_picker.h"

namespace {

// `party` is 客戶 or 廠商: its master is <party>資料, keyed by <party>代號.
PartyKind rangeParty(const QString &party, std::function<bool(const QString &seed, QWidget *parent)> pick)
{
    const QString master = party + QStringLiteral("資料");
    PartyKind k;
    // With 客戶 this reads 客戶資料.客戶代號 and 客戶資料.客戶簡稱. The word goes straight into the SQL, so pass
    // only fixed names.
    k.listSql = QStringLiteral("SELECT %1.%2代號 ,%1.%2簡稱 From %1 Order By %1.%2代號").arg(master, party);
    k.emptyMessage = QStringLiteral("請先新增「%1」!").arg(master);
    k.errorTitle = QStringLiteral("取得所有%1錯誤").arg(master);
    k.pick = std::move(pick);
    return k;
}

}  // namespace

PartyKind CustomerRangeParty()
{
    return rangeParty(QStringLiteral("客戶"), [](const QString &seed, QWidget *parent) { return PickCustomer(seed, parent); });
}

PartyKind VendorRangeParty()
{
    return rangeParty(QStringLiteral("廠商"), [](const QString &seed, QWidget *parent) { return PickVendor(seed, parent); });
}
