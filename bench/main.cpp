// marovel_bench: times what a user waits for in Marovel on a synthetic shop,
// beside SQLite's own C library on the same file.
//
//   marovel_bench [--scale S] [--seed N] [--runs R] [--data DIR] [--marovel PATH]
//                 [--engine file|postgresql] [--keep-database NAME]
//
// The shop is generated into DIR/Marovel.db when that file is absent and
// reused when present. Budgets are judged at full scale (1.0) and only
// reported below it. With --engine postgresql the shop is copied from that
// file into the empty server database MAROVEL_DATABASE names, timed there
// beside the same statements through libpq, and each row also shows the
// round trips its operation makes; without MAROVEL_DATABASE the run is
// skipped (exit code 77). --keep-database NAME loads the shop into NAME once
// and keeps it, to study its plans between runs.

#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <functional>

#include "bench/cases.h"
#include "bench/generator.h"
#include "bench/server_load.h"
#include "core/shared_values.h"
#include "core/startup.h"
#include "platform/db/db.h"
#include "platform/ui/msgbox.h"

namespace {

// Sets Qt's environment before the application object exists, since the platform plugin is chosen
// while that object is built. Each value is set only when the variable is empty, so a caller's own
// choice wins: with QT_QPA_PLATFORM=xcb the run opens real windows.
void quietOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/marovel-bench-runtime");
        QDir().mkpath(dir);
        // The runtime folder has to belong to the user alone (mode 0700), or Qt complains about
        // it. mkpath() leaves an existing folder as it is, so the permissions are set on every
        // run.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
}

// The offscreen platform warns about every window's size hints; the table
// is easier to read without it.
QtMessageHandler g_standard = nullptr;

// Filters by the text alone, whatever the message's type. Everything else goes on to the handler
// that was installed before, or formatted to stderr when there was none.
void dropPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_standard)
        g_standard(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The benchmark's own server database, dropped when the run ends.
struct BenchDatabase {
    // Where the drop is issued from: PostgreSQL refuses to drop the database a session is
    // connected to, so this must name another one.
    db::DatabaseChoice admin;
    // Empty means there is nothing to drop. main() fills it only after its own "create database"
    // succeeded and only without --keep-database.
    QString name;
    // Declared because the deleted copy constructor below takes the implicit default one away.
    // Copying is barred since each copy's destructor would drop the database again.
    BenchDatabase() = default;
    BenchDatabase(const BenchDatabase &) = delete;
    BenchDatabase &operator=(const BenchDatabase &) = delete;
    ~BenchDatabase()
    {
        if (name.isEmpty())
            return;
        // A destructor must not let the error out, so a failed drop is only reported, with the
        // name, and the database can be removed by hand. "with (force)" ends the sessions still
        // open in it, which would otherwise make the server refuse.
        try {
            db::useDatabase(admin);
            db::execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
        } catch (const DbError &e) {
            std::fprintf(stderr, "the benchmark's database %s stays: %s\n", qPrintable(name), qPrintable(e.text()));
        }
    }
};

}  // namespace

// Runs in a fixed order: environment, options, the shop's file, the server database if asked for,
// the groups, the table, the tally. Exit codes: 0 when all went through, 1 for an unknown engine
// or an error that ended the run, 2 when an error message was shown or a group stopped, 77 when
// skipped. A missed budget alone does not change the code.
int main(int argc, char **argv)
{
    quietOffscreen();
    // As the program does.
    SetUpProcess();
    // Installed before QApplication is built, so that messages from its construction pass the
    // filter too.
    g_standard = qInstallMessageHandler(dropPlatformNoise);
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Marovel's timings beside raw SQLite"));
    args.addHelpOption();
    args.addOption({QStringLiteral("scale"), QStringLiteral("Size of the shop (1.0 the full shop)."),
                    QStringLiteral("S"), QStringLiteral("1.0")});
    args.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the generated data."), QStringLiteral("N"),
                    QStringLiteral("1")});
    args.addOption({QStringLiteral("runs"), QStringLiteral("Runs per operation."), QStringLiteral("R"),
                    QStringLiteral("5")});
    args.addOption({QStringLiteral("data"), QStringLiteral("Folder of the shop's Marovel.db (made when absent)."),
                    QStringLiteral("DIR")});
    args.addOption({QStringLiteral("only"),
                    QStringLiteral("Only these groups, comma-separated: first, forms, pickers, pictures, quotes, orders, deliveries, stock, invoices, registers, purchases, indirect, admin, rosters, writeoffs, documents, layout, billing, maintenance, startup."),
                    QStringLiteral("GROUPS")});
    args.addOption({QStringLiteral("dump"),
                    QStringLiteral("Write every printout's laid-out items and its PDF into this folder, to compare two builds."),
                    QStringLiteral("DIR")});
    args.addOption({QStringLiteral("marovel"), QStringLiteral("The built Marovel, for the start-up time."),
                    QStringLiteral("PATH")});
    args.addOption({QStringLiteral("engine"),
                    QStringLiteral("file (the default) or postgresql: the server database MAROVEL_DATABASE names."),
                    QStringLiteral("ENGINE"), QStringLiteral("file")});
    args.addOption({QStringLiteral("keep-database"),
                    QStringLiteral("On the server: work on this database and keep it after the run, loading the shop "
                                   "only when it is absent or made by another schema (by default a database of the "
                                   "run's own is loaded and dropped)."),
                    QStringLiteral("NAME")});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that were declared above.
    args.process(app);

    const QString engine = args.value(QStringLiteral("engine"));
    const bool onServer = engine == QLatin1String("postgresql");
    if (!onServer && engine != QLatin1String("file")) {
        err << "unknown engine: " << engine << Qt::endl;
        return 1;
    }
    // Tested before any folder or shop is made, so a skipped run leaves nothing behind.
    if (onServer && qEnvironmentVariableIsEmpty(db::kDatabaseVariable)) {
        out << "SKIPPED: --engine postgresql needs " << db::kDatabaseVariable << " (tools/bench.sh --engine postgresql "
            << "starts a throwaway server)" << Qt::endl;
        return 77;
    }

    const double scale = args.value(QStringLiteral("scale")).toDouble();
    const quint32 seed = args.value(QStringLiteral("seed")).toUInt();
    bench::Context c;
    // At least one run: 0, a negative number or text that is no number all become 1, so a sample
    // timed over this count is never empty.
    c.runs = std::max(1, args.value(QStringLiteral("runs")).toInt());
    c.fullScale = scale >= 1.0;
    c.dataFolder = args.value(QStringLiteral("data"));
    // One folder per scale and seed, so shops of different sizes stand side by side. The defaults
    // give bench-data/scale-1-seed-1 under the current directory, and --scale 0.1 --seed 3 gives
    // scale-0.1-seed-3. The schema stamp below holds neither number, so in a folder named by
    // --data an existing shop is reused whatever scale and seed are given.
    if (c.dataFolder.isEmpty())
        c.dataFolder = QDir::current().filePath(QStringLiteral("bench-data/scale-%1-seed-%2").arg(scale).arg(seed));
    c.dataFolder = QFileInfo(c.dataFolder).absoluteFilePath();
    c.dumpFolder = args.value(QStringLiteral("dump"));
    c.marovel = args.value(QStringLiteral("marovel"));
    if (c.marovel.isEmpty())
        c.marovel = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app/Marovel"));

    // Declared outside the try block and after the application: it is destroyed after everything
    // in the block and before the application, on success and after a caught error alike.
    BenchDatabase benchDatabase;
    try {
        QDir().mkpath(c.dataFolder);
        // Set before SetUpSharedValues(), whose ConnectionString is then used as the plain path of
        // the shop's file.
        qputenv("MAROVEL_HOME", c.dataFolder.toLocal8Bit());
        SetUpSharedValues();
        c.dbFile = shared().ConnectionString;
        // A shop generated under another schema or by another generator is
        // made again.
        QCryptographicHash schemaHash(QCryptographicHash::Sha1);
        // The id covers the generator's version and then every schema script's bytes in the order
        // listed, so one changed byte or a changed order gives another id. A script that cannot be
        // opened adds nothing.
        schemaHash.addData(QByteArrayView(bench::kShopVersion));
        for (const QString &script : db::schemaScripts()) {
            QFile sf(script);
            if (sf.open(QIODevice::ReadOnly))
                schemaHash.addData(sf.readAll());
        }
        const QByteArray schemaId = schemaHash.result().toHex();
        QFile stamp(QDir(c.dataFolder).filePath(QStringLiteral("schema.id")));
        QByteArray storedId;
        if (stamp.open(QIODevice::ReadOnly)) {
            storedId = stamp.readAll().trimmed();
            stamp.close();
        }
        // A missing stamp leaves storedId empty, which never equals the 40 hex digits of a SHA-1,
        // so a shop without a stamp is made again as well.
        if (storedId != schemaId)
            QFile::remove(c.dbFile);
        if (!QFileInfo::exists(c.dbFile)) {
            // Made beside and renamed, so an interrupted run leaves no half shop.
            const QString scratch = c.dbFile + QStringLiteral(".generating");
            // Leftovers of an interrupted run are cleared first, so that the generator starts from
            // nothing.
            QFile::remove(scratch);
            QFile::remove(scratch + QStringLiteral(".new"));
            out << "generating the shop at scale " << scale << ", seed " << seed << " into " << c.dataFolder
                << " ..." << Qt::endl;
            const QMap<QString, qint64> counts = bench::generateShop(scratch, scale, seed);
            // QFile::rename() does not replace an existing file; the target is known to be absent
            // from the test above.
            if (!QFile::rename(scratch, c.dbFile))
                throw std::runtime_error("cannot move the generated shop into place");
            // Written last. If the run ends between the rename and this write, the stamp is
            // missing or old, and the next run makes the shop again instead of reusing one it
            // cannot identify.
            if (stamp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                stamp.write(schemaId);
                stamp.close();
            }
            qint64 total = 0;
            for (qint64 n : counts)
                total += n;
            out << "  " << total << " rows in " << counts.size() << " tables" << Qt::endl;
        }
        QString baseline = QStringLiteral("raw");
        if (onServer) {
            // A database of its own on the server, dropped at the end.
            const db::DatabaseChoice admin = db::chooseDatabase(c.dataFolder);
            if (admin.engine != db::Engine::Server)
                throw std::runtime_error("MAROVEL_DATABASE does not name a server database");
            // The statements below that create or drop a database go through this connection, not
            // through the database they are about.
            db::useDatabase(admin);
            const QString kept = args.value(QStringLiteral("keep-database"));
            // The process id keeps two runs on one server apart: process 4321 works on
            // marovel_bench_4321.
            const QString name =
                kept.isEmpty() ? QStringLiteral("marovel_bench_%1").arg(QCoreApplication::applicationPid()) : kept;
            // The name is appended to the administrative connection string. In libpq's
            // keyword=value form a later dbname replaces an earlier one, so host, user and the
            // rest stay as they were.
            const db::DatabaseChoice choice{db::Engine::Server, admin.file,
                                            admin.conninfo + QStringLiteral(" dbname='%1'").arg(name)};
            bool loaded = false;
            if (!kept.isEmpty()
                && db::scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt()) {
                db::useDatabase(choice);
                // An existing kept database is reused only if ensureServerDatabase() returns
                // false. If it returns true or throws a DbError, loaded stays false, and the
                // database of that name is dropped and made afresh below.
                try {
                    // False: the database holds this schema (and its shop).
                    loaded = !db::ensureServerDatabase();
                } catch (const DbError &) {
                }
                // Back to the administrative database in either case, because the drop cannot be
                // issued from inside the database it removes.
                db::useDatabase(admin);
                if (!loaded)
                    db::execute(QStringLiteral("drop database \"%1\" with (force)").arg(name));
            }
            if (!loaded) {
                db::execute(QStringLiteral("create database \"%1\"").arg(name));
                if (kept.isEmpty()) {
                    // Filled only now that the database exists, so when the create fails, for
                    // instance because the name is taken, the destructor does not drop a database
                    // this run did not make.
                    benchDatabase.admin = admin;
                    benchDatabase.name = name;
                }
            }
            db::useDatabase(choice);
            // The program started for the start-up row works on it too.
            qputenv(db::kDatabaseVariable, choice.conninfo.toUtf8());
            if (!loaded) {
                const double t0 = bench::now();
                const qint64 copied = bench::loadShopIntoServer(c.dbFile, choice.conninfo);
                out << "  " << copied << " rows copied into the server in " << qRound((bench::now() - t0) / 1000)
                    << " s" << Qt::endl;
            }
            // Must come before the first group: from here on the baseline functions send their
            // statements to the server instead of opening the SQLite file.
            bench::useServerBaseline(choice.conninfo);
            baseline = QStringLiteral("libpq");
        } else {
            db::setDatabaseFile(c.dbFile);
        }

        // Questions answered yes; errors kept and reported after the table.
        QStringList errors;
        // The style is read in two parts: the bits under 0x70 tell whether the text is kept as an
        // error, the lowest three which answer is given. Style 20 is 16 + 4, so its text is kept
        // and it is answered 6; style 0 is not kept and is answered 1. The list is held by
        // reference, so the handler serves only while this block runs.
        setMsgBoxHandler([&errors](const QString &text, int style, const QString &title) {
            if ((style & 0x70) == 16)
                errors << title + QStringLiteral(": ") + text;
            const int buttons = style & 7;
            return buttons == 4 || buttons == 3 ? 6 : 1;
        });

        out << "Marovel benchmark: scale " << scale << ", seed " << seed << ", " << c.runs
            << " runs; times in ms (minimum / median); "
            << (onServer ? db::databaseDisplayText() + QStringLiteral(", trips: statements sent per run")
                         : c.dbFile)
            << Qt::endl << Qt::endl;
        // Names are compared exactly and spaces are not trimmed: "first,stock" selects two groups,
        // while "first, stock" selects only "first". An empty list selects every group.
        const QStringList only = args.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        auto wanted = [&only](const char *group) { return only.isEmpty() || only.contains(QLatin1String(group)); };
        std::vector<bench::Row> rows;
        // On the server a group that fails is reported after the table and
        // the others still run.
        QStringList failed;
        auto group = [&](const char *name, const std::function<void()> &run) {
            if (!wanted(name))
                return;
            // On the file an exception passes through to the handlers at the end of main(), which
            // ends the run without a table. On the server it is caught just below.
            if (!onServer)
                return run();
            try {
                run();
            } catch (const DbError &e) {
                failed << QStringLiteral("%1: %2 (%3)").arg(QLatin1String(name), e.text(), e.statement());
            } catch (const std::exception &e) {
                failed << QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromUtf8(e.what()));
            }
        };
        // Groups run in this order, whatever order --only names them in. The names are what --only
        // matches, and nothing ties them to its help text, so a new group has to be added in both
        // places.
        group("first", [&] { bench::benchFirstCall(c, rows); });
        group("forms", [&] { bench::benchRecordForms(c, rows); });
        group("pickers", [&] { bench::benchPickers(c, rows); });
        group("pictures", [&] { bench::benchPictures(c, rows); });
        group("quotes", [&] { bench::benchQuotations(c, rows); });
        group("orders", [&] {
            bench::benchWorkOrders(c, rows);
            bench::benchWorkOrderSaves(c, rows);
            bench::benchWorkOrderScreen(c, rows);
        });
        group("deliveries", [&] {
            bench::benchDeliveryQuery(c, rows);
            bench::benchDeliverySaves(c, rows);
        });
        group("stock", [&] { bench::benchFinishedGoods(c, rows); });
        group("invoices", [&] {
            bench::benchInvoices(c, rows);
            bench::benchInvoiceLists(c, rows);
        });
        group("purchases", [&] {
            bench::benchPurchases(c, rows);
            bench::benchMaterialDocuments(c, rows);
        });
        group("indirect", [&] { bench::benchIndirect(c, rows); });
        group("registers", [&] { bench::benchRegisters(c, rows); });
        group("admin", [&] { bench::benchAdmin(c, rows); });
        group("rosters", [&] {
            bench::benchRosters(c, rows);
            bench::benchWorkOrderLists(c, rows);
            bench::benchDeliveryLists(c, rows);
            bench::benchReceivableLists(c, rows);
        });
        group("writeoffs", [&] { bench::benchWriteOffs(c, rows); });
        group("documents", [&] { bench::benchDocumentPrints(c, rows); });
        group("layout", [&] { bench::benchWorkOrderLayout(c, rows); });
        group("billing", [&] { bench::benchBilling(c, rows); });
        group("maintenance", [&] { bench::benchMaintenance(c, rows); });
        group("startup", [&] { bench::benchStartup(c, rows); });
        // Printed even when groups have stopped: rows that were added before a failure are still
        // shown.
        bench::printTable(rows, c.fullScale, onServer, baseline);
        if (onServer)
            out << "On the server: a list's first screen is one round trip (the read-only transaction, the "
                   "cursor with its values bound and a screen's rows in one pipeline, the rest of a short list, up to "
                   "256 rows, asked for behind them and made while the screen is shown); a longer list's next 1024 rows "
                   "come from the same cursor, and what remains after them from the list's statement run once more "
                   "for the rows after those read, planned for every row (the server's parallel workers too) and "
                   "its rows taken one at a time as they come, with the cursor's transaction ended in the same round "
                   "trip. A list known to be a few screens at most "
                   "(the chart of accounts, the banks, one vendor's materials) is read whole by its statement alone. "
                   "A picker's first call stands beside libpq's first run of its statement on a new connection. "
                   "Every statement goes through libpq on "
                   "the program's own connection: one with values is one (the values sent beside it), its rows "
                   "read whole from the result straight into a list's cells. A write of a save is one statement; "
                   "only one whose refusal the save handles (a proposed number another workstation took) runs "
                   "inside a savepoint of its own, the savepoint, the write and its release three statements in "
                   "one round trip. New lines, an edit's kept lines and its removed ones go several to a statement "
                   "(three kept lines or fewer are updated one a statement), and a printout's work table is filled "
                   "from one read of all its documents' lines."
                << Qt::endl;

        int over = 0, rawOver = 0;
        for (const bench::Row &r : rows) {
            // A row without a budget counts as met. rawOver counts only rows already in over: of
            // 40 rows with 3 over, one of them with a slow baseline, the line reads "37 met, 3
            // over (1 where ...)".
            over += r.met() ? 0 : 1;
            rawOver += !r.met() && r.rawOver() ? 1 : 0;
        }
        out << Qt::endl
            << (c.fullScale ? "budgets: " : "budgets (not judged below full scale): ") << (rows.size() - over)
            << " met, " << over << " over (" << rawOver << " where "
            << (onServer ? "the server through libpq" : "raw SQLite") << " is over too)" << Qt::endl;
        for (const QString &e : errors)
            err << "message shown: " << e << Qt::endl;
        for (const QString &f : failed)
            err << "group stopped: " << f << Qt::endl;
        return errors.isEmpty() && failed.isEmpty() ? 0 : 2;
    } catch (const DbError &e) {
        err << "database error: " << e.text() << Qt::endl;
    } catch (const std::exception &e) {
        err << "error: " << e.what() << Qt::endl;
    }
    return 1;
}
