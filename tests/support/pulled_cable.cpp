/*
 * Measures how a database call ends when the network goes dead under it. PulledCable builds a
 * network namespace joined to the host by a veth pair; callOverAPulledCable() has a thread join it
 * and connect, takes the host's end down, and only then lets the action run. Two promises keep
 * that order between the threads.
 */
#include "tests/support/pulled_cable.h"

#include <QElapsedTimer>
#include <QProcess>

#include <future>
#include <thread>

#include "platform/db/db.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

PulledCable::PulledCable()
{
    const int pid = ::getpid();
    // Names and subnet come from the process number. For 123456 the id is 23456, and the subnet's
    // second and third numbers are 232 (482 % 50 + 200) and 64.
    const QString id = QString::number(pid % 100000);
    m_ns = QStringLiteral("marovel-cut-") + id;
    m_host = QStringLiteral("mvh") + id;
    const QString station = QStringLiteral("mvw") + id;
    // A network of this process's own, apart from another test's.
    const QString subnet = QStringLiteral("10.%1.%2").arg(200 + (pid / 256) % 50).arg(pid % 256);
    m_hostAddress = subnet + QStringLiteral(".1");
    const QString stationAddress = subnet + QStringLiteral(".2");
    // Stops at the first command that fails. The station's end is moved before it gets its
    // address, since a move to another namespace drops addresses.
    m_ready = ip({"netns", "add", m_ns}) && ip({"link", "add", m_host, "type", "veth", "peer", "name", station})
              && ip({"link", "set", station, "netns", m_ns})
              && ip({"addr", "add", m_hostAddress + "/30", "dev", m_host}) && ip({"link", "set", m_host, "up"})
              && ip({"-n", m_ns, "addr", "add", stationAddress + "/30", "dev", station})
              && ip({"-n", m_ns, "link", "set", station, "up"}) && ip({"-n", m_ns, "link", "set", "lo", "up"});
}

PulledCable::~PulledCable()
{
    // Tried even after a setup that failed halfway. Deleting one end of a veth pair removes the
    // other too.
    ip({"link", "del", m_host});
    ip({"netns", "del", m_ns});
}

bool PulledCable::join() const
{
    const int fd = ::open(("/var/run/netns/" + m_ns).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    // Changes the network of the calling thread alone, and nothing here brings it back, so call it
    // on a thread that ends with the work.
    const bool joined = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        ::close(fd);
    return joined;
}

void PulledCable::pull() { ip({"link", "set", m_host, "down"}); }

bool PulledCable::ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

CallOverAPulledCable callOverAPulledCable(PulledCable &cable, const QString &conninfo,
                                          const std::function<void()> &action)
{
    const db::DatabaseChoice direct = db::currentDatabase();
    db::DatabaseChoice choice = direct;
    choice.conninfo = conninfo;
    db::useDatabase(choice);
    CallOverAPulledCable call;
    std::promise<bool> connected;
    std::promise<void> pulled;
    std::thread station([&] {
        bool joined = false;
        try {
            // Makes the connection while the cable still works, so that the action meets the loss
            // on an open one.
            joined = cable.join() && db::scalar("select 1").toInt() == 1;
        } catch (const DbError &) {
        }
        connected.set_value(joined);
        if (!joined)
            return;
        // The clock starts only after the pull, so ms covers the action alone.
        pulled.get_future().wait();
        QElapsedTimer clock;
        clock.start();
        try {
            action();
        } catch (const DbError &e) {
            call.error = e;
        }
        call.ms = clock.elapsed();
        db::closeIdleConnections();
    });
    call.joined = connected.get_future().get();
    if (call.joined)
        cable.pull();
    // Also set when the station never joined; the thread has returned by then and nothing waits
    // for it.
    pulled.set_value();
    station.join();
    // Only after the join, as the station's work depends on the choice made above.
    db::useDatabase(direct);
    return call;
}
