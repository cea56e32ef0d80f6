// Program start to the login window: the built program, run on the shop's
// data folder, ends itself once the login window is on screen.

#include "bench/cases.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <stdexcept>

namespace bench {

void benchStartup(const Context &c, std::vector<Row> &out)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAROVEL_HOME"), c.dataFolder);
    env.insert(QStringLiteral("MAROVEL_EXIT_AT_LOGIN"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Sample s = timeRuns(c.runs, [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(c.marovel, {});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            throw std::runtime_error("Marovel did not end at the login window: " + c.marovel.toStdString());
    });
    // The floor: the user table read once through the engine's own library.
    Sample raw = timeRuns(c.runs, [&] { rawSelect(c.dbFile, QStringLiteral("select count(*) from 使用者資料")); });
    Row r{QStringLiteral("start to login window (process)"), 1, s, raw, Budget::Absolute, 150, {}};
    r.note = QStringLiteral("start-up: a process start with Qt's libraries and fonts, the schema's check and the "
                            "windows; ")
             + baselineName() + QStringLiteral(" reads the user table once");
    out.push_back(r);
}

}  // namespace bench
