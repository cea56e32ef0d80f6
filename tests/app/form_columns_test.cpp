// Every column a form names exists in the database as the schema builds it,
// so a misspelt column fails here instead of showing an empty box or list;
// and every list orders by what it says it orders by.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include "accounts/register_accounts.h"
#include "accounts/writeoff_pickers.h"
#include "admin/register_admin_forms.h"
#include "invoices/invoice_tracks.h"
#include "invoices/register_invoices.h"
#include "purchasing/purchase_line_picker.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "core/main_form.h"
#include "core/picker_form.h"
#include "core/record_form.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "masters/bank_picker.h"
#include "masters/customer_picker.h"
#include "masters/die_picker.h"
#include "masters/die_store.h"
#include "masters/employee_picker.h"
#include "masters/material_picker.h"
#include "masters/phrase_picker.h"
#include "masters/product_picker.h"
#include "masters/register_masters.h"
#include "masters/subject_picker.h"
#include "masters/vendor_picker.h"
#include "platform/db/db.h"
#include "platform/db/rows_after.h"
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

// Every picker the forms open.
std::vector<PickerDefinition> allPickers()
{
    return {CustomerPickerDefinition(),    VendorPickerDefinition(),
            EmployeePickerDefinition(),    PhrasePickerDefinition(),
            ProductPickerDefinition(),     DiePickerDefinition(),
            MaterialPickerDefinition(),    ExtraChargePickerDefinition(),
            DeliveryOrderPickerDefinition(), StockOrderPickerDefinition(),
            DeliveryCustomerPickerDefinition(), BankPickerDefinition(),
            SubjectPickerDefinition(),     PurchaseLinePickerDefinition(),
            TrackPickerDefinition(),       OpenPartyPickerDefinition(writeoffs::Side::Receivable),
            OpenPartyPickerDefinition(writeoffs::Side::Payable)};
}

// A few rows in every table, made from each column's name and type: codes
// of mixed case that every table shares (so a join finds its rows), three
// rows a code (ties in every column but a row's key), dates of two days,
// Nulls now and then where a column takes them. A table of lines (a 序)
// has three lines for each of the first three codes: the fourth code's
// documents have none.
void fillEveryTable()
{
    const QStringList codes{"A1", "b2", "C3", "d4"};
    db::Connection c;
    db::Transaction t(c);
    for (const QString &table : c.tables()) {
        const std::vector<db::ColumnInfo> columns = c.columns(table);
        const bool lines = std::any_of(columns.begin(), columns.end(),
                                       [](const db::ColumnInfo &k) { return k.name == QStringLiteral("序"); });
        for (int i = 0; i < 12; ++i) {
            const int code = i / 3;
            if (lines && code == 3)
                break;
            QStringList names, marks;
            QVariantList values;
            for (const db::ColumnInfo &k : columns) {
                const QString type = k.type.toLower();
                QVariant v;
                if (k.name == QStringLiteral("序"))
                    v = i % 3 + 1;
                else if (type.contains(QLatin1String("int")) || type.contains(QLatin1String("real"))
                         || type.contains(QLatin1String("numeric")) || type.contains(QLatin1String("double")))
                    v = i % 3;
                else if (type.contains(QLatin1String("blob")) || type.contains(QLatin1String("bytea"))
                         || type.contains(QLatin1String("bool")) || type.contains(QLatin1String("time")))
                    continue;
                else if (k.name.endsWith(QStringLiteral("日期")))
                    v = i % 2 ? TodayRoc() : RocDaysAgo30();
                else if (!k.required && i % 4 == 3)
                    v = QVariant();
                else
                    v = codes[code];
                names << QStringLiteral("\"%1\"").arg(k.name);
                marks << QStringLiteral("?");
                values << v;
            }
            if (names.isEmpty())
                break;
            try {
                c.execute(QStringLiteral("insert into \"%1\" (%2) values (%3)")
                              .arg(table, names.join(','), marks.join(',')),
                          values, db::Refusal::Handled);
            } catch (const DbError &e) {
                // A key taken (the same code again), a check: the row stays out.
                if (!e.refusesRow())
                    throw;
            }
        }
    }
    t.commit();
}

// Each row of a list's statement comes right after the one before it in the
// order the statement says it has (db::Statement::order): read on from a
// row, the statement gives the next one first, so the list orders by those
// columns, each its way, its Nulls where they stand, and no two rows are
// equal in them, and it names each of those columns alone. A record's rows
// (its key) stand together.
void expectOrderedAsDeclared(const db::Statement &list)
{
    SCOPED_TRACE(list.sql.toStdString());
    ASSERT_FALSE(list.order.isEmpty()) << "no order named";
    const CellRows rows = db::selectCells(list.sql, list.params);
    // Read on by its order columns' names: each names one column.
    const QString fault = db::orderFault(list, rows.columns());
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    std::vector<int> all;
    for (int c = 0; c < rows.columnCount(); ++c)
        all.push_back(c);
    const db::Driver &driver = db::currentDriver();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const db::Statement after = driver.rowsAfter(list, rows, r, 1);
        const CellRows next = db::selectCells(after.sql, after.params);
        if (r + 1 == rows.rowCount()) {
            EXPECT_EQ(next.rowCount(), 0) << "after the last row";
            continue;
        }
        ASSERT_EQ(next.rowCount(), 1) << "after row " << r;
        EXPECT_TRUE(db::sameCells(all, next, 0, rows, r + 1))
            << "after row " << r << " (" << rows.value(r, rows.columnCount() - 1).toString().toStdString()
            << ") comes " << next.value(0, next.columnCount() - 1).toString().toStdString() << ", not "
            << rows.value(r + 1, rows.columnCount() - 1).toString().toStdString();
    }
    const std::vector<int> key = db::columnsOf(list.keyColumns, rows.columnCount());
    for (int r = 1; r < rows.rowCount(); ++r)
        if (!db::sameCells(key, rows, r, rows, r - 1)) {
            for (int q = 0; q < r - 1; ++q)
                ASSERT_FALSE(db::sameCells(key, rows, r, rows, q)) << "a record's rows apart: " << r;
        }
}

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
    db::Connection c;
    for (const PickerDefinition &p : allPickers()) {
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

TEST_F(FormColumns, EveryQueryListAndPickerOrdersAsItSaysAndTotally)
{
    fillEveryTable();
    for (RecordForm *form : recordForms()) {
        SCOPED_TRACE(form->definition().formName.toStdString());
        // Every sort a form offers, under every condition, nothing typed
        // and over every date.
        QList<QRadioButton *> sorts;
        for (QRadioButton *b : form->findChildren<QRadioButton *>())
            if (b->objectName().startsWith(QStringLiteral("opt排序")))
                sorts << b;
        for (int s = 0; s < std::max<qsizetype>(1, sorts.size()); ++s) {
            if (!sorts.isEmpty())
                sorts[s]->setChecked(true);
            for (int o = 0; o < int(form->definition().queryOptions.size()); ++o) {
                form->SetQueryOption(o);
                if (form->txt查詢日期[0]) {
                    form->txt查詢日期[0]->setText(QString());
                    form->txt查詢日期[1]->setText(QStringLiteral("9999999"));
                }
                form->RunQuery();
                ASSERT_TRUE(messages.shown().empty()) << messages.last().toStdString();
                expectOrderedAsDeclared(form->QueryStatement);
            }
        }
    }
    shared().CallerMode = QStringLiteral("客戶");  // every step of a cascade
    shared().ProductPickerCustomer = QStringLiteral("A1");
    for (const PickerDefinition &p : allPickers()) {
        SCOPED_TRACE(p.formName.toStdString());
        for (const QString &seed : {QString(), QStringLiteral("A1")}) {
            std::vector<db::Statement> lists;
            if (p.searchSteps)
                lists = p.searchSteps(seed);
            for (const QString &sql : {p.listSql, p.fallbackSql})
                if (!sql.isEmpty())
                    lists.push_back({sql, QVariantList(sql.count(QLatin1Char('?')), QVariant(seed)), p.shortList, {0}, p.order});
            // The die picker's list by its filter boxes.
            if (p.formName == DiePickerDefinition().formName)
                lists.push_back(dies::pickerStatement(dies::Conditions{}));
            for (db::Statement &list : lists) {
                if (list.keyColumns.isEmpty())
                    list.keyColumns = {0};
                expectOrderedAsDeclared(list);
            }
        }
    }
}
