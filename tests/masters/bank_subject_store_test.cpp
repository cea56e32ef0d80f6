// The bank and account-subject stores: the proposed code, saves that update
// in place, renames onto a code in use, and a proposal another workstation
// took meanwhile.

#include <gtest/gtest.h>

#include <functional>

#include "masters/bank_store.h"
#include "masters/subject_store.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Puts the bank store and the account-subject store through the same checks by describing each as
// a table, a key column, its propose and save functions and its duplicate message. The shared
// tests loop over the two descriptions and use row() to build values that fit the store at hand.
// Each round works in its own TempDataFolder, so its row counts start from an empty table. Saves
// go through a SaveRequest that tells a new record from an edit, and a refusal arrives as a
// DbError whose text is compared. Where the two stores differ, as in required fields and the
// proposal for an empty table, the tests call them directly.
struct Master {
    const char *name;
    const char *table;
    const char *key;
    std::function<QString()> propose;
    std::function<QString(const QVariantMap &, const SaveRequest &)> save;
    const char *duplicate;
};

const Master kBanks{"banks", "銀行資料", "銀行代號", banks::proposeCode, banks::save, "銀行代號重複!"};
const Master kSubjects{"subjects", "科目資料", "代號", subjects::proposeCode, subjects::save, "代號重複!"};

QVariantMap bank(const QString &code, const QString &name = QStringLiteral("臺灣銀行"))
{
    QVariantMap v;
    // Every column gets an entry, empty at first, so the save is handed a full set of values and a
    // test overrides only what it is about.
    for (const QString &c : banks::columns())
        v.insert(c, QString());
    v[QStringLiteral("銀行代號")] = code;
    v[QStringLiteral("銀行名稱")] = name;
    return v;
}

QVariantMap subject(const QString &code, const QString &name = QStringLiteral("文具用品"))
{
    return {{QStringLiteral("代號"), code}, {QStringLiteral("科目"), name}};
}

QVariantMap row(const Master &m, const QString &code)
{
    // Comparing with a QString compares the text of the table name, not the pointer.
    return m.table == QStringLiteral("銀行資料") ? bank(code) : subject(code);
}

}  // namespace

TEST(BankSubjectStore, TheProposalGoesOnFromTheGreatestSerialByNumber)
{
    struct Case {
        QStringList stored;
        const char *proposed;
    };
    // A proposal splits a code into prefix, number and width. For A12B the prefix is A, the number
    // 12 and the width 3, counted over 12B, which gives A013; 9999 outgrows its width and becomes
    // 10000.
    const Case cases[] = {
        {{"0001"}, "0002"},
        {{"B099"}, "B100"},
        {{"0999"}, "1000"},
        {{"9999"}, "10000"},
        // 10000 sorts below 9999 as text: the greatest serial still wins.
        {{"9999", "10000"}, "10001"},
        {{"9999", "10000", "10001"}, "10002"},
        {{"9", "10"}, "11"},
        // The digits after the leading number are dropped, the width kept.
        {{"A12B"}, "A013"},
        // Everything before the first digit is the prefix.
        {{"K-01"}, "K-02"},
    };
    for (const Master *m : {&kBanks, &kSubjects}) {
        for (const Case &c : cases) {
            // A new folder for each case: the greatest stored serial decides, so a 10001 left from
            // an earlier case would spoil the expected 11 after 9 and 10.
            TempDataFolder data;
            for (const QString &code : c.stored)
                insertRow(QString::fromUtf8(m->table), {QString::fromUtf8(m->key)}, {code});
            EXPECT_EQ(m->propose(), QString::fromUtf8(c.proposed)) << m->name << " " << c.stored.join(',').toStdString();
        }
    }
}

TEST(BankSubjectStore, AnEmptyTableProposesTheFirstBankAndNoSubject)
{
    TempDataFolder data;
    // With no code to go on from, banks start at 0001, while subjects leave the code for the user
    // to type.
    EXPECT_EQ(banks::proposeCode(), QStringLiteral("0001"));
    EXPECT_EQ(subjects::proposeCode(), QString());
}

TEST(BankSubjectStore, AProposalAnotherWorkstationTookMovesOnATypedOneIsRefused)
{
    for (const Master *m : {&kBanks, &kSubjects}) {
        SCOPED_TRACE(m->name);
        TempDataFolder data;
        insertRow(QString::fromUtf8(m->table), {QString::fromUtf8(m->key)}, {QStringLiteral("0001")});
        const QString proposed = m->propose();
        ASSERT_EQ(proposed, QStringLiteral("0002"));
        // Another workstation saves the same proposal first.
        EXPECT_EQ(m->save(row(*m, proposed), SaveRequest::forNew(true)), QStringLiteral("0002"));
        // The true passed to forNew marks the code as a proposal, so the save may replace it: 0002
        // is taken by now and the record is stored as 0003. The returned code is how the caller
        // learns of the change.
        EXPECT_EQ(m->save(row(*m, proposed), SaveRequest::forNew(true)), QStringLiteral("0003"));
        try {
            // Without that mark the code counts as typed by the user, and a clash is refused
            // instead of being moved to a free code.
            m->save(row(*m, QStringLiteral("0001")), SaveRequest::forNew());
            FAIL() << "a typed code in use was saved";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(m->duplicate));
        }
        // The inserted 0001 and the two saved proposals; the refused save added no row.
        EXPECT_EQ(countRows(QString::fromUtf8(m->table)), 3);
    }
}

TEST(BankSubjectStore, ARenameOntoACodeInUseChangesNothing)
{
    for (const Master *m : {&kBanks, &kSubjects}) {
        SCOPED_TRACE(m->name);
        TempDataFolder data;
        const QString table = QString::fromUtf8(m->table), key = QString::fromUtf8(m->key);
        m->save(row(*m, QStringLiteral("0001")), SaveRequest::forNew());
        m->save(row(*m, QStringLiteral("0002")), SaveRequest::forNew());
        QVariantMap moved = row(*m, QStringLiteral("0001"));
        moved[m == &kBanks ? QStringLiteral("銀行名稱") : QStringLiteral("科目")] = QStringLiteral("改過");
        try {
            // The request names the code the record was opened under, 0002, while the values carry
            // the new code 0001. That code belongs to the other row, so the save must throw.
            m->save(moved, SaveRequest::forEdit(QStringLiteral("0002"), true));
            FAIL() << "renamed onto a code in use";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(m->duplicate));
        }
        EXPECT_EQ(countRows(table), 2);
        // Checks that both codes are still there, and the next line that neither row took the new
        // name, so a save that deleted or overwrote a row before refusing would be caught.
        EXPECT_EQ(countRows(table, QStringLiteral("\"%1\" in ('0001', '0002')").arg(key)), 2);
        EXPECT_EQ(countRows(table, QStringLiteral("%1 = '改過'").arg(m == &kBanks ? "銀行名稱" : "科目")), 0);
    }
}

TEST(BankSubjectStore, AnEditUpdatesTheRowInPlaceAndARenameTakesItsValuesAlong)
{
    TempDataFolder data;
    QVariantMap v = bank(QStringLiteral("0002"), QStringLiteral("第一銀行"));
    v[QStringLiteral("帳號")] = QStringLiteral("123-456");
    v[QStringLiteral("通訊地址")] = QStringLiteral("台北市");
    banks::save(v, SaveRequest::forNew());
    v[QStringLiteral("銀行代號")] = QStringLiteral("0009");
    v[QStringLiteral("戶名")] = QStringLiteral(" 好印標籤社 ");
    // The values now carry 0009 and the request the old 0002. A single row afterwards shows that
    // the rename changed the stored row and did not add a second one.
    EXPECT_EQ(banks::save(v, SaveRequest::forEdit(QStringLiteral("0002"), true)), QStringLiteral("0009"));
    EXPECT_EQ(countRows(QStringLiteral("銀行資料")), 1);
    const auto stored = banks::read(QStringLiteral("0009"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("帳號")).toString(), QStringLiteral("123-456"));
    EXPECT_EQ(stored->value(QStringLiteral("戶名")).toString(), QStringLiteral("好印標籤社"));  // trimmed
    EXPECT_EQ(stored->value(QStringLiteral("通訊地址")).toString(), QStringLiteral("台北市"));

    subjects::save(subject(QStringLiteral("6111")), SaveRequest::forNew());
    EXPECT_EQ(subjects::save(subject(QStringLiteral("6199")), SaveRequest::forEdit(QStringLiteral("6111"), true)),
              QStringLiteral("6199"));
    EXPECT_EQ(joinedRows(QStringLiteral("select 代號, '=', 科目 from 科目資料 order by 代號")),
              QStringLiteral("6199=文具用品"));
}

TEST(BankSubjectStore, AnEditOfARecordAnotherWorkstationDeletedSaysItIsGone)
{
    TempDataFolder data;
    banks::save(bank(QStringLiteral("0001")), SaveRequest::forNew());
    subjects::save(subject(QStringLiteral("6111")), SaveRequest::forNew());
    // Deletes straight in the tables, past the stores, as another workstation's delete would look
    // to a form that still has the record open.
    db::execute(QStringLiteral("delete from 銀行資料"));
    db::execute(QStringLiteral("delete from 科目資料"));
    // The edit finds no row under its old code and must throw; inserting the values instead would
    // bring the deleted record back, which the counts below rule out.
    EXPECT_THROW(banks::save(bank(QStringLiteral("0001"), QStringLiteral("改名")), SaveRequest::forEdit("0001")),
                 DbError);
    EXPECT_THROW(subjects::save(subject(QStringLiteral("6111")), SaveRequest::forEdit("6111")), DbError);
    // Nothing written back.
    EXPECT_EQ(countRows(QStringLiteral("銀行資料")), 0);
    EXPECT_EQ(countRows(QStringLiteral("科目資料")), 0);
}

TEST(BankSubjectStore, ABankNeedsCodeAndNameASubjectOnlyItsCode)
{
    TempDataFolder data;
    const QString bankRefusal = QStringLiteral("「銀行代號」、「銀行名稱」欄位不可為空白!");
    // One record without a code and one whose name is only spaces: blanks count as empty, and both
    // get the same message.
    for (const QVariantMap &v : {bank(QString()), bank(QStringLiteral("0001"), QStringLiteral("  "))}) {
        try {
            banks::save(v, SaveRequest::forNew());
            FAIL() << "saved without code or name";
        } catch (const DbError &e) {
            EXPECT_EQ(e.text(), bankRefusal);
        }
    }
    try {
        subjects::save(subject(QString()), SaveRequest::forNew());
        FAIL() << "saved without a code";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("「代號」欄位不可為空白!"));
    }
    // An empty subject name is accepted, so this is the one row the final count finds.
    EXPECT_EQ(subjects::save(subject(QStringLiteral("7111"), QString()), SaveRequest::forNew()), QStringLiteral("7111"));
    EXPECT_EQ(countRows(QStringLiteral("銀行資料")), 0);
    EXPECT_EQ(countRows(QStringLiteral("科目資料")), 1);
}

TEST(BankSubjectStore, TheBankListSelectsOneAllOrARangeAsText)
{
    TempDataFolder data;
    for (const char *code : {"0001", "0002", "0010", "B01"})
        banks::save(bank(QString::fromUtf8(code)), SaveRequest::forNew());
    // Runs the list statement as a report would, with the values passed beside the SQL text, and
    // collects the first column, the bank code, in the order the statement returns it.
    auto codes = [](const PrintSelection &sel) {
        const db::Statement s = banks::listStatement(sel);
        const RowArray rows = db::select(s.sql, s.params);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(0, r);
        return out;
    };
    EXPECT_EQ(codes({QStringLiteral("-8"), QStringLiteral("0010")}), QStringList{"0010"});
    EXPECT_EQ(codes({QStringLiteral("-9"), QString()}), (QStringList{"0001", "0002", "0010", "B01"}));
    // Bounds are compared as text and both ends are included: B01 sorts after the digits and
    // before zzzz. In the next check an empty lower bound lets the range start at the first bank.
    EXPECT_EQ(codes({QStringLiteral("0002"), QStringLiteral("zzzz")}), (QStringList{"0002", "0010", "B01"}));
    EXPECT_EQ(codes({QString(), QStringLiteral("0002")}), (QStringList{"0001", "0002"}));
    // A quote is only a value.
    EXPECT_EQ(codes({QStringLiteral("-8"), QStringLiteral("0' or '1'='1")}), QStringList{});
}
