/*
 * Lets the user edit the list of periods and numbers in a two-column sheet and stores it as a
 * whole. The first show reads the rows into both the sheet and m_stored; a save hands the sheet's
 * rows and m_stored to saveTracks and keeps what it returns as the new m_stored. That list is the
 * state the next save is checked against, so it has to change together with the table. F8 and the
 * toolbar run the same save, and closing asks first unless the toolbar started it.
 */
#include "invoices/invoice_track_form.h"

#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/exit_save_toolbar.h"
#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/line_sheet.h"
#include "core/store_error.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/text/big5.h"
#include "invoices/invoice_tracks.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/look.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/toolbar.h"

namespace {

// Sheet rows and columns count from 1, while the RowArray read in LoadInvoiceTracks counts both
// from 0.
constexpr int kPeriodColumn = 1, kNumberColumn = 2;
const QString kLeaveQuestion = QStringLiteral("確定離開發票月份資料嗎？");
const QString kPeriodLimitMessage = QStringLiteral("最多只可輸入7個字!");

LineSheetSpec trackSheet()
{
    LineSheetSpec l;
    // The period takes digits only; its edit pads it to seven. A code, not a
    // number: shown and saved as stored, leading zeros and all.
    LineColumn period = LineColumn::text(QStringLiteral("發票月份"), 12, 7);
    period.digitsOnly = true;
    period.limitMessage = kPeriodLimitMessage;
    LineColumn number = LineColumn::text(QStringLiteral("發票號碼"), 16, 10);
    number.upperCase = true;
    number.limitMessage = QStringLiteral("最多只可輸入10個字!");
    l.columns = {period, number};
    l.rowHeightTwips = 400;
    l.visibleRows = 14;
    return l;
}

}  // namespace

frm發票月份資料::frm發票月份資料(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frm發票月份資料"));
    setWindowTitle(QStringLiteral("發票月份資料"));
    auto *outer = new QVBoxLayout(this);
    Toolbar1 = AddExitSaveToolbar(
        this, [this] { SaveInvoiceTracks(); },
        [this] {
            // Set before close(), which runs closeEvent at once and reads the flag there; the
            // other ways of closing leave it false and get the question.
            m_closeWithoutAsking = true;
            close();
        });
    outer->addWidget(Toolbar1);

    auto *page = new QWidget(this);
    Lines = new LineSheet(trackSheet(), page);
    fml明細 = Lines->sheet;
    cmd刪除 = Lines->deleteButton;
    cmd刪除->setObjectName(QStringLiteral("cmd刪除"));
    // No picker serves these columns.
    Lines->helpButton->hide();
    Lines->editRule = [this](int r, int c, QString &t) { return trackEditEnding(r, c, t); };
    outer->addWidget(page, 1);

    auto *status = new QHBoxLayout;
    const char *texts[] = {"總筆數", "", "系統日期", ""};
    for (int i = 0; i < 4; ++i) {
        StatusBar1[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        StatusBar1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->addWidget(StatusBar1[i], i == 3 ? 1 : 0);
    }
    StatusBar1[3]->setText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    outer->addLayout(status);

    InstallFormKeys(this, [this](int key) {
        if (key == Qt::Key_F8) {
            SaveInvoiceTracks();
            return true;
        }
        if (key != Qt::Key_Escape)
            return false;
        // Esc in an open cell editor gives up that edit only.
        if (!Lines->CancelEdit())
            close();
        return true;
    });

    CenterForm(this);
    ClearFormControls(this);
    Lines->clear();
}

int frm發票月份資料::UsedRowCount() const { return Lines->LineCount; }

// The tracks stored, as read or as the last save left them: the rows the
// screen counts may include blank ones a save leaves out.
void frm發票月份資料::showCount() { StatusBar1[1]->setText(QString::number(m_stored.size())); }

void frm發票月份資料::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Reading again then, or on a later show, would replace rows typed but not yet saved.
    if (event->spontaneous() || !m_firstActivation)
        return;
    m_firstActivation = false;
    LoadInvoiceTracks();
}

void frm發票月份資料::LoadInvoiceTracks()
{
    Lines->clear();
    QString error;
    {
        // The wait cursor lives in this inner block so that it is gone before a message box opens;
        // the error text is carried out of the block for that reason.
        WaitCursor wait;
        try {
            const RowArray rows = invoices::readTracks();
            m_stored.clear();
            for (int r = 0; r < rows.rowCount(); ++r)
                m_stored.append({rows.text(0, r), rows.text(1, r)});
            Lines->fillRows(rows);
        } catch (const DbError &e) {
            Lines->clear();
            error = e.text();
        }
    }
    showCount();
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("錯誤"));
        return;
    }
    // The next track goes below the last.
    fml明細->setActiveCell(Lines->LineCount + 1, kPeriodColumn);
    Lines->CellChanged();
    fml明細->setFocus();
}

// Returns false to refuse the edit, and may rewrite the text through the reference. The number
// column is left to the sheet's own column rules; the period's length is measured in Big5 bytes
// before trimming, so surrounding blanks count towards the seven.
bool frm發票月份資料::trackEditEnding(int row, int col, QString &text)
{
    if (col != kPeriodColumn)
        return Lines->applyColumnRules(row, col, text);
    // Too long, it is refused as a number is: cut, it would name another
    // period.
    if (big5ByteCount(text) > 7) {
        MsgBox(kPeriodLimitMessage, vbExclamation, QStringLiteral("訊息"));
        return false;
    }
    // A number of fewer digits is padded with zeros to seven.
    const QString digits = text.trimmed();
    // For example 11305 becomes 0011305. An empty period stays empty instead of turning into seven
    // zeros, which would name a period.
    if (!digits.isEmpty())
        text = digits.rightJustified(7, QLatin1Char('0'));
    return true;
}

bool frm發票月份資料::SaveInvoiceTracks()
{
    // An edit still open has to end before the cells are read below, or its text would be missing
    // from the save.
    Lines->FinishEdit();
    // Counted rows after the last one holding data are left out.
    int last = Lines->LineCount;
    // With five counted rows of which 2, 4 and 5 are blank, last ends at 3: rows 4 and 5 are
    // dropped, while row 2 is passed on as a pair of empty texts.
    while (last > 0 && vb::Trim(fml明細->textRC(last, kPeriodColumn)).isEmpty()
           && vb::Trim(fml明細->textRC(last, kNumberColumn)).isEmpty())
        --last;
    QList<std::pair<QString, QString>> tracks;
    for (int r = 1; r <= last; ++r)
        tracks.append({vb::Trim(fml明細->textRC(r, kPeriodColumn)), vb::Trim(fml明細->textRC(r, kNumberColumn))});
    QString error;
    bool overtaken = false;
    {
        WaitCursor wait;
        try {
            // m_stored goes in as the list the user started from and is replaced by the rows now
            // in the table. When saveTracks throws, the assignment does not happen, so the next
            // attempt is checked against the same list.
            m_stored = invoices::saveTracks(tracks, &m_stored);
        } catch (const DbError &e) {
            error = e.text();
            overtaken = dynamic_cast<const RecordOvertaken *>(&e);
        }
    }
    if (!error.isEmpty()) {
        MsgBox(error, vbCritical, QStringLiteral("儲存錯誤"));
        // The table no longer matches m_stored, so saving again would be refused again. Reloading
        // brings both up to date at the price of the typed changes; after other errors the sheet
        // is left as typed for another try.
        if (overtaken)
            LoadInvoiceTracks();
        return false;
    }
    showCount();
    MsgBox(QStringLiteral("資料儲存完畢!"), vbInformation, QStringLiteral("資料儲存"));
    return true;
}

void frm發票月份資料::closeEvent(QCloseEvent *event)
{
    if (!m_closeWithoutAsking && MsgBox(kLeaveQuestion, vbYesNo | vbQuestion, QString()) != vbYes) {
        event->ignore();
        return;
    }
    // Cleared so that a window shown again after this close asks the next time.
    m_closeWithoutAsking = false;
    event->accept();
}
