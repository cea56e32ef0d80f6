// The conversion from an older database file: the copy rule, the users and
// the company row, the live file refused, a failure or a cancel midway, the
// window, and a real Jet file read through mdbtools.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "admin/conversion_form.h"
#include "admin/conversion_store.h"
#include "core/passwords.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// An older file of an earlier layout: fewer tables, a column the current
// customer table lacks, a current one it lacks.
QString olderFile(const TempDataFolder &folder, const QString &extraScript = QString())
{
    const QString path = folder.file("older.db");
    QFile::remove(path);
    db::Connection c(path);
    c.execScript(
        "create table 客戶資料 (客戶代號 text, 客戶簡稱 text, 發票稅率 text, 舊欄位 text);"
        "create table 使用者資料 (管理者 text, 使用者 text, 密碼 text, 訂單作業權限 text);"
        "create table 送貨備註預設 (備註1 text, 備註2 text);"
        "create table 訂單資料 (工單單號 text, 數量 real, 送清 text);"
        "create table 送貨明細資料 (送貨單號 text, 工單單號 text, 送清 text);"
        "create table 公司基本資料 (公司名稱 text, 備份時間 text)");
    c.exec("insert into 客戶資料 values ('A01', '  甲  ', '5', 'x'), ('a01', '重複', '5', ''), "
           "('B02', null, '12abc', null), ('C03', '丙', null, null), ('D04', '丁', 'abc', null)");
    c.exec("insert into 使用者資料 values ('Y', ' 老闆 ', 'plain', '0'), ('N', '小王', '', '1')");
    c.exec("insert into 送貨備註預設 values ('  留空白  ', null)");
    c.exec("insert into 訂單資料 values ('W1', null, 'N'), ('W#2', 3, 'N')");
    c.exec("insert into 送貨明細資料 values ('S1', 'W1', 'Y')");
    c.exec("insert into 公司基本資料 values ('舊公司', '舊時間')");
    if (!extraScript.isEmpty())
        c.execScript(extraScript);
    return path;
}

QVariant value(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params); }

TEST(ConversionRule, ByTheCurrentColumnsType)
{
    struct Case {
        CopyRule rule;
        QVariant older;
        QVariant expected;
        bool lost;
    };
    const Case cases[] = {
        {CopyRule::Number, QVariant(), 0.0, false},
        {CopyRule::Number, QString(" 12.5 "), 12.5, false},
        {CopyRule::Number, QString("12abc"), 12.0, true},
        {CopyRule::Number, QString("abc"), 0.0, true},
        {CopyRule::Number, QString(""), 0.0, false},
        {CopyRule::Number, QVariant(qint64(7)), 7.0, false},
        {CopyRule::Text, QVariant(), QString(""), false},
        {CopyRule::Text, QString("  a b  "), QString("a b"), false},
        {CopyRule::Text, QVariant(1.5), QString("1.5"), false},
        {CopyRule::UntrimmedText, QString("  a  "), QString("  a  "), false},
        {CopyRule::UntrimmedText, QVariant(), QString(""), false},
        {CopyRule::Binary, QByteArray("\0\1", 2), QByteArray("\0\1", 2), false},
        {CopyRule::Binary, QVariant(), QVariant(), false},
    };
    for (const Case &c : cases) {
        bool lost = false;
        const QVariant v = ConvertedValue(c.rule, c.older, &lost);
        EXPECT_EQ(v, c.expected) << int(c.rule) << " " << c.older.toString().toStdString();
        EXPECT_EQ(v.isNull(), c.expected.isNull());
        EXPECT_EQ(lost, c.lost) << c.older.toString().toStdString();
    }
    EXPECT_EQ(CopyRuleFor("客戶資料", "REAL"), CopyRule::Number);
    EXPECT_EQ(CopyRuleFor("客戶資料", "INTEGER"), CopyRule::Number);
    EXPECT_EQ(CopyRuleFor("產品資料", "BLOB"), CopyRule::Binary);
    EXPECT_EQ(CopyRuleFor("客戶資料", "TEXT"), CopyRule::Text);
    EXPECT_EQ(CopyRuleFor("報價作業", "REAL"), CopyRule::UntrimmedText);
}

TEST(Conversion, AnOlderLayoutIsCopiedByColumnNameAndTheUsersAndCompanyFollow)
{
    TempDataFolder folder;
    resetSharedValues();
    insertRow("廠商資料", {"廠商代號"}, {"V1"});  // a table the older file lacks ends up empty
    insertRow("客戶資料", {"客戶代號"}, {"OLD"});
    const auto report = ConvertOldDatabase(olderFile(folder));
    ASSERT_TRUE(report);

    EXPECT_EQ(countRows("廠商資料"), 0);
    EXPECT_EQ(countRows("客戶資料"), 4);
    EXPECT_EQ(value("select 客戶簡稱 from 客戶資料 where 客戶代號 = 'A01'").toString(), "甲");
    EXPECT_EQ(value("select 發票稅率 from 客戶資料 where 客戶代號 = 'B02'").toDouble(), 12.0);
    EXPECT_EQ(value("select 客戶簡稱 from 客戶資料 where 客戶代號 = 'B02'").toString(), "");
    EXPECT_EQ(value("select 發票稅率 from 客戶資料 where 客戶代號 = 'C03'").toDouble(), 0.0);
    EXPECT_EQ(value("select 客戶全銜 from 客戶資料 where 客戶代號 = 'C03'").toString(), "");
    EXPECT_EQ(value("select 送清 from 訂單資料 where 工單單號 = 'W1'").toString(), "N");
    EXPECT_EQ(value("select 數量 from 訂單資料 where 工單單號 = 'W1'").toDouble(), 0.0);
    // A column the older file lacks keeps its default (a number) or is empty (text).
    EXPECT_EQ(value("select 單價 from 訂單資料 where 工單單號 = 'W1'").toDouble(), 0.0);
    EXPECT_EQ(value("select 備註1 || '|' || 備註2 || '|' || 備註3 from 送貨備註預設").toString(), "  留空白  ||");

    // The refusals are counted per table: a key taken twice, texts that are no numbers.
    const TableConversion *customers = nullptr;
    for (const TableConversion &t : report->tables)
        if (t.table == "客戶資料")
            customers = &t;
    ASSERT_TRUE(customers);
    EXPECT_EQ(customers->rows, 4);
    EXPECT_EQ(customers->refusedRows, 1);
    EXPECT_EQ(customers->refusedValues, 2);
    EXPECT_TRUE(report->refusals().contains("客戶資料: 1 筆資料未能轉入, 2 個欄位值無法轉換為數字"));

    // The plain password is kept only as its hash; the one administrator gets
    // every level and a rights row.
    const QString stored = value("select 密碼 from 使用者資料 where 使用者 = '老闆'").toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword("plain", stored));
    EXPECT_EQ(report->users, ConversionReport::Users::Administrator);
    EXPECT_EQ(report->administrator, "老闆");
    EXPECT_EQ(value("select 維護權限 || 訂單作業權限 from 使用者資料 where 管理者 = 'Y'").toString(), "11");
    EXPECT_EQ(value("select 訂單作業權限 from 使用者資料 where 使用者 = '小王'").toString(), "1");
    EXPECT_EQ(value("select 維護細部 from 使用者資料明細 where 使用者 = '老闆'").toString(), QString(20, '1'));
    EXPECT_EQ(countRows("使用者資料明細"), 1);

    // The company row came over as it was.
    EXPECT_EQ(value("select 公司名稱 || '/' || 備份時間 from 公司基本資料").toString(), "舊公司/舊時間");
    EXPECT_EQ(databaseFault(), "");
}

TEST(Conversion, NoUserMeansNoMadeUpAdministratorAndAPlaceholderCompany)
{
    TempDataFolder folder;
    const auto report = ConvertOldDatabase(olderFile(folder, "delete from 使用者資料; delete from 公司基本資料;"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->users, ConversionReport::Users::None);
    EXPECT_EQ(countRows("使用者資料"), 0);
    EXPECT_EQ(countRows("使用者資料明細"), 0);
    EXPECT_EQ(countRows("公司基本資料"), 1);
    EXPECT_FALSE(value("select 公司名稱 from 公司基本資料").toString().isEmpty());
}

TEST(Conversion, TwoAdministratorsAndAUserNamedAdmin)
{
    TempDataFolder folder;
    auto report = ConvertOldDatabase(olderFile(folder, "insert into 使用者資料 values ('Y', '二', '', ''), ('N', 'admin', 'pw', '')"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->users, ConversionReport::Users::Administrator);
    EXPECT_EQ(report->administrator, "admin");
    EXPECT_EQ(value("select 管理者 || 維護權限 from 使用者資料 where 使用者 = 'admin'").toString(), "Y1");

    report = ConvertOldDatabase(olderFile(folder, "insert into 使用者資料 values ('Y', '二', '', '')"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->users, ConversionReport::Users::Unchanged);
    EXPECT_EQ(countRows("使用者資料明細"), 0);
}

TEST(Conversion, TheLiveFileIsRefusedAndAFailureOrCancelMidwayChangesNothing)
{
    TempDataFolder folder;
    insertRow("客戶資料", {"客戶代號"}, {"KEEP"});
    insertRow("訂單資料", {"工單單號"}, {"WKEEP"});
    EXPECT_THROW(ConvertOldDatabase(folder.databaseFile()), DbError);

    // An older file whose order table cannot be read: the tables before it
    // were converted in the new file, which never goes in.
    const QString older = olderFile(folder);
    {
        db::Connection c(older);
        const qint64 root = c.scalar("select rootpage from sqlite_master where name = '訂單資料'").toLongLong();
        const qint64 pageSize = c.scalar("pragma page_size").toLongLong();
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((root - 1) * pageSize);
        f.write(QByteArray(int(pageSize), char(0x5A)));
    }
    EXPECT_THROW(ConvertOldDatabase(older), DbError);
    EXPECT_EQ(countRows("客戶資料"), 1);
    EXPECT_EQ(countRows("訂單資料"), 1);

    int calls = 0;
    EXPECT_FALSE(ConvertOldDatabase(olderFile(folder), [&](const db::Progress &p) { return p.part < 10 || ++calls > 1000; }));
    EXPECT_EQ(value("select 客戶代號 from 客戶資料").toString(), "KEEP");
    EXPECT_EQ(databaseFault(), "");
}

TEST(Conversion, AJetFileWrittenByAccessConvertsThroughMdbtools)
{
    TempDataFolder folder;
    // The fixture's one table, as a table of the current file, with a column
    // of each copy rule the older table lacks.
    db::execute("create table Users (UserId INTEGER, UserName TEXT, UserSex TEXT, UserBirthday TEXT, "
                "UserMarried INTEGER, Score REAL DEFAULT 7, Note TEXT DEFAULT 'n')");
    insertRow("客戶資料", {"客戶代號"}, {"GONE"});
    const auto report = ConvertOldDatabase(fixtureFile("node-adodb.mdb"));
    ASSERT_TRUE(report);
    const RowArray rows = db::select("select * from Users order by UserId");
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows(0, 0).toLongLong(), 1);
    EXPECT_EQ(rows.text(1, 0), "Nuintun");
    EXPECT_EQ(rows.text(3, 0), "1989/01/25 00:00:00");
    EXPECT_EQ(rows(4, 1).toLongLong(), 0);
    EXPECT_EQ(rows(5, 0).toDouble(), 7.0);
    EXPECT_EQ(rows.text(6, 0), "");
    EXPECT_EQ(rows.text(1, 2), QStringLiteral("张三"));
    EXPECT_EQ(countRows("客戶資料"), 0);
    EXPECT_EQ(report->users, ConversionReport::Users::None);
}

// Before anything is replaced: what the file holds of the database's tables
// and their rows, and what it lacks; a file holding none of them is refused
// and changes nothing.
TEST(Conversion, TheSourceIsSurveyedAndAFileOfNoneOfTheTablesIsRefused)
{
    TempDataFolder folder;
    const SourceSurvey survey = SurveyOldDatabase(olderFile(folder));
    EXPECT_EQ(survey.found(), 6);
    EXPECT_EQ(int(survey.tables.size()), int(db::Connection().tables().size()));
    const auto rowsOf = [&](const QString &table) {
        for (const SourceTable &t : survey.tables)
            if (t.table == table)
                return t.found ? t.rows : qint64(-2);
        return qint64(-3);
    };
    EXPECT_EQ(rowsOf("客戶資料"), 5);
    EXPECT_EQ(rowsOf("使用者資料"), 2);
    EXPECT_EQ(rowsOf("廠商資料"), -2);  // not found
    EXPECT_TRUE(survey.notFound().contains("廠商資料"));
    EXPECT_FALSE(survey.notFound().contains("客戶資料"));
    const QString question = survey.question("older.db");
    EXPECT_TRUE(question.contains("客戶資料 5 筆")) << question.toStdString();
    EXPECT_TRUE(question.contains("找到本系統資料表 6 個")) << question.toStdString();
    EXPECT_TRUE(question.contains("廠商資料")) << question.toStdString();
    EXPECT_TRUE(question.endsWith("確定要轉檔嗎?"));

    // Another program's file: refused by the store itself, nothing replaced.
    insertRow("客戶資料", {"客戶代號"}, {"KEEP"});
    insertRow("使用者資料", {"使用者"}, {"老闆"});
    const QString foreign = folder.file("foreign.db");
    {
        db::Connection c(foreign);
        c.execScript("create table Orders (id integer, name text); insert into Orders values (1, 'x');");
    }
    EXPECT_EQ(SurveyOldDatabase(foreign).found(), 0);
    try {
        ConvertOldDatabase(foreign);
        ADD_FAILURE() << "converted a file of none of the tables";
    } catch (const DbError &e) {
        EXPECT_EQ(e.text(), kNoProgramTablesMessage);
    }
    EXPECT_EQ(value("select 客戶代號 from 客戶資料").toString(), "KEEP");
    EXPECT_EQ(countRows("使用者資料"), 1);
}

// The window asks before it replaces anything, No by default: No changes
// nothing, Yes converts and names the tables the file lacked; a file of
// none of the tables is refused and the window stays for another.
TEST(ConversionForm, AsksWhatTheSourceHoldsBeforeReplacingAndRefusesAForeignFile)
{
    TempDataFolder folder;
    resetSharedValues();
    insertRow("客戶資料", {"客戶代號"}, {"KEEP"});
    insertRow("廠商資料", {"廠商代號"}, {"V1"});
    MessageRecorder messages;
    frm資料轉檔 form;

    const QString foreign = folder.file("foreign.db");
    {
        db::Connection c(foreign);
        c.execScript("create table Orders (id integer);");
    }
    form.txt舊資料庫路徑->setText(foreign);
    form.scmd開始_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, kNoProgramTablesMessage);
    EXPECT_EQ(messages.shown()[0].title, "資料庫轉檔錯誤");
    EXPECT_EQ(form.result(), 0);  // the window stays
    EXPECT_EQ(countRows("廠商資料"), 1);

    messages.clear();
    form.txt舊資料庫路徑->setText(olderFile(folder));
    messages.answer(vbNo);
    form.scmd開始_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    const ShownMessage &asked = messages.shown()[0];
    EXPECT_EQ(asked.style, vbYesNo | vbQuestion | vbDefaultButton2);
    EXPECT_EQ(asked.title, "詢問");
    EXPECT_TRUE(asked.text.contains("客戶資料 5 筆")) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains("廠商資料")) << asked.text.toStdString();
    EXPECT_EQ(value("select 客戶代號 from 客戶資料").toString(), "KEEP");
    EXPECT_EQ(countRows("廠商資料"), 1);
    EXPECT_TRUE(form.scmd開始->isEnabled());

    messages.clear();
    messages.answer(vbYes);
    form.scmd開始_Click();
    EXPECT_EQ(countRows("客戶資料"), 4);
    EXPECT_EQ(countRows("廠商資料"), 0);
    const QString done = messages.last();
    EXPECT_TRUE(done.startsWith("資料轉檔完畢！")) << done.toStdString();
    const QString missing = done.section("來源檔中找不到下列資料表:\n", 1);
    EXPECT_TRUE(missing.contains("廠商資料")) << done.toStdString();
    EXPECT_FALSE(missing.contains("客戶資料")) << done.toStdString();
}

// Stopped with 取消 in its fill, a few tables along: the window says the
// conversion did not finish and the data stayed as it was, its bars back at
// their start, and stays open for another try.
TEST(ConversionForm, AConversionStoppedInItsFillSaysItDidNotFinishAndClearsItsProgress)
{
    TempDataFolder folder;
    resetSharedValues();
    insertRow("客戶資料", {"客戶代號"}, {"KEEP"});
    MessageRecorder messages;
    messages.answer(vbYes);
    frm資料轉檔 form;
    form.txt舊資料庫路徑->setText(olderFile(folder));
    int stoppedAt = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form.ProgressBar1->value() < 3)
            return;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "ProgressWindow" && top->isVisible())
                if (auto *cancel = top->findChild<QPushButton *>("cmd取消")) {
                    stoppedAt = form.ProgressBar1->value();
                    cancel->click();
                    watch.stop();
                }
    });
    watch.start(0);
    form.scmd開始_Click();
    ASSERT_GE(stoppedAt, 3) << "the conversion was not stopped in its fill";
    EXPECT_EQ(messages.last(), kConversionStoppedMessage);
    EXPECT_EQ(messages.shown().back().title, "訊息");
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->minimum());
    EXPECT_EQ(form.lbl總進度->text(), "");
    EXPECT_EQ(form.panel[1]->text(), "");
    EXPECT_EQ(form.panel[2]->text(), "");
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.scmd開始->isEnabled());
    EXPECT_EQ(value("select 客戶代號 from 客戶資料").toString(), "KEEP");
}

TEST(ConversionForm, AsksForAPathThenConvertsAndCleansTheOrders)
{
    TempDataFolder folder;
    resetSharedValues();
    shared().CurrentUser = "someone";
    MessageRecorder messages;
    frm資料轉檔 form;
    form.scmd開始_Click();
    EXPECT_TRUE(messages.saw("請選擇來源檔路徑!", "訊息"));

    form.txt舊資料庫路徑->setText(olderFile(folder));
    form.scmd開始_Click();
    const QString done = messages.last();
    EXPECT_TRUE(done.startsWith(QStringLiteral("資料轉檔完畢！\n\n客戶資料: 1 筆資料未能轉入, 2 個欄位值無法轉換為數字\n\n"
                                               "來源檔中找不到下列資料表:\n")))
        << done.toStdString();
    EXPECT_EQ(shared().CurrentUser, "老闆");
    EXPECT_EQ(shared().AdminName, "老闆");
    // The clean-up ran after it: the order numbered with "#" is gone.
    EXPECT_EQ(countRows("訂單資料"), 1);
    EXPECT_TRUE(form.scmd開始->isEnabled());

    form.txt舊資料庫路徑->setText(folder.file("missing.mdb"));
    form.scmd開始_Click();
    EXPECT_EQ(messages.shown().back().title, "資料庫轉檔錯誤");
}

} // namespace
