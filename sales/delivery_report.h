#pragma once
// The delivery acknowledgement note rpt送貨單_xp, ten rows a page on a half
// letter sheet (12240 by 7920 twips): the company and the note's header over
// nine line rows, and a tenth row that closes the page with the four remark
// lines, the totals box and the customer's sign-off box. A note running over
// several pages shows "接 下 頁" in the totals box of every page but its last.
// The delivery form's print commands.

#include <QString>

#include <array>

#include "core/record_form.h"
#include "platform/db/rowarray.h"
#include "platform/report/report.h"
#include "sales/delivery_print.h"

class QWidget;

// What the printout prints besides its rows.
struct DeliveryNoteTexts {
    QString companyName, companyAddress, companyPhone, companyFax;
    std::array<QString, 4> remarks;
    QString halfSheetPaperSize;  // a printer paper code; empty: the half sheet itself
};

class rpt送貨單_xp : public report::Report {
public:
    // `rows`: the rows of 送貨單 (29 columns by position, whole pages of ten
    // rows per note).
    rpt送貨單_xp(const RowArray &rows, const DeliveryNoteTexts &texts);

    static constexpr int kPaperWidth = 12240, kPaperHeight = 7920;

private:
    QString cell(int column, int row) const;
    void setText(const QString &control, const QString &text, report::Align align);
    void setText(const QString &control, const QString &text);

    DeliveryNoteTexts m_texts;
};

// The print commands of the delivery form: the selection is the print
// panel's ({"-8", number} for the note on screen, {"-9", ""} for all, else
// the range). A modal preview, or printing through the printer dialog.
// Nothing selected shows "資料庫中沒有符合條件的資料!" (訊息); any failure
// shows its text under "印表錯誤".
void PrintDeliveryNotes(QWidget *parent, bool preview, const PrintSelection &selection);
