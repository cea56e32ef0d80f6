/*
 * Holds the open and save choosers as replaceable function objects, which start out as the Qt
 * dialogs defined here. Callers go through the two variables at the end.
 */
#include "platform/ui/file_choosers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/ui/modal.h"

namespace {

QString defaultChooseOpenFile(QWidget *parent, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

// Qt's own dialog, shown through showModal so a test can answer it too.
QString defaultChooseSaveFile(QWidget *parent, const SaveFileRequest &request)
{
    const QFileInfo proposed(request.proposed);
    // Made before the dialog opens so that it can start there; the folder remains even when the
    // user cancels.
    QDir().mkpath(proposed.absolutePath());
    QFileDialog dialog(parent, request.title, QString(), request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    // An accepted dialog with no file selected counts as cancelled.
    if (showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

}  // namespace

ChooseOpenFileFn chooseOpenFile = defaultChooseOpenFile;
ChooseSaveFileFn chooseSaveFile = defaultChooseSaveFile;
