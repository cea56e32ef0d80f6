#pragma once
// A save or delete whose commit's answer the line lost
// (DbError::unsettledTransaction): what became of it is learned as soon as
// the server answers, by a look that never waits and opens no wait
// (db::OutcomeLook), every second at first and less often while the line
// stays down. Until then the window it came from stores, deletes and moves
// nothing, saying so, so that one write is never made twice.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbError;
class QObject;
class QTimer;

namespace db {
class OutcomeLook;
}

class UnsettledWrite {
public:
    // What the server said: stored or not, and the keys the write left in
    // its table.
    using Settled = std::function<void(bool stored, const QStringList &keysWritten)>;

    explicit UnsettledWrite(QObject *owner);
    ~UnsettledWrite();
    UnsettledWrite(const UnsettledWrite &) = delete;
    UnsettledWrite &operator=(const UnsettledWrite &) = delete;

    // `e` lost its write at the commit without learning whether it was made:
    // starts learning it (the keys of the rows of `table` by `keyColumn`),
    // `settled` called once the server has said. False for any other error.
    bool begin(const DbError &e, const QString &table, const QString &keyColumn, Settled settled);
    bool pending() const { return m_look != nullptr; }
    // Before a write or a move: looks once more without waiting and, still
    // untold, says so. True while it was pending (refused, or just settled
    // and said): the command does not go on.
    bool refuses();
    // The window closes: nothing more is learned or said.
    void forget();

    // The words of the window that lost it.
    static QString lostSaveText();
    static QString lostDeleteText();
    static QString stillUntoldText();
    static QString closeWhileUntoldQuestion();
    static QString savedText(const QString &key);
    static QString notSavedText();
    static QString deletedText();
    static QString notDeletedText();

private:
    // Takes what the look learned; true once settled.
    bool step();

    QTimer *m_timer;
    std::unique_ptr<db::OutcomeLook> m_look;
    Settled m_settled;
    int m_ticks = 0;
};
