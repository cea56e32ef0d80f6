// The delivery form's invoice button: the right, the note shown again as
// stored (changes not yet saved are asked about), the multi-invoice dialog
// for a note of more than four lines without a valid invoice, the hand-over
// values and the invoice-number poll; and what the print panel adds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/control_locks.h"
#include "core/half_sheet_form.h"
#include "core/permissions.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "sales/delivery_form.h"
#include "sales/delivery_print.h"
#include "sales/delivery_store.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"
#include "tests/support/tcp_proxy.h"
#include "tests/support/wait_recorder.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

const QString kRefusal = S("你的權限無法使用該項功能!");
const QString kNotYet = S("此功能尚未提供!");
const QString kSaveFirst = S("此筆資料已修改, 是否先儲存?");

// The form with the two windows it hands over to replaced by stand-ins that
// record what they were handed.
class InvoiceForm : public frm送貨作業系統 {
public:
    int dialogs = 0;
    int printings = 0;
    QString dialogNumber;
    bool pollWhenPrinting = false;
    std::function<void()> dialogDoes;  // what the dialog does before it closes
    bool tickWhileStarting = false;    // a tick lands while a new note clears its boxes
    bool printingShown = false;        // invoice printing is on screen

protected:
    bool invoicePrintingOpen() const override { return printingShown; }
    void beforeNewRecord() override
    {
        if (tickWhileStarting)
            InvoicePollTick();
        frm送貨作業系統::beforeNewRecord();
    }
    void openMultiInvoiceDialog() override
    {
        ++dialogs;
        dialogNumber = shared().HandoffNumber;
        shared().DialogConfirmed = false;
        if (dialogDoes)
            dialogDoes();
    }
    void openInvoicePrintingForm() override
    {
        ++printings;
        pollWhenPrinting = Timer1->isActive();
    }
};

// 2024-05-03: customer C001 at 5 %; the user holds the invoice right.
class DeliveryInvoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSharedValues();
        setTodayForTests(QDate(2024, 5, 3));
        shared().DetailRights[grp電子發票] = S("1");
        insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("發票稅率")}, {S("C001"), S("大華"), 5});
        insertRow(S("產品資料"), {S("產品代號"), S("庫存")}, {S("P1"), S("100")});
    }
    void TearDown() override
    {
        setTodayForTests(QDate());
        resetSharedValues();
    }
    static void open(frm送貨作業系統 &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
        f.FirstActivation();
    }
    // A stored note of C001 with `lines` lines of P1.
    static QString note(int lines, const QString &invoiceNumber = QString())
    {
        Document d;
        d.header = {{deliveries::kDate, S("1130503")}, {S("客戶代號"), S("C001")}, {S("請款年月"), S("11305")},
                    {S("發票號碼"), invoiceNumber}};
        for (int i = 0; i < lines; ++i)
            d.lines.append({{S("印件代號"), S("P1")}, {S("數量"), S("1")}, {S("單價"), S("10")}, {S("送清"), S("Y")}});
        return deliveries::save(d, SaveRequest::forNew());
    }
    static void invoice(const QString &number, const QString &deliveryNo, const QVariant &voided)
    {
        insertRow(S("發票列印作業"), {S("發票號碼"), S("送貨單號"), S("作廢")}, {number, deliveryNo, voided});
    }
    static QString stored(const char *column, const QString &deliveryNo)
    {
        return db::scalar(S("select %1 from 送貨資料 where 送貨單號 = ?").arg(S(column)), {deliveryNo}).toString();
    }
    static void setStoredInvoice(const QString &deliveryNo, const QString &number)
    {
        db::execute(S("update 送貨資料 set 發票號碼 = ? where 送貨單號 = ?"), {number, deliveryNo});
    }
    // Lets the timer run until `done` or two seconds have passed.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 2000)
            QTest::qWait(20);
        return done();
    }

    TempDataFolder data;
};

}  // namespace

TEST_F(DeliveryInvoice, OnlyAOneAtTheFirstPlaceOfTheInvoiceRightHandsTheNoteOver)
{
    const QString n = note(1);
    const struct {
        const char *rights;
        bool granted;
    } cases[] = {{"", false}, {"0", false}, {"01111", false}, {"x1", false}, {"1", true}, {"10000", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights);
        shared().DetailRights[grp電子發票] = S(c.rights);
        shared().InvoiceDeliveryNo.clear();
        MessageRecorder msgs;
        frm送貨作業系統 f;
        open(f);
        f.ShowForEdit(n);
        f.txt備註[0]->setText(S("X"));  // unsaved: a granted right asks about it
        msgs.clear();
        msgs.answer(vbCancel);
        f.scmd發票->click();
        ASSERT_EQ(msgs.shown().size(), 1u);
        if (c.granted) {
            EXPECT_EQ(msgs.last(), kSaveFirst);
            continue;
        }
        EXPECT_TRUE(msgs.saw(kRefusal, S("訊息")));
        EXPECT_EQ(msgs.shown()[0].style, vbOKOnly | vbExclamation);
        // Nothing else: the note is not shown again, nothing is handed over.
        EXPECT_EQ(f.txt備註[0]->text(), S("X"));
        EXPECT_TRUE(shared().InvoiceDeliveryNo.isEmpty());
        EXPECT_FALSE(f.Timer1->isActive());
    }
}

TEST_F(DeliveryInvoice, UnsavedChangesAreAskedAboutBeforeTheNoteIsShownAgain)
{
    const QString n = note(1);
    stored("備註1", n);
    const struct {
        const char *what;
        int answer;
        bool handedOver;
        const char *boxAfter;
        const char *storedAfter;
    } cases[] = {
        {"cancel keeps the typing and stops", vbCancel, false, "typed", ""},
        {"no drops the typing", vbNo, true, "", ""},
        {"yes saves it first", vbYes, true, "typed", "typed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db::execute(S("update 送貨資料 set 備註1 = '' where 送貨單號 = ?"), {n});
        MessageRecorder msgs;
        InvoiceForm f;
        open(f);
        f.ShowForEdit(n);
        EXPECT_FALSE(f.RecordChanged());
        f.txt備註[0]->setFocus();
        QTest::keyClicks(f.txt備註[0], S("typed"));
        EXPECT_TRUE(f.RecordChanged());
        msgs.clear();
        msgs.answer(c.answer);
        f.OpenInvoicePrinting();
        ASSERT_FALSE(msgs.shown().empty());
        EXPECT_EQ(msgs.shown()[0].text, kSaveFirst);
        EXPECT_EQ(msgs.shown()[0].style, vbYesNoCancel | vbQuestion);
        // A save the user asked for asks no second question.
        EXPECT_FALSE(msgs.saw(S("確定更新此筆資料?")));
        EXPECT_EQ(msgs.saw(S("資料更新完畢!")), c.answer == vbYes);
        EXPECT_EQ(f.printings, c.handedOver ? 1 : 0);
        EXPECT_EQ(f.Timer1->isActive(), c.handedOver);
        EXPECT_EQ(f.txt備註[0]->text(), S(c.boxAfter));
        EXPECT_EQ(stored("備註1", n), S(c.storedAfter));
        EXPECT_EQ(f.RecordChanged(), c.answer == vbCancel);
    }

    // An unchanged note, or a line changed and changed back, asks nothing.
    MessageRecorder msgs;
    InvoiceForm f;
    open(f);
    f.ShowForEdit(n);
    const QString quantity = f.fml明細->textRC(1, 4);
    f.fml明細->setTextRC(1, 4, S("7"));
    EXPECT_TRUE(f.RecordChanged());
    f.fml明細->setTextRC(1, 4, quantity);
    msgs.clear();
    f.OpenInvoicePrinting();
    EXPECT_TRUE(msgs.shown().empty());
    EXPECT_EQ(f.printings, 1);
}

TEST_F(DeliveryInvoice, MoreThanFourLinesWithoutAValidInvoiceGoFirstThroughTheDialog)
{
    const struct {
        const char *what;
        int lines;
        bool hasInvoice;
        QVariant voided;
        bool dialog;
    } cases[] = {
        {"four lines, no invoice", 4, false, {}, false},
        {"four lines, a void invoice", 4, true, S("Y"), false},
        {"five lines, no invoice", 5, false, {}, true},
        {"five lines, only a void invoice", 5, true, S("Y"), true},
        {"five lines, a void invoice in lower case", 5, true, S("y"), true},
        {"five lines, a valid invoice", 5, true, S("N"), false},
        {"five lines, an invoice with an empty 作廢", 5, true, S(""), false},
        // 作廢 <> 'Y' as written: a Null 作廢 is no valid invoice here.
        {"five lines, an invoice with a Null 作廢", 5, true, QVariant(), true},
    };
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString n = note(c.lines);
        if (c.hasInvoice)
            invoice(S("AB%1").arg(++serial, 8, 10, QLatin1Char('0')), n, c.voided);
        resetSharedValues();
        shared().DetailRights[grp電子發票] = S("1");
        MessageRecorder msgs;
        InvoiceForm f;
        open(f);
        f.ShowForEdit(n);
        f.OpenInvoicePrinting();
        EXPECT_TRUE(msgs.shown().empty());
        EXPECT_EQ(f.dialogs, c.dialog ? 1 : 0);
        EXPECT_EQ(f.dialogNumber, c.dialog ? n : QString());
        // The dialog cancelled: no invoice printing and no poll.
        EXPECT_EQ(f.printings, c.dialog ? 0 : 1);
        EXPECT_EQ(f.Timer1->isActive(), !c.dialog);
        EXPECT_EQ(shared().InvoiceDeliveryNo, c.dialog ? QString() : n);
    }
}

TEST_F(DeliveryInvoice, AConfirmedDialogsNumberIsShownAndHandedOverBeforeInvoicePrinting)
{
    const QString n = note(6, S("OLD"));
    MessageRecorder msgs;
    InvoiceForm f;
    open(f);
    f.ShowForEdit(n);
    f.dialogDoes = [&] {
        setStoredInvoice(n, S("AB00000002"));
        shared().HandoffText = S("AB00000002");
        shared().DialogConfirmed = true;
    };
    f.OpenInvoicePrinting();
    EXPECT_EQ(f.dialogs, 1);
    EXPECT_EQ(f.printings, 1);
    EXPECT_TRUE(f.pollWhenPrinting);
    EXPECT_EQ(f.txt發票號碼->text(), S("AB00000002"));
    EXPECT_EQ(shared().InvoiceDeliveryNo, n);
    EXPECT_EQ(shared().InvoiceHandoffNo, S("AB00000002"));
    // The box holds what is stored: nothing to save, and the close asks nothing.
    EXPECT_FALSE(f.RecordChanged());
    EXPECT_TRUE(f.Timer1->isActive());
    msgs.clear();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

TEST_F(DeliveryInvoice, ThePollShowsTheStoredNumberAtTheNextTickAndStopsOnAnyChange)
{
    const QString n = note(2, S("AB00000001"));
    const QString other = note(1);
    MessageRecorder msgs;
    {
        // Invoice printing does not exist yet: it says so, and the poll runs.
        frm送貨作業系統 g;
        open(g);
        g.ShowForEdit(n);
        g.scmd發票->click();
        EXPECT_TRUE(msgs.saw(kNotYet, S("訊息")));
        EXPECT_EQ(msgs.shown().back().style, vbOKOnly | vbInformation);
        EXPECT_TRUE(g.Timer1->isActive());
        msgs.clear();
    }
    InvoiceForm f;
    open(f);
    EXPECT_FALSE(f.scmd發票->isEnabled());  // a new note has no invoice yet
    f.ShowForEdit(n);
    EXPECT_TRUE(f.scmd發票->isEnabled());
    EXPECT_FALSE(f.Timer1->isActive());

    f.scmd發票->click();
    EXPECT_EQ(f.printings, 1);
    EXPECT_EQ(shared().InvoiceHandoffNo, S("AB00000001"));
    ASSERT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 1000);

    // The same number stored while invoice printing is open: the poll goes on.
    f.printingShown = true;
    f.InvoicePollTick();
    EXPECT_TRUE(f.Timer1->isActive());
    // A new number stored: the box shows it within a tick and the poll ends.
    setStoredInvoice(n, S("AB00000009"));
    EXPECT_TRUE(waitFor([&] { return f.txt發票號碼->text() == S("AB00000009"); }));
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.RecordChanged());

    // Invoice printing closed on a note that has its number: one look more,
    // and the poll ends, nothing more coming.
    f.OpenInvoicePrinting();
    f.printingShown = false;
    EXPECT_TRUE(waitFor([&] { return !f.Timer1->isActive(); }));
    EXPECT_EQ(f.txt發票號碼->text(), S("AB00000009"));
    f.printingShown = true;

    // A void invoice empties the stored number, and so the box.
    f.OpenInvoicePrinting();
    setStoredInvoice(n, QString(""));
    EXPECT_TRUE(waitFor([&] { return f.txt發票號碼->text().isEmpty(); }));
    EXPECT_FALSE(f.Timer1->isActive());

    // Typing into the box ends it.
    f.OpenInvoicePrinting();
    ASSERT_TRUE(f.Timer1->isActive());
    f.txt發票號碼->setFocus();
    QTest::keyClicks(f.txt發票號碼, S("c"));
    EXPECT_EQ(f.txt發票號碼->text(), S("C"));
    EXPECT_FALSE(f.Timer1->isActive());

    // Showing a note (another, or the same again) ends it.
    msgs.answer(vbNo);  // the typed letter is dropped
    f.OpenInvoicePrinting();
    ASSERT_TRUE(f.Timer1->isActive());
    f.ShowForEdit(other);
    EXPECT_FALSE(f.Timer1->isActive());
    f.OpenInvoicePrinting();
    f.ToolbarClick(S("reload"));
    EXPECT_FALSE(f.Timer1->isActive());
    // So does a new note, and the button goes off.
    f.OpenInvoicePrinting();
    f.StartNew();
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_FALSE(f.scmd發票->isEnabled());
    // And closing the form.
    f.ShowForEdit(other);
    f.OpenInvoicePrinting();
    f.close();
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST_F(DeliveryInvoice, ATickWhileANewNoteStartsLeavesItsInvoiceNumberEmpty)
{
    const QString n = note(1);
    MessageRecorder msgs;
    InvoiceForm f;
    open(f);
    f.ShowForEdit(n);
    f.OpenInvoicePrinting();
    ASSERT_TRUE(f.Timer1->isActive());
    setStoredInvoice(n, S("AB00000003"));
    f.tickWhileStarting = true;
    f.StartNew();
    EXPECT_TRUE(f.txt發票號碼->text().isEmpty());
    EXPECT_FALSE(f.Timer1->isActive());
}

TEST_F(DeliveryInvoice, ANoteThatCannotBeShownAgainIsHandedOverEmpty)
{
    const QString n = note(5);
    MessageRecorder msgs;
    InvoiceForm f;
    open(f);
    f.ShowForEdit(n);
    deliveries::remove(n);
    msgs.clear();
    f.OpenInvoicePrinting();
    EXPECT_TRUE(msgs.saw(S("依送貨單號顯示資料發生錯誤!"), S("錯誤")));
    EXPECT_TRUE(f.scmd發票->isEnabled());  // a note was tried
    EXPECT_EQ(f.dialogs, 0);
    EXPECT_EQ(f.printings, 1);
    EXPECT_TRUE(shared().InvoiceDeliveryNo.isEmpty());
}

TEST_F(DeliveryInvoice, ThePrintPanelOpensOnTheOneNoteAndTheHalfSheetSetting)
{
    insertRow(S("公司基本資料"), {S("公司名稱")}, {S("大華印刷")});
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    EXPECT_TRUE(f.sopt選擇報表.empty());  // one printout: nothing to choose

    // On an empty table there is no note to print.
    f.ToolbarClick(S("print"));
    EXPECT_TRUE(f.lbl列印單筆->text().isEmpty());
    f.ssc預覽列印->click();
    EXPECT_TRUE(msgs.saw(deliveryprint::kNothingMessage, S("訊息")));

    // Each entry chooses 列印單筆 again, whatever was chosen before.
    const QString n = note(1);
    f.ShowForEdit(n);
    f.ToolbarClick(S("print"));
    f.sopt條件設定[2]->click();
    EXPECT_FALSE(IsLocked(f.txt列印範圍[0]));
    f.ToolbarClick(S("edit"));
    f.ToolbarClick(S("print"));
    EXPECT_TRUE(f.sopt條件設定[0]->isChecked());
    EXPECT_EQ(f.lbl列印單筆->text(), n);
    EXPECT_EQ(f.txt列印範圍[0]->text(), n);
    EXPECT_EQ(f.txt列印範圍[1]->text(), S("zzzzzzzzzz"));
    for (QLineEdit *b : f.txt列印範圍)
        EXPECT_TRUE(IsLocked(b));
    EXPECT_EQ(f.lbl列印單筆->palette().color(QPalette::WindowText), vbColor(0x0000FF));

    // The note deleted meanwhile.
    deliveries::remove(n);
    msgs.clear();
    f.ssc預覽列印->click();
    EXPECT_TRUE(msgs.saw(deliveryprint::kNothingMessage, S("訊息")));

    EXPECT_EQ(f.scmd邊界設定->text(), S("設　　定"));
    int shown = 0;
    ModalAnswerer modal([&](QDialog *d) {
        if (dynamic_cast<frm邊界設定 *>(d))
            ++shown;
    });
    f.scmd邊界設定->click();
    EXPECT_EQ(shown, 1);
}

// The poll runs behind whatever form the clerk works in: behind another
// program's hold of the notes, or over a line cut to the server, it opens
// no wait, says nothing and never holds the window: its look goes without
// waiting and its answer is taken on a later tick.
TEST_F(DeliveryInvoice, ThePollBehindAHoldOrOverACutLineOpensNoWaitAndSaysNothing)
{
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "a cut line" : "a hold");
        if (cut && !onServer())
            continue;
        const db::DatabaseChoice here = db::currentDatabase();
        std::unique_ptr<TcpProxy> proxy;
        if (cut) {
            proxy = std::make_unique<TcpProxy>(here.conninfo);
            db::DatabaseChoice choice = here;
            choice.conninfo = proxy->conninfo();
            db::closeIdleConnections();
            db::useDatabase(choice);
        }
        const QString n = note(1, S("AB00000001"));
        MessageRecorder msgs;
        RecordingDisplay display;
        db::setWaitDisplay(&display);
        {
            frm送貨作業系統 f;
            open(f);
            f.ShowForEdit(n);
            f.Timer1->start();
            std::unique_ptr<HeldSession> session;
            sqlite3 *file = nullptr;
            if (cut) {
                proxy->delayNew(60000);
                proxy->stopForwarding();
            } else if (onServer()) {
                session = std::make_unique<HeldSession>(here.conninfo);
                session->run(S("begin; lock table 送貨資料 in access exclusive mode"));
            } else {
                sqlite3_open(data.databaseFile().toUtf8().constData(), &file);
                sqlite3_exec(file, "begin exclusive", nullptr, nullptr, nullptr);
            }
            QElapsedTimer clock, sinceTick;
            clock.start();
            sinceTick.start();
            qint64 longest = 0;
            int slow = 0;
            while (clock.elapsed() < 5000) {
                QTest::qWait(10);
                const qint64 gap = sinceTick.restart();
                longest = std::max(longest, gap);
                slow += gap > 300 ? 1 : 0;
            }
            EXPECT_TRUE(display.shown.empty()) << "the poll opened a wait";
            EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
            EXPECT_TRUE(f.Timer1->isActive()) << "the poll gave up for good";
            EXPECT_LT(longest, 300) << "the poll held the window";
            EXPECT_EQ(slow, 0) << "the poll held the window";
            f.Timer1->stop();
            if (file) {
                sqlite3_exec(file, "rollback", nullptr, nullptr, nullptr);
                sqlite3_close(file);
            }
            msgs.setFallback(vbNo);
        }
        db::setWaitDisplay(nullptr);
        proxy.reset();
        db::closeIdleConnections();
        db::useDatabase(here);
    }
}

// Behind another's lock on the notes the poll keeps its one connection: its
// session ends each wait itself, so never more than one of its statements
// waits at the server, and no connection after another piles up there.
TEST_F(DeliveryInvoice, ThePollBehindALockKeepsOneConnectionAndOneWaitAtTheServer)
{
    if (!onServer())
        GTEST_SKIP() << "a lock another session holds is the server's";
    const db::DatabaseChoice here = db::currentDatabase();
    const QString n = note(1);
    MessageRecorder msgs;
    frm送貨作業系統 f;
    open(f);
    f.ShowForEdit(n);
    f.Timer1->start();
    HeldSession holder(here.conninfo);
    HeldSession watcher(here.conninfo);
    holder.run(S("begin; lock table 送貨資料 in access exclusive mode"));
    const QString holderPid = holder.value(S("select pg_backend_pid()"));
    QSet<QString> waiters;
    int mostAtOnce = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 12000) {
        QTest::qWait(200);
        const QString pids = watcher.value(
            S("select coalesce(string_agg(pid::text, ','), '') from pg_stat_activity "
              "where datname = current_database() and wait_event_type = 'Lock' and pid <> %1")
                .arg(holderPid));
        const QStringList now = pids.split(u',', Qt::SkipEmptyParts);
        mostAtOnce = std::max(mostAtOnce, int(now.size()));
        for (const QString &p : now)
            waiters.insert(p);
    }
    holder.run(S("rollback"));
    EXPECT_LE(mostAtOnce, 1);
    EXPECT_LE(waiters.size(), 1) << "the poll waited on more than one connection";
    EXPECT_TRUE(f.Timer1->isActive());
    // Once the lock is gone the number stored comes as before.
    setStoredInvoice(n, S("AB00000009"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.txt發票號碼->text() == S("AB00000009"); }, 20000));
    EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
}

// Over a line so slow that no look comes back within a second, the poll
// holds the window at no tick and never lets go of the clerk's own
// connection: the clerk's next call is answered on the session it had.
// Once the number is stored, the poll brings it and stops.
TEST_F(DeliveryInvoice, ThePollOverASlowLineKeepsTheClerksConnectionAndStopsOnceTheNumberCame)
{
    if (!onServer())
        GTEST_SKIP() << "a slow line is the server's";
    const db::DatabaseChoice here = db::currentDatabase();
    TcpProxy proxy(here.conninfo);
    db::DatabaseChoice choice = here;
    choice.conninfo = proxy.conninfo();
    db::closeIdleConnections();
    db::useDatabase(choice);
    const QString n = note(1);
    MessageRecorder msgs;
    RecordingDisplay display;
    db::setWaitDisplay(&display);
    {
        frm送貨作業系統 f;
        open(f);
        f.ShowForEdit(n);
        const int session = db::scalar(S("select pg_backend_pid()")).toInt();
        f.Timer1->start();
        proxy.slowTo(80);
        QElapsedTimer clock, sinceTick;
        clock.start();
        sinceTick.start();
        qint64 longest = 0;
        while (clock.elapsed() < 4000) {
            QTest::qWait(10);
            longest = std::max(longest, sinceTick.restart());
        }
        EXPECT_LT(longest, 300) << "the poll held the window";
        EXPECT_TRUE(display.shown.empty()) << "the poll opened a wait";
        EXPECT_TRUE(f.Timer1->isActive());
        proxy.slowTo(0);
        QElapsedTimer call;
        call.start();
        EXPECT_EQ(db::scalar(S("select pg_backend_pid()")).toInt(), session) << "the clerk's connection went";
        EXPECT_LT(call.elapsed(), 2000);

        asAnotherProgram([&] { db::execute(S("update 送貨資料 set 發票號碼 = 'AB00000009' where 送貨單號 = ?"), {n}); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.txt發票號碼->text() == S("AB00000009"); }, 20000));
        EXPECT_FALSE(f.Timer1->isActive()) << "the poll went on after the number came";
        EXPECT_FALSE(f.RecordChanged());
        EXPECT_TRUE(msgs.shown().empty()) << msgs.said();
    }
    db::setWaitDisplay(nullptr);
    db::closeIdleConnections();
    db::useDatabase(here);
}
