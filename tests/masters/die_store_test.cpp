/*
 * Checks the die store against a database in a temporary data folder, which has to exist before
 * any row is touched. Rows written with insertRow or addDie go straight into the tables and set
 * the scene, while those passed to dies::save go through the store's own rules. The SaveRequest
 * tells save whether a number is typed, proposed or belongs to a die being edited, and the number
 * it returns is the one really stored. Refusals come back as DbError, and afterwards the tables
 * are read again to see what did or did not change.
 */
#include <gtest/gtest.h>

#include "masters/die_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Gives save a complete record, with an empty text under each column of the store, so a test sets
// only the values it is about. The shape is not worked out from the number: die("B0001") alone
// still has shape A.
QVariantMap die(const QString &number, const QString &shape = QStringLiteral("A"))
{
    QVariantMap v;
    for (const QString &c : dies::columns())
        v.insert(c, QString());
    v[QStringLiteral("刀模編號")] = number;
    v[QStringLiteral("刀模型狀")] = shape;
    return v;
}

// Fills the number column and nothing else. Serials that count these rows must therefore take the
// shape from the number's own text, not from the shape column.
void addDie(const QString &number) { insertRow(QStringLiteral("刀模資料"), {QStringLiteral("刀模編號")}, {number}); }

QString textAt(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params).toString(); }

}  // namespace

TEST(DieStore, NumbersCountPerShapeByNumericValue)
{
    TempDataFolder data;
    // With no dies at all the serial starts at 1, padded to four digits. An empty shape gives the
    // bare serial.
    EXPECT_EQ(dies::nextNumber(QStringLiteral("A")), QStringLiteral("A0001"));
    EXPECT_EQ(dies::nextNumber(QString()), QStringLiteral("0001"));
    // For shape A only A0001 and A0012 count, so the next serial is 12 + 1 = 13, written A0013.
    for (const char *n : {"A0001", "A0012", "AB0003", "B0007", "A12X"})
        addDie(QString::fromUtf8(n));
    // "AB" dies and a number with letters after its digits are no "A" serials.
    EXPECT_EQ(dies::nextNumber(QStringLiteral("A")), QStringLiteral("A0013"));
    // Spaces around the shape are dropped before counting and do not reach the number.
    EXPECT_EQ(dies::nextNumber(QStringLiteral(" A ")), QStringLiteral("A0013"));
    EXPECT_EQ(dies::nextNumber(QStringLiteral("AB")), QStringLiteral("AB0004"));
    // Shapes are compared without regard to case, so B0007 counts for "b", but the new number
    // keeps the letter as it was given.
    EXPECT_EQ(dies::nextNumber(QStringLiteral("b")), QStringLiteral("b0008"));
    EXPECT_EQ(dies::nextNumber(QStringLiteral("C")), QStringLiteral("C0001"));

    // Past A9999 the serial widens, and A10000 sorting before A9999 does not
    // bring A10000 back.
    addDie(QStringLiteral("A9999"));
    // Four digits are a minimum width: 9999 + 1 needs five and is written in full.
    EXPECT_EQ(dies::nextNumber(QStringLiteral("A")), QStringLiteral("A10000"));
    // A proposed number that is still free is stored unchanged. Compared as text, A9999 would
    // remain the highest and A10000 would be offered twice.
    dies::save(die(QStringLiteral("A10000")), SaveRequest::forNew(true));
    EXPECT_EQ(dies::nextNumber(QStringLiteral("A")), QStringLiteral("A10001"));
}

TEST(DieStore, ATypedDuplicateIsRefusedAProposedOneTakesTheNextOfItsShape)
{
    TempDataFolder data;
    addDie(QStringLiteral("A0001"));
    // Makes a retry that looked past its own shape visible: counting AB0009 under A would give
    // A0010 below instead of A0002.
    addDie(QStringLiteral("AB0009"));
    try {
        // Without the argument the number counts as typed by the user, so it is refused rather
        // than replaced. It differs from A0001 only in case, which is enough to be a duplicate.
        dies::save(die(QStringLiteral("a0001")), SaveRequest::forNew());
        // FAIL leaves the test at once and throws no DbError, so a save that wrongly succeeds
        // cannot slip into the catch below.
        FAIL() << "duplicate saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("刀模編號重複!"));
    }
    // Another workstation saved the proposal A0001 first.
    EXPECT_EQ(dies::save(die(QStringLiteral("A0001")), SaveRequest::forNew(true)), QStringLiteral("A0002"));
    try {
        // A number of nothing but spaces is treated as blank and gets its own message.
        dies::save(die(QStringLiteral("  ")), SaveRequest::forNew());
        FAIL() << "empty number saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), dies::kBlankMessage);
    }
}

TEST(DieStore, AConfirmedRenumberingReachesWorkOrdersAndProductsAndIsRefusedOntoAnExistingNumber)
{
    TempDataFolder data;
    dies::save(die(QStringLiteral("A0005")), SaveRequest::forNew());
    dies::save(die(QStringLiteral("B0001"), QStringLiteral("B")), SaveRequest::forNew());
    // Two work orders and one product name A0005. The counts of 2 and 1 further down follow
    // exactly these rows.
    insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模編號")}, {QStringLiteral("W1"), QStringLiteral("A0005")});
    insertRow(QStringLiteral("訂單資料"), {QStringLiteral("工單單號"), QStringLiteral("刀模編號")}, {QStringLiteral("W2"), QStringLiteral("A0005")});
    insertRow(QStringLiteral("產品資料"), {QStringLiteral("產品代號"), QStringLiteral("刀模編號")}, {QStringLiteral("P1"), QStringLiteral("A0005")});

    // Onto an existing number: refused, and nothing moved.
    try {
        // forEdit takes the number the die has now, while the record carries the number wanted.
        // The second argument says whether the user confirmed the change.
        dies::save(die(QStringLiteral("B0001"), QStringLiteral("B")), SaveRequest::forEdit(QStringLiteral("A0005"), true));
        FAIL() << "renumbered onto an existing die";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("刀模編號重複!"));
    }
    // The old number must still be found in both tables, since a refusal after some of the
    // references had moved would leave them pointing at the wrong die.
    EXPECT_EQ(countRows(QStringLiteral("訂單資料"), QStringLiteral("刀模編號 = 'A0005'")), 2);
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'A0005'")), 1);

    // An edit without the confirmation keeps the number.
    QVariantMap v = die(QStringLiteral("B0002"), QStringLiteral("B"));
    v[QStringLiteral("說明")] = QStringLiteral("圓角");
    EXPECT_EQ(dies::save(v, SaveRequest::forEdit(QStringLiteral("A0005"), false)), QStringLiteral("A0005"));
    EXPECT_EQ(countRows(QStringLiteral("訂單資料"), QStringLiteral("刀模編號 = 'A0005'")), 2);

    // The same record with the confirmation moves the die and its three references together. No
    // A0005 row may remain, which shows the die was renumbered and not copied.
    EXPECT_EQ(dies::save(v, SaveRequest::forEdit(QStringLiteral("A0005"), true)), QStringLiteral("B0002"));
    EXPECT_EQ(countRows(QStringLiteral("訂單資料"), QStringLiteral("刀模編號 = 'B0002'")), 2);
    EXPECT_EQ(countRows(QStringLiteral("產品資料"), QStringLiteral("刀模編號 = 'B0002'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("刀模資料"), QStringLiteral("刀模編號 = 'A0005'")), 0);
    EXPECT_EQ(dies::read(QStringLiteral("B0002"))->value(QStringLiteral("說明")).toString(), QStringLiteral("圓角"));
}

TEST(DieStore, DeleteIsRefusedWhileAWorkOrderOrAProductNamesTheDie)
{
    TempDataFolder data;
    // The die is named from one table at a time, so each refusal proves the check on that table by
    // itself.
    for (const char *table : {"訂單資料", "產品資料"}) {
        SCOPED_TRACE(table);
        dies::save(die(QStringLiteral("A0001")), SaveRequest::forNew());
        const QString key = QString::fromUtf8(table) == QStringLiteral("訂單資料") ? QStringLiteral("工單單號")
                                                                                  : QStringLiteral("產品代號");
        // The reference is written in lower case while the die is A0001, so the search for uses
        // has to ignore case as well.
        insertRow(QString::fromUtf8(table), {key, QStringLiteral("刀模編號")}, {QStringLiteral("K1"), QStringLiteral("a0001")});
        try {
            dies::remove(QStringLiteral("A0001"));
            FAIL() << "deleted";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), dies::kDeleteRefusal);
        }
        // Once the referring row is gone the same delete goes through. This also leaves no A0001
        // behind, which the next pass saves as a new die again.
        db::execute(QStringLiteral("delete from \"%1\"").arg(QString::fromUtf8(table)));
        dies::remove(QStringLiteral("A0001"));
        EXPECT_EQ(countRows(QStringLiteral("刀模資料")), 0);
    }
}

TEST(DieStore, AVendorCodeMustNameAVendorUnlessTheDieKeepsOneThatHasGone)
{
    TempDataFolder data;
    insertRow(QStringLiteral("廠商資料"), {QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")}, {QStringLiteral("V1"), QStringLiteral("刀模廠")});
    QVariantMap v = die(QStringLiteral("A0001"));
    v[QStringLiteral("廠商代號")] = QStringLiteral("V9");
    try {
        // No vendor V9 exists, and a new die has no earlier code to fall back on, so the save is
        // refused.
        dies::save(v, SaveRequest::forNew());
        FAIL() << "unknown vendor saved";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), dies::unknownVendorMessage(QStringLiteral("V9")));
    }
    v[QStringLiteral("廠商代號")] = QStringLiteral("V1");
    dies::save(v, SaveRequest::forNew());
    // The name comes from the vendor table at the time of reading. That is why it turns empty
    // below once the vendor row is deleted, while the code V1 stays on the die.
    EXPECT_EQ(dies::read(QStringLiteral("A0001"))->value(dies::kVendorName).toString(), QStringLiteral("刀模廠"));

    // The vendor row goes: the die still reads, with an empty name, and saves.
    db::execute(QStringLiteral("delete from 廠商資料"));
    const auto row = dies::read(QStringLiteral("A0001"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(dies::kVendorName).toString(), QString());
    EXPECT_EQ(row->value(QStringLiteral("廠商代號")).toString(), QStringLiteral("V1"));
    v[QStringLiteral("儲位")] = QStringLiteral("架3");
    // V1 no longer names a vendor, but it is the code already stored, so an edit of another column
    // is not blocked by it.
    dies::save(v, SaveRequest::forEdit(QStringLiteral("A0001"), false));
    EXPECT_EQ(textAt(QStringLiteral("select 儲位 || 廠商代號 from 刀模資料")), QStringLiteral("架3V1"));
    // Another vanished code typed on it is refused.
    v[QStringLiteral("廠商代號")] = QStringLiteral("V2");
    EXPECT_THROW(dies::save(v, SaveRequest::forEdit(QStringLiteral("A0001"), false)), DbError);
}

TEST(DieStore, TextsAreKeptAsTypedTheDatePaddedAndThePictureStoredWhole)
{
    TempDataFolder data;
    QVariantMap v = die(QStringLiteral("A0001"));
    // Outer spaces are trimmed, while the quote and the SQL wildcard characters inside the text
    // come back unchanged.
    v[QStringLiteral("說明")] = QStringLiteral(" O'Neil 50%_ ");
    // Six digits are a two-digit ROC year with month and day. Storage uses seven, so 990105
    // becomes 0990105.
    v[QStringLiteral("最近異動日")] = QStringLiteral("990105");
    v[QStringLiteral("費用")] = QStringLiteral("1200.5");
    // A zero byte at the start and a different byte at the end expose a picture cut at the first
    // zero or shortened on the way.
    QByteArray picture(15000, 'x');
    picture[0] = '\0';
    picture[14999] = 'y';
    v[dies::kPictureKey] = picture;
    dies::save(v, SaveRequest::forNew());
    const auto row = dies::read(QStringLiteral("A0001"));
    EXPECT_EQ(row->value(QStringLiteral("說明")).toString(), QStringLiteral("O'Neil 50%_"));
    EXPECT_EQ(row->value(QStringLiteral("最近異動日")).toString(), QStringLiteral("0990105"));
    EXPECT_EQ(row->value(QStringLiteral("費用")).toString(), QStringLiteral("1200.5"));
    EXPECT_EQ(row->value(dies::kPictureKey).toByteArray(), picture);
    // An empty picture clears the stored one, and the column then reads as null.
    v[dies::kPictureKey] = QByteArray();
    dies::save(v, SaveRequest::forEdit(QStringLiteral("A0001"), false));
    EXPECT_TRUE(dies::read(QStringLiteral("A0001"))->value(dies::kPictureKey).isNull());
}

TEST(DieStore, QueriesAndPickerListsMatchAsWritten)
{
    TempDataFolder data;
    const QStringList cols{QStringLiteral("刀模編號"), QStringLiteral("刀模型狀"), QStringLiteral("尺寸1"), QStringLiteral("尺寸2"),
                           QStringLiteral("R角"), QStringLiteral("模數"), QStringLiteral("說明"), QStringLiteral("儲位")};
    insertRow(QStringLiteral("刀模資料"), cols, {"A0001", "A", "50", "30", "3", "24", "圓", "架1"});
    insertRow(QStringLiteral("刀模資料"), cols, {"A0099", "A", "30", "50", "3", "6", "方", "架2"});
    insertRow(QStringLiteral("刀模資料"), cols, {"BA001", "BA", "50", "50", "5", "24", "圓%", "架1"});
    insertRow(QStringLiteral("刀模資料"), cols, {"C0120", "C", "100", "60", "2", "1", "圓", "架9"});
    // Runs a statement and joins its first column, so the comparisons cover the order of the rows
    // as well as which ones are found. RowArray::text takes the column first, then the row.
    const auto numbers = [](const db::Statement &s) {
        const RowArray a = db::select(s.sql, s.params);
        QStringList out;
        for (int r = 0; r < a.rowCount(); ++r)
            out << a.text(0, r);
        return out.join(u' ');
    };
    dies::Conditions none;
    // BA001 also contains A0, but not at its start, so this choice matches the beginning of the
    // number. The spaces around the text are trimmed.
    EXPECT_EQ(numbers(dies::queryStatement(0, QStringLiteral(" A0 "), none)), QStringLiteral("A0001 A0099"));
    // Taken as a wildcard, the percent sign would bring in A0001 and C0120 too.
    EXPECT_EQ(numbers(dies::queryStatement(1, QStringLiteral("圓%"), none)), QStringLiteral("BA001"));
    dies::Conditions storage;
    // For choice 3 the storage place travels in size1. C0120 matches 圓 but lies at 架9 and drops
    // out.
    storage.size1 = QStringLiteral("架1");
    EXPECT_EQ(numbers(dies::queryStatement(3, QStringLiteral("圓"), storage)), QStringLiteral("A0001 BA001"));
    dies::Conditions sizes;
    sizes.size1 = QStringLiteral("50");
    sizes.size2 = QStringLiteral("30");
    // Sizes match in either order, so 30 by 50 is found too. BA001 with 50 by 50 is listed
    // although it has no 30.
    EXPECT_EQ(numbers(dies::queryStatement(4, QString(), sizes)), QStringLiteral("A0001 A0099 BA001"));
    sizes.shape = QStringLiteral("A");
    sizes.total = QStringLiteral("2");
    // Shape A removes BA001. The total 2 accepts the 24 of A0001 but not the 6 of A0099, so it is
    // not a test for equality.
    EXPECT_EQ(numbers(dies::queryStatement(4, QString(), sizes)), QStringLiteral("A0001"));
    EXPECT_EQ(numbers(dies::queryStatement(4, QString(), none)), QStringLiteral("A0001 A0099 BA001 C0120"));

    // The picker finds its text inside the number too, as 12 in C0120, unlike choice 0 above.
    EXPECT_EQ(numbers(dies::pickerStatement(QStringLiteral("12"))), QStringLiteral("C0120"));
    EXPECT_EQ(numbers(dies::pickerStatement(QString())), QStringLiteral("A0001 A0099 BA001 C0120"));
    dies::Conditions radius;
    radius.radius = QStringLiteral("5");
    EXPECT_EQ(numbers(dies::pickerStatement(radius)), QStringLiteral("BA001"));
    const RowArray row = db::select(dies::pickerStatement(QStringLiteral("C")).sql, dies::pickerStatement(QStringLiteral("C")).params);
    EXPECT_EQ(row.columnCount(), 7);
    // The second column joins both sizes into one text for display.
    EXPECT_EQ(row.text(1, 0), QStringLiteral("100*60"));
}
