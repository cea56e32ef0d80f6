// The program as the staff use it: the pieces the start-up wires together
// (login, user rights, the main window and the forms it opens, the company
// record, the customer, product and material masters, their printouts and pickers, the finished goods
// received and issued, a delivery note and its invoice) driven one after the other on one database.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "admin/company_store.h"
#include "admin/register_admin_forms.h"
#include "admin/user_store.h"
#include "core/login_form.h"
#include "core/main_form.h"
#include "core/picked_row.h"
#include "core/record_picture.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "invoices/invoice_form.h"
#include "invoices/register_invoices.h"
#include "masters/customer_form.h"
#include "masters/customer_picker.h"
#include "masters/customer_roster_reports.h"
#include "masters/customer_store.h"
#include "masters/employee_picker.h"
#include "masters/material_form.h"
#include "masters/material_picker.h"
#include "masters/product_form.h"
#include "masters/product_picker.h"
#include "masters/register_masters.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"
#include "platform/report/preview.h"
#include "platform/ui/toolbar.h"
#include "sales/delivery_form.h"
#include "sales/delivery_store.h"
#include "sales/register_sales.h"
#include "stock/finished_goods_form.h"
#include "stock/register_stock.h"
#include "tests/support/support.h"

namespace {

// A fixture that drives the program's real windows on a database of the test's own and then checks
// the result in the tables. A test that goes through the main window first logs in, registers its
// group's forms, shows the window and only then clicks a tile. Typed and clicked input passes
// through the forms to the stores, and cell, countRows or joinedRows read back what was stored.
// The login, the form registry, the company name and the fixed date are shared by the whole
// process, so they are reset around each test.
class Workflow : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        resetWorkFormRegistry();
        // 3 May 2024 is 1130503 in the ROC calendar (2024 - 1911 = 113). Numbers the tests expect
        // are built from it, such as material 1130503001 and issue 113050001, so another date here
        // breaks those checks.
        setTodayForTests(QDate(2024, 5, 3));
    }
    // Runs while the database member still exists, since gtest destroys the fixture object after
    // TearDown. The registry, date and shared values outlive the fixture and would otherwise reach
    // the next test.
    void TearDown() override
    {
        resetWorkFormRegistry();
        setTodayForTests(QDate());
        resetSharedValues();
    }

    static void click(QWidget *w)
    {
        // A fatal assertion leaves only the function it stands in. A null widget therefore ends
        // this click, not the test, and the caller still has to check that the click had its
        // effect.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // The work form a tile of the main window's group opens, first activated;
    // null when the tile opened none.
    template <class Form>
    static Form *openFromTile(frm主畫面 &w, QWidget *group, const char *tile, const char *form)
    {
        // The group's button comes first because it brings up the panel on which the group's tiles
        // lie.
        click(group);
        click(w.tile(QString::fromUtf8(tile)));
        // The cast gives null both when no form is registered as open under this name and when the
        // open one is of another class, so a caller's single null check covers both.
        auto *f = dynamic_cast<Form *>(existingWorkForm(QString::fromUtf8(form)));
        // Activation is called here by hand, so what the form says on opening, such as that its
        // table is empty, has been said when the helper returns. A MessageRecorder must therefore
        // exist before the call.
        if (f)
            f->FirstActivation();
        return f;
    }
    // The query panel under condition `option` finds one record by `text`,
    // which then opens on the record panel.
    static void openTheOneFound(RecordForm *f, int option, const char *text)
    {
        // The option counts from 0 and its meaning belongs to the form: 1 searches the issue form
        // by product, 3 the receipt form by work order.
        f->ToolbarClick(QStringLiteral("search"));
        f->CallUpConditions();
        f->sopt查詢條件[size_t(option)]->click();
        f->txt查詢內容->setText(QString::fromUtf8(text));
        f->ConfirmConditions();
        // With several rows the button below could open a record other than the one meant, and
        // with none there is nothing to open. The failure leaves only this helper, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(f->MSHFlexGrid1->rowCount(), 1);
        f->scmd看此資料->click();
    }
    // The first administrator 陳經理 named at the first login.
    static void firstAdministratorLogsIn()
    {
        // Works only while no user is stored, because the window asks for a first administrator,
        // with a second password box, just in that case. The dialog goes away at the end, but the
        // rights it put into the shared values stay for the main window.
        frm登入畫面 login;
        login.show();
        typeText(login.cbo名稱->lineEdit(), QStringLiteral("陳經理"));
        QTest::keyClicks(login.txt密碼, "boss-pw");
        QTest::keyClicks(login.txt確認密碼, "boss-pw");
        // Enter in the confirmation box submits the login, so both passwords must have been typed
        // by then.
        QTest::keyClick(login.txt確認密碼, Qt::Key_Return);
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }
    // Takes a form the test built itself, without main window, registry or login, for tests
    // concerned with the form alone.
    static void open(frm客戶管理系統 &f)
    {
        showActive(&f);
        f.FirstActivation();
    }
    static QStringList listed(frm客戶管理系統 &f)
    {
        QStringList codes;
        // Column 7 of the query grid holds the customer code. The codes come back in the order
        // shown, so a comparison checks the sorting as well as the rows found.
        for (int r = 0; r < f.MSHFlexGrid1->rowCount(); ++r)
            codes << f.MSHFlexGrid1->text(r, 7);
        return codes;
    }
    // A null value comes back as an empty string, so this cannot tell a cleared column from an
    // empty one. Where that matters, as for a voided invoice, the tests ask db::scalar for isNull
    // instead.
    static QString cell(const QString &sql, const QVariantList &params = {})
    {
        return db::scalar(sql, params).toString().trimmed();
    }
    // Lays the report out afresh and gives back the distinct headings, with the number of pages
    // through pageCount, which must not be null.
    static QStringList companyNamesOnEveryPage(report::Report &r, int *pageCount)
    {
        const report::Document d = r.layout();
        *pageCount = int(d.pages.size());
        QStringList names;
        for (const report::Page &p : d.pages)
            names << (p.find(QStringLiteral("txt公司名稱")) ? p.find(QStringLiteral("txt公司名稱"))->text
                                                          : QStringLiteral("<none>"));
        // One entry left means the pages agree, however many there are.
        names.removeDuplicates();
        return names;
    }

    // As a member it is made before SetUp and removed after TearDown, so the database is there for
    // the whole of both.
    TempDataFolder data;
};

}  // namespace

// Follows one set of rights from the editor's data through storage and a second login to the
// enabled buttons and the refused tile. The administrator's part must come first, since the clerk
// can only be the second name in the login list.
TEST_F(Workflow, FirstAdministratorGivesAClerkCustomersButNotVendors)
{
    // A new database: the login window asks for the first administrator.
    ASSERT_TRUE(NoUserExists());
    {
        // The block ends the dialog before the main window is made, as the login is over by then
        // in the program too.
        frm登入畫面 login;
        login.show();
        ASSERT_TRUE(login.askingFirstAdministrator());
        typeText(login.cbo名稱->lineEdit(), QStringLiteral("陳經理"));
        QTest::keyClicks(login.txt密碼, "boss-pw");
        QTest::keyClicks(login.txt確認密碼, "boss-pw");
        QTest::keyClick(login.txt確認密碼, Qt::Key_Return);
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }
    ASSERT_TRUE(shared().LoginOk);
    EXPECT_EQ(shared().AdminName, QStringLiteral("陳經理"));
    EXPECT_FALSE(NoUserExists());

    // The start-up's registrations: the administrator reaches the company
    // record and the user list from the maintenance menu.
    RegisterAdminForms();
    RegisterMastersForms();
    {
        frm主畫面 w;
        w.show();
        QApplication::processEvents();
        // A menu is enabled or greyed through its action in the menu bar, so that action is asked
        // and not the menu itself.
        EXPECT_TRUE(w.m維護->menuAction()->isEnabled());
        EXPECT_TRUE(w.m公司資料設定->isEnabled());
        EXPECT_TRUE(w.m系統權限管理->isEnabled());
        EXPECT_TRUE(w.cmd產品管理->isEnabled());
    }

    // The administrator adds a clerk: every function of each group except
    // the vendors of 基本資料 and the whole of 產品管理 and 維護.
    UserSave clerk;
    clerk.name = QStringLiteral("林小姐");
    clerk.password = QStringLiteral("clerk-pw");
    const auto &groups = permissionGroups();
    // Rights are one character per function, in the order of the group's list, 1 for allowed and 0
    // for refused. For the five functions of 基本資料 the string starts as 11111 and becomes 10111
    // once position 1, the vendors, is cleared.
    for (int g = 0; g < kPermissionGroupCount; ++g) {
        const int n = int(groups[size_t(g)].functions.size());
        const bool none = g == grp產品管理 || g == grp維護;
        QString rights(n, none ? QLatin1Char('0') : QLatin1Char('1'));
        if (g == grp基本資料) {
            // Pins the two names before a position is cleared by number; if the list were
            // reordered, the test would otherwise refuse another function. It also proves that the
            // string has a position 1.
            ASSERT_EQ(groups[size_t(g)].functions.value(0), QStringLiteral("客戶管理系統"));
            ASSERT_EQ(groups[size_t(g)].functions.value(1), QStringLiteral("廠商管理系統"));
            rights[1] = QLatin1Char('0');
        }
        // The group's flag and its string are set together, so a refused group has a false flag as
        // well as a string of zeros.
        clerk.groupFlags[size_t(g)] = !none;
        clerk.detailRights[size_t(g)] = rights;
    }
    SaveUser(clerk);

    // Next start: the clerk is listed after the administrator and logs in.
    resetSharedValues();
    {
        frm登入畫面 login;
        login.show();
        ASSERT_FALSE(login.askingFirstAdministrator());
        // Exactly two names, so index 1 below is surely the clerk.
        ASSERT_EQ(login.cbo名稱->count(), 2);
        EXPECT_EQ(login.cbo名稱->itemText(0), QStringLiteral("陳經理"));
        login.cbo名稱->setCurrentIndex(1);
        QTest::keyClicks(login.txt密碼, "clerk-pw");
        QTest::keyClick(login.txt密碼, Qt::Key_Return);
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }
    EXPECT_EQ(shared().CurrentUser, QStringLiteral("林小姐"));
    // Where the administrator's login put the name, a clerk's session holds six asterisks.
    EXPECT_EQ(shared().AdminName, QStringLiteral("******"));
    EXPECT_EQ(shared().GroupLevels[grp基本資料], QStringLiteral("2"));
    // The string written above comes back unchanged: the second character, the vendors, is the 0.
    EXPECT_EQ(shared().DetailRights[grp基本資料], QStringLiteral("10111"));
    // The same password once more, straight through the check.
    EXPECT_EQ(CheckLogin(QStringLiteral("林小姐"), QStringLiteral("clerk-pw")), kLoginOk);
    // The administrator's password is valid, but not under this name, so the check must go by the
    // pair and not by the password alone.
    EXPECT_EQ(CheckLogin(QStringLiteral("林小姐"), QStringLiteral("boss-pw")), kLoginRefused);

    frm主畫面 w;
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.cmd基本資料->isEnabled());
    EXPECT_TRUE(w.cmd訂單作業->isEnabled());
    EXPECT_FALSE(w.cmd產品管理->isEnabled());
    EXPECT_FALSE(w.m維護->menuAction()->isEnabled());

    click(w.cmd基本資料);
    EXPECT_EQ(w.visiblePanel(), w.pic基本資料);
    {
        // Set up before the click, because the form speaks while it opens and a later recorder
        // would miss it.
        MessageRecorder messages;
        click(w.tile(QStringLiteral("img客戶管理系統1")));
        QApplication::processEvents();
        auto *customers = dynamic_cast<frm客戶管理系統 *>(existingWorkForm(QStringLiteral("frm客戶管理系統")));
        ASSERT_NE(customers, nullptr);
        EXPECT_TRUE(customers->isVisible());
        customers->FirstActivation();
        // It opened on the empty customer table.
        EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!"), QStringLiteral("訊息")));
        EXPECT_FALSE(messages.saw(QStringLiteral("你的權限無法使用該項功能!")));
    }
    {
        MessageRecorder messages;
        click(w.tile(QStringLiteral("img廠商管理系統1")));
        // Exactly one message: the refusal is said once and nothing of the form follows it. The
        // next lines check that it was the refusal for lack of rights and that no form was made.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.saw(QStringLiteral("你的權限無法使用該項功能!"), QStringLiteral("訊息")));
        EXPECT_EQ(existingWorkForm(QStringLiteral("frm廠商管理系統")), nullptr);
    }
    // A refused tile must leave the main window usable.
    EXPECT_TRUE(w.isEnabled());
}

// Needs no window and no login: it compares the two tables that must agree, the tiles with their
// slots and the editor's groups with their functions.
TEST_F(Workflow, EachTileIsGuardedByTheEditorBoxOfItsFunction)
{
    // The user editor's box at position k of a group must be the function
    // the main window opens at slot k, or a tick grants the wrong window.
    // Two functions carry another name in the editor than on their tile.
    const QMap<QString, QString> editorName{{QStringLiteral("間接收入管理"), QStringLiteral("其它收入管理")},
                                            {QStringLiteral("科目管理系統"), QStringLiteral("科目基本資料")}};
    const auto &groups = permissionGroups();
    QStringList withoutBox;
    for (const TileInfo &t : mainWindowTiles()) {
        // A tile without a form opens nothing, so it needs no box in the editor.
        if (!t.form)
            continue;
        const QStringList &functions = groups[size_t(t.group)].functions;
        // Slots count from 1 and the list from 0: slot 1 is functions[0], and in a group of five
        // functions slot 6 has no box. Such tiles are gathered, not asserted on at once, so that
        // one run names them all and the index below stays in range.
        if (t.slot > functions.size()) {
            withoutBox << QString::fromUtf8(t.tile);
            continue;
        }
        const QString label = QString::fromUtf8(t.label);
        // The second argument of value is what a label absent from the map gives, so a tile is
        // compared under its own label unless it is one of the two renamed ones.
        EXPECT_EQ(functions[t.slot - 1], editorName.value(label, label)) << t.tile;
    }
    // Every position the window tests is one the editor writes.
    EXPECT_TRUE(withoutBox.isEmpty()) << withoutBox.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Workflow, CompanyNameSavedByTheCompanyStoreHeadsEveryRosterPage)
{
    CompanyData company;
    // The blanks around the name are deliberate: the heading is expected without them.
    company.公司名稱 = QStringLiteral("  好印標籤社 ");
    company.電話 = QStringLiteral("02-1234");
    SaveCompanyData(company);
    // Nine customers, C01 to C09, are enough to carry the detailed roster onto a second page,
    // without which the check of every page would prove little.
    for (int i = 1; i <= 9; ++i)
        insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("客戶全銜")},
                  {QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("客%1").arg(i),
                   QStringLiteral("客戶%1有限公司").arg(i)});

    MessageRecorder messages;
    frm客戶管理系統 f;
    open(f);
    // No preview has -1 pages, so a preview that never came up cannot pass the comparison below.
    int previewPages = -1;
    // The preview is modal and holds up the click that opened it. The answerer reads its page
    // count and rejects it, which lets that click return.
    ModalAnswerer answer([&](QDialog *d) {
        auto *preview = dynamic_cast<report::PreviewDialog *>(d);
        ASSERT_NE(preview, nullptr);
        previewPages = preview->pageCount();
        d->reject();
    });

    // The detailed roster of every customer, as the print panel previews it.
    f.ToolbarClick(QStringLiteral("print"));
    // Choice 2 is the detailed roster laid out again below, and choice 0, used later, is the short
    // one.
    f.sopt選擇報表[2]->click();
    f.sopt條件設定[1]->click();
    f.ssc預覽列印->click();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().toStdString();
    EXPECT_EQ(shared().ReportCompanyName, QStringLiteral("好印標籤社"));
    {
        rpt客戶名冊資料表 roster;
        int pages = 0;
        EXPECT_EQ(companyNamesOnEveryPage(roster, &pages), QStringList{QStringLiteral("好印標籤社")});
        EXPECT_GE(pages, 2);
        // The report laid out here must be as long as the one the user saw, which ties the
        // headings just read to the preview.
        EXPECT_EQ(pages, previewPages);
    }

    // A new name in the company record heads the next printout.
    company.公司名稱 = QStringLiteral("好印彩色標籤有限公司");
    SaveCompanyData(company);
    f.sopt選擇報表[0]->click();
    f.ssc預覽列印->click();
    // One preview for each click. Without this count, previewPages could still hold the first
    // preview's number when the short roster is compared.
    EXPECT_EQ(answer.count(), 2);
    {
        rpt客戶名冊資料表_簡表1 roster;
        int pages = 0;
        EXPECT_EQ(companyNamesOnEveryPage(roster, &pages), QStringList{QStringLiteral("好印彩色標籤有限公司")});
        EXPECT_EQ(pages, previewPages);
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().toStdString();
}

// One customer goes through its whole life on one form, and each step relies on the one before:
// the code typed here is later renamed, and the telephone and salesman entered at the start must
// still be there when the picker reads them at the end.
TEST_F(Workflow, CustomerAddedFoundRenamedGuardedAndPicked)
{
    insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")},
              {QStringLiteral("E01"), QStringLiteral("王小明")});
    insertRow(QStringLiteral("員工資料"), {QStringLiteral("員工代號"), QStringLiteral("員工姓名")},
              {QStringLiteral("E02"), QStringLiteral("李大華")});

    MessageRecorder messages;  // questions answered Yes
    frm客戶管理系統 f;
    open(f);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));
    messages.clear();

    // Add: the first code is typed (nothing to follow on), the short name
    // gives the full name, the salesman comes from the picker.
    f.ToolbarClick(QStringLiteral("add"));
    EXPECT_TRUE(f.txt客戶代號->text().isEmpty());
    // Typed in small letters on purpose: the box itself turns the code into capitals, and the
    // later queries use the code as the box shows it.
    QTest::keyClicks(f.txt客戶代號, "a001");
    const QString code = f.txt客戶代號->text();
    ASSERT_EQ(code, QStringLiteral("A001"));
    typeText(f.txt客戶簡稱, QStringLiteral("永豐"));
    pressEnter(f.txt客戶簡稱);
    EXPECT_EQ(f.txt客戶全銜->text(), QStringLiteral("永豐有限公司"));
    f.txt電話1->setText(QStringLiteral("03-5551234"));
    {
        QStringList offered;
        // Must exist before Enter is pressed, because the picker runs modally inside that key
        // press. Enter on its grid takes the current row.
        ModalAnswerer picker([&](QDialog *d) {
            auto *p = dynamic_cast<frm員工輔助視窗 *>(d);
            ASSERT_NE(p, nullptr);
            for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
                offered << p->MSHFlexGrid1->text(r, 0);
            QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
        });
        typeText(f.txt業務員代號, QStringLiteral("李"));
        pressEnter(f.txt業務員代號);
        EXPECT_EQ(picker.count(), 1);
        // Of the two employees only 李大華 matches the typed 李, so the list was narrowed before it
        // was shown.
        EXPECT_EQ(offered, QStringList{QStringLiteral("E02")});
    }
    EXPECT_EQ(f.txt業務員代號->text(), QStringLiteral("E02"));
    EXPECT_EQ(f.lbl業務員名稱->text(), QStringLiteral("李大華"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!"), QStringLiteral("資料儲存")));
    // In SQL a null joined with || makes the whole text null, so this one comparison also proves
    // that none of the three columns was left empty by the save.
    EXPECT_EQ(cell(QStringLiteral("select 客戶全銜 || '|' || 業務員代號 || '|' || 業務員名稱 from 客戶資料 where 客戶代號 = ?"),
                   {code}),
              QStringLiteral("永豐有限公司|E02|李大華"));

    // Find it on the query panel by part of its short name and open it.
    f.ToolbarClick(QStringLiteral("search"));
    f.scmd查詢條件->click();
    f.sopt查詢條件[1]->click();
    // Only the second character of 永豐 is typed, so the search must match inside the name and not
    // just its beginning.
    typeText(f.txt查詢內容, QStringLiteral("豐"));
    f.scmd確定->click();
    ASSERT_EQ(listed(f), QStringList{code});
    f.MSHFlexGrid1->setCurrentRow(0);
    f.scmd看此資料->click();
    QApplication::processEvents();
    ASSERT_EQ(f.ModeWord, kModeEdit);
    ASSERT_EQ(f.CurrentCode(), code);
    EXPECT_EQ(f.txt電話1->text(), QStringLiteral("03-5551234"));
    EXPECT_EQ(f.lbl業務員名稱->text(), QStringLiteral("李大華"));

    // Meanwhile an order and a product were written for the customer.
    insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("客戶代號")},
              {QStringLiteral("W1130503001"), code});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
              {QStringLiteral("P001"), code, QStringLiteral("永豐")});

    // Rename: the key box asks first, then takes the new code.
    messages.clear();
    // A stored key is not simply open to typing: the click raises the question, and the recorder's
    // Yes unlocks the box. The messages were cleared just before, so the question found is this
    // one.
    click(f.txt客戶代號);
    ASSERT_TRUE(messages.saw(QStringLiteral("確定修改客戶代號?"), QStringLiteral("詢問")));
    f.txt客戶代號->selectAll();
    QTest::keyClicks(f.txt客戶代號, "k001");
    EXPECT_EQ(f.txt客戶代號->text(), QStringLiteral("K001"));
    f.txt客戶簡稱->clear();
    typeText(f.txt客戶簡稱, QStringLiteral("永豐餘"));
    f.ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("確定更新此筆資料?")));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料更新完畢!"), QStringLiteral("資料更新")));

    // Still one row, and none under the old code: the rename changed the record and did not add a
    // second one.
    EXPECT_EQ(countRows(QStringLiteral("客戶資料")), 1);
    EXPECT_EQ(countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = ?"), {code}), 0);
    EXPECT_EQ(cell(QStringLiteral("select 客戶簡稱 || '|' || 業務員代號 from 客戶資料 where 客戶代號 = 'K001'")),
              QStringLiteral("永豐餘|E02"));
    EXPECT_EQ(cell(QStringLiteral("select 客戶代號 from 訂單資料 where 工單單號 = 'W1130503001'")), QStringLiteral("K001"));
    // The product row repeats the short name beside the code, so both must follow; the order row
    // above carries the code alone.
    EXPECT_EQ(cell(QStringLiteral("select 客戶代號 || '|' || 客戶簡稱 from 產品資料 where 產品代號 = 'P001'")),
              QStringLiteral("K001|永豐餘"));
    EXPECT_EQ(f.CurrentCode(), QStringLiteral("K001"));

    // Those rows keep the customer from being deleted.
    messages.clear();
    ASSERT_TRUE(f.Toolbar1->isButtonEnabled(QStringLiteral("del")));
    f.ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("確定要刪除此筆資料?"), QStringLiteral("刪除詢問")));
    // The order and the product renamed above still refer to K001. The confirmation is answered
    // Yes, so it is the refusal that keeps the row.
    EXPECT_TRUE(messages.saw(customers::kDeleteRefusal, QStringLiteral("刪除錯誤")));
    EXPECT_FALSE(messages.saw(QStringLiteral("資料刪除完畢!")));
    EXPECT_EQ(countRows(QStringLiteral("客戶資料"), QStringLiteral("客戶代號 = 'K001'")), 1);

    // Another form's customer picker finds it under its new name.
    QStringList offered;
    ModalAnswerer picker([&](QDialog *d) {
        auto *p = dynamic_cast<frm客戶輔助視窗 *>(d);
        ASSERT_NE(p, nullptr);
        for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
            offered << p->MSHFlexGrid1->text(r, 0);
        QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(PickCustomer(QStringLiteral("永豐餘"), &f));
    EXPECT_EQ(offered, QStringList{QStringLiteral("K001")});
    // The picker leaves its chosen row in a shared place from which picked reads by column.
    // PickedTrim::None compares the text as it was stored.
    EXPECT_EQ(picked(CustomerPick::Code, PickedTrim::None), QStringLiteral("K001"));
    EXPECT_EQ(picked(CustomerPick::ShortName, PickedTrim::None), QStringLiteral("永豐餘"));
    EXPECT_EQ(picked(CustomerPick::Telephone, PickedTrim::None), QStringLiteral("03-5551234"));
    EXPECT_EQ(picked(CustomerPick::SalesmanCode, PickedTrim::None), QStringLiteral("E02"));
    EXPECT_EQ(picked(CustomerPick::SalesmanName, PickedTrim::None), QStringLiteral("李大華"));
}

TEST_F(Workflow, ProductsWithPicturesKeptThroughTheMainWindowPickedByCustomerAndPrinted)
{
    // The helper's own assertions end only the helper; this wrapper ends the test too, since
    // without a login the tiles would not open.
    ASSERT_NO_FATAL_FAILURE(firstAdministratorLogsIn());
    RegisterMastersForms();
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
              {QStringLiteral("K001"), QStringLiteral("永豐")});
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
              {QStringLiteral("K002"), QStringLiteral("大同")});
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});
    QByteArray picture;
    {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The PNG is made in memory and the same bytes are written to the file, so that the stored
        // column can be compared byte for byte with what was loaded.
        QBuffer b(&picture);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        QFile f(data.file(QStringLiteral("label.png")));
        f.open(QIODevice::WriteOnly);
        f.write(picture);
    }
    // The open-file dialog is reached through a replaceable function. It is kept here and put back
    // after the products are saved; meanwhile the load button gets label.png without a dialog.
    const ChooseOpenFileFn chooser = chooseOpenFile;
    chooseOpenFile = [&](QWidget *, const QString &, const QString &) { return data.file(QStringLiteral("label.png")); };

    frm主畫面 w;
    w.show();
    QApplication::processEvents();
    MessageRecorder messages;
    auto *f = openFromTile<frm產品管理系統>(w, w.cmd產品管理, "img產品管理系統1", "frm產品管理系統");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));

    // Two products for 永豐 and one for 大同, the first with a picture.
    const struct {
        const char *customer, *name;
    } added[] = {{"K001", "圓形貼紙"}, {"K001", "方形標籤"}, {"K002", "吊牌"}};
    for (const auto &a : added) {
        f->ToolbarClick(QStringLiteral("add"));
        f->txt客戶代號->setText(QString::fromUtf8(a.customer));
        // Enter on the customer gives the product its code, counted within the customer:
        // K001-0001, K001-0002, then K002-0001. The code is already in the box before the save,
        // which is why the picture can be tied to it below.
        pressEnter(f->txt客戶代號);
        typeText(f->txt產品名稱, QString::fromUtf8(a.name));
        f->txt售價->setText(QStringLiteral("2.5"));
        f->txt庫存->setText(QStringLiteral("10"));
        if (f->txt產品代號->text() == QStringLiteral("K001-0001"))
            f->picture->cmdLoadPhoto->click();
        f->ToolbarClick(QStringLiteral("save"));
    }
    chooseOpenFile = chooser;
    EXPECT_EQ(countRows(QStringLiteral("產品資料")), 3);
    EXPECT_EQ(db::scalar(QStringLiteral("select \"IMAGE\" from 產品資料 where 產品代號 = 'K001-0001'")).toByteArray(), picture);
    EXPECT_EQ(joinedRows(QStringLiteral("select 產品代號 from 產品資料 order by 1")),
              QStringLiteral("K001-0001,K001-0002,K002-0001"));

    // Shown again from the newest, back to the first: its picture is on show.
    f->ToolbarClick(QStringLiteral("edit"));
    f->ToolbarClick(QStringLiteral("first"));
    EXPECT_EQ(f->txt產品代號->text(), QStringLiteral("K001-0001"));
    EXPECT_TRUE(f->picture->hasPicture());

    // A quotation picks by its customer: 大同's product first.
    QStringList offered;
    {
        ModalAnswerer picker([&](QDialog *d) {
            auto *p = dynamic_cast<frm產品輔助視窗 *>(d);
            ASSERT_NE(p, nullptr);
            for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
                offered << p->MSHFlexGrid1->text(r, 0);
            QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
        });
        // The text 貼紙 fits a product of K001 and none of K002, yet 吊牌 is offered: with a customer
        // given, the customer decides the list and the text does not narrow it.
        ASSERT_TRUE(PickProduct(QStringLiteral("貼紙"), QStringLiteral("客戶"), QStringLiteral("K002"), f));
    }
    EXPECT_EQ(offered, QStringList{QStringLiteral("K002-0001")});
    EXPECT_EQ(picked(ProductPick::Name, PickedTrim::None), QStringLiteral("吊牌"));

    // The lists and the stock value print (previewed).
    int previews = 0;
    ModalAnswerer preview([&](QDialog *d) {
        auto *p = dynamic_cast<report::PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->pageCount(), 1);
        ++previews;
    });
    f->ToolbarClick(QStringLiteral("print"));
    f->ChoosePrintOption(1);
    for (int style : {0, 1, 2}) {
        f->ChoosePrintStyle(style);
        f->ssc預覽列印->click();
    }
    // One preview for each of the three styles, so none ended in a message instead.
    EXPECT_EQ(previews, 3);
    EXPECT_FALSE(messages.saw(QStringLiteral("查無任何資料!")));
    f->ToolbarClick(QStringLiteral("exit"));
}

TEST_F(Workflow, MaterialsKeptThroughTheMainWindowFoundPickedRenamedAndListed)
{
    ASSERT_NO_FATAL_FAILURE(firstAdministratorLogsIn());
    RegisterMastersForms();
    insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")},
              {QStringLiteral("V01"), QStringLiteral("大華紙業")});
    insertRow(QStringLiteral("片語資料"), {QStringLiteral("代號"), QStringLiteral("類別"), QStringLiteral("內容")},
              {QStringLiteral("01-001"), QStringLiteral("01-單位"), QStringLiteral("卷")});
    insertRow(QStringLiteral("公司基本資料"), {QStringLiteral("公司名稱")}, {QStringLiteral("好印標籤社")});

    frm主畫面 w;
    w.show();
    QApplication::processEvents();
    MessageRecorder messages;
    auto *f = openFromTile<frm物料管理系統>(w, w.cmd採購作業, "img物料管理系統1", "frm物料管理系統");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(messages.saw(QStringLiteral("資料庫無任何資料, 請先新增資料!")));

    // Two 規格 of one paper and an ink, each from its vendor's look-up.
    const struct {
        const char *code, *name, *grade, *stock;
    } added[] = {{"P01", "銅版貼紙", "A4", "10"}, {"P01", "銅版貼紙", "A3", "0"}, {"I01", "UV油墨", "", "3"}};
    // The first two share code P01 and differ in 規格, so a material is told apart by its number and
    // not by its code. The third has no 規格 at all.
    for (const auto &a : added) {
        f->ToolbarClick(QStringLiteral("add"));
        f->txt物料代號->setText(QString::fromUtf8(a.code));
        typeText(f->txt物料名稱, QString::fromUtf8(a.name));
        f->txt規格->setText(QString::fromUtf8(a.grade));
        f->txt成本->setText(QStringLiteral("12.5"));
        f->txt庫存->setText(QString::fromUtf8(a.stock));
        f->cbo單位->setCurrentIndex(0);
        // The vendor's name is typed, not its code; Enter looks it up, and V01 is what the rows
        // below hold.
        typeText(f->txt廠商代號, QStringLiteral("大華紙業"));
        pressEnter(f->txt廠商代號);
        f->ToolbarClick(QStringLiteral("save"));
    }
    // The columns of a row run together: 1130503001, P01, A4 and V01. The number is the date
    // 1130503 and a serial of three digits, and the ink's empty 規格 adds nothing, giving
    // 1130503003I01V01.
    EXPECT_EQ(joinedRows(QStringLiteral("select 物料號碼, 物料代號, 規格, 廠商代號 from 物料資料 order by 物料號碼")),
              QStringLiteral("1130503001P01A4V01,1130503002P01A3V01,1130503003I01V01"));

    // Found on the query panel by its 規格, opened in 修改.
    f->ToolbarClick(QStringLiteral("search"));
    // Before a condition is set the panel lists the three materials, so the single row found
    // afterwards is the work of the condition.
    EXPECT_EQ(f->MSHFlexGrid1->rowCount(), 3);
    f->CallUpConditions();
    f->txt查詢內容N[2]->setText(QStringLiteral("A3"));
    f->ConfirmConditions();
    ASSERT_EQ(f->MSHFlexGrid1->rowCount(), 1);
    f->scmd看此資料->click();
    EXPECT_EQ(f->txt物料號碼->text(), QStringLiteral("1130503002"));

    // A purchase order of 大華紙業 picks its paper.
    QStringList offered;
    {
        ModalAnswerer picker([&](QDialog *d) {
            auto *p = dynamic_cast<frm物料輔助視窗 *>(d);
            ASSERT_NE(p, nullptr);
            for (int r = 0; r < p->MSHFlexGrid1->rowCount(); ++r)
                offered << p->MSHFlexGrid1->text(r, 2);
            QTest::keyClick(p->MSHFlexGrid1, Qt::Key_Return);
        });
        ASSERT_TRUE(PickMaterial(QString(), QStringLiteral("大華紙業"), f));
    }
    // Column 2 is the 規格. The ink comes first with an empty one, then the two papers by 規格, and
    // Enter on the grid takes the first row, which is why I01 is picked.
    EXPECT_EQ(offered, (QStringList{QString(), QStringLiteral("A3"), QStringLiteral("A4")}));
    EXPECT_EQ(picked(MaterialPick::Code, PickedTrim::None), QStringLiteral("I01"));

    // Received and issued lines follow a new 規格 and keep the material.
    insertRow(QStringLiteral("物料入庫明細"),
              {QStringLiteral("入庫單號"), QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("規格")},
              {QStringLiteral("R1"), 1, QStringLiteral("P01"), QStringLiteral("A3")});
    // The form still shows material 1130503002: the picker filled only the shared picked row.
    // Changing its 規格 from A3 to A3+ must also change the receipt line, or that line would no
    // longer match its material.
    f->txt規格->setText(QStringLiteral("A3+"));
    f->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(cell(QStringLiteral("select 規格 from 物料入庫明細")), QStringLiteral("A3+"));
    f->ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("此筆物料資料有出、入庫資料, 故無法刪除資料!"), QStringLiteral("警告")));

    // The stock list of what is in stock, previewed.
    int lines = -1;
    // Starts at -1 and is set to 0 by the preview, so a preview that never opened differs from an
    // empty one. Each printed line has one txt物料代號 field, and those are counted over the pages.
    ModalAnswerer preview([&](QDialog *d) {
        auto *p = dynamic_cast<report::PreviewDialog *>(d);
        ASSERT_NE(p, nullptr);
        lines = 0;
        for (const report::Page &page : p->document().pages)
            lines += int(page.all(QStringLiteral("txt物料代號")).size());
    });
    f->ToolbarClick(QStringLiteral("print"));
    f->schk庫存->setChecked(true);
    f->ssc預覽列印->click();
    // The stocks were entered as 10, 0 and 3, so the paper with none is left out and two lines
    // remain.
    EXPECT_EQ(lines, 2);
    EXPECT_FALSE(messages.saw(QStringLiteral("查無任何資料!")));
    f->ToolbarClick(QStringLiteral("exit"));
}

// The stock is followed through each step: 5 at first, 1005 after receiving 1000, 405 after
// issuing 600, 505 when the issue is corrected to 500, and 1005 again once it is deleted.
TEST_F(Workflow, FinishedGoodsReceivedFromAWorkOrderAndIssuedToACustomerMoveTheStock)
{
    ASSERT_NO_FATAL_FAILURE(firstAdministratorLogsIn());
    RegisterStockForms();
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")},
              {QStringLiteral("C001"), QStringLiteral("大華")});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("產品名稱"), QStringLiteral("庫存")},
              {QStringLiteral("P1"), QStringLiteral("圓形貼紙"), QStringLiteral("5")});
    insertRow(QStringLiteral("訂單資料"),
              {QStringLiteral("工單單號"), QStringLiteral("異動日期"), QStringLiteral("產品代號"), QStringLiteral("品名"),
               QStringLiteral("數量"), QStringLiteral("客戶代號")},
              {QStringLiteral("W1"), QStringLiteral("1130501"), QStringLiteral("P1"), QStringLiteral("圓形貼紙"), 1000,
               QStringLiteral("C001")});
    // Reads the product's row and not a box of a form, so each check sees what the save really
    // stored.
    const auto stock = [] { return cell(QStringLiteral("select 庫存 from 產品資料 where 產品代號 = 'P1'")); };

    frm主畫面 w;
    w.show();
    QApplication::processEvents();
    MessageRecorder messages;

    // The goods of work order W1 come in.
    auto *in = openFromTile<frm入庫作業系統>(w, w.cmd產品管理, "img入庫作業系統1", "frm入庫作業系統");
    ASSERT_NE(in, nullptr);
    in->ToolbarClick(QStringLiteral("add"));
    QTest::keyClicks(in->txt工單單號, "w1");
    pressEnter(in->txt工單單號);
    EXPECT_EQ(in->txt數量->text(), QStringLiteral("1000"));
    EXPECT_EQ(in->lbl客戶簡稱->text(), QStringLiteral("大華"));
    in->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(stock(), QStringLiteral("1005"));

    // Some of it goes out to the customer; more than the stock is refused.
    auto *out = openFromTile<frm出庫作業系統>(w, w.cmd產品管理, "img出庫作業系統1", "frm出庫作業系統");
    ASSERT_NE(out, nullptr);
    out->ToolbarClick(QStringLiteral("add"));
    QTest::keyClicks(out->txt工單單號, "W1");
    pressEnter(out->txt工單單號);
    // One more than the 1005 in stock, the smallest quantity that must be refused.
    out->txt數量->setText(QStringLiteral("1006"));
    out->txt客戶代號->clear();
    typeText(out->txt客戶代號, QStringLiteral("大華"));
    pressEnter(out->txt客戶代號);
    EXPECT_EQ(out->txt客戶代號->text(), QStringLiteral("C001"));
    out->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(finishedgoods::kStockRefusal, QStringLiteral("警告")));
    // A refused save changes no stock and leaves the entry on the form, so the quantity is
    // corrected and saved below without a new Add.
    EXPECT_EQ(stock(), QStringLiteral("1005"));
    out->txt數量->setText(QStringLiteral("600"));
    out->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(stock(), QStringLiteral("405"));

    // Found by its product on the query panel, edited, then deleted.
    ASSERT_NO_FATAL_FAILURE(openTheOneFound(out, 1, "P1"));
    EXPECT_EQ(out->ModeWord, kModeEdit);
    // The year and month 11305 followed by a serial of four digits. The refused attempt used up no
    // number.
    EXPECT_EQ(out->txt單號->text(), QStringLiteral("113050001"));
    // Holds the quantity as it was stored, beside the box being edited. The correction gives back
    // 600 and takes 500: 405 + 600 - 500 = 505.
    EXPECT_EQ(out->txt原數量->text(), QStringLiteral("600"));
    out->txt數量->setText(QStringLiteral("500"));
    out->ToolbarClick(QStringLiteral("save"));
    EXPECT_EQ(stock(), QStringLiteral("505"));
    out->ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料刪除完畢!")));
    EXPECT_EQ(stock(), QStringLiteral("1005"));

    // The receipt found by its work order.
    ASSERT_NO_FATAL_FAILURE(openTheOneFound(in, 3, "W1"));
    EXPECT_EQ(in->txt工單單號->text(), QStringLiteral("W1"));
    EXPECT_EQ(in->txt產品代號->text(), QStringLiteral("P1"));
    in->ToolbarClick(QStringLiteral("exit"));
    out->ToolbarClick(QStringLiteral("exit"));
}

// Watches the number written on the delivery note: it must follow the invoice through saving,
// voiding, renumbering and deletion, while the note itself stays.
TEST_F(Workflow, AnInvoiceMadeFromADeliveryNoteSavedVoidedRenumberedAndDeleted)
{
    ASSERT_NO_FATAL_FAILURE(firstAdministratorLogsIn());
    RegisterSalesForms();
    RegisterInvoicesForms();
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱"), QStringLiteral("統一編號")},
              {QStringLiteral("C001"), QStringLiteral("大華"), QStringLiteral("12345678")});
    // This row supplies the first number to be proposed.
    insertRow(QStringLiteral("發票月份資料"), {QStringLiteral("發票月份"), QStringLiteral("發票號碼")},
              {QStringLiteral("1130506"), QStringLiteral("AB10000000")});
    Document note;
    note.header = {{QStringLiteral("送貨日期"), QStringLiteral("1130503")},
                   {QStringLiteral("客戶代號"), QStringLiteral("C001")},
                   {QStringLiteral("請款年月"), QStringLiteral("11305")}};
    // The lines come to 1234 and the invoice is expected at 1296. The difference of 62 is the tax:
    // 5 percent of 1234 is 61.7, rounded to a whole dollar.
    for (const char *amount : {"1000", "234"})
        note.lines.append({{QStringLiteral("印件名稱"), QStringLiteral("貼紙")}, {QStringLiteral("數量"), QStringLiteral("1")},
                           {QStringLiteral("單價"), QString::fromUtf8(amount)}, {QStringLiteral("小計"), QString::fromUtf8(amount)}});
    const QString number = deliveries::save(note, SaveRequest::forNew());

    frm主畫面 w;
    w.show();
    QApplication::processEvents();
    MessageRecorder messages;
    auto *d = openFromTile<frm送貨作業系統>(w, w.cmd訂單作業, "img送貨作業系統1", "frm送貨作業系統");
    ASSERT_NE(d, nullptr);
    d->ShowForEdit(number);
    d->scmd發票->click();
    // The note's button opens the invoice form, not a tile, so it is fetched from the registry by
    // name and activated by hand below.
    auto *f = dynamic_cast<frm發票列印作業 *>(existingWorkForm(QStringLiteral("frm發票列印作業")));
    ASSERT_NE(f, nullptr);
    f->FirstActivation();
    // While the invoice is open the note behind it takes no input, so the user cannot change the
    // note it is being made from.
    EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(f->txt發票號碼->text(), QStringLiteral("AB10000000"));
    EXPECT_EQ(f->lbl總計->text(), QStringLiteral("1296"));

    // Saved under its proposal, not printed now: the note names it, the next invoice is proposed.
    messages.answer(vbOK);
    // Answers are given in the order they are needed: OK to the message that the data are saved,
    // then No to the question about printing.
    messages.answer(vbNo);
    f->ToolbarClick(QStringLiteral("save"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料儲存完畢!")));
    EXPECT_TRUE(messages.saw(QStringLiteral("確定要列印嗎?")));
    EXPECT_EQ(cell(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {number}), QStringLiteral("AB10000000"));
    EXPECT_EQ(f->ModeWord, kModeNew);
    // The form is ready for another invoice, with the number just used raised by one.
    EXPECT_EQ(f->txt發票號碼->text(), QStringLiteral("AB10000001"));

    // Voided: the note names no invoice; valid again, renumbered, it names the new number.
    f->ToolbarClick(QStringLiteral("edit"));
    EXPECT_EQ(f->txt發票號碼->text(), QStringLiteral("AB10000000"));
    f->cbo作廢->setCurrentIndex(1);
    f->ToolbarClick(QStringLiteral("save"));
    // Asked for null directly, since cell would show an empty string just the same. The note's row
    // is known to exist, so null means the column was cleared.
    EXPECT_TRUE(db::scalar(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {number}).isNull());
    // The voided invoice is still on the form, so it is made valid and renumbered in one save.
    f->cbo作廢->setCurrentIndex(0);
    QTest::mouseClick(f->txt發票號碼, Qt::LeftButton);
    EXPECT_TRUE(messages.saw(QStringLiteral("確定修改發票號碼?")));
    f->txt發票號碼->setText(QStringLiteral("AB10000003"));
    f->ToolbarClick(QStringLiteral("save"));
    // A single number comes back, so the invoice was renumbered in place and no row is left under
    // AB10000000.
    EXPECT_EQ(joinedRows(QStringLiteral("select 發票號碼 from 發票列印作業")), QStringLiteral("AB10000003"));
    EXPECT_EQ(cell(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {number}), QStringLiteral("AB10000003"));

    // Deleted: the note names none.
    f->ToolbarClick(QStringLiteral("del"));
    EXPECT_TRUE(messages.saw(QStringLiteral("資料刪除完畢!")));
    EXPECT_EQ(countRows(QStringLiteral("發票列印作業")), 0);
    // The lines are in a table of their own and must go with the header.
    EXPECT_EQ(countRows(QStringLiteral("發票明細")), 0);
    EXPECT_TRUE(db::scalar(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {number}).isNull());
    f->close();
    d->close();
}
