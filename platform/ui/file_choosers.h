#pragma once
// The program's file choosers (the common dialog's open and save boxes);
// tests replace them. Each returns the chosen path, or an empty text when
// the user cancelled.

#include <QString>

#include <functional>

class QWidget;

// A file to read, from `folder`, offering the types of `filter`.
using ChooseOpenFileFn = std::function<QString(QWidget *parent, const QString &folder, const QString &filter)>;
extern ChooseOpenFileFn chooseOpenFile;

// A file to write.
struct SaveFileRequest {
    QString title;          // "轉Excel檔"
    QString proposed;       // the path offered: its folder opens, its name stands in the name box
    QString filter;         // "CSV (*.csv)"
    QString defaultSuffix;  // added to a name typed without one ("csv")
};
using ChooseSaveFileFn = std::function<QString(QWidget *parent, const SaveFileRequest &request)>;
extern ChooseSaveFileFn chooseSaveFile;
