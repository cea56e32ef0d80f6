/*
 * Keeps one record's picture as bytes, draws it as a thumbnail and opens it in the viewer. restore
 * and choose fill m_bytes and raise m_flag, and showPicture then decodes the bytes and places the
 * thumbnail. clear lowers m_flag but leaves the bytes, so detail, showPicture and saving go by the
 * flag. The viewer takes a path, so detail first writes the bytes to a working file that m_working
 * owns.
 */
#include "core/record_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/photo_view.h"
#include "core/shared_values.h"
#include "platform/db/db.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"

namespace {
constexpr int kBoxWidthTwips = 2880;
constexpr int kBoxHeightTwips = 2220;
}  // namespace

QString PictureFileFilter()
{
    return QStringLiteral(
        "所有圖檔 (*.bmp *.ico *.wmf *.jpg *.gif *.png);;點陣圖 (*.bmp);;圖示檔(*.ico);;中繼檔 (*.wmf);;"
        "Jpeg檔 (*.jpg);;Gif檔 (*.gif);;Png檔 (*.png);;所有檔案 (*.*)");
}

QString PictureFolder()
{
    QString folder = shared().ProgramFolder;
    if (folder.isEmpty())
        folder = QFileInfo(db::databaseFile()).absolutePath();
    // WritePictureWorkingFile joins the file name straight onto this folder, so the slash must be
    // there.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QRect PictureViewRect(QSize box, QSize picture)
{
    const double wd = box.width(), hd = box.height();
    const double ws = picture.width(), hs = picture.height();
    // A picture without width or height gets an empty rectangle; the ratios below would otherwise
    // divide by zero.
    if (ws <= 0 || hs <= 0)
        return QRect(0, 0, 0, 0);
    // In a box of 2880 by 2220 a picture of 1500 by 1200 keeps its size and lies at x 690, y 510.
    if (ws < wd && hs < hd)
        return QRect(int(std::floor((wd - ws) / 2)), int(std::floor((hd - hs) / 2)), int(ws), int(hs));
    // The tighter side decides: 6000 by 3000 in the same box gives min(0.48, 0.74), so 2880 by
    // 1440 at x 0, y 390.
    const double r = std::min(wd / ws, hd / hs);
    const double w = std::nearbyint(ws * r);
    const double h = std::nearbyint(r * hs);
    return QRect(int(std::floor((wd - w) / 2)), int(std::floor((hd - h) / 2)), int(w), int(h));
}

QString WritePictureWorkingFile(std::unique_ptr<QTemporaryFile> &working, const QString &kind,
                                const QByteArray &bytes)
{
    // The assignment destroys the file of an earlier call, and a QTemporaryFile removes its file
    // from disk when destroyed.
    working = std::make_unique<QTemporaryFile>(PictureFolder() + kind + QStringLiteral("-XXXXXX.tmp"));
    // The flush matters because the file stays open while the viewer reads it by path; bytes left
    // in the buffer would be missing there.
    if (!working->open() || working->write(bytes) != bytes.size() || !working->flush())
        return QString();
    return working->fileName();
}

RecordPicture::RecordPicture(const QString &suffix, QWidget *parent) : QFrame(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    picDst = new QFrame(this);
    picDst->setObjectName(QStringLiteral("picDst") + suffix);
    static_cast<QFrame *>(picDst)->setFrameStyle(QFrame::Box | QFrame::Plain);
    picDst->setFixedSize(twipsToPixels(kBoxWidthTwips), twipsToPixels(kBoxHeightTwips));
    picSrc = new QLabel(picDst);
    picSrc->setObjectName(QStringLiteral("picSrc") + suffix);
    picSrc->hide();
    imgView = new QLabel(picDst);
    imgView->setObjectName(QStringLiteral("imgView") + suffix);
    // The label stretches its pixmap to its own geometry, so the proportions depend on the
    // rectangle showPicture sets.
    imgView->setScaledContents(true);
    imgView->hide();
    v->addWidget(picDst);
    auto *b = new QHBoxLayout;
    cmdLoadPhoto = new QPushButton(QStringLiteral("指定圖檔"), this);
    cmdLoadPhoto->setObjectName(QStringLiteral("cmdLoadPhoto"));
    cmdClear = new QPushButton(QStringLiteral("清除內容"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdDetail = new QPushButton(QStringLiteral("詳細檢視"), this);
    cmdDetail->setObjectName(QStringLiteral("cmdDetail"));
    for (QPushButton *p : {cmdLoadPhoto, cmdClear, cmdDetail}) {
        // Inside a dialog an auto-default button could be clicked by Enter, and a focusable one
        // would take the focus from the box being edited.
        p->setAutoDefault(false);
        p->setFocusPolicy(Qt::NoFocus);
        b->addWidget(p);
    }
    v->addLayout(b);
    connect(cmdLoadPhoto, &QPushButton::clicked, this, [this] { choose(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { clear(); });
    connect(cmdDetail, &QPushButton::clicked, this, [this] { detail(); });
}

// Defined here because the header only declares QTemporaryFile, and destroying m_working needs the
// complete type.
RecordPicture::~RecordPicture() = default;

void RecordPicture::restore(const QByteArray &stored)
{
    m_bytes = stored;
    m_flag = !stored.isEmpty();
    // A stored picture this program cannot draw is said so and keeps its
    // bytes, unshown, so a save stores them again (MENDS 16).
    if (!showPicture())
        MsgBox(QStringLiteral("無法辨識的圖檔格式"), vbExclamation, QStringLiteral("無法載入圖檔"));
}

void RecordPicture::clear()
{
    m_flag = false;
    m_view = QRect();
    imgView->hide();
}

void RecordPicture::choose()
{
    const QString path = chooseOpenFile ? chooseOpenFile(this, PictureFolder(), PictureFileFilter()) : QString();
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        MsgBox(f.errorString(), vbExclamation, QStringLiteral("無法載入圖檔"));
        return;
    }
    const QByteArray bytes = f.readAll();
    // Only a file that reads as a picture is taken: the flag that makes a save
    // store it is set once the bytes are held.
    if (QImage::fromData(bytes).isNull()) {
        MsgBox(QStringLiteral("無法辨識的圖檔格式: %1").arg(QFileInfo(path).fileName()), vbExclamation,
               QStringLiteral("無法載入圖檔"));
        return;
    }
    m_bytes = bytes;
    m_flag = true;
    showPicture();
}

void RecordPicture::detail()
{
    if (!m_flag)
        return;
    const QString path = WritePictureWorkingFile(m_working, QStringLiteral("picture"), m_bytes);
    if (path.isEmpty())
        return;
    frmPhotoView viewer(window());
    viewer.mstrPictureName = path;
    showModal(&viewer);
}

bool RecordPicture::showPicture()
{
    // Hiding and emptying come first so that both early returns leave no thumbnail of the previous
    // picture.
    imgView->hide();
    m_view = QRect();
    if (!m_flag)
        return true;
    const QImage picture = QImage::fromData(m_bytes);
    if (picture.isNull())
        return false;
    picSrc->setPixmap(QPixmap::fromImage(picture));
    picSrc->adjustSize();
    // Fitting is done in twips, and m_view keeps them for thumbnailTwips; only the label's
    // geometry goes back to pixels.
    m_view = PictureViewRect(QSize(kBoxWidthTwips, kBoxHeightTwips),
                             QSize(pixelsToTwips(picture.width()), pixelsToTwips(picture.height())));
    imgView->setGeometry(twipsToPixels(m_view.x()), twipsToPixels(m_view.y()), twipsToPixels(m_view.width()),
                         twipsToPixels(m_view.height()));
    imgView->setPixmap(picSrc->pixmap());
    imgView->show();
    return true;
}
