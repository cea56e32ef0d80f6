// The bulk-mail worker of the harness: saves customer bulk-mail lists
// through the store, as the outputs of 大宗郵件明細 save them, and logs each
// list before its save ("b <stamp> <count>") and once the save returned
// ("B <stamp> <count>"), flushed. Every row of a list carries the list's
// stamp as its contact, so a check can tell whose list the table holds.
//
//   bulkmail_child kill <database> <log> <seed>          lists until killed
//   bulkmail_child own  <database> <log> <count> <tag>   <count> lists, each
//              checked to come back as saved (its own rows only); exits 5
//              at the first that does not
//
// The customers C000 .. C049 must exist.

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

#include "accounts/bulk_mail_store.h"
#include "platform/db/db.h"

namespace {

constexpr int kCustomers = 50;

void logLine(QFile &log, const QString &line)
{
    log.write((line + u'\n').toUtf8());
    log.flush();
}

// 0 to 30 distinct customers in a random order, each with the stamp.
QList<bulkmail::Entry> randomList(QRandomGenerator &random, const QString &stamp)
{
    QList<bulkmail::Entry> entries;
    for (int c = 0; c < kCustomers; ++c)
        if (random.bounded(kCustomers) < 15)
            entries.insert(random.bounded(int(entries.size()) + 1),
                           {QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')), stamp});
    return entries;
}

// The rows come back in code order, each of this list.
bool ownRows(const RowArray &rows, const QList<bulkmail::Entry> &entries, const QString &stamp)
{
    if (rows.rowCount() != entries.size())
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(4, r) != stamp || (r > 0 && rows.text(0, r - 1) >= rows.text(0, r)))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 1;
    // The folder's database as the program chooses it: a test on a server
    // names its own database through the variable.
    const db::DatabaseChoice choice = db::chooseDatabase(QFileInfo(args.at(2)).absolutePath());
    if (choice.engine == db::Engine::Server)
        db::useDatabase(choice);
    else
        db::setDatabaseFile(args.at(2));
    QFile log(args.at(3));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return 3;
    const bool kill = args.at(1) == QLatin1String("kill");
    const quint32 seed = kill ? args.at(4).toUInt() : quint32(qHash(args.value(5)));
    const int count = kill ? -1 : args.at(4).toInt();
    const QString tag = kill ? QStringLiteral("k%1").arg(seed) : args.value(5);
    QRandomGenerator random(seed);
    if (kill) {
        std::puts("ready");
        std::fflush(stdout);
    }
    for (int n = 0; count < 0 || n < count; ++n) {
        const QString stamp = QStringLiteral("%1-%2").arg(tag).arg(n);
        const QList<bulkmail::Entry> entries = randomList(random, stamp);
        const QString size = QString::number(entries.size());
        logLine(log, QStringLiteral("b\t%1\t%2").arg(stamp, size));
        try {
            const RowArray rows = bulkmail::SaveList(bulkmail::Customers(), entries);
            logLine(log, QStringLiteral("B\t%1\t%2").arg(stamp, size));
            if (!ownRows(rows, entries, stamp)) {
                std::fprintf(stderr, "list %s came back with %d rows not its own\n", qPrintable(stamp), rows.rowCount());
                return 5;
            }
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 2;
        }
    }
    return 0;
}
