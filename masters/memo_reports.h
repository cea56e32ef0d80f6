#pragma once
// The two memo printouts: the memo list 備忘錄資料表 (code, date, addressee
// and the eleven lines under the company heading) and the notice 公告 (the
// lines and the addressee only). Either prints one memo a page.

#include <QString>

#include "platform/report/report.h"

class QWidget;

// Both read PrintFrom / PrintTo ("-8" one code, "-9" all, else a code
// range) from the shared values when they start; the list also reads
// ReportCompanyName.
class rpt備忘錄資料表 : public report::Report {
public:
    rpt備忘錄資料表();
};

class rpt公告 : public report::Report {
public:
    rpt公告();
};

// A stored date yyyMMdd as the list prints it: 1130517 -> 113/05/17.
QString MemoListDate(const QString &stored);

// The print panel's run: style 0 the memo list, 1 the notices. Checks that
// the selection finds memos ("查無任何資料!" otherwise), takes the company
// name, then previews or prints after the printer dialog. Shows its own
// messages; a missing company record ends it under "印表錯誤".
void PrintMemos(bool preview, int style, const QString &printFrom, const QString &printTo,
                QWidget *parent = nullptr);
