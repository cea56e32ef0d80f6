/*
 * Checks the database that the schema scripts build: the tables each script creates, the column
 * order of tables read by position, the keys that refuse a second row, and what bringing an older
 * file up to date fills in. Each test sets up a TempDataFolder first and then works through the db
 * functions. The upgrade tests imitate an older file by dropping newer tables or columns and
 * setting user_version to 0, then call ensureDatabase and read the result back. Expected names are
 * written out here, so a schema change needs the matching edit in these lists.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "platform/db/file/maintenance.h"
#include "platform/db/db.h"
#include "tests/support/support.h"

namespace {

// Every table of the program, by the folder whose script creates it.
const QMap<QString, QStringList> &expectedTables()
{
    // Built on the first call and shared by reference. A key must equal the script's file name up
    // to its first dot. The names are split at single spaces, so a continued literal has to end in
    // a space; without it two table names would run together.
    static const QMap<QString, QStringList> tables = {
        {QStringLiteral("admin"), {QStringLiteral("使用者資料"), QStringLiteral("使用者資料明細"),
                                   QStringLiteral("公司基本資料"), QStringLiteral("公司章"),
                                   QStringLiteral("報價作業"), QStringLiteral("備註預設值")}},
        {QStringLiteral("masters"),
         QStringLiteral("客戶資料 廠商資料 員工資料 片語資料 備忘錄 產品資料 刀模資料 銀行資料 科目資料 物料資料")
             .split(QLatin1Char(' '))},
        {QStringLiteral("sales"),
         QStringLiteral("報價資料 報價明細 報價明細報表 備註預設值1 訂單資料 訂單資料1 訂單另計 訂單外發 訂單加工 "
                        "訂單採購 訂單加工報表 訂單採購報表 訂單採購報表2 訂單合版 送貨資料 送貨明細資料 "
                        "送貨資料報表 送貨備註預設 邊界設定")
             .split(QLatin1Char(' '))},
        {QStringLiteral("stock"),
         QStringLiteral("產品入庫資料 產品出庫資料 物料入庫資料 物料入庫明細 物料出庫資料 物料出庫明細 "
                        "物料入庫明細報表 物料出庫明細報表 未入庫工單 未出庫工單 單號異動")
             .split(QLatin1Char(' '))},
        {QStringLiteral("purchasing"),
         QStringLiteral("採購資料 採購明細資料 採購備註預設 採購資料報表").split(QLatin1Char(' '))},
        {QStringLiteral("invoices"),
         QStringLiteral("發票列印作業 發票明細 發票月份資料 發票設定 發票明細報表 發票列印作業報表 發票明細表 "
                        "客戶發票登錄 廠商發票登錄")
             .split(QLatin1Char(' '))},
        {QStringLiteral("accounts"),
         QStringLiteral("收款銷帳資料 收款銷帳明細 付款銷帳資料 付款銷帳明細 間接費用資料 間接費用明細 "
                        "間接收入資料 間接收入明細 大宗郵件 大宗郵件1")
             .split(QLatin1Char(' '))},
    };
    return tables;
}

// Turns the outcome of a statement into a value the caller can question. An accepted statement
// comes back as an error reading "accepted", so a failed check prints that word instead of a
// database message.
DbError insertError(const QString &sql, const QVariantList &params)
{
    try {
        db::execute(sql, params);
    } catch (const DbError &e) {
        return e;
    }
    return DbError(QStringLiteral("accepted"));
}

} // namespace

TEST(Schema, EveryScriptCreatesExactlyItsTablesInANewDatabase)
{
    // Declared before the connection, the folder is also destroyed after it, when the connection
    // has already closed.
    TempDataFolder data;
    db::Connection c;
    QSet<QString> all;
    for (const QString &path : db::schemaScripts()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // The file name without its folder and extensions: ".../sales.sql" gives "sales.sql", then
        // "sales".
        const QString folder = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        QStringList created;
        // The name ends at a blank, "(" or "]", so "[片語資料]" and "片語資料 (" both give 片語資料. A script
        // that wrote "CREATE TABLE IF NOT EXISTS" would yield "IF" as the name.
        static const QRegularExpression re(QStringLiteral(R"(CREATE\s+TABLE\s+\[?([^\s(\]]+))"),
                                           QRegularExpression::CaseInsensitiveOption);
        for (auto it = re.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
            created << it.next().captured(1);
        // A script without an entry in the map gets an empty list, so it fails as soon as it
        // creates a table.
        QStringList expected = expectedTables().value(folder);
        // Sorting makes the order of creation irrelevant, while a table created twice still shows,
        // because lists keep duplicates.
        created.sort();
        expected.sort();
        EXPECT_EQ(created, expected) << folder.toStdString();
        for (const QString &t : expected) {
            EXPECT_TRUE(c.hasTable(t)) << t.toStdString();
            all.insert(t);
        }
    }
    // The set holds a name once and only for scripts that were found. The sum counts each listing,
    // so the two also differ when a listed folder has no script.
    int total = 0;
    for (const QStringList &l : expectedTables())
        total += l.size();
    EXPECT_EQ(all.size(), total) << "a table is listed under two folders";
}

TEST(Schema, ColumnOrderOfPositionallyReadTables)
{
    TempDataFolder data;
    // These tables are fixed as a whole: the names are joined and compared as one string, so a
    // column added at the end fails just as a moved one does.
    const QMap<QString, QString> order = {
        {QStringLiteral("使用者資料"),
         QStringLiteral("管理者 使用者 密碼 訂單作業權限 應收帳款權限 產品管理權限 基本資料權限 "
                        "採購作業權限 應付帳款權限 報價作業權限 電子發票權限 其他作業權限 維護權限")},
        {QStringLiteral("片語資料"), QStringLiteral("代號 類別 內容 備註")},
        {QStringLiteral("客戶資料"),
         QStringLiteral("客戶代號 客戶簡稱 客戶全銜 建檔日期 收款方式 負責人 聯絡人 發票稅率 電話1 電話2 "
                        "結帳日 行動電話 傳真號碼 統一編號 通訊地址 送貨地址1 送貨地址2 送貨地址3 EMAIL "
                        "備註 業務員代號 業務員名稱")},
        {QStringLiteral("廠商資料"),
         QStringLiteral("廠商代號 廠商簡稱 廠商全銜 建檔日期 付款方式 負責人 聯絡人 發票稅率 電話1 電話2 "
                        "結帳日 行動電話 傳真號碼 統一編號 通訊地址 送貨地址1 送貨地址2 送貨地址3 EMAIL "
                        "備註")},
        {QStringLiteral("員工資料"),
         QStringLiteral("員工代號 員工姓名 到職日期 身份證號 聯絡電話 離職日期 轉帳帳號 行動電話 出生日期 "
                        "通訊地址 戶籍地址 百分比")},
        {QStringLiteral("公司基本資料"),
         QStringLiteral("公司名稱 請款名稱 公司地址 電話 傳真 統一編號 稅藉編號 啟用日期 系統設定 "
                        "備份時間 重整時間 刪除時間")},
    };
    for (auto it = order.begin(); it != order.end(); ++it)
        EXPECT_EQ(columnsOf(it.key()).join(QLatin1Char(' ')), it.value()) << it.key().toStdString();

    // Line tables whose rows are copied into their grids by position: only
    // the leading columns are fixed.
    const QMap<QString, QString> leading = {
        {QStringLiteral("報價明細"), QStringLiteral("項目 材質 顏色 規格 數量 單位 單價 小計 備註")},
        {QStringLiteral("訂單加工"), QStringLiteral("種類 廠商代號 廠商簡稱 內容 費用 工單單號 序 付款年月 已付金額")},
        {QStringLiteral("訂單合版"), QStringLiteral("產品代號 品名 數量 單位 單價 小計 已出數量 送清 工單單號 序")},
        {QStringLiteral("送貨明細資料"),
         QStringLiteral("工單單號 印件代號 印件名稱 數量 單位 備品 單價 小計 送清 備註 原資料 原數量 原備品 出庫單號")},
        {QStringLiteral("物料出庫明細"), QStringLiteral("物料代號 物料名稱 規格 數量 單位 原資料 原出庫數量 序 出庫單號")},
        {QStringLiteral("發票明細"), QStringLiteral("品名代號 發票品名 數量 單價 金額")},
        {QStringLiteral("付款銷帳明細"),
         QStringLiteral("付款年月 入庫單號 應付金額 已付金額 未付金額 本次沖帳 折讓金額 原資料 原本次沖帳 原折讓金額")},
    };
    for (auto it = leading.begin(); it != leading.end(); ++it) {
        // Takes as many leading columns as are listed, five for 發票明細. Further columns may follow,
        // but a table with fewer gives a shorter list and fails.
        const QStringList want = it.value().split(QLatin1Char(' '));
        EXPECT_EQ(columnsOf(it.key()).mid(0, want.size()), want) << it.key().toStdString();
    }
}

TEST(Schema, KeysRefuseDuplicatesAndCompareWithoutCase)
{
    TempDataFolder data;
    struct Case {
        const char *sql;
        QVariantList first, second;  // the second repeats the key of the first
    };
    // In four cases the second row differs from the first in letter case, and 送貨明細資料 repeats its
    // pair exactly. The 物料資料 rows also have different numbers, so only the code and 規格 can
    // collide.
    const Case cases[] = {
        {"insert into 使用者資料 (使用者) values (?)", {QStringLiteral("Admin")},
         {QStringLiteral("aDMIN")}},
        {"insert into 客戶資料 (客戶代號) values (?)", {QStringLiteral("c001")}, {QStringLiteral("C001")}},
        // A material is one code and 規格; the number is only its key.
        {"insert into 物料資料 (物料號碼, 物料代號, 規格) values (?, ?, ?)",
         {QStringLiteral("1130101001"), QStringLiteral("PAPER"), QStringLiteral("a4")},
         {QStringLiteral("1130101002"), QStringLiteral("paper"), QStringLiteral("A4")}},
        {"insert into 送貨明細資料 (送貨單號, 序) values (?, ?)", {QStringLiteral("1130500001"), 1},
         {QStringLiteral("1130500001"), 1}},
        {"insert into 發票月份資料 (發票月份, 發票號碼) values (?, ?)",
         {QStringLiteral("1130506"), QStringLiteral("ab10000001")},
         {QStringLiteral("1130506"), QStringLiteral("AB10000001")}},
    };
    for (const Case &k : cases) {
        const QString sql = QString::fromUtf8(k.sql);
        // The first row has to be accepted; an error here is not caught and ends the test.
        db::execute(sql, k.first);
        const DbError e = insertError(sql, k.second);
        EXPECT_TRUE(e.isDuplicateKey()) << k.sql << " " << e.text().toStdString();
    }
    // 'Admin' is found as 'ADMIN', so lookups ignore case as the key does, and the count of 1
    // shows the refused row was not stored.
    EXPECT_EQ(db::scalar(QStringLiteral("select count(*) from 使用者資料 where 使用者 = 'ADMIN'")).toInt(), 1);
}

// The open-order tables follow from the orders and their receipts and
// issues: a file of an earlier build that lacks them gets them filled.
TEST(Schema, DerivedTablesMadeInAnOlderFileStartWithTheRowsTheOthersImply)
{
    SKIP_ON_SERVER("a file of an earlier build brought up to date");
    TempDataFolder data;
    for (const char *no : {"W1", "W2", "W3"})
        db::execute(QStringLiteral("insert into 訂單資料 (工單單號) values (?)"), {QString::fromUtf8(no)});
    // The receipt names its order in lower case: w2 still has to take W2 off the list, leaving W1
    // and W3.
    db::execute(QStringLiteral("insert into 產品入庫資料 (入庫單號, 工單單號) values ('R1', 'w2')"));
    // No order W9 exists, so this issue must neither remove a row from 未出庫工單 nor add one.
    db::execute(QStringLiteral("insert into 產品出庫資料 (出庫單號, 工單單號) values ('S1', 'W9')"));
    // Reads a table's order numbers sorted, so they can be compared with a list. The table name
    // goes in through arg because SQL parameters stand for values, not names.
    const auto open = [](const char *table) {
        const RowArray r = db::select(QStringLiteral("select 工單單號 from %1 order by 1").arg(QString::fromUtf8(table)));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(0, i);
        return out;
    };
    const QStringList received{"W1", "W3"}, issued{"W1", "W2", "W3"};
    // Already right before the upgrade, since the tables follow each insert. The refilled tables
    // are later held to the same two lists.
    EXPECT_EQ(open("未入庫工單"), received);
    EXPECT_EQ(open("未出庫工單"), issued);
    {
        // As a build before them left the file: the rows are there, the tables not.
        db::Connection c;
        c.execute(QStringLiteral("drop table 未入庫工單"));
        c.execute(QStringLiteral("drop table 未出庫工單"));
        // Version 0 makes ensureDatabase take the file for one whose updates are still to be done.
        // The connection closes at the end of this block, before that call.
        c.execute(QStringLiteral("pragma user_version = 0"));
    }
    db::ensureDatabase(db::databaseFile());
    EXPECT_EQ(open("未入庫工單"), received);
    EXPECT_EQ(open("未出庫工單"), issued);
}

// A receipt keeps the vendor and rate its save fixed on it. A file of an
// earlier build gets the two columns after its own, filled from each
// receipt's order as it stands (none: no vendor, no rate); so do rows a
// rewrite copies in without them, as a conversion of an older file does.
TEST(Schema, ReceiptsOfAnOlderFileGetTheirPayableFixedFromTheirOrder)
{
    SKIP_ON_SERVER("a file of an earlier build brought up to date, and the file rewritten");
    TempDataFolder data;
    {
        db::Connection c;
        c.execute(QStringLiteral("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)"));
        c.execute(QStringLiteral("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')"));
        // As a build before them left the file: the columns and what reads them not there.
        const RowArray objects = c.select(QStringLiteral(
            "select type, name from sqlite_master where type in ('view', 'trigger') "
            "or name in ('物料入庫資料_廠商代號', '物料入庫資料_未付')"));
        // SQLite refuses to drop a column that an index, view or trigger still uses, so these go
        // first. The type read from sqlite_master serves as the keyword, as in: drop view
        // "採購未付明細".
        for (int i = 0; i < objects.rowCount(); ++i)
            c.execute(QStringLiteral("drop %1 \"%2\"").arg(objects.text(0, i), objects.text(1, i)));
        c.execute(QStringLiteral("alter table 物料入庫資料 drop column 發票稅率"));
        c.execute(QStringLiteral("alter table 物料入庫資料 drop column 廠商代號"));
        // R1 names its order as p1 and must still find P1. R2 names an order that does not exist.
        c.execute(QStringLiteral("insert into 物料入庫資料 (入庫單號, 採購單號, 合計) values ('R1', 'p1', 1000), ('R2', 'P9', 10)"));
        c.execute(QStringLiteral("pragma user_version = 0"));
    }
    db::ensureDatabase(db::databaseFile());
    const QStringList cols = columnsOf(QStringLiteral("物料入庫資料"));
    // 已付金額 was the last column before, so the two new ones stand behind it and positions already
    // in use do not shift.
    EXPECT_EQ(cols.mid(cols.size() - 3), QStringList({"已付金額", "廠商代號", "發票稅率"}));
    // One line of receipt:vendor:rate, sorted by receipt. Joining a null with || gives null, which
    // group_concat leaves out, so a receipt whose vendor or rate stayed null would vanish from the
    // line; R2 must therefore hold an empty text and 0.
    const auto fixed = [] {
        return db::scalar(QStringLiteral("select group_concat(入庫單號 || ':' || 廠商代號 || ':' || 發票稅率, ' ') "
                                         "from (select * from 物料入庫資料 order by 入庫單號)"))
            .toString();
    };
    EXPECT_EQ(fixed(), QStringLiteral("R1:V1:5.0 R2::0.0"));
    // 1000 plus 5 percent is 1050. The view was dropped above, so this also shows that the upgrade
    // made it again.
    EXPECT_EQ(db::scalar(QStringLiteral("select 總計 from 採購未付明細 where 廠商代號 = 'v1'")).toDouble(), 1050);
    // The vendor's rate changed later: the receipt keeps the one it was fixed with.
    db::execute(QStringLiteral("update 廠商資料 set 發票稅率 = 0"));
    // Runs the upgrade over a file that already has the columns. Filling them again would take the
    // vendor's new rate and turn R1 into 0.0.
    db::execute(QStringLiteral("pragma user_version = 0"));
    db::ensureDatabase(db::databaseFile());
    EXPECT_EQ(fixed(), QStringLiteral("R1:V1:5.0 R2::0.0"));

    // A rewrite whose rows come in without the payable (triggers are made after them).
    const db::MaintenanceResult r = db::rewriteDatabase(db::databaseFile(), [](const QString &file) {
        // The callback fills the new file and reports success by returning true. R3 arrives
        // without vendor and rate, which must then come from P1 and V1.
        db::Connection c(file);
        c.execute(QStringLiteral("insert into 廠商資料 (廠商代號, 發票稅率) values ('V1', 5)"));
        c.execute(QStringLiteral("insert into 採購資料 (採購單號, 廠商代號) values ('P1', 'V1')"));
        c.execute(QStringLiteral("insert into 物料入庫資料 (入庫單號, 採購單號) values ('R3', 'P1')"));
        return true;
    });
    ASSERT_TRUE(r.done()) << r.error.toStdString();
    // Only R3 is left, because the rows of the replaced file are not carried over unless the
    // callback copies them.
    EXPECT_EQ(fixed(), QStringLiteral("R3:V1:5.0"));
}
