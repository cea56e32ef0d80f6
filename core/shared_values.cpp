/*
 * Holds the one set of hand-over values and works out the data folder, its database file and the
 * password setting, each lookup preferring an environment variable to the built-in choice.
 */
#include "core/shared_values.h"

#include <QDir>
#include <QStandardPaths>

namespace {
SharedValues g_shared;
}

SharedValues &shared() { return g_shared; }

// Assigns in place, so references already taken from shared() stay valid.
void resetSharedValues() { g_shared = SharedValues(); }

std::array<QString, kGridColourCount> defaultGridColours()
{
    // Red + 256 * green + 65536 * blue of each colour.
    return {QStringLiteral("12632064"), QStringLiteral("15728381"), QStringLiteral("14221312"),
            QStringLiteral("16777215"), QStringLiteral("16747326"), QStringLiteral("16777215"),
            QStringLiteral("4868863")};
}

QString dataFolder()
{
    QString folder = qEnvironmentVariable("MAROVEL_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    folder = QDir(folder).absolutePath();
    // absolutePath drops a trailing slash except at a root such as "/", which must not get a
    // second one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString databasePasswordSetting()
{
    if (qEnvironmentVariableIsSet("MAROVEL_DB_PASSWORD"))
        return qEnvironmentVariable("MAROVEL_DB_PASSWORD");
    return QStringLiteral("qurt7195");
}

QString databaseFileIn(const QString &folder)
{
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + QStringLiteral("Marovel.db");
}
