/*
 * Exercises the vendor store by saving, editing, renaming, deleting, browsing and searching
 * vendors in a temporary data folder, then reading the tables back to see what was really written.
 * The small helpers build a record that passes the save checks, store it as new, describe an edit,
 * and fill the tables that refer to a vendor by its code. A test opens its TempDataFolder before
 * it touches the store, so it starts without vendors left by another. Refused operations are
 * checked twice: by the DbError they throw, and by the rows that must still stand as before.
 */
#include <gtest/gtest.h>

#include "core/roc_dates.h"
#include "masters/vendor_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Fills the three boxes a save insists on (code, short name and full name) and leaves the rest at
// the defaults. A case can then spoil one field and know that field is the reason for a refusal.
// The full name is built from the short one, so 大發 gives 大發有限公司.
VendorRecord vendor(const QString &code, const QString &shortName = QStringLiteral("大發"))
{
    VendorRecord r = NewVendorDefaults();
    r.廠商代號 = code;
    r.廠商簡稱 = shortName;
    r.廠商全銜 = shortName + QStringLiteral("有限公司");
    return r;
}

// Default options mean a new vendor with a typed code, so a code already stored makes this throw
// DbError rather than overwrite the row.
void addVendor(const QString &code, const QString &shortName = QStringLiteral("大發"))
{
    SaveVendor(vendor(code, shortName), {});
}

// The old code says which stored vendor is edited; the code inside the record is only the one
// wanted. The two may differ, and the rename flag decides which of them is kept.
VendorSaveOptions edit(const QString &oldCode, bool rename = false)
{
    VendorSaveOptions o;
    o.isNew = false;
    o.oldCode = oldCode;
    o.renameConfirmed = rename;
    return o;
}

// One row in each of the five tables that hold a vendor code.
void addReferrers(const QString &code, const QString &shortName, const QString &suffix = QString())
{
    // The suffix goes onto each row's own number, so a second vendor's rows (P1x, B1x and so on)
    // can stand beside the first one's P1 and B1. This table and 刀模資料 get the code alone; the
    // other three also carry a copy of the short name.
    insertRow(QStringLiteral("付款銷帳資料"), {QStringLiteral("付款單號"), QStringLiteral("廠商代號")},
              {QStringLiteral("P1") + suffix, code});
    insertRow(QStringLiteral("採購資料"), {QStringLiteral("採購單號"), QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")},
              {QStringLiteral("B1") + suffix, code, shortName});
    insertRow(QStringLiteral("物料資料"),
              {QStringLiteral("物料號碼"), QStringLiteral("物料代號"), QStringLiteral("規格"), QStringLiteral("廠商代號"),
               QStringLiteral("廠商簡稱")},
              {QStringLiteral("M1") + suffix, QStringLiteral("M1") + suffix, QStringLiteral("A4"), code, shortName});
    insertRow(QStringLiteral("廠商發票登錄"), {QStringLiteral("發票號碼"), QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")},
              {QStringLiteral("AB1") + suffix, code, shortName});
    insertRow(QStringLiteral("刀模資料"), {QStringLiteral("刀模編號"), QStringLiteral("廠商代號")},
              {QStringLiteral("D1") + suffix, code});
}

// Must name the same tables that addReferrers fills, because the rename and delete tests loop over
// this list and expect one row in each.
const QStringList kFive = {QStringLiteral("付款銷帳資料"), QStringLiteral("採購資料"), QStringLiteral("物料資料"),
                           QStringLiteral("廠商發票登錄"), QStringLiteral("刀模資料")};
// The part of kFive whose rows repeat the vendor's short name, and so go stale unless an edit of
// the vendor rewrites them.
const QStringList kCopiesShortName = {QStringLiteral("採購資料"), QStringLiteral("物料資料"),
                                      QStringLiteral("廠商發票登錄")};

int holding(const QString &table, const QString &code)
{
    return countRows(table, QStringLiteral("廠商代號 = ?"), {code});
}

} // namespace

TEST(VendorStore, NewVendorKeepsEveryColumnWithQuotesAndPaddedDate)
{
    TempDataFolder folder;
    // The day is pinned so that the default date can be compared: ROC years count from 1911, so
    // 2024 is 113 and 17 May becomes 1130517.
    setTodayForTests(QDate(2024, 5, 17));
    VendorRecord d = NewVendorDefaults();
    EXPECT_EQ(d.建檔日期, QStringLiteral("1130517"));
    EXPECT_EQ(d.發票稅率, QStringLiteral("5"));
    EXPECT_EQ(d.結帳日, QStringLiteral("31"));
    setTodayForTests(QDate());

    VendorRecord r;
    // Each column gets a text containing its own name, so two columns swapped on the way in or out
    // would show. The outer spaces must be gone after loading, while the quotes must survive.
    // Code, date and rate are set again below because they follow rules of their own.
    for (const QString &col : VendorColumns())
        VendorField(r, col) = QStringLiteral(" O'") + col + QStringLiteral("' ");
    r.廠商代號 = QStringLiteral("V'1");
    r.建檔日期 = QStringLiteral("950101");  // padded as leaving the box would
    r.發票稅率 = QStringLiteral("12");
    EXPECT_EQ(SaveVendor(r, {}), QStringLiteral("V'1"));

    // The lookup trims its argument too: the code is stored without spaces and is still found with
    // them.
    const std::optional<VendorRecord> back = LoadVendor(QStringLiteral(" V'1 "));
    ASSERT_TRUE(back);
    for (const QString &col : VendorColumns()) {
        if (col == QStringLiteral("廠商代號"))
            EXPECT_EQ(back->廠商代號, QStringLiteral("V'1"));
        else if (col == QStringLiteral("建檔日期"))
            EXPECT_EQ(back->建檔日期, QStringLiteral("0950101"));
        else if (col == QStringLiteral("發票稅率"))
            EXPECT_EQ(back->發票稅率, QStringLiteral("12"));
        else
            EXPECT_EQ(VendorField(*back, col), QStringLiteral("O'") + col + QStringLiteral("'")) << qPrintable(col);
    }
    // V is what would be left of V'1 if the quote cut the code short, and also its beginning;
    // neither may count as a match.
    EXPECT_FALSE(LoadVendor(QStringLiteral("V")).has_value());
}

TEST(VendorStore, TaxRateIsTheBoxNumberAndEmptyDatePasses)
{
    TempDataFolder folder;
    VendorRecord r = vendor(QStringLiteral("V1"));
    // An empty rate and an empty date are let through, unlike a malformed one: the rate then reads
    // as 0 and the date comes back empty.
    r.發票稅率 = QString();
    r.建檔日期 = QString();
    SaveVendor(r, {});
    EXPECT_EQ(db::scalar(QStringLiteral("select 發票稅率 from 廠商資料")).toDouble(), 0.0);
    EXPECT_EQ(LoadVendor(QStringLiteral("V1"))->建檔日期, QString());
}

TEST(VendorStore, SaveChecksRequiredBoxesAndDateBeforeWriting)
{
    TempDataFolder folder;
    struct Case {
        const char *what;
        void (*change)(VendorRecord &);
        VendorCheck expected;
    };
    // 1130231 has the right length but names 31 February, while 11302 is too short to be a date at
    // all. A code of a single NUL character counts as blank. The rate must be a plain number as a
    // whole, so 5% and 1,000 are refused although they begin with digits, and 1e309 is refused
    // because it is beyond the range of a double.
    const Case cases[] = {
        {"blank code", [](VendorRecord &r) { r.廠商代號 = QStringLiteral("  "); }, VendorCheck::BlankRequired},
        {"blank short name", [](VendorRecord &r) { r.廠商簡稱.clear(); }, VendorCheck::BlankRequired},
        {"blank full name", [](VendorRecord &r) { r.廠商全銜 = QStringLiteral(" "); }, VendorCheck::BlankRequired},
        {"no such date", [](VendorRecord &r) { r.建檔日期 = QStringLiteral("1130231"); }, VendorCheck::BadDate},
        {"short date", [](VendorRecord &r) { r.建檔日期 = QStringLiteral("11302"); }, VendorCheck::BadDate},
        {"NUL code", [](VendorRecord &r) { r.廠商代號 = QString(QChar(0)); }, VendorCheck::BlankRequired},
        {"rate abc", [](VendorRecord &r) { r.發票稅率 = QStringLiteral("abc"); }, VendorCheck::BadRate},
        {"rate 5%", [](VendorRecord &r) { r.發票稅率 = QStringLiteral("5%"); }, VendorCheck::BadRate},
        {"rate 1,000", [](VendorRecord &r) { r.發票稅率 = QStringLiteral("1,000"); }, VendorCheck::BadRate},
        {"rate 1e309", [](VendorRecord &r) { r.發票稅率 = QStringLiteral("1e309"); }, VendorCheck::BadRate},
    };
    for (const Case &c : cases) {
        VendorRecord r = vendor(QStringLiteral("V1"));
        c.change(r);
        // The check gets a copy, so SaveVendor below meets the record exactly as the case left it
        // and has to find the fault by itself.
        VendorRecord copy = r;
        EXPECT_EQ(CheckVendorForSave(copy), c.expected) << c.what;
        // ADD_FAILURE notes a save that went through and lets the loop go on, where FAIL would
        // leave the test at the first bad case.
        try {
            SaveVendor(r, {});
            ADD_FAILURE() << c.what << " was saved";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), VendorCheckMessage(c.expected)) << c.what;
        }
        EXPECT_EQ(countRows(QStringLiteral("廠商資料")), 0) << c.what;
    }
    // Also an edit with a blank full name is refused before anything is written.
    addVendor(QStringLiteral("V1"));
    addReferrers(QStringLiteral("V1"), QStringLiteral("大發"));
    // The new short name is the probe: a save that went ahead would copy it into 採購資料, so finding
    // 大發 still there shows the refusal left the referring rows alone.
    VendorRecord r = vendor(QStringLiteral("V1"), QStringLiteral("新名"));
    r.廠商全銜.clear();
    EXPECT_THROW(SaveVendor(r, edit(QStringLiteral("V1"))), DbError);
    EXPECT_EQ(countRows(QStringLiteral("採購資料"), QStringLiteral("廠商簡稱 = '大發'")), 1);
}

TEST(VendorStore, EveryEditRewritesCodeAndShortNameInThreeTablesOnly)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"), QStringLiteral("大發"));
    addVendor(QStringLiteral("V002"), QStringLiteral("別家"));
    // These rows start with a name the vendor does not have, so the edit must overwrite whatever
    // copy is there and not just look for the vendor's previous short name. The rows of V002 are
    // the control and must keep theirs.
    addReferrers(QStringLiteral("V001"), QStringLiteral("舊名"));
    addReferrers(QStringLiteral("V002"), QStringLiteral("別家"), QStringLiteral("x"));

    VendorRecord r = *LoadVendor(QStringLiteral("V001"));
    r.廠商簡稱 = QStringLiteral("大發'新");
    r.電話1 = QStringLiteral("02-555");
    EXPECT_EQ(SaveVendor(r, edit(QStringLiteral("V001"))), QStringLiteral("V001"));

    EXPECT_EQ(LoadVendor(QStringLiteral("V001"))->電話1, QStringLiteral("02-555"));
    for (const QString &t : kCopiesShortName) {
        EXPECT_EQ(countRows(t, QStringLiteral("廠商代號 = 'V001' and 廠商簡稱 = ?"), {QStringLiteral("大發'新")}), 1) << qPrintable(t);
        EXPECT_EQ(countRows(t, QStringLiteral("廠商代號 = 'V002' and 廠商簡稱 = '別家'")), 1) << qPrintable(t);
    }
    // These two tables hold no short name; the edit must simply leave their link to V001 in place.
    EXPECT_EQ(holding(QStringLiteral("付款銷帳資料"), QStringLiteral("V001")), 1);
    EXPECT_EQ(holding(QStringLiteral("刀模資料"), QStringLiteral("V001")), 1);
}

TEST(VendorStore, EditWithoutConfirmedRenameKeepsTheOldCode)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"));
    addReferrers(QStringLiteral("V001"), QStringLiteral("大發"));
    VendorRecord r = *LoadVendor(QStringLiteral("V001"));
    // An unconfirmed new code is not an error: the save goes through under V001, and the returned
    // code tells the caller which one the vendor really has.
    r.廠商代號 = QStringLiteral("V009");
    EXPECT_EQ(SaveVendor(r, edit(QStringLiteral("V001"))), QStringLiteral("V001"));
    for (const QString &t : kFive)
        EXPECT_EQ(holding(t, QStringLiteral("V001")), 1) << qPrintable(t);
    EXPECT_TRUE(LoadVendor(QStringLiteral("V001")).has_value());
    EXPECT_FALSE(LoadVendor(QStringLiteral("V009")).has_value());
}

TEST(VendorStore, ConfirmedRenameReachesAllFiveTablesAndTheKey)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"));
    // A second vendor makes the final count meaningful: two rows after the rename mean V001 became
    // V010, with no extra row added and no other one lost.
    addVendor(QStringLiteral("V002"));
    addReferrers(QStringLiteral("V001"), QStringLiteral("大發"));
    VendorRecord r = *LoadVendor(QStringLiteral("V001"));
    r.廠商代號 = QStringLiteral("V010");
    EXPECT_EQ(SaveVendor(r, edit(QStringLiteral("V001"), true)), QStringLiteral("V010"));
    for (const QString &t : kFive) {
        EXPECT_EQ(holding(t, QStringLiteral("V001")), 0) << qPrintable(t);
        EXPECT_EQ(holding(t, QStringLiteral("V010")), 1) << qPrintable(t);
    }
    EXPECT_FALSE(LoadVendor(QStringLiteral("V001")).has_value());
    EXPECT_EQ(countRows(QStringLiteral("廠商資料")), 2);
}

TEST(VendorStore, RenameOntoAnotherVendorIsRefusedAndChangesNothing)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"), QStringLiteral("大發"));
    addVendor(QStringLiteral("V002"), QStringLiteral("別家"));
    addReferrers(QStringLiteral("V001"), QStringLiteral("大發"));
    VendorRecord r = *LoadVendor(QStringLiteral("V001"));
    r.廠商代號 = QStringLiteral("v002");  // codes compare without regard to case
    // The short name changes along with the code, so a save that wrote the copies before failing
    // on the duplicate key would be seen in 採購資料 below.
    r.廠商簡稱 = QStringLiteral("改名");
    try {
        SaveVendor(r, edit(QStringLiteral("V001"), true));
        ADD_FAILURE() << "renamed onto V002";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_EQ(e.text(), QStringLiteral("代號重複!"));
    }
    for (const QString &t : kFive)
        EXPECT_EQ(holding(t, QStringLiteral("V001")), 1) << qPrintable(t);
    EXPECT_EQ(countRows(QStringLiteral("採購資料"), QStringLiteral("廠商簡稱 = '大發'")), 1);
    EXPECT_EQ(LoadVendor(QStringLiteral("V001"))->廠商簡稱, QStringLiteral("大發"));
}

TEST(VendorStore, EditOfAVendorDeletedMeanwhileFailsAndRollsBack)
{
    TempDataFolder folder;
    // Only the referring rows exist and no vendor V001, which is the state an edit meets when the
    // vendor has gone. The save must throw, and the short name in 採購資料 must not stay changed to 新.
    addReferrers(QStringLiteral("V001"), QStringLiteral("大發"));
    EXPECT_THROW(SaveVendor(vendor(QStringLiteral("V001"), QStringLiteral("新")), edit(QStringLiteral("V001"))), DbError);
    EXPECT_EQ(countRows(QStringLiteral("採購資料"), QStringLiteral("廠商簡稱 = '大發'")), 1);
}

TEST(VendorStore, DeleteIsRefusedWhileAnyTableHoldsTheCode)
{
    for (const QString &table : kFive) {
        // Declared inside the loop so that each pass begins with an empty database and can add
        // V001 again.
        TempDataFolder folder;
        addVendor(QStringLiteral("V001"));
        addReferrers(QStringLiteral("V001"), QStringLiteral("大發"));
        // Four of the five tables are emptied, so the remaining one alone has to stop the delete.
        // Leaving a table out of the in-use check would fail its own pass.
        for (const QString &other : kFive)
            if (other != table)
                db::execute(QStringLiteral("delete from \"%1\"").arg(other));
        try {
            DeleteVendor(QStringLiteral("V001"));
            ADD_FAILURE() << "deleted while " << qPrintable(table) << " holds it";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), VendorInUseMessage()) << qPrintable(table);
        }
        EXPECT_TRUE(LoadVendor(QStringLiteral("V001")).has_value()) << qPrintable(table);
    }
}

TEST(VendorStore, DeleteRemovesAnUnusedVendorAndRefusesAnEmptyCode)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"));
    addVendor(QStringLiteral("V002"));
    // V002 is in use and V001 is not, so the delete must look for the code it was given and not
    // for any referring row at all.
    addReferrers(QStringLiteral("V002"), QStringLiteral("大發"));
    DeleteVendor(QStringLiteral("V001"));
    EXPECT_FALSE(LoadVendor(QStringLiteral("V001")).has_value());
    EXPECT_EQ(*NewestVendorCode(), QStringLiteral("V002"));
    // A code of spaces only counts as empty and must throw without removing the vendor that is
    // left.
    EXPECT_THROW(DeleteVendor(QStringLiteral("  ")), DbError);
    EXPECT_EQ(countRows(QStringLiteral("廠商資料")), 1);
    // Deleted meanwhile elsewhere: said, not reported done.
    try {
        DeleteVendor(QStringLiteral("V001"));
        ADD_FAILURE() << "a delete of nothing succeeded";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), VendorNotFoundMessage(QStringLiteral("V001")));
    }
}

TEST(VendorStore, TypedDuplicateIsRefusedProposedOneMovesOn)
{
    TempDataFolder folder;
    addVendor(QStringLiteral("V001"));
    try {
        // Differs from the stored code only in case, which is enough to make it a duplicate.
        addVendor(QStringLiteral("v001"));
        ADD_FAILURE() << "duplicate saved";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_EQ(e.text(), QStringLiteral("代號重複!"));
    }
    // Two workstations took the proposal V002; the second save gets V003.
    const QString proposal = NextVendorCode();
    EXPECT_EQ(proposal, QStringLiteral("V002"));
    addVendor(proposal);
    VendorSaveOptions proposed;
    // This flag is what separates the two outcomes: a typed code that is taken is refused, a
    // proposed one moves on to the next number. Callers must go on with the returned code, since
    // it may not be the one in the record.
    proposed.codeProposed = true;
    EXPECT_EQ(SaveVendor(vendor(proposal, QStringLiteral("第二")), proposed), QStringLiteral("V003"));
    EXPECT_EQ(LoadVendor(QStringLiteral("V003"))->廠商簡稱, QStringLiteral("第二"));
}

TEST(VendorStore, ProposalsFollowTheNumberNotTheText)
{
    struct Case {
        QStringList stored;
        const char *expected;
    };
    // The highest number wins, not the last text: of V99 and V100, text order puts V99 last and
    // would propose V100, which is taken. Leading zeros are kept, so V0099 gives V0100. From A12B
    // the 12 is counted up and the tail dropped, giving A013 at the same length of four. ZZZ has
    // no number and does not hide V0041.
    const Case cases[] = {
        {{}, ""},
        {{"V0012"}, "V0013"},
        {{"V0099"}, "V0100"},
        {{"V99", "V100"}, "V101"},
        {{"V999", "V1000"}, "V1001"},
        {{"A12B"}, "A013"},
        {{"ZZZ"}, ""},
        {{"V0041", "ZZZ"}, "V0042"},
    };
    for (const Case &c : cases) {
        TempDataFolder folder;
        for (const QString &code : c.stored)
            addVendor(code);
        EXPECT_EQ(NextVendorCode(), QString::fromUtf8(c.expected)) << qPrintable(c.stored.join(u','));
    }
}

TEST(VendorStore, MovesWalkTheCodesInTextOrder)
{
    TempDataFolder folder;
    // With no vendors stored, a move hands back the code it was given.
    EXPECT_EQ(MoveVendorCode(VendorMove::First, QStringLiteral("X")).code, QStringLiteral("X"));
    EXPECT_FALSE(NewestVendorCode().has_value());
    // Saved in an order that is neither text order (V1, V10, V2) nor number order, so the moves
    // below can only come out right by comparing the codes as text.
    for (const char *code : {"V2", "V10", "V1"})
        addVendor(QString::fromUtf8(code));
    struct Case {
        VendorMove move;
        const char *from;
        int result;
        const char *to;
    };
    // Result 0 means the move found a vendor; 1 means there is none further that way, and the code
    // stays as it was. The starting code need not exist: V15 falls between V10 and V2, so Next
    // gives V2 and Previous gives V10. Case is ignored, as v10 shows.
    const Case cases[] = {
        {VendorMove::First, "V10", 0, "V1"},     {VendorMove::Last, "V1", 0, "V2"},
        {VendorMove::Next, "V1", 0, "V10"},      {VendorMove::Next, "v10", 0, "V2"},
        {VendorMove::Next, "V2", 1, "V2"},       {VendorMove::Previous, "V10", 0, "V1"},
        {VendorMove::Previous, "V1", 1, "V1"},   {VendorMove::Next, "V15", 0, "V2"},
        {VendorMove::Previous, "V15", 0, "V10"},
    };
    for (const Case &c : cases) {
        const VendorMoveResult m = MoveVendorCode(c.move, QString::fromUtf8(c.from));
        EXPECT_EQ(m.result, c.result) << c.from << " -> " << c.to;
        EXPECT_EQ(m.code, QString::fromUtf8(c.to)) << c.from;
    }
    // The newest vendor goes by code and not by time of saving: V2 was saved first but is last in
    // text order.
    EXPECT_EQ(*NewestVendorCode(), QStringLiteral("V2"));
}

TEST(VendorStore, QueryOptionsSearchTheirColumnContainingTheText)
{
    TempDataFolder folder;
    const auto add = [](const char *code, const char *shortName, const char *phone, const char *taxId,
                        const char *address, const char *day) {
        VendorRecord r = vendor(QString::fromUtf8(code), QString::fromUtf8(shortName));
        r.電話1 = QString::fromUtf8(phone);
        r.統一編號 = QString::fromUtf8(taxId);
        r.通訊地址 = QString::fromUtf8(address);
        r.結帳日 = QString::fromUtf8(day);
        SaveVendor(r, {});
    };
    add("XAB1", "紙業", "02-1111", "12345678", "台北市中山路", "25");
    add("V002", "O'Neil 膠帶", "03-2222", "87654321", "新竹市", "31");
    add("V001", "大發紙業", "02-3333", "11112222", "台北市民生路", "15");
    struct Case {
        int option;
        const char *text;
        QStringList codes;
    };
    // The option number picks the column searched: code, short name, phone, tax number, address or
    // closing day. The text may stand anywhere in it, so 5432 finds 87654321, and 1 finds the days
    // 31 and 15 but not 25. The expected codes are in code order, although XAB1 was saved first.
    const Case cases[] = {
        {0, "ab", {"XAB1"}},
        {1, "紙業", {"V001", "XAB1"}},
        {1, "O'N", {"V002"}},
        {1, "", {"V001", "V002", "XAB1"}},
        {2, "02-", {"V001", "XAB1"}},
        {3, "5432", {"V002"}},
        {4, "台北", {"V001", "XAB1"}},
        {5, "1", {"V001", "V002"}},
    };
    for (const Case &c : cases) {
        // The typed text is wrapped in spaces, which the query has to trim; otherwise none of
        // these patterns would match as expected.
        const db::Statement q = BuildVendorQuery(c.option, QStringLiteral(" %1 ").arg(QString::fromUtf8(c.text)));
        const RowArray a = db::select(q.sql, q.params);
        // Stops the test here if the shape is wrong, since the loop below reads column 7, which
        // must repeat the code of column 0.
        ASSERT_EQ(a.columnCount(), 8);
        QStringList got;
        for (int r = 0; r < a.rowCount(); ++r) {
            got << a.text(0, r);
            EXPECT_EQ(a.text(7, r), a.text(0, r));
        }
        EXPECT_EQ(got, c.codes) << c.option << " " << c.text;
    }
    // Option -1 filters nothing: three rows come back although x stands in only one code, and the
    // statement runs without bound values.
    EXPECT_EQ(db::select(BuildVendorQuery(-1, QStringLiteral("x")).sql).rowCount(), 3);
    EXPECT_EQ(VendorQueryCaption(2), QStringLiteral("聯絡電話:"));
    EXPECT_EQ(VendorQueryLimit(5), 2);
}

TEST(VendorStore, PrintSelectionsAndQuickFind)
{
    TempDataFolder folder;
    for (const char *code : {"A1", "A10", "A2", "B'1"})
        addVendor(QString::fromUtf8(code), QStringLiteral("簡稱") + QString::fromUtf8(code));
    const auto codes = [](const QString &from, const QString &to) {
        const db::Statement q = VendorPrintSelection(from, to);
        const RowArray a = db::select(q.sql, q.params);
        QStringList out;
        for (int r = 0; r < a.rowCount(); ++r)
            out << a.text(a.columnIndex(QStringLiteral("廠商代號")), r);
        return out;
    };
    // A start of -8 selects the single vendor named second, and -9 selects the whole list.
    // Otherwise the two codes are the ends of a range, both included, in text order, so A1 to A2
    // takes in A10.
    EXPECT_EQ(codes("-8", "A10"), QStringList({"A10"}));
    EXPECT_EQ(codes("-8", "B'1"), QStringList({"B'1"}));
    EXPECT_EQ(codes("-9", ""), QStringList({"A1", "A10", "A2", "B'1"}));
    EXPECT_EQ(codes("A1", "A2"), QStringList({"A1", "A10", "A2"}));
    EXPECT_EQ(codes("A2", "zzzzzzzzzz"), QStringList({"A2", "B'1"}));
    // A range whose ends are reversed is empty; the ends are not swapped.
    EXPECT_FALSE(VendorPrintSelectionHasRows("A2", "A1"));
    EXPECT_TRUE(VendorPrintSelectionHasRows("-8", "A1"));
    EXPECT_FALSE(VendorPrintSelectionHasRows("-8", "C"));

    VendorRecord r = *LoadVendor(QStringLiteral("A2"));
    r.電話1 = QStringLiteral("02-'1");
    SaveVendor(r, edit(QStringLiteral("A2")));
    // The short name must match whole, so 簡稱 alone finds nothing although four names begin with
    // it. A null short name sets no condition, leaving the phone to decide. When both are given
    // they must belong to the same vendor: 簡稱A1 with the phone of A2 finds none.
    EXPECT_EQ(QuickFindVendor(QStringLiteral("簡稱B'1"), QString()), QStringLiteral("B'1"));
    EXPECT_EQ(QuickFindVendor(QString(), QStringLiteral("02-'1")), QStringLiteral("A2"));
    EXPECT_EQ(QuickFindVendor(QStringLiteral("簡稱A2"), QStringLiteral("02-'1")), QStringLiteral("A2"));
    EXPECT_FALSE(QuickFindVendor(QStringLiteral("簡稱A1"), QStringLiteral("02-'1")).has_value());
    EXPECT_FALSE(QuickFindVendor(QStringLiteral("簡稱"), QString()).has_value());
}
