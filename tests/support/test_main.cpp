// The main of every test executable: widgets run offscreen, and any message
// box or modal window a test did not script fails that test instead of
// blocking the run. Started as a test child (test_child.h), it runs that
// child alone.
#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "core/record_form.h"
#include "platform/report/report.h"
#include "tests/support/support.h"
#include "tests/support/test_child.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/marovel-test-runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    installStrictMessageHandler();
    // A changed record replaced without its leave check fails the test, in
    // every build.
    setLeaveCheckFailure([](const QString &form) {
        ADD_FAILURE() << qPrintable(form) << ": a changed record was replaced without the leave check";
    });
    // Printouts that keep the printer's paper lay out alike on every machine.
    report::setPrinterPaperForTests(QPageSize());
    if (!testchild::selectFromArguments(argc, argv))
        return 2;
    return RUN_ALL_TESTS();
}
