#pragma once
// One wait for the database as this folder watches it: its clock, and the
// display (waits.h) told how it stands once it has lasted a moment. A wait
// inside another (the look for a running maintenance while a writer waits)
// is not shown apart.

#include <QElapsedTimer>
#include <QString>

#include "platform/db/waits.h"

namespace db::waiting {

class Watch {
public:
    Watch();
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    qint64 elapsed() const { return m_clock.elapsed(); }
    // The wait goes on: shown once it has lasted kWaitShownAfterMs. True
    // when the user gave it up; the refusal that follows then says so
    // (takeGaveUp).
    bool goesOn(WaitFor what, const QString &tool = QString(), bool canGiveUp = false);

private:
    QElapsedTimer m_clock;
    bool m_outer = false;
    bool m_shown = false;
};

// Whether the last wait of this thread ended because the user gave it up;
// cleared by asking.
bool takeGaveUp();

// While one lives, the thread waits for the writers' turn: a wait for the
// server's answer is a wait for another workstation.
class WritersTurn {
public:
    WritersTurn();
    ~WritersTurn();
    static bool awaited();
};

// The display waits are shown on (waits.h).
void useDisplay(WaitDisplay *display);

// A database call made while this thread waits (from an event the display
// let through): refused, as the connection is taken.
void refuseInsideWait();

} // namespace db::waiting
