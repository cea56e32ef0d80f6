#pragma once
// The program's windows while it waits for the database (db::WaitDisplay):
// a wait cursor and a small window saying what it waits for, over the
// window the user works in; behind another workstation's maintenance, with
// a button that gives the wait up. While it shows, the windows repaint but
// take no press, and no timer of theirs runs (it could reach the database
// the program is waiting for). A press meant for them (a key, a click, a
// shortcut, a window's close box), also one made before the window came,
// is never dropped unseen: the window says that it was not taken and to
// press again once the wait is over.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "platform/db/waits.h"

class QLabel;
class QPushButton;

class DatabaseWaitWindow : public QObject, public db::WaitDisplay {
    Q_OBJECT
public:
    DatabaseWaitWindow();
    ~DatabaseWaitWindow() override;
    bool show(const db::WaitState &wait) override;
    void hide() override;

    // What the window says of a wait.
    static QString textOf(const db::WaitState &wait);
    // What it says of a press it could not take.
    static QString pressNotTakenText();
    QDialog *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QDialog> m_window;
    // The window it stands over: where the activation goes back when it
    // goes.
    QPointer<QWidget> m_owner;
    // The press meant for the windows behind: not taken, and said.
    void pressNotTaken();
    bool isOwn(QObject *watched) const;

    QLabel *m_text = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_giveUp = nullptr;
    bool m_gaveUp = false;
    bool m_counted = false;  // among the windows showing
    // Inside show()'s own events (a window that came up there runs its own
    // loop): the wait goes on beneath it.
    int m_inShow = 0;
    // Where the data layer cannot tell when a wait ended (the file's), the
    // window goes once the program runs on without asking.
    QTimer m_idle;
};

// The one the program shows its waits on (installed at start).
void showDatabaseWaits();

// Runs `call` once the program's thread is back in its event loop (a
// zero-delay single shot), unless `context` has gone by then. One due while
// a database wait is shown is held until that wait is over: the window
// repaints during the wait, and nothing queued reaches the database inside
// it. Every call the program queues for later goes through here; what a
// call queued for a widget shows is shown over that widget's window.
void runWhenIdle(QObject *context, std::function<void()> call);
