#pragma once
// A save or delete whose commit's answer the line lost
// (DbError::unsettledTransaction): what became of it is learned as soon as
// the server answers, by a look that never waits and opens no wait
// (db::OutcomeLook), every second, its answer taken as it comes. Until then
// the window it came from stores, deletes and replaces nothing: every press
// on it but its way out is said to wait for the outcome (one guard on the
// window's input, whatever command the press would start), and the commands
// that write or put another record on screen ask refuses() first, so that
// one write is never made twice.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbError;
class QTimer;
class QWidget;

namespace db {
class OutcomeLook;
}

class UnsettledWrite : public QObject {
public:
    enum class Outcome {
        Stored,
        NotStored,
        // The server can no longer say (it forgot that transaction, or the
        // setting now points at a server that never had it).
        Untellable,
    };
    // What the server said, and the keys of `table` the write told it
    // stored (DbError::writtenKeys), in the order told.
    using Settled = std::function<void(Outcome outcome, const QStringList &keysWritten)>;

    // `window`: the window whose presses wait for the outcome.
    explicit UnsettledWrite(QWidget *window);
    ~UnsettledWrite() override;
    UnsettledWrite(const UnsettledWrite &) = delete;
    UnsettledWrite &operator=(const UnsettledWrite &) = delete;

    // `e` lost its write at the commit without learning whether it was made:
    // starts learning it, `settled` called once the server has said. False
    // for any other error.
    bool begin(const DbError &e, const QString &table, Settled settled);
    bool pending() const { return m_look != nullptr; }
    // Says the loss (`text`, `title`); the message, like every one saying
    // the write is still untold, is taken back when the outcome is said, so
    // that only what is true stays on screen.
    void sayLost(const QString &text, const QString &title);
    // Before a write or a move: looks once more without waiting and, still
    // untold, says so. True while it was pending (refused, or just settled
    // and said): the command does not go on.
    bool refuses();
    // A press on `w` (the window's way out) is taken while untold.
    void letThrough(QWidget *w);
    // The window closes: nothing more is learned or said.
    void forget();

    // The words of the window that lost it.
    static QString lostSaveText();
    static QString lostDeleteText();
    static QString stillUntoldText();
    static QString closeWhileUntoldQuestion();
    static QString savedText(const QString &key);
    // Stored, but the record it stored cannot be shown (another workstation
    // deleted or renumbered it since, or the read did not come).
    static QString savedNotShownText(const QString &key);
    static QString notSavedText();
    static QString deletedText();
    static QString notDeletedText();
    static QString untellableSaveText();
    static QString untellableDeleteText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes what the look learned; true once settled.
    bool step();
    // The next look: soon while one is on its way, else in a second.
    void schedule();
    void stop();
    void sayUntold(const QString &text, const QString &title);

    QWidget *m_window;
    QTimer *m_timer;
    std::unique_ptr<db::OutcomeLook> m_look;
    Settled m_settled;
    QStringList m_keys;
    // The messages on screen now that say it is untold.
    QStringList m_untold;
    QList<QPointer<QWidget>> m_through;
};
