#pragma once
// The half-sheet paper setting 邊界設定: the paper on which the half-sheet
// documents (delivery notes, billing statements, purchase orders) are
// printed, chosen in the printer set-up dialog and stored at once in the
// table 邊界設定. 確定 stores the current code again; 取消 and Esc leave
// without saving. Kept beside the forms' helpers rather than in the report
// engine: the setting is a row of the program's own database and the form
// is a work form, neither of which the platform layer holds.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace report {
class Report;
}

// 半張紙 of the first row of 邊界設定, trimmed; none when the table is empty.
std::optional<QString> readHalfSheetPaperSize();
// Replaces the row of 邊界設定 with one holding `code`, in one transaction.
void saveHalfSheetPaperSize(const QString &code);
// A half-sheet printout's paper: portrait, custom (256) `width` × `height`
// twips with the margins left 300, top 400, right 200, bottom 0 at report
// start and again on every printed page; once the report is generated the
// pages go to the paper code `halfSheetCode` (邊界設定's), unless it is empty.
void UseHalfSheetPaper(report::Report &r, int width, int height, const QString &halfSheetCode);

class frm邊界設定 : public QDialog {
public:
    explicit frm邊界設定(QWidget *parent = nullptr);

    // HalfSheetPaperSize from the table; with no row it keeps its value.
    void 取得資料();
    // The table's row replaced by one holding HalfSheetPaperSize.
    void 儲存資料();

    QLabel *Label1 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *scmd設定半張紙 = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

private:
    void ChoosePaper();
};
