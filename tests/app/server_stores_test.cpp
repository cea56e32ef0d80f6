// What several computers on one database must find as one computer finds
// it, on either engine: search text matched as typed, keys without regard
// to case, Chinese names and Big5 limits kept; and what only a server
// shows: a save whose connection is cut half-way, a look-up whose server
// stops answering.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>

#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "masters/customer_form.h"
#include "masters/customer_picker.h"
#include "masters/customer_store.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "sales/quotation_form.h"
#include "sales/quotation_store.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"

namespace {

QStringList firstColumn(const RowArray &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.text(0, r);
    return out;
}

std::string shownTexts(const MessageRecorder &msgs) { return "shown: " + msgs.said(); }

} // namespace

TEST(ServerStores, TypedSearchTextIsMatchedAsTyped)
{
    TempDataFolder data;
    const std::pair<const char *, const char *> stored[] = {
        {"A01", "50%_off"}, {"A02", "50% off"}, {"A03", "O'Neil"}, {"A04", "x';--"}, {"A05", "5000 OFF"},
        {"A06", "大華印刷"}};
    for (const auto &[code, name] : stored)
        insertRow("客戶資料", {"客戶代號", "客戶簡稱"}, {QString::fromUtf8(code), QString::fromUtf8(name)});
    struct Case {
        const char *typed;
        QStringList codes;
    };
    const Case cases[] = {
        {"50%", {"A01", "A02"}}, {"50%_", {"A01"}}, {"_", {"A01"}},     {"%", {"A01", "A02"}},
        {"o'neil", {"A03"}},     {"';--", {"A04"}}, {"華印", {"A06"}}, {"off", {"A01", "A02", "A05"}},
    };
    const PickerDefinition picker = CustomerPickerDefinition();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        // The query panel's search by short name, and the customer picker's.
        const db::Statement query = customers::queryStatement(1, typed);
        EXPECT_EQ(firstColumn(db::select(query.sql, query.params)), c.codes);
        QVariantList seeds;
        for (int i = 0; i < picker.listSql.count(QLatin1Char('?')); ++i)
            seeds << LikeEscaped(typed);
        EXPECT_EQ(firstColumn(db::select(picker.listSql, seeds)), c.codes);
    }
    EXPECT_EQ(countRows("客戶資料"), 6) << "no typed text changes what a statement does";
}

TEST(ServerStores, AKeyDifferingOnlyInCaseIsADuplicateAndChineseTextKeepsItsBig5Bytes)
{
    TempDataFolder data;
    // 15 Big5 bytes, the box's limit: seven characters and a letter; 堃 is
    // no Big5 character and counts one.
    const QString name = QStringLiteral("好印標籤社臺北x");
    ASSERT_EQ(vb::Big5Len(name), 15);
    const QString full = QStringLiteral("好印標籤社股份有限公司堃");
    EXPECT_EQ(customers::save({{"客戶代號", "tp01"}, {"客戶簡稱", name}, {"客戶全銜", full}}, SaveRequest::forNew()),
              "tp01");
    try {
        customers::save({{"客戶代號", "TP01"}, {"客戶簡稱", "別家"}, {"客戶全銜", "別家"}}, SaveRequest::forNew());
        FAIL() << "a key differing only in case was saved";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isDuplicateKey());
        EXPECT_EQ(e.text(), "代號重複!");
    }
    const std::optional<QVariantMap> read = customers::read("Tp01");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value("客戶代號").toString(), "tp01");
    EXPECT_EQ(read->value("客戶簡稱").toString(), name);
    EXPECT_EQ(vb::Big5Len(read->value("客戶簡稱").toString()), 15);
    EXPECT_EQ(read->value("客戶全銜").toString(), full);

    // A Chinese key is a key like any other.
    customers::save({{"客戶代號", "臺北01"}, {"客戶簡稱", "北"}, {"客戶全銜", "北"}}, SaveRequest::forNew());
    EXPECT_THROW(customers::save({{"客戶代號", "臺北01"}, {"客戶簡稱", "北"}}, SaveRequest::forNew()), DbError);
    EXPECT_EQ(db::scalar("select 客戶簡稱 from 客戶資料 where 客戶代號 = ?", {"臺北01"}).toString(), "北");
}

namespace {

// While armed, every change of quotation lines waits on the server inside
// its save; another program then ends the saving program's connection
// there, as an administrator (or a server restart) would.
class CutInsideSaves {
public:
    CutInsideSaves()
    {
        db::execute("create table marovel_test_cut (armed integer)");
        db::execute("create function marovel_test_wait() returns trigger language plpgsql as $$ "
                    "begin if exists (select 1 from marovel_test_cut) then perform pg_sleep(5); end if; "
                    "return null; end $$");
        db::execute("create trigger marovel_test_wait after insert or update or delete on 報價明細 "
                    "for each statement execute function marovel_test_wait()");
    }
    void arm()
    {
        db::execute("insert into marovel_test_cut values (1)");
        m_watcher = std::thread([this] {
            try {
                // The backend asleep in the save: the lines written, the
                // header and the commit still to come.
                for (int i = 0; i < 500 && m_cut == 0; ++i) {
                    m_cut = db::scalar("select coalesce(max(pg_terminate_backend(pid)::int), 0) "
                                       "from pg_stat_activity where datname = current_database() "
                                       "and wait_event = 'PgSleep' and pid <> pg_backend_pid()")
                                .toInt();
                    if (m_cut == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                db::execute("delete from marovel_test_cut");
            } catch (...) {
            }
            db::closeIdleConnections();
        });
    }
    // The connection was cut.
    bool cut()
    {
        if (m_watcher.joinable())
            m_watcher.join();
        return m_cut != 0;
    }
    ~CutInsideSaves() { cut(); }

private:
    std::thread m_watcher;
    int m_cut = 0;
};

} // namespace

TEST(ServerStores, ASaveWhoseConnectionIsCutKeepsTheOldDocumentSaysSoAndTheNextSaveReconnects)
{
    if (!onServer())
        GTEST_SKIP() << "a server connection to cut: MAROVEL_DATABASE names none";
    TempDataFolder data;
    resetSharedValues();
    setTodayForTests(QDate(2024, 5, 3));
    insertRow("客戶資料", {"客戶代號", "客戶簡稱", "發票稅率"}, {"C001", "大華", 5});
    Document d;
    d.header = {{quotes::kNumber, "113040001"}, {quotes::kDate, "1130420"}, {quotes::kWon, "N"},
                {"客戶代號", "C001"}};
    for (int i = 1; i <= 3; ++i)
        d.lines.append({{"項目", QStringLiteral("品%1").arg(i)}, {"數量", "1"}, {"單價", "100"}, {"小計", "100"}});
    quotes::store().save(d, SaveRequest::forNew());
    const QString lines = "select string_agg(項目, ',' order by 序) from 報價明細 where 報價單號 = '113040001'";
    CutInsideSaves cutter;

    MessageRecorder msgs;
    {
        frm報價作業系統1 f;
        showActive(&f);
        f.FirstActivation();
        f.ShowForEdit("113040001");
        ASSERT_EQ(f.lineSheet()->LineCount, 3);
        f.fml明細->setActiveCell(1, 1);
        QString text = "新品";
        ASSERT_TRUE(f.fml明細->editEnding(1, 1, text));
        f.fml明細->setTextRC(1, 1, text);

        cutter.arm();
        f.SaveRecord();
        ASSERT_TRUE(cutter.cut());
        // The program's words alone.
        ASSERT_FALSE(msgs.shown().empty());
        EXPECT_EQ(msgs.shown().back().title, "更新錯誤");
        EXPECT_TRUE(msgs.last().startsWith("與資料庫的連線中斷, 此次作業未完成, 未儲存任何資料。請再試一次!"))
            << shownTexts(msgs);
        EXPECT_FALSE(msgs.last().contains("伺服器訊息")) << shownTexts(msgs);
        EXPECT_FALSE(msgs.saw("資料更新完畢!"));
        // Nothing of the save is stored: the old document whole.
        EXPECT_EQ(db::scalar(lines).toString(), "品1,品2,品3");

        // The next save connects again and stores the edit.
        f.SaveRecord();
        EXPECT_TRUE(msgs.saw("資料更新完畢!", "資料更新")) << shownTexts(msgs);
    }
    EXPECT_EQ(db::scalar(lines).toString(), "新品,品2,品3");
    setTodayForTests(QDate());
    resetSharedValues();
}

// The customer form's 速查 by phone on a connection that stops answering
// waits as a read: its wait offers 放棄等候, and given up it ends at once
// saying the data could not be read. With no session to be had it says the
// same, never that something was not saved.
TEST(ServerStores, ALookUpWhoseServerStopsAnsweringMayBeGivenUpAndSaysTheDataWasNotRead)
{
    if (!onServer())
        GTEST_SKIP() << "a server connection to cut: MAROVEL_DATABASE names none";
    TempDataFolder data;
    resetSharedValues();
    insertRow("客戶資料", {"客戶代號", "客戶簡稱", "電話1"}, {"A01", "大同", "02-1234"});
    const db::DatabaseChoice here = db::currentDatabase();
    TcpProxy proxy(here.conninfo);
    db::DatabaseChoice choice = here;
    choice.conninfo = proxy.conninfo();
    db::useDatabase(choice);
    MessageRecorder msgs;
    RecordingDisplay display;
    {
        frm客戶管理系統 f;
        showActive(&f);
        f.FirstActivation();
        proxy.stopForwarding();
        // Should the wait offer nothing, the cable's own bound, cut short.
        std::atomic<bool> over{false};
        std::thread bound([&proxy, &over] {
            for (int i = 0; i < 120 && !over; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            proxy.cutAll();
        });
        display.giveUp = true;
        db::setWaitDisplay(&display);
        QElapsedTimer clock;
        clock.start();
        f.QuickFindCustomer(QString(), QStringLiteral("02-1234"));
        const qint64 ms = clock.elapsed();
        db::setWaitDisplay(nullptr);
        over = true;
        bound.join();
        ASSERT_FALSE(display.shown.empty()) << "the wait was not shown";
        EXPECT_TRUE(display.shown.front().canGiveUp) << "the look-up's wait offered no 放棄等候";
        EXPECT_FALSE(display.shown.front().save);
        EXPECT_LT(ms, 4000) << "given up, the look-up went on waiting";
        ASSERT_FALSE(msgs.shown().empty());
        EXPECT_EQ(msgs.shown().back().title, "速查錯誤");
        EXPECT_EQ(msgs.last(), db::readGaveUpText()) << shownTexts(msgs);

        // Its session dropped, the next look-up opens one anew, slowly:
        // that wait is the look-up's too.
        proxy.delayNew(2000);
        display.shown.clear();
        msgs.clear();
        db::setWaitDisplay(&display);
        clock.restart();
        f.QuickFindCustomer(QString(), QStringLiteral("02-1234"));
        const qint64 reopening = clock.elapsed();
        db::setWaitDisplay(nullptr);
        ASSERT_FALSE(display.shown.empty()) << "the reconnection's wait was not shown";
        EXPECT_TRUE(display.shown.front().canGiveUp) << "the reconnection's wait offered no 放棄等候";
        EXPECT_LT(reopening, 1900) << "given up, the look-up went on waiting";
        EXPECT_EQ(msgs.last(), db::readGaveUpText()) << shownTexts(msgs);

        proxy.refuse(true);
        proxy.cutAll();
        f.QuickFindCustomer(QString(), QStringLiteral("02-1234"));
        EXPECT_TRUE(msgs.last().contains("資料未能讀取")) << shownTexts(msgs);
        EXPECT_FALSE(msgs.last().contains("儲存")) << shownTexts(msgs);
    }
    db::useDatabase(here);
    resetSharedValues();
}
