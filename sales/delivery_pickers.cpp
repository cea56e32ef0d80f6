/*
 * Supplies the delivery form's two look-ups. For customers, a seed text is turned into one or two
 * searches that the general picker form runs and shows. For notes, a small dialog puts the typed
 * numbers into the shared hand-off values, AskQuickFindDelivery reports whether there is anything
 * to look for, and quickFind turns the numbers into one query. The dialog and its caller
 * communicate only through those shared values, which the dialog's constructor clears before it is
 * shown.
 */
#include "sales/delivery_pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/box_selection.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/key_filters.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/ui/modal.h"

std::vector<db::Statement> DeliveryCustomerPickerSearches(const QString &seed)
{
    // The column order is a contract: a picked row is read by position, 0 to 13, and the width
    // list of the picker definition has one entry for each column.
    const QString select = QStringLiteral(
        "Select 客戶代號, 客戶簡稱, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, "
        "統一編號, 結帳日, 通訊地址, 送貨地址1, 送貨地址2, 送貨地址3, "
        "業務員代號, 業務員名稱 "
        "From 客戶資料 ");
    const QString order = QStringLiteral("Order By 客戶代號");
    // States the same order as the SQL text, by column position; the two must be changed together.
    const QList<db::OrderColumn> byCode{db::ascending(0)};
    // Tested first, since this seed is a marker and must not end up as a search pattern.
    if (seed == kDirectDeliverySeed)
        return {{select + order, {}, false, {}, byCode}};
    // Each customer once: an existence test on the order index lists what a
    // distinct join over every order would, without reading those orders.
    const QString withOrders = QStringLiteral(
        "exists (select 1 from 訂單資料 where 訂單資料.客戶代號 = 客戶資料.客戶代號) ");
    // An empty box matches every code (a customer's code is never Null), so
    // the pattern is left out: the server then knows every customer passes
    // and walks them in code order, stopping after the first screen.
    if (seed.isEmpty())
        return {{select + QStringLiteral("Where ") + withOrders + order, {}, false, {}, byCode}};
    // Bound twice, once for the code and once for the short name. With the seed "A01" the first
    // search lists customers whose code or short name starts with "A01"; the second, without a
    // pattern, is the fallback when none does.
    const QString pattern = LikeStartingWith(seed);
    return {
        {select + QStringLiteral("Where (客戶代號 like ?") + kLikeEscape + QStringLiteral(" OR 客戶簡稱 like ?") +
             kLikeEscape + QStringLiteral(") and ") + withOrders + order,
         {pattern, pattern}, false, {}, byCode},
        {select + QStringLiteral("Where ") + withOrders + order, {}, false, {}, byCode},
    };
}

PickerDefinition DeliveryCustomerPickerDefinition()
{
    PickerDefinition d;
    d.formName = QStringLiteral("frm客戶輔助視窗_送貨");
    d.caption = QStringLiteral("客戶輔助視窗(送貨)");
    d.widthTwips = 5685;
    d.heightTwips = 6660;
    // Only the function is stored here; the seed reaches it when the picker loads its list.
    d.searchSteps = &DeliveryCustomerPickerSearches;
    // Code, short name and telephone get a width. The other eleven columns have none but are still
    // selected, because the pick hands them on.
    d.columnWidthsTwips = {1300, 2000, 1800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    d.errorTitle = QStringLiteral("取得所有客戶資料錯誤");
    d.referenceDistance = 1;
    d.keepsCurrentRow = true;
    return d;
}

frm客戶輔助視窗_送貨::frm客戶輔助視窗_送貨(QWidget *parent) : PickerForm(DeliveryCustomerPickerDefinition(), parent) {}

bool PickDeliveryCustomer(const QString &seed, QWidget *parent)
{
    return RunPicker(seed, parent, [](QWidget *p) { return new frm客戶輔助視窗_送貨(p); });
}

frm速查_送貨::frm速查_送貨(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm速查_送貨"));
    setWindowTitle(QStringLiteral("速查"));
    auto *outer = new QVBoxLayout(this);
    auto *Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *boxes = new QVBoxLayout(Frame1);
    auto addBox = [&](const QString &label, const QString &name, int maxLength) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(label, Frame1));
        auto *box = new QLineEdit(Frame1);
        box->setObjectName(name);
        box->setMaxLength(maxLength);
        SelectAllOnFocus(box);
        line->addWidget(box, 1);
        boxes->addLayout(line);
        return box;
    };
    txt送貨單號 = addBox(QStringLiteral("送貨單號:"), QStringLiteral("txt送貨單號"), 10);
    txt工單單號 = addBox(QStringLiteral("工單單號:"), QStringLiteral("txt工單單號"), 9);
    AttachUpperKey(txt工單單號);
    ExcludeFromEnterAsTab(txt工單單號);
    outer->addWidget(Frame1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    scmd確定 = new QPushButton(QStringLiteral(" 確 定"), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(QStringLiteral(" 取 消     "), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    for (QPushButton *b : {scmd確定, scmd取消}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
        // would then click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    setTabOrder(txt送貨單號, txt工單單號);
    connect(scmd確定, &QPushButton::clicked, this, [this] { Ok(); });
    connect(scmd取消, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in this last box confirms the dialog, which is why the box is left out of the
    // Enter-as-Tab handling both above and below.
    connect(txt工單單號, &QLineEdit::returnPressed, this, [this] { Ok(); });
    InstallEnterAsTab(this, {txt工單單號});

    ClearFormControls(this);
    CenterForm(this);
    // Cancel and the close box leave both empty: nothing to look for.
    shared().HandoffNumber.clear();
    shared().HandoffText.clear();
}

// HandoffNumber carries the work-order number and HandoffText the delivery number; readers must
// keep to that pairing. Two empty boxes are accepted as well, and the caller then sees nothing to
// look for.
void frm速查_送貨::Ok()
{
    shared().HandoffNumber = vb::Trim(txt工單單號->text());
    shared().HandoffText = vb::Trim(txt送貨單號->text());
    accept();
}

bool AskQuickFindDelivery(QWidget *parent)
{
    frm速查_送貨 dialog(parent);
    showModal(&dialog);
    // The dialog's result code is not needed: after a cancel both values are still empty from the
    // constructor.
    return !shared().HandoffText.isEmpty() || !shared().HandoffNumber.isEmpty();
}

namespace deliveries {

std::optional<QString> quickFind(const QString &deliveryNumber, const QString &orderNumber)
{
    if (deliveryNumber.isEmpty() && orderNumber.isEmpty())
        return std::nullopt;
    const QString joined = QStringLiteral(
        "select 送貨資料.送貨單號 from \"送貨資料\" inner join \"送貨明細資料\" "
        "on 送貨資料.送貨單號 = 送貨明細資料.送貨單號 ");
    QString sql;
    QVariantList params;
    // A delivery number alone is looked up without the join, so a note that has no lines is found
    // too.
    if (orderNumber.isEmpty()) {
        sql = QStringLiteral("select 送貨資料.送貨單號 from \"送貨資料\" where 送貨單號 = ?");
        params = {deliveryNumber};
    } else if (deliveryNumber.isEmpty()) {
        sql = joined + QStringLiteral("where 送貨明細資料.工單單號 = ?");
        params = {orderNumber};
    } else {
        sql = joined + QStringLiteral("where 送貨資料.送貨單號 = ? And 送貨明細資料.工單單號 = ?");
        params = {deliveryNumber, orderNumber};
    }
    db::Connection c;
    // The join gives one row for each matching line, so a note with three lines of the order would
    // come back three times; one row is enough.
    const QVariant found = c.scalar(sql + QStringLiteral(" limit 1"), params);
    if (!found.isValid())
        return std::nullopt;
    return vb::Trim(found.toString());
}

}  // namespace deliveries
