// Every column a form names exists in the database as the schema builds it,
// so a misspelt column fails here instead of showing an empty box or list.

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "invoices/register_invoices.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "core/main_form.h"
#include "core/picker_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "masters/bank_picker.h"
#include "masters/customer_picker.h"
#include "masters/die_picker.h"
#include "masters/employee_picker.h"
#include "masters/material_picker.h"
#include "masters/phrase_picker.h"
#include "masters/product_picker.h"
#include "masters/register_masters.h"
#include "masters/subject_picker.h"
#include "masters/vendor_picker.h"
#include "platform/db/db.h"
#include "sales/delivery_pickers.h"
#include "sales/workorder_pickers.h"
#include "stock/register_stock.h"
#include "stock/stock_order_picker.h"
#include "tests/support/support.h"

namespace {

class FormColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        RegisterMastersForms();
        RegisterAdminForms();
        RegisterSalesForms();
        RegisterStockForms();
        RegisterInvoicesForms();
        RegisterPurchasingForms();
        RegisterAccountsForms();
    }
    void TearDown() override
    {
        resetWorkFormRegistry();
        resetSharedValues();
    }

    // Column names (lower case, as the engines match them) of every table and view.
    static QMap<QString, QSet<QString>> schemaColumns()
    {
        QMap<QString, QSet<QString>> columns;
        for (const QString &table : tablesAndViews())
            for (const QString &column : columnsOf(table))
                columns[table.toLower()] << column.toLower();
        return columns;
    }

    // Every record form the main window opens.
    static std::vector<RecordForm *> recordForms()
    {
        std::vector<RecordForm *> forms;
        for (const TileInfo &t : mainWindowTiles())
            if (t.form && isWorkFormRegistered(QString::fromUtf8(t.form)))
                if (auto *f = qobject_cast<RecordForm *>(workFormInstance(QString::fromUtf8(t.form))))
                    forms.push_back(f);
        return forms;
    }

    TempDataFolder data;
    MessageRecorder messages;
};

} // namespace

TEST_F(FormColumns, RecordFieldsAndQueryOptionsNameColumnsOfTheFormsTable)
{
    const QMap<QString, QSet<QString>> schema = schemaColumns();
    const std::vector<RecordForm *> forms = recordForms();
    EXPECT_GE(forms.size(), 5u) << "customers, vendors, employees, phrases and memos at least";
    for (RecordForm *form : forms) {
        const RecordFormSpec &def = form->definition();
        SCOPED_TRACE(def.formName.toStdString());
        ASSERT_TRUE(schema.contains(def.table.toLower())) << "table " << def.table.toStdString();
        const QSet<QString> &columns = schema[def.table.toLower()];
        for (const RecordField &f : def.fields)
            if (!f.column.isEmpty()) {
                EXPECT_TRUE(columns.contains(f.column.toLower()))
                    << f.box.toStdString() << " shows " << f.column.toStdString();
            }
        for (const QueryOption &o : def.queryOptions)
            if (!o.column.isEmpty()) {
                EXPECT_TRUE(columns.contains(o.column.toLower()))
                    << o.caption.toStdString() << " searches " << o.column.toStdString();
            }
    }
}

TEST_F(FormColumns, EveryQueryListRunsUnderEveryCondition)
{
    for (RecordForm *form : recordForms()) {
        SCOPED_TRACE(form->definition().formName.toStdString());
        for (int o = 0; o < int(form->definition().queryOptions.size()); ++o) {
            form->SetQueryOption(o);
            form->RunQuery();
            EXPECT_TRUE(messages.shown().empty())
                << "condition " << o << ": " << messages.last().toStdString() << "\n"
                << form->QueryStatement.sql.toStdString();
            messages.clear();
        }
    }
}

TEST_F(FormColumns, EveryPickerStatementCompiles)
{
    const PickerDefinition pickers[] = {CustomerPickerDefinition(), VendorPickerDefinition(),
                                        EmployeePickerDefinition(), PhrasePickerDefinition(),
                                        ProductPickerDefinition(), DiePickerDefinition(),
                                        MaterialPickerDefinition(),
                                        ExtraChargePickerDefinition(), DeliveryOrderPickerDefinition(),
                                        StockOrderPickerDefinition(), DeliveryCustomerPickerDefinition(),
                                        BankPickerDefinition(),       SubjectPickerDefinition(),
                                        PurchaseLinePickerDefinition()};
    db::Connection c;
    for (const PickerDefinition &p : pickers) {
        SCOPED_TRACE(p.formName.toStdString());
        QStringList statements{p.listSql, p.fallbackSql};
        shared().CallerMode = QStringLiteral("客戶");  // every step of a cascade
        if (p.searchSteps)
            for (const QString &seed : {QStringLiteral("x"), kDirectDeliverySeed})
                for (const db::Statement &q : p.searchSteps(seed))
                    statements << q.sql;
        for (const QString &sql : statements) {
            if (sql.isEmpty())
                continue;
            QString why;
            EXPECT_TRUE(c.prepares(sql, &why)) << why.toStdString() << "\n" << sql.toStdString();
        }
    }
}
