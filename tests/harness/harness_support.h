#pragma once
// What the harness tests share: the child program, its log, the scale, and
// the rules every round of every step must leave true.

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QThread>

#include <vector>

namespace db {
class Connection;
}

namespace harness {

// A rule of the whole database: `sql` lists the rows that break it, their
// columns as `what` names them.
struct Invariant {
    const char *what;
    QString sql;
};
// Which invoice a note names, what names a missing note or purchase line,
// settled amounts against their write-off lines, lines without their
// document.
const std::vector<Invariant> &invariants();
// Every row that breaks a rule, one line each; empty when all hold.
QStringList invariantBreaches(db::Connection &c);
// Fails the running test once for each such row; every step calls it after
// every round.
void checkInvariants(db::Connection &c);
void checkInvariants();

// MAROVEL_HARNESS_FULL=1 runs the full scale (100 kills, 1,000 saves per
// writer); otherwise the short run CI can afford.
inline bool fullScale() { return qEnvironmentVariable("MAROVEL_HARNESS_FULL") == QLatin1String("1"); }

inline QString childProgram() { return QStringLiteral(MAROVEL_HARNESS_CHILD); }

// The complete lines of a child's log, split at tabs. A line cut short by a
// kill (no line end yet) was never reported, so it is left out.
inline std::vector<QStringList> readLog(const QString &path)
{
    std::vector<QStringList> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = f.readAll();
    qsizetype start = 0;
    for (qsizetype end = all.indexOf('\n'); end >= 0; start = end + 1, end = all.indexOf('\n', start))
        lines.push_back(QString::fromUtf8(all.mid(start, end - start)).split(u'\t'));
    return lines;
}

// Runs `program kill <database> <log> <seed>` until it says it is ready,
// then 5 to 250 ms more, and kills it (-9). Empty when the kill ended it,
// else what went wrong. A loaded machine may take many seconds to the
// first save, so the wait for "ready" is long.
inline QString runUntilKilled(const QString &program, const QString &database, const QString &log,
                              QRandomGenerator &random)
{
    QProcess child;
    child.start(program, {QStringLiteral("kill"), database, log, QString::number(random.generate())});
    if (!child.waitForStarted(10000))
        return QStringLiteral("the child did not start");
    if (!child.waitForReadyRead(120000))
        return QStringLiteral("the child never said it was ready: ") + QString::fromLocal8Bit(child.readAllStandardError());
    QThread::msleep(random.bounded(5, 250));
    child.kill();
    if (!child.waitForFinished(10000))
        return QStringLiteral("the killed child did not end");
    if (child.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("the child stopped by itself: ") + QString::fromLocal8Bit(child.readAllStandardError());
    return QString();
}

} // namespace harness
