/*
 * Gives each test a data folder and database of its own, and the tools to drive the program's
 * windows and inspect what it stored. Database helpers go through the current choice of
 * db::useDatabase or db::setDatabaseFile, so a data folder has to be set up first; where SQLite
 * and PostgreSQL differ, they branch on the engine or ask its driver. Message boxes and modal
 * windows reach process-wide handlers: the strict ones fail the test, and a recorder or answerer
 * replaces them while it lives, then puts back what it found. Such objects must therefore end in
 * the reverse order of their making.
 */
#include "tests/support/support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <exception>
#include <thread>

#include "platform/db/db.h"
#include "platform/db/driver.h"
#include "platform/report/preview.h"
#include "tests/support/refuse_writes.h"

TempDataFolder::TempDataFolder()
{
    // Read before anything below changes the choice, so the destructor can put it back.
    m_previous = db::currentDatabase();
    if (onServer()) {
        // ServerDatabase chooses the new database itself, and the template gives it every table.
        // It must be made before the variable is overwritten below: the admin connection's text is
        // read from the variable once, at its first use.
        m_server = std::make_unique<ServerDatabase>(path(), serverSchemaTemplate());
        m_setting = qgetenv(db::kDatabaseVariable);
        qputenv(db::kDatabaseVariable, m_server->conninfo().toUtf8());
        return;
    }
    db::ensureDatabase(databaseFile());
    db::setDatabaseFile(databaseFile());
}

TempDataFolder::~TempDataFolder()
{
    if (m_server) {
        m_server.reset();
        qputenv(db::kDatabaseVariable, m_setting);
    }
    // The choice leaves the file before the folder goes: m_dir is a member, so it is removed only
    // after this body has run.
    db::useDatabase(m_previous);
}

void refuseWrites(const QString &name, const QString &event, const QString &table, const QString &message,
                  const QString &when, bool duplicateKey)
{
    QString text = message;
    // The message lands inside a single-quoted SQL literal on both engines, so a quote is doubled:
    // can't becomes can''t.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (db::currentEngine() == db::Engine::Server) {
        // A PostgreSQL trigger can only call a function, so that comes first, under the same name.
        // The arguments are filled in by one arg call, so a %1 within the message stays as it is.
        db::execute(QStringLiteral("create function \"%1\"() returns trigger language plpgsql as "
                                   "$body$ begin raise exception using message = '%2'%3; end $body$")
                        .arg(name, text, duplicateKey ? QStringLiteral(", errcode = 'unique_violation'") : QString()));
        // PostgreSQL wants the condition in parentheses, which SQLite does not need; an empty
        // condition leaves the clause out and the trigger fires for every row.
        db::execute(QStringLiteral("create trigger \"%1\" before %2 on \"%3\" for each row %4 execute function \"%1\"()")
                        .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
        return;
    }
    db::execute(QStringLiteral("create trigger \"%1\" before %2 on \"%3\" %4 begin select raise(abort, '%5'); end")
                    .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("when %1").arg(when), text));
}

void allowWrites(const QString &name, const QString &table)
{
    if (db::currentEngine() == db::Engine::Server) {
        // The trigger goes first: PostgreSQL will not drop a function that a trigger still depends
        // on.
        db::execute(QStringLiteral("drop trigger \"%1\" on \"%2\"").arg(name, table));
        db::execute(QStringLiteral("drop function \"%1\"()").arg(name));
        return;
    }
    db::execute(QStringLiteral("drop trigger \"%1\"").arg(name));
}

QString databaseFault()
{
    if (db::currentEngine() == db::Engine::Server)
        return QString();
    // Through a connection that may write: a save killed part-way leaves a
    // journal the engine rolls back first.
    db::Connection c;
    // SQLite answers the one word ok for a sound file; any other text is the fault and goes to the
    // caller.
    const QString found = c.scalar(QStringLiteral("pragma integrity_check")).toString();
    return found == QLatin1String("ok") ? QString() : found;
}

void useDataFolderDatabase(const QString &folder)
{
    // The two branches differ in order: the server call takes no path and works on the current
    // choice, so the choice comes first, while the file is named outright and can be made before
    // it is chosen.
    const db::DatabaseChoice choice = db::chooseDatabase(folder);
    if (choice.engine == db::Engine::Server) {
        db::useDatabase(choice);
        db::ensureServerDatabase();
    } else {
        db::ensureDatabase(choice.file);
        db::setDatabaseFile(choice.file);
    }
}

void insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    // Names are quoted and values bound, so columns a and b give ("a","b") values (?,?). The
    // values must match the columns in number and order.
    QStringList marks;
    QStringList quoted;
    for (const QString &c : columns) {
        marks << QStringLiteral("?");
        quoted << QStringLiteral("\"%1\"").arg(c);
    }
    db::execute(QStringLiteral("insert into \"%1\" (%2) values (%3)")
                    .arg(table, quoted.join(','), marks.join(',')),
                values);
}

QStringList planOf(const db::Statement &st)
{
    const RowArray r = db::select(QStringLiteral("explain query plan ") + st.sql, st.params);
    QStringList steps;
    for (int i = 0; i < r.rowCount(); ++i)
        steps << r.text(r.columnIndex(QStringLiteral("detail")), i);
    return steps;
}

int countRows(const QString &table, const QString &where, const QVariantList &params)
{
    // The condition is pasted in after a fixed where, so it may not be empty; the default 1=1
    // counts every row.
    return db::scalar(QStringLiteral("select count(*) from \"%1\" where %2").arg(table, where), params)
        .toInt();
}

QString joinedRows(const QString &sql, const QVariantList &params, const QString &between)
{
    const RowArray r = db::select(sql, params);
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i) {
        // Nothing separates the values within a row: rows (1, 23) and (12, 3) both read 123.
        QString row;
        for (int c = 0; c < r.columnCount(); ++c)
            row += r(c, i).toString();
        rows << row;
    }
    return rows.join(between);
}

QStringList columnsOf(const QString &table)
{
    db::Connection c;
    return c.driver().columns(c, table);
}

QStringList tablesAndViews()
{
    db::Connection c;
    return c.driver().tables(c) + c.driver().views(c);
}

void runSchemaScript(const QString &script)
{
    db::Connection c;
    const db::Driver &d = c.driver();
    // The commit comes after the last statement, so one that throws skips it. The statements must
    // run on this same connection to belong to the transaction.
    db::Transaction t(c);
    QString text = script.trimmed();
    if (!text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    for (const QString &statement : d.statements(text))
        c.execScript(d.schemaStatement(statement));
    t.commit();
}

MessageRecorder::MessageRecorder()
{
    m_previous = setMsgBoxHandler([this](const QString &text, int style, const QString &title) {
        m_shown.push_back({text, style, title});
        // Scripted answers are used up first, in order; then a fallback of 0 or more; then the
        // default for the buttons shown. A negative fallback counts as none.
        if (!m_answers.empty()) {
            int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        if (m_fallback >= 0)
            return m_fallback;
        // The low four bits of the style tell which buttons are shown, the rest being icon and
        // default button: 0x24 is matched as 4.
        switch (style & 0x0F) {
        case vbYesNo:
        case vbYesNoCancel: return int(vbYes);
        case vbRetryCancel: return int(vbRetry);
        case vbAbortRetryIgnore: return int(vbIgnore);
        default: return int(vbOK);
        }
    });
}

MessageRecorder::~MessageRecorder() { setMsgBoxHandler(m_previous); }

// The whole text must match; a part of a message is not found.
bool MessageRecorder::saw(const QString &text) const
{
    for (const auto &m : m_shown)
        if (m.text == text)
            return true;
    return false;
}

bool MessageRecorder::saw(const QString &text, const QString &title) const
{
    for (const auto &m : m_shown)
        if (m.text == text && m.title == title)
            return true;
    return false;
}

std::string MessageRecorder::said() const
{
    QStringList texts;
    for (const ShownMessage &m : m_shown)
        texts << m.title + QStringLiteral(": ") + m.text;
    return texts.join(QStringLiteral(" | ")).toStdString();
}

ModalAnswerer::ModalAnswerer(ModalHandler handler)
{
    // The handler shares the counter instead of pointing at this object. It counts before calling
    // on, so a handler reading the count finds its own dialog included.
    auto count = m_count;
    m_previous = setModalHandler([count, handler](QDialog *d) {
        ++*count;
        handler(d);
    });
}

ModalAnswerer::~ModalAnswerer() { setModalHandler(m_previous); }

report::Document PreviewedBy(QAbstractButton *button)
{
    report::Document doc;
    // A dialog that is no preview is passed over and leaves the document empty; of several
    // previews the last one counts.
    ModalAnswerer answer([&](QDialog *d) {
        if (auto *p = dynamic_cast<report::PreviewDialog *>(d))
            doc = p->document();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return doc;
}

void typeText(QWidget *w, const QString &text)
{
    if (!w)
        w = QApplication::focusWidget();
    if (!w)
        return;
    // One character outside 0x20 to 0x7e, a tab or line break included, sends the whole text as a
    // single commit instead of key by key.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            ascii = false;
    if (ascii) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(w, &ev);
}

void installStrictMessageHandler()
{
    setMsgBoxHandler([](const QString &text, int, const QString &title) {
        ADD_FAILURE() << "unexpected message: " << text.toStdString() << " [" << title.toStdString() << "]";
        return int(vbCancel);
    });
    setModalHandler([](QDialog *d) {
        ADD_FAILURE() << "unexpected modal window: " << d->metaObject()->className();
    });
    // The server's driver drops the unread rows of a query when another
    // statement runs on its connection, and the loop reading them just ends:
    // the only sign is this warning, so it fails the test.
    static QtMessageHandler previous = nullptr;
    // The static runs its initializer once. Installing the handler a second time would make it its
    // own predecessor, and passing a message on would never end.
    static const bool installed = [] {
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.contains(QLatin1String("Query results lost")))
                ADD_FAILURE() << "rows of a query left unread: " << text.toStdString();
            if (previous)
                previous(type, context, text);
        });
        return true;
    }();
    (void)installed;
}

void pressEnter(QWidget *box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

bool becomesActive(QWidget *window)
{
    // Waiting in steps of 10 ms keeps events running, without which the activation could not
    // arrive. The comparison after the loop decides, so one arriving at the very end still counts.
    const QDeadlineTimer deadline(3000);
    while (QApplication::activeWindow() != window && !deadline.hasExpired())
        QTest::qWait(10);
    return QApplication::activeWindow() == window;
}

void asAnotherProgram(const std::function<void()> &work)
{
    // An exception leaving a thread's function would end the process, so it is carried over and
    // thrown again after the join. The caller is blocked until then: work must not wait for
    // anything the calling thread has yet to do.
    std::exception_ptr failure;
    std::thread t([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs on the worker thread itself, and also after a failure, since the catch above has
        // taken the exception.
        db::closeIdleConnections();
    });
    t.join();
    if (failure)
        std::rethrow_exception(failure);
}
