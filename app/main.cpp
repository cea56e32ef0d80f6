// Marovel: starts on the data folder's embedded database.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTranslator>

#include "platform/db/db.h"
#include "platform/ui/msgbox.h"

static QString dataFolder()
{
    const QString home = qEnvironmentVariable("MAROVEL_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovel"));
    QApplication::setOrganizationName(QStringLiteral("Marovel"));

    QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);

    const QString folder = dataFolder();
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("Marovel.db"));
    try {
        db::ensureDatabase(file);
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("資料庫錯誤"));
        return 1;
    }
    db::setDatabaseFile(file);

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Marovel"));
    main.resize(1024, 720);
    main.show();
    return app.exec();
}
