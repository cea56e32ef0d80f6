// The materials master: the daily number, the code and 規格 carried into
// the three line tables, the delete they refuse, the stock and cost that
// receipts, issues and purchase orders keep, and the statements of the
// query list, the picker and the stock list.

#include <gtest/gtest.h>

#include "core/key_list.h"
#include "core/roc_dates.h"
#include "core/store_error.h"
#include "masters/material_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// The line tables that name a material, with their own keys.
struct Lines {
    const char *table;
    const char *number;
};
const Lines kLines[] = {{"物料入庫明細", "入庫單號"}, {"物料出庫明細", "出庫單號"}, {"採購明細資料", "採購單號"}};

void addLine(const Lines &l, const QString &code, const QString &grade, const QString &number = QStringLiteral("D1"))
{
    insertRow(QString::fromUtf8(l.table),
              {QString::fromUtf8(l.number), QStringLiteral("序"), QStringLiteral("物料代號"), QStringLiteral("規格"),
               QStringLiteral("物料名稱")},
              {number, 1, code, grade, QStringLiteral("行名")});
}

QVariantMap material(const QString &code, const QString &grade = QString(), const QString &number = QString())
{
    QVariantMap v;
    for (const QString &c : materials::columns())
        v.insert(c, QString());
    v[QStringLiteral("物料號碼")] = number;
    v[QStringLiteral("物料代號")] = code;
    v[QStringLiteral("物料名稱")] = QStringLiteral("銅版貼紙");
    v[QStringLiteral("規格")] = grade;
    v[QStringLiteral("成本")] = QStringLiteral("12.5");
    v[QStringLiteral("庫存")] = QStringLiteral("");
    return v;
}

QString cell(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

class MaterialStore : public ::testing::Test {
protected:
    void SetUp() override { setTodayForTests(QDate(2024, 5, 15)); }
    void TearDown() override { setTodayForTests(QDate()); }
    TempDataFolder data;
};

QStringList rows(const db::Statement &s, int column = 0)
{
    const RowArray r = db::select(s.sql, s.params);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(column, i);
    return out;
}

}  // namespace

TEST_F(MaterialStore, TheNumberIsTheDayAndAThreeDigitSerialIssuedInTheSave)
{
    EXPECT_EQ(materials::save(material("P1"), SaveRequest::forNew()), "1130515001");
    EXPECT_EQ(materials::save(material("P2"), SaveRequest::forNew()), "1130515002");
    // A typed number is kept, and one of today's moves the serial past it.
    EXPECT_EQ(materials::save(material("P3", {}, "1130515041"), SaveRequest::forNew()), "1130515041");
    EXPECT_EQ(materials::save(material("P4", {}, "X1"), SaveRequest::forNew()), "X1");
    EXPECT_EQ(materials::save(material("P5"), SaveRequest::forNew()), "1130515042");
    setTodayForTests(QDate(2024, 5, 16));
    EXPECT_EQ(materials::save(material("P6"), SaveRequest::forNew()), "1130516001");
    // The empty stock box stores 0; a typed one its plain number.
    EXPECT_EQ(cell("select 庫存 from 物料資料 where 物料代號 = 'P6'"), "0");
    QVariantMap stocked = material("P7");
    stocked[QStringLiteral("庫存")] = QStringLiteral("0012.50");
    materials::save(stocked, SaveRequest::forNew());
    EXPECT_EQ(joinedRows("select 庫存, '|', 成本 from 物料資料 where 物料代號 = 'P7'"), "12.5|12.5");
}

TEST_F(MaterialStore, ANumberTakenMeanwhileMovesOnAndATypedOneThatExistsIsRefused)
{
    // Numbers go on from the greatest serial of the day, saved by any workstation.
    insertRow("物料資料", {"物料號碼", "物料代號"}, {"1130515002", "X"});
    EXPECT_EQ(materials::save(material("P1"), SaveRequest::forNew()), "1130515003");
    try {
        materials::save(material("P2", {}, "1130515002"), SaveRequest::forNew());
        FAIL() << "a typed number in use was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), materials::kDuplicate);
    }
    EXPECT_EQ(countRows("物料資料"), 2);
}

TEST_F(MaterialStore, AFullDayStopsTheSaveWithNothingWritten)
{
    insertRow("物料資料", {"物料號碼", "物料代號"}, {"1130515999", "X"});
    try {
        materials::save(material("P1"), SaveRequest::forNew());
        FAIL() << "a thousandth number was issued";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), materials::kDayFull);
        EXPECT_EQ(ErrorTitle(e, {}), materials::kNumberingTitle);
    }
    EXPECT_EQ(countRows("物料資料"), 1);
    // A typed number still saves.
    EXPECT_EQ(materials::save(material("P1", {}, "X2"), SaveRequest::forNew()), "X2");
}

TEST_F(MaterialStore, AnEditLeavesTheStockReceiptsKeepAndTheCostAPurchaseOrderSet)
{
    const QString number = materials::save(material("P1", "A4"), SaveRequest::forNew());
    // After the material was shown a receipt raised the stock and a
    // purchase order set the cost.
    db::execute("update 物料資料 set 庫存 = '40', 成本 = 13.25");
    QVariantMap shown = material("P1", "A4", number);
    shown[QStringLiteral("物料名稱")] = QStringLiteral("新名");
    shown[QStringLiteral("庫存")] = QStringLiteral("0");  // the stale stock on screen
    shown.remove(QStringLiteral("成本"));               // the cost box was not typed into
    materials::save(shown, SaveRequest::forEdit(number));
    EXPECT_EQ(joinedRows("select 物料名稱, '|', 庫存, '|', 成本 from 物料資料"), "新名|40|13.25");
    // A typed cost is written.
    shown[QStringLiteral("成本")] = QStringLiteral("14");
    materials::save(shown, SaveRequest::forEdit(number));
    EXPECT_EQ(cell("select 成本 from 物料資料"), "14");
}

TEST_F(MaterialStore, ANewCodeOrSpecReachesEveryLineAndOntoAnExistingPairChangesNothing)
{
    const QString number = materials::save(material("P1", "A4"), SaveRequest::forNew());
    materials::save(material("P2", "A3"), SaveRequest::forNew());
    for (const Lines &l : kLines) {
        addLine(l, "P1", "A4");
        addLine(l, "P1", "A3", "D2");  // another material's lines stay
    }
    materials::save(material("P1", "B5", number), SaveRequest::forEdit(number));
    for (const Lines &l : kLines) {
        const QString t = QString::fromUtf8(l.table);
        EXPECT_EQ(countRows(t, "物料代號 = 'P1' and 規格 = 'B5'"), 1) << l.table;
        EXPECT_EQ(countRows(t, "物料代號 = 'P1' and 規格 = 'A3'"), 1) << l.table;
        EXPECT_EQ(cell(QStringLiteral("select 物料名稱 from \"%1\" where 規格 = 'B5'").arg(t)), "行名") << l.table;
    }

    // Onto P2/A3: refused, every line keeps its pair.
    try {
        materials::save(material("P2", "A3", number), SaveRequest::forEdit(number));
        FAIL() << "a duplicate pair was saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), materials::kDuplicate);
    }
    for (const Lines &l : kLines)
        EXPECT_EQ(countRows(QString::fromUtf8(l.table), "物料代號 = 'P1' and 規格 = 'B5'"), 1) << l.table;
    EXPECT_EQ(cell("select 物料代號 || 規格 from 物料資料 where 物料號碼 = ?", {number}), "P1B5");

    // A confirmed rename of the number moves the row only.
    EXPECT_EQ(materials::save(material("P1", "B5", "N1"), SaveRequest::forEdit(number, true)), "N1");
    EXPECT_EQ(countRows("物料資料", "物料號碼 = 'N1' and 規格 = 'B5'"), 1);
}

TEST_F(MaterialStore, EachLineTableKeepsTheMaterialFromBeingDeleted)
{
    for (const Lines &l : kLines) {
        TempDataFolder fresh;
        const QString number = materials::save(material("P1", ""), SaveRequest::forNew());
        addLine(l, "p1", "");  // codes compare without regard to case
        try {
            materials::remove(number);
            FAIL() << l.table << " let the material go";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), materials::kDeleteRefusal) << l.table;
        }
        EXPECT_EQ(countRows("物料資料"), 1) << l.table;
        // Another 規格 of the code does not hold it.
        db::execute(QStringLiteral("update \"%1\" set 規格 = 'A4'").arg(QString::fromUtf8(l.table)));
        materials::remove(number);
        EXPECT_EQ(countRows("物料資料"), 0) << l.table;
    }
}

TEST_F(MaterialStore, TheKeyListFollowsCodeAndSpecAndIsReadOnlyWhenAsked)
{
    insertRow("物料資料", {"物料號碼", "物料代號", "規格"}, {"3", "B", ""});
    insertRow("物料資料", {"物料號碼", "物料代號", "規格"}, {"1", "A", "z"});
    insertRow("物料資料", {"物料號碼", "物料代號", "規格"}, {"2", "A", "B"});
    KeyList keys;
    keys.load(materials::keysStatement());
    ASSERT_EQ(keys.count(), 3);
    EXPECT_EQ(keys.first(), std::optional<QString>("2"));
    EXPECT_EQ(keys.last(), std::optional<QString>("3"));
    keys.find("2");
    EXPECT_EQ(keys.next(), std::optional<QString>("1"));
    keys.find("2");
    EXPECT_EQ(keys.previous(), std::nullopt);
    keys.find("3");
    EXPECT_EQ(keys.next(), std::nullopt);
    insertRow("物料資料", {"物料號碼", "物料代號", "規格"}, {"4", "C", ""});
    EXPECT_EQ(keys.count(), 3);
    keys.find("4");
    EXPECT_TRUE(keys.pastEnd());
    keys.load(materials::keysStatement());
    EXPECT_EQ(keys.last(), std::optional<QString>("4"));
    db::execute("delete from 物料資料");
    keys.load(materials::keysStatement());
    EXPECT_EQ(keys.count(), 0);
}

TEST_F(MaterialStore, TheStockListsUpperCodeIsPaddedAndStockOnlyLeavesOutZeroAndBelow)
{
    const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "庫存"};
    insertRow("物料資料", cols, {"1", "AB", "紙", "", "-1"});
    insertRow("物料資料", cols, {"2", "AB-1", "紙", "", "0"});
    insertRow("物料資料", cols, {"3", "ABZ9", "紙", "", "3"});
    insertRow("物料資料", cols, {"4", "AC", "紙", "", "5"});
    materials::StockListChoice c;
    c.codeTo = materials::paddedCodeTo("AB");
    EXPECT_EQ(c.codeTo, "ABzzzzzzzzzzzzz");
    EXPECT_EQ(materials::paddedCodeTo(""), QString(15, 'z'));
    EXPECT_EQ(rows(materials::stockListStatement(c), 1), (QStringList{"AB", "AB-1", "ABZ9"}));
    c.inStockOnly = true;
    EXPECT_EQ(rows(materials::stockListStatement(c), 1), (QStringList{"ABZ9"}));
}

// The stock list in code and 規格 order without regard to case, as the
// picker lists them; a box left empty leaves out no material, one filled in
// matches its text anywhere.
TEST_F(MaterialStore, TheStockListSortsCodesAndGradesWithoutRegardToCase)
{
    const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "廠商代號", "廠商簡稱"};
    insertRow("物料資料", cols, {"1", "AB3", "紙", "a", "V1", "大華"});
    insertRow("物料資料", cols, {"2", "ab2", "膠帶", "", "V2", "永豐"});
    insertRow("物料資料", cols, {"3", "AB1", "紙", "b", "", ""});
    insertRow("物料資料", cols, {"4", "AB1", "紙", "A", "V1", "大華"});
    const auto codesAndGrades = [](const materials::StockListChoice &c) {
        const db::Statement s = materials::stockListStatement(c);
        const RowArray r = db::select(s.sql, s.params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(r.columnIndex("物料代號"), i) + "/" + r.text(r.columnIndex("規格"), i);
        return out;
    };
    materials::StockListChoice c;
    c.codeTo = materials::paddedCodeTo("");
    EXPECT_EQ(codesAndGrades(c), (QStringList{"AB1/A", "AB1/b", "ab2/", "AB3/a"}));
    c.name = "紙";
    EXPECT_EQ(codesAndGrades(c), (QStringList{"AB1/A", "AB1/b", "AB3/a"}));
    c.name.clear();
    c.vendor = "大華";
    EXPECT_EQ(codesAndGrades(c), (QStringList{"AB1/A", "AB3/a"}));
}

TEST_F(MaterialStore, FragmentsAreBoundAndTheVendorMatchesCodeOrShortName)
{
    const QStringList cols{"物料號碼", "物料代號", "物料名稱", "規格", "廠商代號", "廠商簡稱"};
    insertRow("物料資料", cols, {"1", "P01", "銅版貼紙", "A4", "V01", "大華"});
    insertRow("物料資料", cols, {"2", "P02", "PET貼紙", "A3", "V02", "永豐"});
    insertRow("物料資料", cols, {"3", "I01", "油墨 50%", "1kg", "", ""});
    using materials::pickerStatement;
    const auto codes = [](const db::Statement &s) { return rows(s); };
    EXPECT_EQ(codes(pickerStatement("", "", "")), (QStringList{"I01", "P01", "P02"}));
    EXPECT_EQ(codes(pickerStatement("貼紙", "", "")), (QStringList{"P01", "P02"}));  // the name
    EXPECT_EQ(codes(pickerStatement("p0", "a3", "")), (QStringList{"P02"}));
    EXPECT_EQ(codes(pickerStatement("", "", "V01")), (QStringList{"P01"}));
    EXPECT_EQ(codes(pickerStatement("", "", "永豐")), (QStringList{"P02"}));
    EXPECT_EQ(codes(pickerStatement("0%", "", "")), (QStringList{"I01"}));  // a typed % matches itself
    EXPECT_TRUE(codes(pickerStatement("'", "", "")).isEmpty());
    // An empty box passes what any pattern passes: a Null name still lists
    // by its code, a material with neither vendor code nor name stays out.
    insertRow("物料資料", cols, {"4", "N01", QVariant(), "", QVariant(), QVariant()});
    insertRow("物料資料", cols, {"5", "N02", QVariant(), "", QVariant(), "大華"});
    EXPECT_EQ(codes(pickerStatement("", "", "")), (QStringList{"I01", "N02", "P01", "P02"}));
    EXPECT_EQ(codes(pickerStatement("N0", "", "大")), (QStringList{"N02"}));
    materials::QueryConditions q;
    q.vendor = "大";
    EXPECT_EQ(codes(materials::queryStatement(q)), (QStringList{"P01"}));
    q = {};
    q.code = "P";
    q.grade = "A";
    EXPECT_EQ(rows(materials::queryStatement(q), 7), (QStringList{"1", "2"}));
}
