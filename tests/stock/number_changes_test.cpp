// The document tables whose numbers a form holds in memory count every
// change of their numbers in 單號異動 — a document added, deleted or
// renumbered, by whatever writes it — and nothing else: an edit that writes
// the number as it stood, and work rolled back, count none. A database of
// the generation before the count gets it at its upgrade, on either engine.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "tests/support/support.h"

namespace {

struct NumberedTable {
    const char *table, *key;
};
const NumberedTable kTables[] = {
    {"產品入庫資料", "入庫單號"}, {"產品出庫資料", "出庫單號"}, {"物料入庫資料", "入庫單號"}, {"物料出庫資料", "出庫單號"}};

qint64 changesOf(db::Connection &c, const char *table)
{
    return c.scalar(QStringLiteral("select coalesce((select 次數 from 單號異動 where 資料表 = ?), 0)"),
                    {QString::fromUtf8(table)})
        .toLongLong();
}

QString statementOn(const NumberedTable &t, const char *sql)
{
    return QString::fromUtf8(sql).arg(QString::fromUtf8(t.table), QString::fromUtf8(t.key));
}

// Each step's statement on the table (%1, its number %2), and whether it
// changes the numbers.
void expectOnlyNumberChangesCounted(db::Connection &c)
{
    const struct {
        const char *sql;
        bool counts;
    } steps[] = {
        {"insert into %1 (%2, 備註) values ('A1', ''), ('A2', '')", true},
        {"update %1 set 備註 = 'x' where %2 = 'A1'", false},
        {"update %1 set %2 = 'A1', 備註 = 'y' where %2 = 'A1'", false},
        {"update %1 set %2 = 'a1' where %2 = 'A1'", false},
        {"update %1 set %2 = 'A3' where %2 = 'A1'", true},
        {"delete from %1 where %2 = 'A3'", true},
        {"delete from %1", true},
    };
    for (const NumberedTable &t : kTables) {
        SCOPED_TRACE(t.table);
        qint64 before = changesOf(c, t.table);
        for (const auto &s : steps) {
            SCOPED_TRACE(s.sql);
            c.execute(statementOn(t, s.sql));
            const qint64 now = changesOf(c, t.table);
            if (s.counts)
                EXPECT_GT(now, before);
            else
                EXPECT_EQ(now, before);
            before = now;
        }
        {
            db::Transaction undone(c);
            c.execute(statementOn(t, "insert into %1 (%2) values ('A9')"));
        }
        EXPECT_EQ(changesOf(c, t.table), before);
    }
}

}  // namespace

TEST(NumberChanges, EveryDocumentAddedDeletedOrRenumberedIsCountedAndNothingElse)
{
    TempDataFolder data;
    db::Connection c;
    expectOnlyNumberChangesCounted(c);
}

TEST(NumberChanges, ADatabaseOfTheGenerationBeforeCountsOnceUpgraded)
{
    const DatabaseOfGeneration older(2);
    ASSERT_TRUE(older.made());
    const auto connection = [&] { return older.connect(); };
    connection()->execute("insert into 產品入庫資料 (入庫單號) values ('R1')");
    EXPECT_FALSE(older.upgrade());
    const auto c = connection();
    EXPECT_EQ(changesOf(*c, "產品入庫資料"), 0);
    expectOnlyNumberChangesCounted(*c);
}
