/*
 * Runs the product store directly, without a form, against a database in a temporary folder.
 * Products go in through products::save, with a SaveRequest telling a new product from an edit,
 * and the tests then read the tables back to see what was stored, carried into documents or
 * refused. Refusals arrive as DbError, and each is followed by a check that the stored rows stayed
 * as they were. A test creates its TempDataFolder before it touches the database, and adds a
 * customer before saving a product under that customer's code.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "masters/product_store.h"
#include "platform/db/db.h"
#include "platform/db/server/round_trips.h"
#include "tests/support/support.h"

namespace {

// The documents that name a product, with their own keys and product columns.
struct Holder {
    const char *table;
    // In column order; addHolderRow fills the first with text and the following ones with a
    // number.
    QStringList keys;
    const char *code;
    const char *name;
    bool guards;  // keeps the product from being deleted
};
// The tables differ in what they call the product's code and name, so the tests build their SQL
// from these entries. 送貨資料報表 is the one that does not guard: an edit still carries the new name
// into it, but its rows do not stop a delete.
const Holder kHolders[] = {
    {"訂單資料", {"工單單號"}, "產品代號", "品名", true},
    {"送貨明細資料", {"送貨單號", "序"}, "印件代號", "印件名稱", true},
    {"送貨資料報表", {"送貨單號", "序"}, "印件代號", "印件名稱", false},
    {"產品入庫資料", {"入庫單號"}, "產品代號", "產品名稱", true},
    {"產品出庫資料", {"出庫單號"}, "產品代號", "產品名稱", true},
};

// Adds one document line naming the product. The keys are the same at each call, so a table can
// take one such row per data folder. The default name differs from the ones the tests save, which
// lets a carried name be told from an untouched one.
void addHolderRow(const Holder &h, const QString &code, const QString &name = QStringLiteral("舊名"))
{
    QStringList cols = h.keys;
    QVariantList vals;
    for (int i = 0; i < h.keys.size(); ++i)
        vals << (i == 0 ? QVariant(QStringLiteral("D1")) : QVariant(1));
    cols << QString::fromUtf8(h.code) << QString::fromUtf8(h.name);
    vals << code << name;
    insertRow(QString::fromUtf8(h.table), cols, vals);
}

// Builds the values a form would hand to products::save, with price 2.5 and stock 10. Each column
// is first set to an empty string, so a test that wants a value left alone has to remove its key.
// An empty customer is accepted by save, while one that is given must exist.
QVariantMap product(const QString &code, const QString &name = QStringLiteral("貼紙"), const QString &customer = {})
{
    QVariantMap v;
    for (const QString &c : products::columns())
        v.insert(c, QString());
    v[QStringLiteral("產品代號")] = code;
    v[QStringLiteral("產品名稱")] = name;
    v[QStringLiteral("客戶代號")] = customer;
    v[QStringLiteral("售價")] = 2.5;
    v[QStringLiteral("庫存")] = QStringLiteral("10");
    return v;
}

QString cell(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

void addCustomer(const QString &code, const QString &shortName)
{
    insertRow(QStringLiteral("客戶資料"), {QStringLiteral("客戶代號"), QStringLiteral("客戶簡稱")}, {code, shortName});
}

}  // namespace

TEST(ProductStore, EditCarriesTheNameIntoEveryDocumentAndLeavesStockAndALockedPrice)
{
    TempDataFolder data;
    products::save(product(QStringLiteral("K1-0001")), SaveRequest::forNew());
    for (const Holder &h : kHolders)
        addHolderRow(h, QStringLiteral("K1-0001"));
    // A receipt raised the stock after the product was shown.
    db::execute(QStringLiteral("update 產品資料 set 庫存 = '17'"));

    // Removing the price key tells save to leave the price alone, whereas the stock is passed and
    // must still be ignored: 17 has to survive the 10 given here.
    QVariantMap edited = product(QStringLiteral("K1-0001"), QStringLiteral("新名"));
    edited[QStringLiteral("庫存")] = QStringLiteral("10");  // the stale stock on screen
    edited.remove(QStringLiteral("售價"));                 // the price box stayed locked
    products::save(edited, SaveRequest::forEdit(QStringLiteral("K1-0001")));

    for (const Holder &h : kHolders)
        EXPECT_EQ(cell(QStringLiteral("select %1 from %2 where %3 = 'K1-0001'")
                           .arg(QString::fromUtf8(h.name), QString::fromUtf8(h.table), QString::fromUtf8(h.code))),
                  QStringLiteral("新名"))
            << h.table;
    EXPECT_EQ(cell(QStringLiteral("select 庫存 from 產品資料")), QStringLiteral("17"));
    EXPECT_EQ(cell(QStringLiteral("select 售價 from 產品資料")), QStringLiteral("2.5"));

    // An unlocked price is written; the code never changes from an edit.
    edited[QStringLiteral("售價")] = 3.125;
    edited[QStringLiteral("產品代號")] = QStringLiteral("K1-0002");
    // The product to edit is named by the request, not by the code in the values, and save returns
    // the code the product is stored under.
    EXPECT_EQ(products::save(edited, SaveRequest::forEdit(QStringLiteral("K1-0001"))), QStringLiteral("K1-0001"));
    EXPECT_EQ(cell(QStringLiteral("select 售價 from 產品資料 where 產品代號 = 'K1-0001'")), QStringLiteral("3.125"));
}

TEST(ProductStore, NewProductStoresStockAsPlainDecimalTextAndRefusesATypedDuplicate)
{
    TempDataFolder data;
    QVariantMap v = product(QStringLiteral("P1"));
    v[QStringLiteral("庫存")] = QStringLiteral("0012.50");
    products::save(v, SaveRequest::forNew());
    EXPECT_EQ(cell(QStringLiteral("select 庫存 from 產品資料")), QStringLiteral("12.5"));
    try {
        // Only the case differs from P1, and that still counts as the same code. forNew() without
        // an argument stands for a typed code, which is refused rather than moved to the next free
        // one.
        products::save(product(QStringLiteral("p1")), SaveRequest::forNew());
        FAIL() << "a typed duplicate was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("產品代號重複!"));
    }
    EXPECT_EQ(countRows(QStringLiteral("產品資料")), 1);
}

TEST(ProductStore, ABlankNameOrANumberThatIsNoNumberIsRefusedWhateverTheCaller)
{
    // Each set of values has one fault, so neither refusal can hide the other: P1 has good numbers
    // but a name of spaces, P2 has a good name but a cost written with a comma.
    TempDataFolder data;
    QVariantMap blank = product(QStringLiteral("P1"), QStringLiteral("  "));
    QVariantMap badPrice = product(QStringLiteral("P2"));
    badPrice[QStringLiteral("成本")] = QStringLiteral("1,000");
    for (const QVariantMap &v : {blank, badPrice})
        EXPECT_THROW(products::save(v, SaveRequest::forNew()), DbError);
    EXPECT_EQ(countRows(QStringLiteral("產品資料")), 0);
}

TEST(ProductStore, EachDocumentTableButThePrintTableKeepsTheProduct)
{
    for (const Holder &h : kHolders) {
        // A new folder for each table: a row left from an earlier one would still name P1 and
        // guard it, and the table under test would prove nothing.
        TempDataFolder data;
        products::save(product(QStringLiteral("P1")), SaveRequest::forNew());
        addHolderRow(h, QStringLiteral("P1"));
        if (h.guards) {
            try {
                products::remove(QStringLiteral("P1"));
                ADD_FAILURE() << h.table << " did not guard";
            } catch (const DbError &e) {
                EXPECT_EQ(e.text(), products::kDeleteRefusal);
            }
            EXPECT_EQ(countRows(QStringLiteral("產品資料")), 1) << h.table;
        } else {
            // The print row still names P1 here, and the delete must go through without throwing.
            products::remove(QStringLiteral("P1"));
            EXPECT_EQ(countRows(QStringLiteral("產品資料")), 0) << h.table;
        }
    }
}

TEST(ProductStore, ProposalsCountPerCustomerByNumericValue)
{
    TempDataFolder data;
    addCustomer(QStringLiteral("A"), QStringLiteral("甲"));
    addCustomer(QStringLiteral("B"), QStringLiteral("乙"));
    EXPECT_EQ(products::proposeCode(QStringLiteral("B")), QStringLiteral("B-0001"));
    products::save(product(QStringLiteral("A-9999"), QStringLiteral("x"), QStringLiteral("A")), SaveRequest::forNew());
    products::save(product(QStringLiteral("A-00X1"), QStringLiteral("x"), QStringLiteral("A")), SaveRequest::forNew());
    // A-00X1 has no numeric tail and is passed over, so the greatest is 9999 and the next is
    // 10000. Four digits are a minimum width, not a limit.
    EXPECT_EQ(products::proposeCode(QStringLiteral("A")), QStringLiteral("A-10000"));
    products::save(product(QStringLiteral("A-10000"), QStringLiteral("x"), QStringLiteral("A")), SaveRequest::forNew());
    // In text order A-10000 sorts below A-9999; by value it is the greatest.
    EXPECT_EQ(products::proposeCode(QStringLiteral("A")), QStringLiteral("A-10001"));
    EXPECT_EQ(products::proposeCode(QStringLiteral("B")), QStringLiteral("B-0001"));

    // A proposal another workstation took meanwhile moves on within the customer.
    EXPECT_EQ(products::save(product(QStringLiteral("A-10000"), QStringLiteral("y"), QStringLiteral("A")), SaveRequest::forNew(true)),
              QStringLiteral("A-10001"));
}

TEST(ProductStore, ACustomerCodeMustNameACustomerWhoseShortNameIsStored)
{
    TempDataFolder data;
    addCustomer(QStringLiteral("K1"), QStringLiteral("大同"));
    QVariantMap v = product(QStringLiteral("K1-0001"), QStringLiteral("貼紙"), QStringLiteral("K1"));
    // The short name must come from the customer's own record, since the values do not supply it.
    v[QStringLiteral("客戶簡稱")] = QString();  // typed without a look-up
    products::save(v, SaveRequest::forNew());
    EXPECT_EQ(cell(QStringLiteral("select 客戶代號 || '|' || 客戶簡稱 from 產品資料")), QStringLiteral("K1|大同"));

    // Both ways of saving must refuse the unknown customer. The edit also tries to rename the
    // product to 改, so the last check shows that nothing of a refused edit was written.
    for (const bool isNew : {true, false}) {
        QVariantMap bad = product(isNew ? QStringLiteral("K9-0001") : QStringLiteral("K1-0001"), QStringLiteral("改"),
                                  QStringLiteral("K9"));
        try {
            products::save(bad, isNew ? SaveRequest::forNew() : SaveRequest::forEdit(QStringLiteral("K1-0001")));
            ADD_FAILURE() << "saved under a customer that does not exist";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), products::unknownCustomerMessage(QStringLiteral("K9")));
        }
    }
    EXPECT_EQ(countRows(QStringLiteral("產品資料")), 1);
    EXPECT_EQ(cell(QStringLiteral("select 產品名稱 || 客戶代號 from 產品資料")), QStringLiteral("貼紙K1"));
}

// A photo of a few MB (incompressible) costs a save no more statements
// than a picture of a byte, and reads back byte for byte in one statement;
// no picture stores NULL and reads as none.
TEST(ProductStore, PictureRoundTripsByteForByteInOneStatementAndAnEmptyOneStoresNull)
{
    TempDataFolder data;
    QByteArray photo(3 * 1024 * 1024, '\0');
    // The seed is fixed, so each run stores the same bytes. The fill works in units of four bytes,
    // and 3 MB divides evenly, leaving no tail unfilled.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    QByteArray pattern(25000, Qt::Uninitialized);
    // Since 7 is odd, the steps pass through all 256 byte values before repeating, zero and quote
    // characters among them, which would show up any handling of the picture as text.
    for (int i = 0; i < pattern.size(); ++i)
        pattern[i] = char((i * 7) & 0xff);
    QVariantMap v = product(QStringLiteral("P1"));
    v[products::kPictureKey] = QByteArray("x");
    // One save, one edit and one read run before counting starts, so the baseline below is taken
    // from a repeated edit and not from the first.
    products::save(v, SaveRequest::forNew());
    products::save(v, SaveRequest::forEdit(QStringLiteral("P1")));
    products::read(QStringLiteral("P1"));
    qint64 before = db::statementsSent();
    products::save(v, SaveRequest::forEdit(QStringLiteral("P1")));
    const qint64 smallSave = db::statementsSent() - before;
    for (const QByteArray &bytes : {photo, pattern, QByteArray("y")}) {
        v[products::kPictureKey] = bytes;
        before = db::statementsSent();
        products::save(v, SaveRequest::forEdit(QStringLiteral("P1")));
        EXPECT_EQ(db::statementsSent() - before, smallSave) << bytes.size();
        before = db::statementsSent();
        EXPECT_EQ(products::read(QStringLiteral("P1"))->value(products::kPictureKey).toByteArray(), bytes)
            << bytes.size();
        // On a server the read must take exactly one statement, whatever the picture's size.
        // Without one, the counter is expected to stay still.
        EXPECT_EQ(db::statementsSent() - before, onServer() ? 1 : 0) << bytes.size();
    }
    // These values hold no picture, so the edit clears the stored one.
    products::save(product(QStringLiteral("P1")), SaveRequest::forEdit(QStringLiteral("P1")));
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("\"IMAGE\" is null")), 1);
    EXPECT_TRUE(products::read(QStringLiteral("P1"))->value(products::kPictureKey).isNull());
}

TEST(ProductStore, QueryAndPrintSelections)
{
    TempDataFolder data;
    addCustomer(QStringLiteral("A"), QStringLiteral("甲"));
    addCustomer(QStringLiteral("B"), QStringLiteral("乙"));
    products::save(product(QStringLiteral("A-0001"), QStringLiteral("圓形貼紙"), QStringLiteral("A")), SaveRequest::forNew());
    products::save(product(QStringLiteral("B-0001"), QStringLiteral("100%紙"), QStringLiteral("B")), SaveRequest::forNew());
    db::execute(QStringLiteral("update 產品資料 set 庫存 = '0' where 產品代號 = 'B-0001'"));

    // Runs a built statement with its own parameters and counts the rows, so the checks cover the
    // SQL and its bound values together.
    auto rows = [](const db::Statement &s) { return db::select(s.sql, s.params).rowCount(); };
    // Case is ignored as well: a- finds A-0001. The next check shows that the code must begin with
    // the text, as 0001 stands inside both codes and finds neither.
    EXPECT_EQ(rows(products::queryStatement(0, QStringLiteral(" a- "))), 1);  // begins, trimmed
    EXPECT_EQ(rows(products::queryStatement(0, QStringLiteral("0001"))), 0);
    EXPECT_EQ(rows(products::queryStatement(1, QStringLiteral("貼紙"))), 1);  // contains
    EXPECT_EQ(rows(products::queryStatement(4, QStringLiteral("x"))), 0);
    // The short name was never passed to save; 乙 is found through the name taken from the
    // customer's record.
    EXPECT_EQ(rows(products::queryStatement(3, QStringLiteral("乙"))), 1);

    products::PrintChoice all;
    all.productBound = false;
    all.customerFrom = QStringLiteral("A");
    all.customerTo = QStringLiteral("B");
    EXPECT_EQ(rows(products::printStatement(all, false)), 2);
    all.stockOnly = true;
    // B-0001 was set to stock 0 above and drops out, leaving A-0001.
    EXPECT_EQ(rows(products::printStatement(all, false)), 1);
    products::PrintChoice one;
    one.productFrom = one.productTo = QStringLiteral("B-0001");
    // With the customer range off, the product range alone selects B-0001. The same choice given
    // to the summary has no bound left, so both customers get their line.
    one.customerBound = false;
    EXPECT_EQ(rows(products::printStatement(one, false)), 1);
    // The summary has no product bound.
    EXPECT_EQ(rows(products::printStatement(one, true)), 2);
}
