// One press on a record form behind another computer's lock: what the
// clerk presses meanwhile is taken or said (a question that comes up takes
// no key typed before it could be read), a move waits as a read that can be
// given up, the record and what it is shown with (its lists, its party's
// name) come in one wait with one message or stay as they stood, and what
// is shown stands over the form it belongs to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "core/record_form.h"
#include "platform/db/db.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/held_turn.h"
#include "tests/support/support.h"

namespace {

QString S(const char *t) { return QString::fromUtf8(t); }

// The waits shown, each from its first showing to its end, and the clerk
// giving each up where it offers that.
struct CountedWaits : db::WaitDisplay {
    std::vector<db::WaitState> shown;
    int waits = 0;
    bool showing = false;
    bool show(const db::WaitState &wait) override
    {
        if (!showing)
            ++waits;
        showing = true;
        shown.push_back(wait);
        return wait.canGiveUp;
    }
    void hide() override { showing = false; }
};

class PressAndWait : public EveryFormTest {
protected:
    void TearDown() override
    {
        db::setWaitDisplay(nullptr);
        EveryFormTest::TearDown();
    }
    static void press(RecordForm *f, Qt::Key key)
    {
        QWidget *w = f->focusWidget();
        QTest::keyClick(w ? w : f, key);
        QApplication::processEvents();
    }
    static void typeOver(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    std::string said() const { return messages.said(); }
    // The messages shown but the leave question.
    int messagesBesideTheQuestion() const
    {
        int n = 0;
        for (const ShownMessage &m : messages.shown())
            n += m.text != kSaveChangesQuestion;
        return n;
    }
};

// The leave question in the real message box, the rest to the recorder:
// `atQuestion` runs as often as the event loop turns while it is up.
class RealQuestion {
public:
    explicit RealQuestion(std::function<void(QMessageBox *)> atQuestion) : m_at(std::move(atQuestion))
    {
        m_recorder = setMsgBoxHandler(nullptr);
        setMsgBoxHandler([this](const QString &text, int style, const QString &title) {
            if (text != kSaveChangesQuestion)
                return m_recorder(text, style, title);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [this] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    m_at(box);
            });
            poll.start(10);
            const MsgBoxHandler mine = setMsgBoxHandler(nullptr);
            const int answer = MsgBox(text, style, title);
            setMsgBoxHandler(mine);
            return answer;
        });
    }
    ~RealQuestion() { setMsgBoxHandler(m_recorder); }

private:
    std::function<void(QMessageBox *)> m_at;
    MsgBoxHandler m_recorder;
};

// The forms that step through the numbers they hold, with two records each.
struct KeptForm {
    const char *form, *table, *memo;
    QStringList columns;
    QVariantList values;  // beside the key
    const char *keys[3];
    void store(int i) const { insertRow(S(table), columns, QVariantList{S(keys[i])} + values); }
    QString memoStored(int i) const
    {
        return db::scalar(QStringLiteral("select %1 from \"%2\" where %3 = ?").arg(S(memo), S(table), columns[0]),
                          {S(keys[i])})
            .toString();
    }
};
const KeptForm kKeptForms[] = {
    {"frm入庫作業系統", "產品入庫資料", "備註", {"入庫單號", "入庫日期", "產品代號", "入庫數量"}, {"1151201", "A01-0001", 1},
     {"115120001", "115120002", "115120003"}},
    {"frm出庫作業系統", "產品出庫資料", "備註", {"出庫單號", "出庫日期", "產品代號", "出庫數量"}, {"1151201", "A01-0001", 1},
     {"115120001", "115120002", "115120003"}},
    {"frm物料入庫作業", "物料入庫資料", "備註", {"入庫單號", "入庫日期", "單別"}, {"1151201", "盤盈"},
     {"1151200001", "1151200002", "1151200003"}},
};

}  // namespace

// The shape found: a change typed, another computer holding the lock, PgUp
// and the keys typed on at once. The leave question takes none of them (a
// "y" among them answered 是, and a save nobody asked for waited as a save
// and was refused); it says so and takes the answer pressed after it. The
// move then waits as a read, which the clerk can give up, and nothing is
// saved.
TEST_F(PressAndWait, KeysTypedOnAfterAMoveAnswerNoQuestionAndTheMoveWaitsAsAReadThatCanBeGivenUp)
{
    for (const KeptForm &c : kKeptForms) {
        SCOPED_TRACE(c.form);
        c.store(0);
        c.store(1);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->keyBox()->text(), S(c.keys[1]));
        typeOver(boxOf(f, S(c.memo)), S("changed"));

        bool stillAsking = false;
        QString note;
        int turns = 0;
        const RealQuestion question([&](QMessageBox *box) {
            // The keys typed on arrive with the box; the answer comes once it
            // could be read.
            if (turns++ == 0) {
                QTest::keyClicks(box, S("xyz"));
                QTest::keyClick(box, Qt::Key_Return);
                QTest::keyClick(box, Qt::Key_Space);
                stillAsking = box->isVisible();
                note = box->informativeText();
                QTimer::singleShot(600, box, [box] { QTest::keyClick(box, Qt::Key_N); });
            }
        });
        CountedWaits display;
        db::setWaitDisplay(&display);
        HeldByAnother other(data.databaseFile(), S(c.table));
        other.hold();
        messages.clear();
        press(f, Qt::Key_PageUp);
        db::setWaitDisplay(nullptr);
        other.release();

        EXPECT_TRUE(stillAsking) << "a key typed before the question could be read answered it";
        EXPECT_EQ(note, pressBeforeBoxText());
        ASSERT_FALSE(display.shown.empty()) << said();
        for (const db::WaitState &w : display.shown)
            EXPECT_FALSE(w.save) << "the move waited as a save";
        EXPECT_TRUE(display.shown.back().canGiveUp);
        EXPECT_TRUE(messages.saw(db::readGaveUpText(), S("讀取資料錯誤"))) << said();
        EXPECT_FALSE(messages.saw(db::busyText())) << said();
        EXPECT_EQ(c.memoStored(1), QString()) << "saved";
        // On the record it stood on, as stored.
        EXPECT_EQ(f->keyBox()->text(), S(c.keys[1]));
        EXPECT_EQ(boxOf(f, S(c.memo))->text(), QString());
        EXPECT_FALSE(f->RecordChanged());
        destroyWorkForms();
    }
}

// A move whose numbers are read again (to say a limit, or from a record
// the numbers lack) behind the lock and given up says that it was given
// up, and leaves the numbers held: the next press moves, onto the record
// another computer added meanwhile.
TEST_F(PressAndWait, AMoveWhoseNumbersReadWasGivenUpSaysSoAndTheNextMoveStillGoes)
{
    for (const KeptForm &c : kKeptForms) {
        SCOPED_TRACE(c.form);
        c.store(0);
        c.store(1);
        QPointer<RecordForm> f = openRecordForm(c.form);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->keyBox()->text(), S(c.keys[1]));
        asAnotherProgram([&] { c.store(2); });

        CountedWaits display;
        db::setWaitDisplay(&display);
        HeldByAnother other(data.databaseFile(), S(c.table));
        other.hold();
        messages.clear();
        press(f, Qt::Key_PageDown);
        other.release();
        EXPECT_EQ(display.waits, 1) << said();
        EXPECT_EQ(messages.shown().size(), 1u) << said();
        EXPECT_TRUE(messages.saw(db::readGaveUpText(), S("讀取資料錯誤"))) << said();
        EXPECT_EQ(f->keyBox()->text(), S(c.keys[1]));

        messages.clear();
        press(f, Qt::Key_PageDown);
        db::setWaitDisplay(nullptr);
        EXPECT_EQ(f->keyBox()->text(), S(c.keys[2])) << said();
        destroyWorkForms();
    }
}

// One press behind a lock that the record's read or what it is shown with
// (its lists, its party) meets: one wait, one message, and the record it
// stood on stays whole as stored — its lists, its party's name — whether
// the move was a step or 修改; never a second wait for a list or a name
// after the first was given up.
TEST_F(PressAndWait, OnePressBehindALockIsOneWaitAndOneMessageAndTheRecordStaysWhole)
{
    const QString day = S("1151201");
    insertRow(S("客戶資料"), {S("客戶代號"), S("客戶簡稱"), S("發票稅率")}, {S("A01"), S("大華"), 5});
    insertRow(S("片語資料"), {S("代號"), S("類別"), S("內容")}, {S("01-001"), S("01-單位"), S("張")});
    insertRow(S("片語資料"), {S("代號"), S("類別"), S("內容")}, {S("04-001"), S("04-刀模型狀"), S("圓形")});
    for (const char *code : {"A01-0001", "A01-0002"})
        insertRow(S("產品資料"), {S("產品代號"), S("客戶代號"), S("客戶簡稱"), S("產品名稱"), S("單位")},
                  {S(code), S("A01"), S("大華"), S("貼紙"), S("張")});
    for (const char *code : {"1151201001", "1151201002"})
        insertRow(S("物料資料"), {S("物料號碼"), S("物料代號"), S("規格"), S("單位")}, {S(code), S(code), S("A4"), S("張")});
    for (const char *code : {"R001", "R002"})
        insertRow(S("刀模資料"), {S("刀模編號"), S("說明"), S("刀模型狀")}, {S(code), S("die"), S("圓形")});
    for (const char *code : {"115120001", "115120002"})
        insertRow(S("產品入庫資料"), {S("入庫單號"), S("入庫日期"), S("產品代號"), S("入庫數量"), S("客戶代號")},
                  {S(code), day, S("A01-0001"), 1, S("A01")});
    insertRow(S("客戶發票登錄"), {S("發票號碼"), S("發票日期"), S("客戶代號"), S("客戶簡稱")},
              {S("AC00000001"), day, S("A01"), S("大華")});
    insertRow(S("客戶發票登錄"), {S("發票號碼"), S("發票日期"), S("客戶代號"), S("客戶簡稱")},
              {S("AC00000002"), S("1151202"), S("A01"), S("大華")});

    const auto listHolds = [](const char *box, const char *entry) {
        return [box, entry](RecordForm *f) {
            QComboBox *list = f->comboBox(S(box));
            return list && list->findText(S(entry)) >= 0 && list->currentText() == S(entry);
        };
    };
    const auto labelShows = [](const char *label, const char *text) {
        return [label, text](RecordForm *f) {
            auto *l = f->findChild<QLabel *>(S(label));
            return l && l->text() == S(text);
        };
    };
    const struct {
        const char *form, *key, *changed, *held;  // the record shown, a box changed, the table the lock holds
        std::function<bool(RecordForm *)> whole;
    } cases[] = {
        {"frm產品管理系統", "A01-0002", "產品說明1", "片語資料", listHolds("cbo單位", "張")},
        {"frm物料管理系統", "1151201002", "說明1", "片語資料", listHolds("cbo單位", "張")},
        {"frm刀模管理系統", "R002", "說明", "片語資料", listHolds("cbo刀模型狀", "圓形")},
        {"frm入庫作業系統", "115120002", "備註", "客戶資料", labelShows("lbl客戶簡稱", "大華")},
        {"frm客戶發票登錄", "AC00000002", "說明", "客戶資料", labelShows("lbl客戶簡稱", "大華")},
    };
    for (const auto &c : cases) {
        for (const char *how : {"previous", "edit"}) {
            SCOPED_TRACE(std::string(c.form) + " " + how);
            QPointer<RecordForm> f = openRecordForm(c.form);
            ASSERT_TRUE(f);
            f->ShowForEdit(S(c.key));
            ASSERT_TRUE(c.whole(f)) << "not shown whole to begin with";
            const QString party = f->findChild<QLineEdit *>(S("txt客戶代號"))
                                      ? f->findChild<QLineEdit *>(S("txt客戶代號"))->text()
                                      : QString();
            typeOver(boxOf(f, S(c.changed)), S("x"));

            // Another computer takes the lock while the question is up.
            HeldByAnother other(data.databaseFile(), S(c.held));
            const MsgBoxHandler recorder = setMsgBoxHandler(nullptr);
            setMsgBoxHandler([&](const QString &text, int style, const QString &title) {
                if (text == kSaveChangesQuestion)
                    other.hold();
                return recorder(text, style, title);
            });
            CountedWaits display;
            db::setWaitDisplay(&display);
            messages.clear();
            messages.answer(vbNo);
            f->ToolbarClick(S(how));
            db::setWaitDisplay(nullptr);
            setMsgBoxHandler(recorder);
            other.release();

            EXPECT_TRUE(messages.saw(kSaveChangesQuestion)) << said();
            EXPECT_EQ(display.waits, 1) << said();
            EXPECT_EQ(messagesBesideTheQuestion(), 1) << said();
            EXPECT_TRUE(messages.saw(db::readGaveUpText())) << said();
            EXPECT_EQ(f->keyBox()->text(), S(c.key));
            EXPECT_NE(boxOf(f, S(c.changed))->text(), S("x")) << "the change let go stayed on screen";
            EXPECT_FALSE(f->RecordChanged());
            EXPECT_TRUE(c.whole(f)) << "what the record is shown with went";
            if (!party.isEmpty()) {
                EXPECT_EQ(f->findChild<QLineEdit *>(S("txt客戶代號"))->text(), party);
            }
            for (const char *k : {"save", "del", "previous"})
                EXPECT_TRUE(f->Toolbar1->isButtonEnabled(S(k))) << k;
            destroyWorkForms();
        }
    }
}

// After 放棄等候 on one form with others open: the message stands over the
// form given up on, whichever window the window system brought up as the
// wait's window went (one a message stood over before), and that form is
// the one in front, so the next key or click lands on it.
TEST_F(PressAndWait, AfterAGiveUpTheMessageStandsOverItsFormWhichStaysInFront)
{
    storeOneRecordOfEach();
    QPointer<RecordForm> receipts = openRecordForm("frm入庫作業系統");
    QPointer<RecordForm> quotes = openRecordForm("frm報價作業系統1");
    ASSERT_TRUE(receipts && quotes);
    returnActivation(receipts);  // a message stood over it last
    ASSERT_TRUE(becomesActive(receipts));
    quotes->activateWindow();
    ASSERT_TRUE(becomesActive(quotes));

    // The wait's window as the clerk meets it: active once shown, given up
    // by a click, and as it goes the window system activates another form.
    struct GivenUp : DatabaseWaitWindow {
        QWidget *elsewhere = nullptr;
        bool clicked = false;
        bool show(const db::WaitState &wait) override
        {
            DatabaseWaitWindow::show(wait);
            if (!clicked && wait.canGiveUp && window()) {
                clicked = true;
                QApplication::setActiveWindow(window());
                QObject::connect(window(), &QObject::destroyed, elsewhere, [w = elsewhere] { w->activateWindow(); });
                QTest::mouseClick(window()->findChild<QPushButton *>(), Qt::LeftButton);
            }
            return DatabaseWaitWindow::show(wait);
        }
    } display;
    display.elsewhere = receipts;
    std::vector<QWidget *> over;
    const MsgBoxHandler recorder = setMsgBoxHandler(nullptr);
    setMsgBoxHandler([&](const QString &text, int style, const QString &title) {
        over.push_back(modalOwner());
        return recorder(text, style, title);
    });
    db::setWaitDisplay(&display);
    HeldByAnother other(data.databaseFile(), S("報價資料"));
    other.hold();
    messages.clear();
    quotes->ToolbarClick(S("edit"));
    db::setWaitDisplay(nullptr);
    setMsgBoxHandler(recorder);
    other.release();

    ASSERT_TRUE(display.clicked) << said();
    EXPECT_TRUE(messages.saw(db::readGaveUpText())) << said();
    ASSERT_EQ(over.size(), 1u) << said();
    EXPECT_EQ(over[0], quotes.data());
    EXPECT_TRUE(becomesActive(quotes));
}
