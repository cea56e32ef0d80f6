/*
 * Sets up each test with every folder's work forms registered, and supplies the helpers that list,
 * open and fill them. A test derives from the fixture, calls storeOneRecordOfEach if it needs
 * data, then opens forms by name and reads what they said from messages. The list of record forms
 * is taken from the main window's tiles, so a table of cases can be checked against it and a form
 * added later shows up as lacking a case. Listing the forms destroys the open ones, so it has to
 * come before a test opens its own.
 */
#pragma once
// A test over every work form the main window opens: each folder registers
// its forms on a fresh data folder, and the forms made are destroyed after.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstddef>
#include <ostream>
#include <vector>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "core/main_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "invoices/register_invoices.h"
#include "masters/register_masters.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "tests/support/support.h"

// A box of each record form that the clerk types into, on the one record
// storeOneRecordOfEach stores in its table.
struct TypedIntoRecord {
    const char *form;
    // Must equal the key that storeOneRecordOfEach gives the row in the form's table; change the
    // two together.
    const char *key;     // the stored record
    const char *column;  // the box's column
    // Differs from what the stored row holds in that column, so typing it is a real change: 對象 is
    // stored as 全體 and typed as all. For a date it is another valid day, 1151209 against the
    // stored 1151201.
    const char *typed;
};
// A case named by its form in the tests' output.
inline void PrintTo(const TypedIntoRecord &r, std::ostream *os) { *os << r.form; }

// Inline, so that several test files can include the header and share one definition.
inline const TypedIntoRecord kTypedIntoEveryRecordForm[] = {
    {"frm客戶管理系統", "A01", "備註", "memo"},
    {"frm廠商管理系統", "V01", "備註", "memo"},
    {"frm員工管理系統", "E01", "通訊地址", "addr"},
    {"frm片語基本資料", "01-001", "內容", "roll"},
    {"frm備忘錄及公告", "115120101", "對象", "all"},
    {"frm產品管理系統", "A01-0001", "產品說明1", "memo"},
    {"frm刀模管理系統", "R001", "說明", "oval"},
    {"frm銀行基本資料", "004", "戶名", "shop"},
    {"frm科目管理系統", "101", "科目", "ink"},
    {"frm物料管理系統", "1151201001", "說明1", "memo"},
    {"frm報價作業系統1", "115120001", "聯絡人", "Lin"},
    {"frm訂單作業系統", "115120001", "品名", "label"},
    {"frm送貨作業系統", "115120001", "備註1", "memo"},
    {"frm入庫作業系統", "115120001", "備註", "memo"},
    {"frm出庫作業系統", "115120001", "備註", "memo"},
    {"frm採購作業系統", "1151200001", "傳真號碼", "02-1"},
    {"frm物料入庫作業", "1151200001", "備註", "memo"},
    {"frm物料出庫作業", "1151200001", "備註", "memo"},
    {"frm發票列印作業", "AB12345678", "備註1", "memo"},
    {"frm客戶發票登錄", "AC00000001", "說明", "memo"},
    {"frm廠商發票登錄", "AD00000001", "說明", "memo"},
    {"frm收款銷帳作業", "1151201001", "備註", "memo"},
    {"frm付款銷帳作業", "1151201001", "備註", "memo"},
    {"frm間接費用管理", "1151201001", "日期", "1151209"},
    {"frm間接收入管理", "1151201001", "日期", "1151209"},
};

// Base for tests that run over the registered forms. The helpers are static and work on the
// registry and the database, not on members of the fixture.
class EveryFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared values and the registry outlive a single test, so both are cleared before the
        // forms are registered, whatever ran earlier in the same process.
        resetSharedValues();
        resetWorkFormRegistry();
        // A folder left out of these calls makes no test fail by itself: recordFormNames skips
        // tiles whose form is not registered, so its forms would silently go untested.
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
        // Forms go first, while the registry, the shared values and the data folder they may still
        // use are in place. The folder is a member and outlasts TearDown.
        destroyWorkForms();
        resetWorkFormRegistry();
        resetSharedValues();
    }

    // The record forms the main window's tiles open.
    static QStringList recordFormNames()
    {
        // Whether a name is a record form is known only from an instance, so each registered tile
        // form is made, tested by its type and destroyed again.
        QStringList names;
        for (const TileInfo &t : mainWindowTiles())
            if (t.form && isWorkFormRegistered(QString::fromUtf8(t.form))
                && qobject_cast<RecordForm *>(workFormInstance(QString::fromUtf8(t.form))))
                names << QString::fromUtf8(t.form);
        // Destroys the work forms a caller already had open as well, not just those made in the
        // loop.
        destroyWorkForms();
        // Two tiles may open the same form; the first place in the tiles' order is kept.
        names.removeDuplicates();
        return names;
    }
    // Every record form has a case of a table of cases over them.
    template <class Case, size_t N>
    static void expectACaseForEveryRecordForm(const Case (&cases)[N])
    {
        // Checks one way: a record form without a case fails, but a case naming some other form is
        // not reported. Several cases for one form are fine, as when each tries a different
        // option.
        QStringList covered;
        for (const Case &c : cases)
            covered << QString::fromUtf8(c.form);
        for (const QString &name : recordFormNames())
            EXPECT_TRUE(covered.contains(name)) << name.toStdString() << " has no case";
    }
    // The column a form's key box shows.
    static QString keyColumn(const RecordFormSpec &form)
    {
        // The spec names the key by its box, so the column is found through the field that has
        // that box; empty when no field does.
        for (const RecordField &f : form.fields)
            if (f.box == form.keyBox)
                return f.column;
        return QString();
    }
    // A record form by its name, shown and activated as the main window
    // opens it; none where the name is no record form's.
    static QPointer<RecordForm> openRecordForm(const char *name)
    {
        // The cast gives null for a work form of another kind, and that instance stays until
        // destroyWorkForms. The QPointer also turns null if the form is deleted while it
        // activates, so callers test the result.
        QPointer<RecordForm> f = qobject_cast<RecordForm *>(workFormInstance(QString::fromUtf8(name)));
        if (f) {
            showActive(f);
            f->FirstActivation();
        }
        return f;
    }
    // The box of the record panel that shows `column`.
    static QLineEdit *boxOf(RecordForm *f, const QString &column)
    {
        // Where two fields show the same column, the first in the definition wins; null when none
        // shows it.
        for (const RecordField &field : f->definition().fields)
            if (field.column == column)
                return f->box(field.box);
        return nullptr;
    }

    // One record in each table a form shows, with what its save checks.
    static void storeOneRecordOfEach()
    {
        // Values pair with columns by position, so both lists must have the same length and order.
        struct Row {
            const char *table;
            QStringList columns;
            QVariantList values;
        };
        // A date as the tables keep it: year 115, month 12, day 01, seven digits without
        // separators. The invoice's 建檔日期 below is written with dashes instead.
        const QString day = QStringLiteral("1151201");
        // Masters come first and documents reuse their codes, such as A01, V01 and A01-0001, so
        // look-ups from a document find a row. Each line row follows its document and repeats its
        // number with 序 1. Changing a code here means changing it in the rows that refer to it and
        // in kTypedIntoEveryRecordForm.
        const std::vector<Row> rows = {
            {"客戶資料", {"客戶代號", "客戶簡稱", "客戶全銜", "發票稅率", "統一編號"}, {"A01", "大華", "大華印刷", 5, "12345678"}},
            {"廠商資料", {"廠商代號", "廠商簡稱", "廠商全銜", "發票稅率"}, {"V01", "永豐", "永豐紙業", 5}},
            {"員工資料", {"員工代號", "員工姓名"}, {"E01", "王小明"}},
            {"片語資料", {"代號", "類別", "內容"}, {"01-001", "01-單位", "張"}},
            {"備忘錄", {"代號", "日期", "對象"}, {"115120101", day, "全體"}},
            {"產品資料", {"產品代號", "客戶代號", "客戶簡稱", "產品名稱", "庫存"}, {"A01-0001", "A01", "大華", "貼紙", "100"}},
            {"刀模資料", {"刀模編號", "說明"}, {"R001", "圓形"}},
            {"銀行資料", {"銀行代號", "銀行名稱"}, {"004", "台灣銀行"}},
            {"科目資料", {"代號", "科目"}, {"101", "文具"}},
            {"物料資料", {"物料號碼", "物料代號", "物料名稱", "規格", "庫存"}, {"1151201001", "PP", "紙", "A4", "100"}},
            {"報價資料", {"報價單號", "報價日期", "客戶代號", "成交"}, {"115120001", day, "A01", "N"}},
            {"報價明細", {"報價單號", "序", "項目", "數量", "單價", "小計"}, {"115120001", 1, "貼紙", 1, 10, 10}},
            {"訂單資料", {"工單單號", "異動日期", "客戶代號", "品名", "送清"}, {"115120001", day, "A01", "貼紙", "N"}},
            {"送貨資料", {"送貨單號", "送貨日期", "客戶代號", "請款年月"}, {"115120001", day, "A01", "11512"}},
            {"送貨明細資料", {"送貨單號", "序", "印件代號", "印件名稱", "數量", "送清"},
             {"115120001", 1, "A01-0001", "貼紙", 13, "N"}},
            {"產品入庫資料", {"入庫單號", "入庫日期", "產品代號", "入庫數量"}, {"115120001", day, "A01-0001", 1}},
            {"產品出庫資料", {"出庫單號", "出庫日期", "產品代號", "出庫數量"}, {"115120001", day, "A01-0001", 1}},
            {"採購資料", {"採購單號", "採購日期", "廠商代號", "廠商簡稱"}, {"1151200001", day, "V01", "永豐"}},
            {"採購明細資料", {"採購單號", "序", "物料代號", "規格", "數量"}, {"1151200001", 1, "PP", "A4", 1}},
            {"物料入庫資料", {"入庫單號", "入庫日期", "單別"}, {"1151200001", day, "盤盈"}},
            {"物料入庫明細", {"入庫單號", "序", "物料代號", "規格", "數量"}, {"1151200001", 1, "PP", "A4", 1}},
            {"物料出庫資料", {"出庫單號", "出庫日期", "單別"}, {"1151200001", day, "領料"}},
            {"物料出庫明細", {"出庫單號", "序", "物料代號", "規格", "數量"}, {"1151200001", 1, "PP", "A4", 1}},
            {"發票列印作業", {"發票號碼", "建檔日期", "發票月份", "客戶代號", "統一編號", "課稅別", "作廢", "列印"},
             {"AB12345678", "115-12-01", "11512", "A01", "12345678", "應稅", "N", "N"}},
            {"發票明細", {"發票號碼", "序", "發票品名", "數量", "單價", "金額"}, {"AB12345678", 1, "貼紙", 1, 10, 10}},
            {"客戶發票登錄", {"發票號碼", "發票日期", "客戶代號", "客戶簡稱"}, {"AC00000001", day, "A01", "大華"}},
            {"廠商發票登錄", {"發票號碼", "發票日期", "廠商代號", "廠商簡稱"}, {"AD00000001", day, "V01", "永豐"}},
            {"收款銷帳資料", {"銷帳單號", "日期", "客戶代號"}, {"1151201001", day, "A01"}},
            {"付款銷帳資料", {"付款單號", "日期", "廠商代號"}, {"1151201001", day, "V01"}},
            {"間接費用資料", {"單號", "日期"}, {"1151201001", day}},
            {"間接費用明細", {"單號", "序", "科目", "金額"}, {"1151201001", 1, "文具", 100}},
            {"間接收入資料", {"單號", "日期"}, {"1151201001", day}},
            {"間接收入明細", {"單號", "序", "科目", "金額"}, {"1151201001", 1, "文具", 100}},
        };
        for (const Row &r : rows) {
            // Names the table in a failure reported from within insertRow, which would otherwise
            // not tell which row was refused.
            SCOPED_TRACE(r.table);
            insertRow(QString::fromUtf8(r.table), r.columns, r.values);
        }
    }

    // Built before SetUp runs and, being declared ahead of messages, destroyed last.
    TempDataFolder data;
    // Collects the message boxes the forms raise and supplies the answers, so a test runs without
    // a user to click them.
    MessageRecorder messages;
};
