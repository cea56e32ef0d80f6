#pragma once
// The connections this folder names, keeps open between actions and
// closes: per thread, and before the application goes. A file of its own:
// both rooms keep connections this way (the file's idle ones, the
// server's readers).

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace db {

// A number for a new connection's name ("marovel-...-N"), unique in the
// process.
int nextConnectionSerial();

void closeConnection(QSqlDatabase &db, const QString &name);

// Connections kept open for the next use, closed with the thread.
template <class Kept>
struct KeptConnections {
    std::vector<Kept> list;
    void close()
    {
        for (Kept &c : list)
            c.close();
        list.clear();
    }
    ~KeptConnections() { close(); }
};

// Connections are closed before the application (and the engine's
// drivers) go.
void closeAtExit();

} // namespace db
