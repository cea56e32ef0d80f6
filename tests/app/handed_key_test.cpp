// A customer code handed to the customer form by the quotation's and the
// invoice's 客戶 buttons: a customer form the press opens shows that
// customer; one open before only comes to the front, on its own record, and
// the code is not left for the next form that reads a handed key (a die
// named like the customer).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <functional>

#include "core/main_form.h"
#include "core/permissions.h"
#include "core/record_form.h"
#include "invoices/invoice_form.h"
#include "sales/quotation_form.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

class HandedKey : public EveryFormTest {
protected:
    void SetUp() override
    {
        EveryFormTest::SetUp();
        shared().DetailRights[grp基本資料] = AdministratorRights();
        storeOneRecordOfEach();
        // The newest customer is not the one handed; a die carries its code.
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱")}, {S("B02"), S("永和")});
        insertRow(S("刀模資料"), {S("刀模編號"), S("說明")}, {S("A01"), S("方形")});
    }
    static RecordForm *opened(const char *form, const char *key = nullptr)
    {
        auto *f = qobject_cast<RecordForm *>(workFormInstance(S(form)));
        if (!f)
            return nullptr;
        showActive(f);
        f->FirstActivation();
        if (key)
            f->ShowForEdit(S(key));
        return f;
    }
};

}  // namespace

TEST_F(HandedKey, TakenByACustomerFormTheButtonOpensAndLeftForNoOtherForm)
{
    const struct {
        const char *what;
        std::function<void()> press;
    } buttons[] = {
        {"quotation",
         [] {
             auto *q = dynamic_cast<frm報價作業系統1 *>(opened("frm報價作業系統1", "115120001"));
             ASSERT_TRUE(q);
             q->Toolbar2Click(S("客戶"));
         }},
        {"invoice",
         [] {
             auto *i = dynamic_cast<frm發票列印作業 *>(opened("frm發票列印作業", "AB12345678"));
             ASSERT_TRUE(i);
             i->OpenCustomerForm();
         }},
    };
    for (const auto &b : buttons) {
        for (const bool openBefore : {false, true}) {
            SCOPED_TRACE(std::string(b.what) + (openBefore ? ", customer form open before" : ""));
            if (openBefore) {
                RecordForm *customers = opened("frm客戶管理系統");
                ASSERT_TRUE(customers);
                ASSERT_EQ(customers->CurrentCode(), S("B02"));
            }
            b.press();
            QApplication::processEvents();
            QPointer<RecordForm> customers = qobject_cast<RecordForm *>(existingWorkForm(S("frm客戶管理系統")));
            ASSERT_TRUE(customers);
            EXPECT_EQ(customers->CurrentCode(), openBefore ? S("B02") : S("A01"));
            EXPECT_EQ(shared().OpenWithKey, QString());

            RecordForm *dies = opened("frm刀模管理系統");
            ASSERT_TRUE(dies);
            QApplication::processEvents();
            EXPECT_EQ(dies->CurrentCode(), S("R001")) << messages.said();
            destroyWorkForms();
        }
    }
}
