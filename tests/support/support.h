#pragma once
// What every test needs: a fresh data folder with the full schema, a script
// of answers for message boxes, an answerer for modal windows, the pages of
// a preview, and a way to type Chinese text into a box.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "tests/support/server_database.h"

class QAbstractButton;

// A temporary data folder with a database of every table, the one
// db::Connection opens for the life of the object: the folder's Marovel.db,
// or, when MAROVEL_DATABASE names a server, a fresh database of its own
// there (the folder then keeps the log and working files), which the
// variable names meanwhile, so a program started on the folder (the
// harness's) finds it as it finds the file.
class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString databaseFile() const { return file(QStringLiteral("Marovel.db")); }

private:
    QTemporaryDir m_dir;
    db::DatabaseChoice m_previous;
    std::unique_ptr<ServerDatabase> m_server;
    QByteArray m_setting;
};

// For a test of what only the file has (its pages, its repair, its
// compaction, its lock, opening it by path): skipped, saying why, when the
// tests run on a server.
#define SKIP_ON_SERVER(reason)                                                                             \
    if (onServer())                                                                                        \
    GTEST_SKIP() << "the file only: " << (reason)

// What the engine finds unsound in the chosen database, empty when sound:
// the file's own check of its pages (a server keeps its own).
QString databaseFault();

// Chooses the data folder's database as the program does at start (its
// settings, else MAROVEL_DATABASE, else its Marovel.db) and gives a new one
// every table.
void useDataFolderDatabase(const QString &folder);

// A file of tests/support/fixtures.
inline QString fixtureFile(const QString &name) { return QStringLiteral(MAROVEL_FIXTURES "/") + name; }

// Inserts one row with the named columns; the other columns keep their
// defaults. Handy for building master rows in a few words.
void insertRow(const QString &table, const QStringList &columns, const QVariantList &values);
int countRows(const QString &table, const QString &where = QStringLiteral("1=1"),
              const QVariantList &params = {});
// The rows a statement gives as one text: each row's values one after
// another, the rows joined by `between` (what group_concat would give, on
// either engine; numbers as Qt writes them, 100.0 as "100").
QString joinedRows(const QString &sql, const QVariantList &params = {}, const QString &between = QStringLiteral(","));
// The columns of a table or view in their order, and the database's tables
// and views, as the chosen engine lists them.
QStringList columnsOf(const QString &table);
QStringList tablesAndViews();
// Runs a script written as the schema files are (`TEXT COLLATE NOCASE`,
// `BLOB`, `[name]`) as the chosen engine reads it: the tables a test makes
// for itself.
void runSchemaScript(const QString &script);

// SQLite's plan of a statement, one step a line ("SEARCH h USING INDEX …").
QStringList planOf(const db::Statement &st);

// Runs `work` as another program would: on a thread of its own, with its
// own connection; what it throws is thrown here.
void asAnotherProgram(const std::function<void()> &work);

struct ShownMessage {
    QString text;
    int style = 0;
    QString title;
};

// Records every message and answers questions from a script. An unscripted
// question gets `fallback` (OK or Yes by default).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void answer(int result) { m_answers.push_back(result); }
    void setFallback(int result) { m_fallback = result; }
    const std::vector<ShownMessage> &shown() const { return m_shown; }
    bool saw(const QString &text) const;
    bool saw(const QString &text, const QString &title) const;
    QString last() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    // Every message shown, "title: text" joined by " | ", for a failure's note.
    std::string said() const;
    void clear() { m_shown.clear(); }

private:
    std::vector<ShownMessage> m_shown;
    std::deque<int> m_answers;
    int m_fallback = -1;
    MsgBoxHandler m_previous;
};

// Answers modal windows while alive: each dialog shown goes to the handler.
class ModalAnswerer {
public:
    explicit ModalAnswerer(ModalHandler handler);
    ~ModalAnswerer();
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
    ModalHandler m_previous;
};

// The pages a preview window shows when `button` is clicked (none when no
// preview opens).
report::Document PreviewedBy(QAbstractButton *button);

// Types text into the focused or given widget; Chinese goes as a committed
// input-method event because key clicks of it abort offscreen.
void typeText(QWidget *w, const QString &text);
// Focuses the box, presses Enter in it and lets what that queued run.
void pressEnter(QWidget *box);
// Shows the window as the active one, as the main window opens a form, and
// lets what that queued run.
void showActive(QWidget *window);
// Whether the window becomes the active one within a few seconds, as the
// window system may hand the activation on a turn later.
bool becomesActive(QWidget *window);

// Installed by the test main: any message not expected by a recorder fails
// the running test and answers Cancel/No; so does a query whose unread rows
// another statement dropped (the server's driver warns of it).
void installStrictMessageHandler();
