#pragma once
// The phrase list 片語名冊資料表: a heading block repeated on every page,
// one line per phrase and the count after the last one.

#include <QString>

#include "platform/report/report.h"

class QWidget;

// Reads PrintFrom / PrintTo ("-8" one code, "-9" all, else a code range) and
// ReportCompanyName from the shared values when it starts.
class rpt片語名冊資料表 : public report::Report {
public:
    rpt片語名冊資料表();

private:
    double m_rows = 0;
};

// The print panel's run: with PrintFrom / PrintTo set from the selection it
// checks that the selection finds phrases ("查無任何資料!" otherwise), takes
// the company name for the heading, then previews the list or prints it
// after the printer dialog. Shows its own messages; a missing company
// record ends it under "印表錯誤".
void PrintPhraseList(bool preview, const QString &printFrom, const QString &printTo,
                     QWidget *parent = nullptr);
