// The maintenance tools on a server database: a backup from the server is a
// database file that converts back into a server database, a file converts
// into the server and backs up again, every table alike all the way; the
// reorganise, the clearing, the history deletion and the order clean-up run
// there too. They run when MAROVEL_DATABASE names a server
// (tools/run-server-tests.sh).

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include "admin/clearing_store.h"
#include "admin/conversion_store.h"
#include "admin/history_store.h"
#include "admin/maintenance_store.h"
#include "core/passwords.h"
#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair.h"
#include "tests/support/held_turn.h"
#include "tests/support/server_database.h"
#include "tests/support/support.h"

namespace {

// The program's database goes back to what it was when the test ends.
struct ServerMaintenance : ::testing::Test {
    db::DatabaseChoice previous = db::currentDatabase();
    QTemporaryDir folder;
    void SetUp() override
    {
        if (!onServer())
            GTEST_SKIP() << "no server named: MAROVEL_DATABASE is unset (tools/run-server-tests.sh runs these)";
    }
    void TearDown() override { db::useDatabase(previous); }
    QString path(const QString &name) const { return folder.filePath(name); }
    void useFile(const QString &file) { db::useDatabase({db::Engine::File, file, QString()}); }
};

// Rows of the kinds a shop holds: keys in both cases, amounts with
// decimals, a picture past one binary piece, a derived table kept by the
// orders and receipts, the one administrator, the company row.
void addShopRows()
{
    insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率"}, {"C01", "甲公司", 5.25});
    insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {"c02", "乙 公司"});
    insertRow("訂單資料", {"工單單號", "客戶代號", "異動日期", "數量"}, {"W1", "C01", "1130105", 1500});
    insertRow("訂單資料", {"工單單號", "客戶代號", "異動日期", "數量"}, {"W2", "c02", "1130210", 20.5});
    insertRow("產品入庫資料", {"入庫單號", "工單單號", "入庫數量"}, {"R1", "W1", 12.5});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "數量"}, {"S1", 1, "W1", 3.25});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "數量"}, {"S1", 2, "W2", 0.0001});
    QByteArray picture(25000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    insertRow("公司章", {"IMAGE"}, {picture});
    QStringList admin{"使用者", "管理者", "密碼"};
    QVariantList values{"老闆", "Y", HashPassword("pw")};
    for (const char *level : {"訂單作業權限", "應收帳款權限", "產品管理權限", "基本資料權限", "採購作業權限",
                              "應付帳款權限", "報價作業權限", "電子發票權限", "其他作業權限", "維護權限"}) {
        admin << level;
        values << "1";
    }
    insertRow("使用者資料", admin, values);
    insertRow("使用者資料明細", {"使用者", "維護", "維護細部"}, {"老闆", "1", QString(20, '1')});
    insertRow("公司基本資料", {"公司名稱", "統一編號"}, {"標籤印刷行", "12345678"});
    insertRow("片語資料", {"代號", "內容"}, {"P1", "亮面"});
}

// Every table of the program's database by its row count and a sum of its
// rows' hashes (rows in any order; numbers to four decimals). `asConverted`
// reads a Null as the conversion writes it (0 or empty text).
std::map<QString, QString> tableSums(bool asConverted)
{
    std::map<QString, QString> out;
    db::Connection c;
    for (const QString &table : c.tables()) {
        QStringList names;
        std::vector<CopyRule> rules;
        for (const db::ColumnInfo &col : c.columns(table)) {
            names << QStringLiteral("\"%1\"").arg(col.name);
            rules.push_back(CopyRuleFor(table, col.type));
        }
        const RowArray rows = c.select(QStringLiteral("select %1 from \"%2\"").arg(names.join(','), table));
        quint64 sum = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < rows.columnCount(); ++col) {
                const QVariant v = rows(col, r);
                const CopyRule rule = rules[size_t(col)];
                if (v.isNull())
                    cells << (!asConverted || rule == CopyRule::Binary ? QStringLiteral("<null>")
                              : rule == CopyRule::Number              ? QStringLiteral("0.0000")
                                                                      : QString());
                else if (v.metaType().id() == QMetaType::QByteArray)
                    cells << QString::fromLatin1(v.toByteArray().toHex());
                else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::LongLong)
                    cells << QString::number(v.toDouble(), 'f', 4);
                else
                    cells << v.toString();
            }
            const QByteArray h = QCryptographicHash::hash(cells.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Md5);
            sum += *reinterpret_cast<const quint64 *>(h.constData());
        }
        out[table] = QStringLiteral("%1 rows, %2").arg(rows.rowCount()).arg(sum, 16, 16, QLatin1Char('0'));
    }
    return out;
}

std::string shown(const std::map<QString, QString> &sums)
{
    QStringList lines;
    for (const auto &[table, sum] : sums)
        lines << table + ": " + sum;
    return lines.join('\n').toStdString();
}

TEST_F(ServerMaintenance, ABackupFromTheServerConvertsIntoANewServerDatabaseWithEveryTableAlike)
{
    ServerDatabase first(folder.path(), serverSchemaTemplate());
    addShopRows();
    const auto before = tableSums(false);
    const auto beforeAsConverted = tableSums(true);
    EXPECT_TRUE(before.at("未入庫工單").startsWith("1 rows")) << shown(before);

    const QString backup = path("backup.db");
    int reports = 0;
    const db::MaintenanceResult done = db::backupDatabase(backup, [&](const db::Progress &) {
        ++reports;
        return true;
    });
    ASSERT_TRUE(done.done()) << done.error.toStdString();
    EXPECT_GT(reports, 0);
    const QString restore = path("restore.db");
    ASSERT_TRUE(QFile::copy(backup, restore));

    // The backup is a database file of the program's: it opens as one and
    // holds the server's rows as they were, its triggers acting again.
    useFile(backup);
    EXPECT_FALSE(db::ensureDatabase(backup));
    EXPECT_EQ(shown(tableSums(false)), shown(before));
    EXPECT_EQ(db::scalar("pragma integrity_check").toString(), "ok");
    insertRow("產品入庫資料", {"入庫單號", "工單單號"}, {"R2", "W2"});
    EXPECT_EQ(countRows("未入庫工單"), 0);

    // Restored into a new server database through the conversion; what the
    // database held before goes.
    ServerDatabase second(folder.path(), serverSchemaTemplate());
    insertRow("客戶資料", {"客戶代號"}, {"GONE"});
    const auto report = ConvertOldDatabase(restore);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->refusals(), "");
    EXPECT_EQ(report->administrator, "老闆");
    EXPECT_EQ(shown(tableSums(true)), shown(beforeAsConverted));
    EXPECT_EQ(countRows("客戶資料", "客戶代號 = 'GONE'"), 0);
    // Keys still compare without regard to case on the server.
    EXPECT_EQ(countRows("客戶資料", "客戶代號 = 'C02'"), 1);
}

TEST_F(ServerMaintenance, AFileConvertsIntoTheServerAndBacksUpIntoAFileWithEveryTableAlike)
{
    const QString original = path("Marovel.db");
    db::ensureDatabase(original);
    useFile(original);
    addShopRows();
    const auto before = tableSums(true);

    ServerDatabase server(folder.path(), serverSchemaTemplate());
    // The data folder's own file is a source like any other on a server.
    EXPECT_FALSE(db::isWorkingDatabaseFile(original));
    const SourceSurvey survey = SurveyOldDatabase(original);
    EXPECT_EQ(survey.notFound(), QStringList());

    // Stopped half-way, the server keeps what it held.
    insertRow("客戶資料", {"客戶代號"}, {"KEPT"});
    EXPECT_FALSE(ConvertOldDatabase(original, [](const db::Progress &p) { return p.part < 5; }));
    EXPECT_EQ(countRows("客戶資料"), 1);
    EXPECT_EQ(countRows("使用者資料"), 0);

    db::execute("analyze");
    const auto report = ConvertOldDatabase(original);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->refusals(), "");
    EXPECT_EQ(shown(tableSums(true)), shown(before));
    // The planner counts the new rows, not the emptied tables' none.
    for (const char *table : {"訂單資料", "客戶資料", "產品入庫資料"})
        EXPECT_EQ(db::scalar("select reltuples::bigint from pg_class where oid = to_regclass(?)", {table}).toLongLong(),
                  countRows(table))
            << table;

    const QString backup = path("again.db");
    const db::MaintenanceResult done = db::backupDatabase(backup);
    ASSERT_TRUE(done.done()) << done.error.toStdString();
    const auto onServer = tableSums(false);
    useFile(backup);
    EXPECT_EQ(shown(tableSums(false)), shown(onServer));
}

TEST_F(ServerMaintenance, TheReorganiseTheClearingTheHistoryAndTheCleanUpRunOnTheServer)
{
    ServerDatabase server(folder.path(), serverSchemaTemplate());
    addShopRows();
    insertRow("訂單資料", {"工單單號", "異動日期"}, {"W#3", "1140101"});

    std::vector<QString> steps;
    const db::MaintenanceResult reorganised = db::reorganiseDatabase([&](const db::Progress &p) {
        steps.push_back(p.step);
        return true;
    });
    ASSERT_TRUE(reorganised.done()) << reorganised.error.toStdString();
    EXPECT_NE(std::find(steps.begin(), steps.end(), QString("訂單資料")), steps.end());
    // Stopped at its first table, it stops and says so.
    EXPECT_EQ(db::reorganiseDatabase([](const db::Progress &) { return false; }).outcome, db::Outcome::Cancelled);

    ASSERT_TRUE(CleanUpOrderData());
    EXPECT_EQ(countRows("訂單資料", "工單單號 = 'W#3'"), 0);

    ASSERT_TRUE(DeleteHistory("11301"));
    EXPECT_EQ(countRows("訂單資料"), 1);
    // Lines without their delivery note go whatever the month.
    EXPECT_EQ(countRows("送貨明細資料"), 0);

    ASSERT_TRUE(ClearDatabaseData(ClearingMode::KeepLists));
    for (const char *table : {"客戶資料", "訂單資料", "產品入庫資料", "送貨明細資料", "公司章", "未入庫工單"})
        EXPECT_EQ(countRows(table), 0) << table;
    for (const char *table : {"使用者資料", "公司基本資料", "片語資料"})
        EXPECT_EQ(countRows(table), 1) << table;

    // The page-level repair of a file has nothing to do on a server.
    EXPECT_EQ(db::repairDatabase(db::databaseFile()).summary(), db::serverRepairText());
}

TEST_F(ServerMaintenance, ManyStockRowsNamingNoOrderAreDeletedInTimeAndTheOpenListsStayRight)
{
    // Receipts and issues without a work order are common in a shop's data;
    // each deleted one used to walk all the others naming none.
    ServerDatabase server(folder.path(), serverSchemaTemplate());
    insertRow("訂單資料", {"工單單號", "異動日期"}, {"W1", "1130105"});
    constexpr int kRows = 20000;
    for (const char *table : {"產品入庫資料", "產品出庫資料"}) {
        const QString number = QString::fromUtf8(table) == "產品入庫資料" ? "入庫單號" : "出庫單號";
        db::execute(QStringLiteral("insert into \"%1\" (\"%2\", 工單單號) select 'R' || n, '' from generate_series(1, %3) n")
                        .arg(QString::fromUtf8(table), number)
                        .arg(kRows));
        insertRow(table, {number, "工單單號"}, {"X1", "W1"});
        insertRow(table, {number, "工單單號"}, {"X2", "w1"});
    }
    EXPECT_EQ(countRows("未入庫工單") + countRows("未出庫工單"), 0);

    QElapsedTimer clock;
    clock.start();
    db::execute("delete from 產品入庫資料 where 工單單號 = '' or 入庫單號 = 'X1'");
    db::execute("delete from 產品出庫資料 where 工單單號 = '' or 出庫單號 = 'X1'");
    EXPECT_LT(clock.elapsed(), 10000);
    // W1 is still named (in another case) by a receipt and an issue.
    EXPECT_EQ(countRows("未入庫工單") + countRows("未出庫工單"), 0);
    db::execute("delete from 產品入庫資料");
    db::execute("delete from 產品出庫資料");
    EXPECT_EQ(countRows("未入庫工單", "工單單號 = 'W1'"), 1);
    EXPECT_EQ(countRows("未出庫工單", "工單單號 = 'W1'"), 1);
}

// Another session rewrites a table (a change of a column's form writes
// every row anew) while the backup copies the tables before it: the backup
// took every table before its snapshot, so the rewrite waits for it and
// the table goes into the file whole, never as the empty table an older
// snapshot sees after such a rewrite.
TEST_F(ServerMaintenance, ATableRewrittenDuringABackupGoesIntoItWhole)
{
    ServerDatabase shop(folder.path(), serverSchemaTemplate());
    db::execute("insert into 報價明細 (報價單號, 序, 項目, 數量) select 'Q1', g, 'I' || g, g from generate_series(1, 50) g");
    HeldSession other(shop.conninfo());
    other.run("set lock_timeout = '500ms'");
    QString rewrite = "not tried";
    const QString backup = path("backup.db");
    const db::MaintenanceResult done = db::backupDatabase(backup, [&](const db::Progress &p) {
        if (rewrite == "not tried" && p.step != "報價明細") {
            other.send("alter table 報價明細 alter column 數量 type numeric(19,4) using 數量 + 0");
            rewrite = other.finish();
        }
        return true;
    });
    ASSERT_TRUE(done.done()) << done.error.toStdString();
    EXPECT_NE(rewrite, "not tried");
    useFile(backup);
    EXPECT_EQ(db::scalar("select count(*) from 報價明細 where 項目 = 'I' || cast(數量 as integer)").toInt(), 50);
}

} // namespace
