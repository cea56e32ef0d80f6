#pragma once
// Another workstation holding the writers' turn on the server for a while.

#include <QString>

#include <thread>

// Another workstation takes the writers' turn (with a maintenance's mark
// where `tool` names one), runs `what` inside it where given, and holds it
// for `ms`; on a server busy meanwhile (it ends a transaction left idle)
// and outside the database's own time limits. Returns once it holds it.
// Join the thread to wait for its end.
std::thread holdTheWritersTurn(int ms, const QString &tool = QString(), const QString &what = QString());
