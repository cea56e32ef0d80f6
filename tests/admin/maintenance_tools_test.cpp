// The maintenance window and its tools other than the conversion: the
// order-data clean-up, the stamps, the reorganise and the backup through the
// window, the password change, the text export, the clearing and the
// history deletion.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QApplication>

#include "admin/clearing_form.h"
#include "admin/clearing_store.h"
#include "admin/export_form.h"
#include "admin/export_store.h"
#include "admin/history_form.h"
#include "admin/history_store.h"
#include "admin/maintenance_form.h"
#include "admin/maintenance_store.h"
#include "admin/register_admin_forms.h"
#include "core/main_form.h"
#include "core/passwords.h"
#include "core/roc_dates.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/text/csv_reader.h"
#include "platform/ui/file_choosers.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

namespace {

QVariant value(const QString &sql, const QVariantList &params = {}) { return db::scalar(sql, params); }

// Answers the save-file chooser while alive.
class ChosenSaveFile {
public:
    explicit ChosenSaveFile(QString path)
    {
        // The old chooser is kept before it is replaced and put back by the destructor, so nested
        // objects unwind in the right order. The lambda holds this, so the object must stay where
        // it was built.
        m_previous = chooseSaveFile;
        chooseSaveFile = [this, path](QWidget *, const SaveFileRequest &r) {
            request = r;
            return path;
        };
    }
    ~ChosenSaveFile() { chooseSaveFile = m_previous; }
    // Holds the latest request the window made, for checking its title and proposed path after the
    // click.
    SaveFileRequest request;

private:
    ChooseSaveFileFn m_previous;
};

// A file that cannot be opened reads as empty, the same as a file of no bytes; comparisons against
// earlier content therefore need that content to be non-empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- order-data clean-up ---------------------------------------------------

TEST(OrderDataCleanUp, DeletesNumbersHoldingHashAndSetsTheDeliveredFlags)
{
    TempDataFolder folder;
    // The hash stands first, in the middle and last, so the match has to work at every position;
    // W4 to W7 must survive.
    for (const char *n : {"#W1", "W#2", "W3#", "W4", "W5", "W6", "W7"})
        insertRow("訂單資料", {"工單單號", "送清"}, {n, "N"});
    db::execute("update 訂單資料 set 送清 = 'y' where 工單單號 = 'W6'");
    insertRow("訂單資料1", {"工單單號"}, {"W4#"});   // its own number decides, not the header's
    insertRow("訂單加工", {"工單單號", "序"}, {"W#2", 1});
    insertRow("送貨資料", {"送貨單號"}, {"S#1"});
    // The flag is compared after trimming but with its case: " Y " marks W4 as delivered, while
    // the lower-case "y" of the next row leaves W5 at N.
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "送清"}, {"S1", 1, "W4", " Y "});
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "送清"}, {"S2", 1, "W5", "y"});
    // W6 was set to 'y' by hand although its delivery line says N, so the clean-up has to turn an
    // order's flag back as well as set it.
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "送清"}, {"S3", 1, "W6", "N"});
    // A delivery line without an order must neither stop the clean-up nor appear in the mismatch
    // view read below.
    insertRow("送貨明細資料", {"送貨單號", "序", "工單單號", "送清"}, {"S4", 1, "NOORDER", "Y"});
    insertRow("報價作業", {"報價單號"}, {"Q#"});

    MessageRecorder messages;
    EXPECT_TRUE(frm系統維護作業::檢核訂單資料());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(joinedRows("select 工單單號 from 訂單資料 order by 1"),
              "W4,W5,W6,W7");
    for (const char *t : {"訂單資料1", "訂單加工", "送貨資料", "報價作業"})
        EXPECT_EQ(countRows(t), 0) << t;
    EXPECT_EQ(value("select 送清 from 訂單資料 where 工單單號 = 'W4'").toString(), "Y");
    EXPECT_EQ(value("select 送清 from 訂單資料 where 工單單號 = 'W5'").toString(), "N");
    EXPECT_EQ(value("select 送清 from 訂單資料 where 工單單號 = 'W6'").toString(), "N");
    // This view must be empty once the flags of orders and delivery lines agree, so it checks the
    // whole table and not only the orders named above.
    EXPECT_EQ(value("select count(*) from 訂單送清與送貨不符合").toInt(), 0);

    // Without the saved query the deletions are undone too, the failure is
    // shown, and the caller goes on.
    insertRow("訂單資料", {"工單單號"}, {"W#9"});
    db::execute("drop view 訂單送清與送貨不符合");
    EXPECT_TRUE(frm系統維護作業::檢核訂單資料());
    EXPECT_EQ(messages.shown().back().title, "檢核訂單資料錯誤");
    EXPECT_EQ(countRows("訂單資料", "工單單號 = 'W#9'"), 1);
}

// ---- the window: stamps, reorganise, backup, password -------------------------

TEST(MaintenanceWindow, IsOnTheMenuAndShowsTheStampsAndTheProposedBackup)
{
    TempDataFolder folder;
    resetSharedValues();
    // The registry is shared by the whole process, so it is emptied before the test and again at
    // its end to keep other tests from seeing these forms.
    resetWorkFormRegistry();
    RegisterAdminForms();
    EXPECT_TRUE(isWorkFormRegistered("frm系統維護作業"));

    // No company row: empty labels, and the first stamp adds a row holding only it.
    {
        // The inner block destroys this window before the stamps are written; the second window
        // below is built afterwards and has to read the row afresh.
        frm系統維護作業 w;
        EXPECT_EQ(w.lbl重整時間->text(), "");
        EXPECT_EQ(w.txt資料備份目錄名稱->text(), QDir::home().filePath("Marovel-" + TodayRoc() + ".db"));
    }
    WriteMaintenanceStamps("", "R", "");
    // In SQL a NULL operand makes the whole concatenation NULL, hence the coalesce around the
    // columns that were not given a stamp. It also means that NULL and empty both pass here.
    EXPECT_EQ(value("select coalesce(公司名稱, '') || '|' || 重整時間 || '|' || coalesce(備份時間, '') from 公司基本資料").toString(), "|R|");
    db::execute("update 公司基本資料 set 公司名稱 = '大華貼紙印刷', 刪除時間 = 'D'");
    frm系統維護作業 w;
    EXPECT_EQ(w.lbl重整時間->text(), "R");
    EXPECT_EQ(w.lbl刪除時間->text(), "D");
    // The company name was changed by plain SQL just above, so this shows that building the window
    // refreshes the shared report name from the row.
    EXPECT_EQ(shared().ReportCompanyName, "大華貼紙印刷");
    EXPECT_EQ(w.txt資料備份目錄名稱->text(), QDir::home().filePath("大華貼紙-" + TodayRoc() + ".db"));
    // The stamp is text with a fixed shape: brackets, a four-digit year, two spaces, the morning
    // or afternoon word, then the time.
    EXPECT_TRUE(QRegularExpression("^\\[.*\\] \\d{4}/\\d\\d/\\d\\d  (上午|下午) \\d\\d:\\d\\d:\\d\\d$")
                    .match(MaintenanceStamp()).hasMatch())
        << MaintenanceStamp().toStdString();
    resetWorkFormRegistry();
}

TEST(MaintenanceWindow, TheProposedBackupIsAFileOfTheHomeFolderNeverStartingWithADash)
{
    // The proposed name is built in a fixed order: trim, fall back when nothing is left, replace
    // separators and control characters with an underscore, keep four characters. So "../etc"
    // becomes ".._/etc" with its slash replaced and is cut to ".._e", and leading blanks do not
    // use up any of the four places.
    const struct {
        QString company;
        const char *prefix;
    } cases[] = {
        {"大華貼紙印刷", "大華貼紙"},
        {"好印", "好印"},
        {"  大華貼紙印刷", "大華貼紙"},
        {"", "Marovel"},
        {"   ", "Marovel"},
        {"\t", "Marovel"},
        {"　　", "Marovel"},  // full-width spaces
        {"A/B印刷社", "A_B印"},
        {"../etc", ".._e"},
        {"/", "_"},
        {"大華\\貼紙", "大華_貼"},
        {QStringLiteral("好") + QChar(0) + QStringLiteral("印刷"), "好_印刷"},
        {"好\t印刷", "好_印刷"},
    };
    for (const auto &c : cases) {
        const QString path = DefaultBackupPath(c.company);
        EXPECT_EQ(path, QDir::home().filePath(QString::fromUtf8(c.prefix) + "-" + TodayRoc() + ".db"))
            << "company name \"" << c.company.toStdString() << "\"";
        // A separator left in the company name would move the file to another folder, so the
        // folder is checked apart from the name.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::homePath()) << c.company.toStdString();
    }
}

TEST(MaintenanceWindow, ReorganisesThenBacksUpAndStampsBoth)
{
    TempDataFolder folder;
    resetSharedValues();
    // This number holds a hash, so the empty order table after the click shows that reorganising
    // also runs the order-data clean-up.
    insertRow("訂單資料", {"工單單號"}, {"W#1"});
    insertRow("客戶資料", {"客戶代號"}, {"C1"});
    MessageRecorder messages;
    frm系統維護作業 w;
    w.cmd資料重整_Click();
    EXPECT_TRUE(messages.saw("資料庫已重整成功!", "訊息"));
    EXPECT_EQ(countRows("訂單資料"), 0);
    EXPECT_FALSE(w.lbl重整時間->text().isEmpty());
    // The label and the company row must carry the same stamp; the row did not exist before, so
    // stamping has to add it.
    EXPECT_EQ(value("select 重整時間 from 公司基本資料").toString(), w.lbl重整時間->text());

    const QString target = folder.file("備份.db");
    w.txt資料備份目錄名稱->setText(target);
    w.cmd資料備份_Click();
    EXPECT_TRUE(messages.saw("資料庫已備份成功!", "訊息"));
    {
        // Opening the copy as a database and counting its customers shows that it is usable, not
        // merely present. The block closes the connection before the file is used again.
        db::Connection c(target);
        EXPECT_EQ(c.scalar("select count(*) from 客戶資料").toInt(), 1);
    }
    EXPECT_EQ(value("select 備份時間 from 公司基本資料").toString(), w.lbl備份時間->text());

    // An unusable path: the reorganise is done and stamped, the backup fails
    // under "錯誤" and the earlier backup stays.
    messages.clear();
    // Both the bytes of the good backup and its stamp are kept, because a failed attempt at
    // another path may change neither.
    const QByteArray earlier = readFile(target);
    const QString stampBefore = w.lbl備份時間->text();
    w.txt資料備份目錄名稱->setText(folder.file("no/such/folder/x.db"));
    w.cmd資料備份_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "錯誤");
    EXPECT_EQ(w.lbl備份時間->text(), stampBefore);
    EXPECT_EQ(readFile(target), earlier);

    // Browsing proposes the box's path and takes the answer.
    ChosenSaveFile chosen(folder.file("other.db"));
    w.cmd瀏覽_Click();
    // The proposal comes from the box as it stands, even though the backup to that path has just
    // failed.
    EXPECT_EQ(chosen.request.proposed, folder.file("no/such/folder/x.db"));
    EXPECT_EQ(w.txt資料備份目錄名稱->text(), folder.file("other.db"));
}

// A backup whose file is complete but whose time the database refused to
// record says the file is complete and usable and what was not recorded,
// never that the backup failed; the window keeps the time the database holds.
TEST(MaintenanceWindow, ABackupWhoseTimeIsNotRecordedSaysTheFileIsComplete)
{
    TempDataFolder folder;
    resetSharedValues();
    insertRow("客戶資料", {"客戶代號"}, {"C1"});
    // The refusal covers updates of this one column only, so the copying of the file still
    // succeeds and just the recording of its time fails.
    refuseWrites("不記備份時間", "update of 備份時間", "公司基本資料", "備份時間鎖定中");
    MessageRecorder messages;
    frm系統維護作業 w;
    const QString stampBefore = w.lbl備份時間->text();
    const QString target = folder.file("備份.db");
    w.txt資料備份目錄名稱->setText(target);
    w.cmd資料備份_Click();
    ASSERT_EQ(messages.shown().size(), 1u) << messages.said();
    const QString said = messages.shown()[0].text;
    EXPECT_TRUE(said.startsWith("資料庫已備份成功, 備份檔 " + target + " 完整可用。")) << said.toStdString();
    EXPECT_TRUE(said.contains("備份時間")) << said.toStdString();
    EXPECT_TRUE(said.contains("未能記入資料庫")) << said.toStdString();
    // The reason given by the database is passed on in the message, after the statement that the
    // file is complete.
    EXPECT_TRUE(said.contains("備份時間鎖定中")) << said.toStdString();
    EXPECT_NE(messages.shown()[0].title, "錯誤");
    {
        db::Connection c(target);
        EXPECT_EQ(c.scalar("select count(*) from 客戶資料").toInt(), 1);
    }
    // The label must not run ahead of the database: after the refusal both still show the time
    // from before the click.
    EXPECT_EQ(w.lbl備份時間->text(), stampBefore);
    EXPECT_EQ(value("select coalesce(備份時間, '') from 公司基本資料").toString(), stampBefore);
}

TEST(MaintenanceWindow, ChangesTheLoggedInUsersPassword)
{
    TempDataFolder folder;
    resetSharedValues();
    insertRow("使用者資料", {"管理者", "使用者", "密碼"}, {"Y", "老闆", HashPassword("old")});
    shared().CurrentUser = "老闆";
    MessageRecorder messages;
    frm系統維護作業 w;
    struct Case {
        const char *old, *fresh, *confirm, *message;
    };
    // The order of the cases matters. The two refused attempts come first, and the third succeeds
    // with "old", which proves that neither of them changed the stored password.
    for (const Case &c : {Case{"old", "a", "b", "新的密碼與確認新的密碼不一樣!請重新輸入!"}, Case{"wrong", "n", "n", "密碼輸入錯誤!"},
                          Case{"old", "new", "new", "密碼變更成功!"}}) {
        w.txt舊的密碼->setText(c.old);
        w.txt新的密碼->setText(c.fresh);
        w.txt確認新的密碼->setText(c.confirm);
        w.cmd變更密碼_Click();
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.message));
        // Both boxes for the new password are emptied after every attempt, refused or not.
        EXPECT_EQ(w.txt新的密碼->text(), "");
        EXPECT_EQ(w.txt確認新的密碼->text(), "");
    }
    const QString stored = value("select 密碼 from 使用者資料").toString();
    EXPECT_TRUE(VerifyPassword("new", stored));
    EXPECT_FALSE(VerifyPassword("old", stored));
}

// ---- text export ---------------------------------------------------------------

TEST(TextExport, BigFiveLinesThatASpreadsheetReadsColumnByColumn)
{
    TempDataFolder folder;
    // These values cover what can break a line apart: outer blanks, a comma, quotes and a line
    // break inside a field.
    insertRow("客戶資料", {"客戶代號", "客戶簡稱", "客戶全銜", "備註"}, {"A1", "  甲,乙  ", "說\"好\"", "一行\r\n兩行"});
    insertRow("客戶資料", {"客戶代號"}, {"A2"});
    db::execute("update 客戶資料 set 聯絡人 = null where 客戶代號 = 'A2'");
    const QString path = folder.file("客戶.TXT");
    ExportMaster(ExportMasterKind::Customers, path);

    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringDecoder big5("Big5");
    ASSERT_TRUE(big5.isValid());
    const QString text = big5(bytes);
    // The blanks are trimmed, the comma forces quotes around the field, and quotes inside a field
    // are doubled.
    EXPECT_TRUE(text.startsWith("A1,\"甲,乙\",\"說\"\"好\"\"\""));

    CsvReader reader;
    // All bytes are fed and the end is announced before the first record is taken, so the last
    // record is complete when it is read.
    reader.feed(bytes);
    reader.finish();
    CsvRecord first, second, none;
    ASSERT_TRUE(reader.next(&first));
    ASSERT_TRUE(reader.next(&second));
    // Exactly two records come back, so the line break inside the quoted remark did not start a
    // third.
    EXPECT_FALSE(reader.next(&none));
    const QStringList customerColumns = columnsOf("客戶資料");
    const int columns = int(customerColumns.size());
    EXPECT_EQ(first.size(), columns);
    EXPECT_EQ(second.size(), columns);
    // Looks a field up by its column name, relying on the export writing columns in table order. A
    // missing column yields a marker text, which fails the comparison instead of reading out of
    // range.
    const auto field = [&](const CsvRecord &r, const QString &column) {
        const int i = int(customerColumns.indexOf(column));
        if (i < 0 || i >= r.size())
            return QStringLiteral("<no column %1>").arg(column);
        QStringDecoder decoder("Big5");
        return QString(decoder.decode(r.at(i).bytes));
    };
    EXPECT_EQ(field(first, "客戶簡稱"), "甲,乙");
    EXPECT_EQ(field(first, "客戶全銜"), "說\"好\"");
    EXPECT_EQ(field(first, "備註"), "一行\r\n兩行");
    EXPECT_EQ(field(second, "聯絡人"), "");
}

TEST(TextExport, TheWindowChoosesTheFileAndReportsFailures)
{
    TempDataFolder folder;
    insertRow("員工資料", {"員工代號", "員工姓名"}, {"E1", "王"});
    MessageRecorder messages;
    frm資料匯出 w;
    {
        // An empty path stands for a cancelled chooser. The braces are needed: with parentheses
        // this line would declare a function and replace nothing.
        ChosenSaveFile cancel{QString()};
        w.scmd確定_Click();
        EXPECT_TRUE(messages.shown().empty());
    }
    const QString path = folder.file("業務員.TXT");
    w.opt匯出資料[2]->setChecked(true);
    {
        ChosenSaveFile chosen(path);
        w.scmd確定_Click();
        EXPECT_EQ(chosen.request.title, "匯出「業務員資料」至");
        EXPECT_TRUE(chosen.request.proposed.endsWith("/業務員.TXT"));
    }
    EXPECT_TRUE(messages.saw("資料匯出至檔案完畢!", "訊息"));
    EXPECT_TRUE(readFile(path).startsWith("E1,"));
    EXPECT_TRUE(w.scmd確定->isEnabled());

    // The table gone: the message of its kind, the earlier file whole.
    const QByteArray earlier = readFile(path);
    // Dropping the table makes the export fail after a path was chosen, when an earlier file
    // already exists there and must survive.
    db::execute("drop table 員工資料");
    {
        ChosenSaveFile chosen(path);
        w.scmd確定_Click();
    }
    EXPECT_TRUE(messages.saw("業務檔路徑錯誤!", "匯出資料錯誤"));
    EXPECT_EQ(readFile(path), earlier);
    {
        ChosenSaveFile chosen(folder.file("no/such/folder/客戶.TXT"));
        w.opt匯出資料[0]->setChecked(true);
        w.scmd確定_Click();
    }
    EXPECT_EQ(messages.shown().back().title, "匯出資料錯誤");

    // Code 14 is SQLite's failure to open a file and gets the path message. The two code 1 cases
    // differ only in their text, so the text decides between the format message and passing the
    // error through.
    EXPECT_EQ(ExportFailureText(14, "unable to open database file"), "資料庫路徑錯誤!");
    EXPECT_EQ(ExportFailureText(1, "no such column: x"), "業務檔格式錯誤!");
    EXPECT_EQ(ExportFailureText(1, "disk I/O error"), "disk I/O error");
}

// A window's timer may run a statement while the progress window lets
// events through (the delivery form polls for its invoice number): the
// export still writes every row.
TEST(TextExport, AStatementRunAtAProgressReportLosesNoRow)
{
    TempDataFolder folder;
    for (int i = 0; i < 250; ++i)
        insertRow("客戶資料", {"客戶代號"}, {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))});
    const QString path = folder.file("客戶.TXT");
    int polls = 0;
    ASSERT_TRUE(ExportMaster(ExportMasterKind::Customers, path, [&](const db::Progress &) {
        // The query runs on the same database while the export is still reading its rows;
        // returning true lets the export go on.
        polls += db::scalar("select count(*) from 客戶資料").toInt() > 0 ? 1 : 0;
        return true;
    }));
    EXPECT_GT(polls, 2);
    // Counting line ends finds lost or repeated rows, and C249 shows that the last one was
    // reached.
    const QByteArray text = readFile(path);
    EXPECT_EQ(text.count("\r\n"), 250);
    EXPECT_TRUE(text.contains("C249")) << text.right(200).toStdString();
}

// The export tells its table and the rows written, and a stop at any report
// leaves the earlier file whole; from the window, 取消 on the progress
// window does the same and shows no completion.
TEST(TextExport, ProgressByTableAndRowsAndACancelKeepsTheEarlierFile)
{
    TempDataFolder folder;
    for (int i = 0; i < 250; ++i)
        insertRow("客戶資料", {"客戶代號"}, {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))});
    const QString path = folder.file("客戶.TXT");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    }
    // The trailing star also catches working files named after the target, so a leftover from a
    // stopped export shows up in the list.
    const auto exportFiles = [&] { return QFileInfo(path).dir().entryList({"客戶.TXT*"}, QDir::Files); };
    const QStringList before = exportFiles();

    std::vector<db::Progress> seen;
    // The three stops fall before the first row, midway, and after the last row but before the new
    // file goes in.
    for (const qint64 stopAt : {qint64(0), qint64(100), qint64(250)}) {
        SCOPED_TRACE(stopAt);
        seen.clear();
        const bool done = ExportMaster(ExportMasterKind::Customers, path, [&](const db::Progress &p) {
            seen.push_back(p);
            // Asks to stop at the first report that has reached stopAt, but goes on when a report
            // says it can no longer be cancelled.
            return p.done < stopAt || !p.canCancel;
        });
        EXPECT_FALSE(done);
        EXPECT_EQ(readFile(path), QByteArray("earlier\r\n"));
        EXPECT_EQ(exportFiles(), before);  // no working file left
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().step, "客戶資料");
        EXPECT_EQ(seen.back().total, 250);
        EXPECT_EQ(seen.back().done, stopAt);
    }

    seen.clear();
    EXPECT_TRUE(ExportMaster(ExportMasterKind::Customers, path, [&](const db::Progress &p) {
        seen.push_back(p);
        return true;
    }));
    EXPECT_EQ(readFile(path).count("\r\n"), 250);
    std::vector<qint64> done;
    for (const db::Progress &p : seen)
        done.push_back(p.done);
    // Reports come at the start and after every 100 rows. 250 appears twice: once when the rows
    // are done and may still be abandoned, once when the file goes in.
    EXPECT_EQ(done, (std::vector<qint64>{0, 100, 200, 250, 250}));
    EXPECT_FALSE(seen.back().canCancel);  // the file going in is not stopped halfway

    // From the window: 取消 as soon as the progress window shows.
    const QByteArray whole = readFile(path);
    // C000 to C100 remain, 101 rows, so an export that finished in spite of the cancel would
    // differ from the 250-row file.
    db::execute("delete from 客戶資料 where 客戶代號 > 'C100'");
    MessageRecorder messages;
    frm資料匯出 w;
    int clicked = 0;
    QTimer watch;
    // The click on the export button does not return until the export ends, so the cancel has to
    // come from a timer that fires while the progress window lets events through.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "ProgressWindow" && top->isVisible())
                if (auto *cancel = top->findChild<QPushButton *>("cmd取消")) {
                    cancel->click();
                    ++clicked;
                    watch.stop();
                }
    });
    watch.start(0);
    {
        ChosenSaveFile chosen(path);
        w.scmd確定_Click();
    }
    // Without this count the test could pass although the progress window was never found.
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(readFile(path), whole);
    EXPECT_TRUE(w.scmd確定->isEnabled());
}

// ---- clearing ------------------------------------------------------------------

struct ClearingTest : ::testing::Test {
    // The test framework builds a new fixture for each test, so each one starts with its own data
    // folder before SetUp adds the rows.
    TempDataFolder folder;
    void SetUp() override
    {
        insertRow("公司基本資料", {"公司名稱"}, {"公司"});
        insertRow("使用者資料", {"使用者"}, {"u"});
        insertRow("備註預設值", {"備註1"}, {"r"});
        insertRow("備註預設值1", {"備註"}, {"r1"});
        insertRow("片語資料", {"代號"}, {"P"});
        insertRow("科目資料", {"代號"}, {"K"});
        insertRow("銀行資料", {"銀行代號"}, {"B"});
        insertRow("客戶資料", {"客戶代號"}, {"C"});
        insertRow("訂單資料", {"工單單號"}, {"W"});
    }
};

TEST_F(ClearingTest, TheDefaultModeKeepsTheListsTheOtherClearsThem)
{
    MessageRecorder messages;
    frm資料庫資料清除 w;
    EXPECT_TRUE(w.opt選擇[1]->isChecked());
    // The answer serves one question. None is queued for the next click, which therefore goes
    // ahead and clears.
    messages.answer(vbNo);
    w.cmd清除資料_Click();
    EXPECT_EQ(countRows("客戶資料"), 1);

    w.cmd清除資料_Click();
    EXPECT_TRUE(messages.saw("確定清除資料嗎？", "詢問"));
    EXPECT_TRUE(messages.saw("資料清除完畢！", "訊息"));
    // 備註預設值1 is cleared while 備註預設值, one character shorter, is kept in both modes.
    for (const char *t : {"客戶資料", "訂單資料", "備註預設值1"})
        EXPECT_EQ(countRows(t), 0) << t;
    for (const char *t : {"公司基本資料", "使用者資料", "備註預設值", "片語資料", "科目資料", "銀行資料"})
        EXPECT_EQ(countRows(t), 1) << t;
    EXPECT_EQ(value("select count(*) from 訂單送清與送貨不符合").toInt(), 0);

    w.opt選擇[0]->setChecked(true);
    w.cmd清除資料_Click();
    for (const char *t : {"片語資料", "科目資料", "銀行資料"})
        EXPECT_EQ(countRows(t), 0) << t;
    for (const char *t : {"公司基本資料", "使用者資料", "備註預設值"})
        EXPECT_EQ(countRows(t), 1) << t;
}

TEST_F(ClearingTest, AFailureHalfwayChangesNothing)
{
    // The order row added in SetUp is what sets off the refusal. Customers and remarks must then
    // still be there, whichever tables were cleared before it.
    refuseWrites("不可刪", "delete", "訂單資料", "訂單資料鎖定中");
    MessageRecorder messages;
    frm資料庫資料清除 w;
    w.cmd清除資料_Click();
    EXPECT_TRUE(messages.saw("訂單資料鎖定中", "刪除資料庫資料錯誤"));
    EXPECT_EQ(countRows("客戶資料"), 1);
    EXPECT_EQ(countRows("備註預設值1"), 1);
}

// ---- history deletion ------------------------------------------------------------

struct HistoryTest : ::testing::Test {
    TempDataFolder folder;
    void SetUp() override
    {
        // W1 lies on the last day of the month to delete and W2 on the day after; W3 has an empty
        // date and W4, below, a NULL one.
        for (auto [n, d] : {std::pair{"W1", "1090331"}, std::pair{"W2", "1090401"}, std::pair{"W3", ""}})
            insertRow("訂單資料", {"工單單號", "異動日期"}, {n, d});
        insertRow("訂單資料", {"工單單號"}, {"W4"});
        db::execute("update 訂單資料 set 異動日期 = null where 工單單號 = 'W4'");
        // LOST has no order behind it, so it is an orphan that must go whatever the month.
        for (const char *n : {"W1", "W2", "W3", "W4", "LOST"})
            insertRow("訂單資料1", {"工單單號"}, {n});
        // Invoice dates are stored with dashes, which is why they need a cut-off text of their
        // own.
        insertRow("發票列印作業", {"發票號碼", "建檔日期"}, {"I1", "109-03-31"});
        insertRow("發票列印作業", {"發票號碼", "建檔日期"}, {"I2", "109-04-01"});
        insertRow("發票明細", {"發票號碼", "序"}, {"I1", 1});
        insertRow("發票明細", {"發票號碼", "序"}, {"I2", 1});
        insertRow("間接費用資料", {"單號", "日期"}, {"X1", "1080101"});
        insertRow("間接費用明細", {"單號", "序"}, {"X1", 1});
    }
    QString ids(const QString &table, const QString &column)
    {
        return joinedRows(QStringLiteral("select \"%2\" from \"%1\" order by 1").arg(table, column));
    }
};

TEST_F(HistoryTest, DeletesUpToTheMonthKeepsUndatedDocumentsAndRemovesOrphans)
{
    ASSERT_TRUE(DeleteHistory("10903"));
    // W1 equals the cut-off 1090331 and is deleted, so the limit is inclusive. An empty date sorts
    // before any other text, so undated orders have to be left out on purpose.
    EXPECT_EQ(ids("訂單資料", "工單單號"), "W2,W3,W4");
    EXPECT_EQ(ids("訂單資料1", "工單單號"), "W2,W3,W4");
    EXPECT_EQ(ids("發票列印作業", "發票號碼"), "I2");
    EXPECT_EQ(ids("發票明細", "發票號碼"), "I2");
    EXPECT_EQ(countRows("間接費用明細"), 0);
    EXPECT_EQ(HistoryCutOff("10903"), "1090331");
    EXPECT_EQ(InvoiceHistoryCutOff("10903"), "109-03-31");
}

TEST_F(HistoryTest, TheWindowChecksTheMonthAsksTwiceAndStampsAfterTheCommit)
{
    MessageRecorder messages;
    frm歷史資料刪除 w;
    struct Case {
        const char *typed, *message;
    };
    // In turn: nothing typed, month 13, too few digits and one digit too many.
    for (const Case &c : {Case{"", "「年月」不可為空白!"}, Case{"10913", "「年月」日期輸入錯誤!"}, Case{"123", "「年月」日期輸入錯誤!"},
                          Case{"109031", "「年月」日期輸入錯誤!"}}) {
        w.txt年月->setText(c.typed);
        w.scmd開始_Click();
        EXPECT_TRUE(messages.saw(QString::fromUtf8(c.message), "錯誤")) << c.typed;
    }
    // A month of four digits is padded before the check.
    w.txt年月->setText("9912");
    messages.answer(vbCancel);
    w.scmd開始_Click();
    EXPECT_EQ(w.txt年月->text(), "09912");
    // The padded 09912 is shown without its leading zero, as year 99 and month 12.
    EXPECT_TRUE(messages.saw("確定刪除99年12月之前的所有歷史資料?", "詢問"));
    EXPECT_EQ(countRows("間接費用資料"), 1);
    EXPECT_TRUE(w.scmd開始->isEnabled());

    // A failed run records nothing.
    refuseWrites("不可刪", "delete", "送貨資料", "送貨資料鎖定中");
    // A delete refusal fires only when a row is actually deleted, so a delivery older than the
    // cut-off is needed to make the run fail.
    insertRow("送貨資料", {"送貨單號", "送貨日期"}, {"S1", "1080101"});
    w.txt年月->setText("10903");
    w.scmd開始_Click();
    EXPECT_TRUE(messages.saw("您是否確定要刪除109年3月之前的所有歷史資料?", "詢問"));
    EXPECT_TRUE(messages.saw("送貨資料鎖定中", "資料刪除錯誤"));
    EXPECT_EQ(countRows("訂單資料"), 4);
    // No company row exists yet, so a count of zero shows that the failed run did not write its
    // stamp.
    EXPECT_EQ(countRows("公司基本資料"), 0);

    allowWrites("不可刪", "送貨資料");
    w.scmd開始_Click();
    EXPECT_TRUE(messages.saw("資料刪除完畢！", "訊息"));
    // Only W1 falls within the month, so three of the four orders remain. The stamp then ends with
    // the month as typed, in brackets.
    EXPECT_EQ(countRows("訂單資料"), 3);
    EXPECT_TRUE(value("select 刪除時間 from 公司基本資料").toString().endsWith("  (10903)"));
}

} // namespace
