/*
 * Shows one stored stamp picture in a modal dialog and lets the user replace it, drop it or look
 * at it in a viewer. The first show reads the stamp into m_stored and m_bytes; picking a file
 * replaces m_bytes, and clearing only lowers mblnHasPicture. Nothing reaches the store until the
 * confirm button hands the result to SaveStamp together with m_stored. The flag, not m_bytes,
 * decides whether there is a picture, so code that changes one must keep the other in step.
 */
#include "core/stamp_form.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryFile>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/form_boxes.h"
#include "core/form_keys.h"
#include "core/form_placement.h"
#include "core/photo_view.h"
#include "core/shared_values.h"
#include "core/stamp_store.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {

// Twips run 1440 to the inch, so the picture box is 2 inches wide and about 1.54 high.
constexpr int kBoxWidthTwips = 2880;
constexpr int kBoxHeightTwips = 2220;

QString programFolder() { return PictureFolder(); }

} // namespace

QRect StampViewRect(QSize box, QSize picture) { return PictureViewRect(box, picture); }

// Builds the controls and leaves them empty; the stored stamp is read at the first show, not here.
frm公司章::frm公司章(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm公司章"));
    setWindowTitle(QStringLiteral("電子章"));

    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(Frame1);
    picDst1 = new QWidget(Frame1);
    picDst1->setObjectName(QStringLiteral("picDst1"));
    picDst1->setFixedSize(twipsToPixels(kBoxWidthTwips), twipsToPixels(kBoxHeightTwips));
    picDst1->setAutoFillBackground(true);
    // Stays hidden: it only holds the picture at its full size, and ShowStamp copies its pixmap to
    // imgView1.
    picSrc1 = new QLabel(picDst1);
    picSrc1->setObjectName(QStringLiteral("picSrc1"));
    picSrc1->hide();
    imgView1 = new QLabel(picDst1);
    imgView1->setObjectName(QStringLiteral("imgView1"));
    // The pixmap stretches to the label's rectangle, so the geometry set in ShowStamp alone
    // decides how large the picture appears.
    imgView1->setScaledContents(true);
    imgView1->hide();
    frameLayout->addWidget(picDst1);
    auto *buttons = new QHBoxLayout;
    cmdLoadPhoto = new QPushButton(QStringLiteral("指定圖檔"), Frame1);
    cmdLoadPhoto->setObjectName(QStringLiteral("cmdLoadPhoto"));
    cmdClear = new QPushButton(QStringLiteral("清除內容"), Frame1);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdDetail = new QPushButton(QStringLiteral("詳細檢視"), Frame1);
    cmdDetail->setObjectName(QStringLiteral("cmdDetail"));
    buttons->addWidget(cmdLoadPhoto);
    buttons->addWidget(cmdClear);
    buttons->addWidget(cmdDetail);
    frameLayout->addLayout(buttons);
    left->addWidget(Frame1);
    outer->addLayout(left);

    auto *right = new QVBoxLayout;
    scmd確定 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral(" 確 定     "), this);
    scmd確定->setObjectName(QStringLiteral("scmd確定"));
    scmd取消 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral(" 取 消     "), this);
    scmd取消->setObjectName(QStringLiteral("scmd取消"));
    right->addWidget(scmd確定);
    right->addWidget(scmd取消);
    right->addStretch(1);
    outer->addLayout(right);

    // Enter moves on; it never presses a button by itself.
    for (QPushButton *b : {cmdLoadPhoto, cmdClear, cmdDetail, scmd確定, scmd取消}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cmdLoadPhoto, &QPushButton::clicked, this, [this] { cmdLoadPhoto_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdDetail, &QPushButton::clicked, this, [this] { cmdDetail_Click(); });
    connect(scmd確定, &QPushButton::clicked, this, [this] { SaveStamp(); });
    connect(scmd取消, &QPushButton::clicked, this, [this] { reject(); });

    // Form Load.
    ClearFormControls(this);
    m_firstActivate = true;
    CenterForm(this);
    InstallEnterAsTab(this);
}

frm公司章::~frm公司章() = default;

void frm公司章::keyPressEvent(QKeyEvent *e)
{
    // Esc does not close this form.
    if (e->key() == Qt::Key_Escape) {
        // QDialog::keyPressEvent would reject the dialog on Esc, so the key must not get that far.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frm公司章::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A show event can come more than once; loading again would throw away a picture picked but
    // not yet saved.
    if (m_firstActivate)
        Form_Activate();
}

void frm公司章::Form_Activate()
{
    // LoadStamp runs processEvents, so the form is disabled first to keep clicks from acting
    // before the stamp is in. The flag is lowered before the load too, so a show event handled
    // meanwhile starts no second one.
    setEnabled(false);
    m_firstActivate = false;
    LoadStamp();
    setEnabled(true);
}

void frm公司章::WriteWorkingFile()
{
    // The viewer shows this copy; a failure only leaves the viewer behind.
    mstrStampFile = WritePictureWorkingFile(m_working, QStringLiteral("stamp"), m_bytes);
}

// Runs at the first show and again after an overtaken save. When the read fails, m_stored and the
// picture on the form stay as they were.
void frm公司章::LoadStamp()
{
    WaitCursor wait;
    QApplication::processEvents();
    StoredStamp stored;
    try {
        // The leading :: picks the free function; without it the name would mean this method.
        stored = ::LoadStamp();
    } catch (const DbError &e) {
        MsgBox(e.text(), vbCritical, QStringLiteral("顯示資料錯誤"));
        return;
    }
    // Taken over even when the stamp is empty, because SaveStamp passes it on as the state this
    // form started from.
    m_stored = stored;
    if (stored.bytes.isEmpty()) {
        mblnHasPicture = false;
        imgView1->hide();
        return;
    }
    m_bytes = stored.bytes;
    mblnHasPicture = true;
    WriteWorkingFile();
    mstrSourceFile = mstrStampFile;
    ShowStamp();
}

void frm公司章::ShowStamp()
{
    if (!mblnHasPicture) {
        imgView1->hide();
        return;
    }
    // Hidden before decoding, so a picture that cannot be decoded leaves an empty box, not the
    // previous image. The flag and m_bytes stay, and confirming still saves those bytes.
    imgView1->hide();
    QImage picture = QImage::fromData(m_bytes);
    if (picture.isNull()) {
        // A stored picture this program cannot show: said, and nothing else changes.
        MsgBox(QStringLiteral("無法顯示圖檔"), vbExclamation, QStringLiteral("顯示資料錯誤"));
        return;
    }
    picSrc1->setPixmap(QPixmap::fromImage(picture));
    picSrc1->adjustSize();
    // Box and picture must both go in as twips; the rectangle comes back in twips and is turned
    // into pixels only for the label.
    const QRect r = StampViewRect(QSize(kBoxWidthTwips, kBoxHeightTwips),
                                  QSize(pixelsToTwips(picture.width()), pixelsToTwips(picture.height())));
    imgView1->setGeometry(twipsToPixels(r.x()), twipsToPixels(r.y()), twipsToPixels(r.width()),
                          twipsToPixels(r.height()));
    imgView1->setPixmap(picSrc1->pixmap());
    imgView1->show();
}

void frm公司章::cmdLoadPhoto_Click()
{
    const QString filter = PictureFileFilter();
    // An unset chooseOpenFile counts as a cancelled choice.
    const QString path = chooseOpenFile ? chooseOpenFile(this, programFolder(), filter) : QString();
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    // The file is read into locals, so a refused one leaves m_bytes untouched.
    switch (ReadStampFile(path, &bytes, &error)) {
    case StampFileResult::TooLarge:
        MsgBox(QStringLiteral("圖片檔案大小不能超過 500k !"), vbExclamation, QStringLiteral("警告"));
        return;
    case StampFileResult::Unreadable:
        // The form keeps the picture it had.
        MsgBox(error, vbExclamation, QStringLiteral("無法載入圖檔"));
        return;
    case StampFileResult::Ok:
        break;
    }
    mstrSourceFile = path;
    m_bytes = bytes;
    mblnHasPicture = true;
    ShowStamp();
    // Refreshes the copy on disk that cmdDetail_Click passes to the viewer.
    WriteWorkingFile();
}

void frm公司章::cmdClear_Click()
{
    // The stored stamp is untouched until the form is confirmed; the lowered flag then makes
    // SaveStamp pass an empty array.
    imgView1->hide();
    mblnHasPicture = false;
}

void frm公司章::cmdDetail_Click()
{
    if (!mblnHasPicture)
        return;
    try {
        frmPhotoView viewer(this);
        viewer.mstrPictureName = mstrStampFile;
        showModal(&viewer);
    } catch (...) {
        // Looking at the picture is optional; the form goes on.
    }
}

void frm公司章::SaveStamp()
{
    {
        WaitCursor wait;
        QApplication::processEvents();
        try {
            ::SaveStamp(mblnHasPicture ? m_bytes : QByteArray(), &m_stored);
        } catch (const DbError &e) {
            MsgBox(e.text(), vbCritical, QStringLiteral("錯誤"));
            // An overtaken save reads the stamp again, replacing both m_stored and the picture on
            // the form, so a picked file has to be picked again. After any DbError the form stays
            // open.
            if (dynamic_cast<const RecordOvertaken *>(&e))
                LoadStamp();
            return;
        }
    }
    // Reached only when the save threw nothing, and after the block above has ended the hourglass.
    accept();
}

int ShowCompanyStampForm(QWidget *parent)
{
    frm公司章 form(parent);
    return showModal(&form);
}
