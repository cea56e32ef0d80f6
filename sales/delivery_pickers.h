#pragma once
// The delivery form's customer picker and its quick look-up of a note.
//
// frm客戶輔助視窗_送貨 lists the customers that have at least one work order,
// those whose code or short name starts with the seed (every such customer
// when none does); the seed "直接送貨" lists every customer, for a delivery
// made without a work order. A pick fills PickedRow elements 0 to 13 as the
// general customer picker does (CustomerPick): code, short name, telephone,
// fax, contact, tax rate, unified business number, closing day, mailing
// address, delivery addresses 1-3, salesman code and salesman name.
//
// frm速查_送貨 asks for a delivery number, a work-order number or both and
// hands them back in HandoffText and HandoffNumber (both empty: nothing to
// look for); deliveries::quickFind finds the note they name.

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

#include "core/picker_form.h"

class QLineEdit;
class QPushButton;

// The seed that lists every customer.
inline const QString kDirectDeliverySeed = QStringLiteral("直接送貨");

class frm客戶輔助視窗_送貨 : public PickerForm {
public:
    explicit frm客戶輔助視窗_送貨(QWidget *parent = nullptr);
    void LoadDeliveryCustomerPickerList(const QString &seed) { LoadPickerList(seed); }
};

PickerDefinition DeliveryCustomerPickerDefinition();
std::vector<db::Statement> DeliveryCustomerPickerSearches(const QString &seed);

// Sets PickerSeed (untrimmed: the callers trim), shows a fresh picker
// modally; true when a customer was chosen.
bool PickDeliveryCustomer(const QString &seed, QWidget *parent = nullptr);

class frm速查_送貨 : public QDialog {
public:
    explicit frm速查_送貨(QWidget *parent = nullptr);

    QLineEdit *txt送貨單號 = nullptr;
    QLineEdit *txt工單單號 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

private:
    void Ok();
};

// Shows the quick look-up dialog modally; true when a number was given
// (HandoffText, HandoffNumber hold the trimmed numbers).
bool AskQuickFindDelivery(QWidget *parent = nullptr);

namespace deliveries {

inline const QString kQuickFindNotFound = QStringLiteral("找不到資料!");
inline const QString kQuickFindErrorTitle = QStringLiteral("速查錯誤");

// The note with this number, or a note with a line of this work order, or
// the note with this number that has a line of it (either may be empty, not
// both). Numbers match exactly. Among several notes delivering the order,
// any one. None when nothing matches.
std::optional<QString> quickFind(const QString &deliveryNumber, const QString &orderNumber);

}  // namespace deliveries
