/*
 * Loads a picture, stretches it to a zoom size and scrolls it inside a black area. Each show the
 * program makes runs Form_Load, which sets the zoom size to the picture's own, then Form_Resize,
 * which lays out the window. Zooming and resizing both set the bars back to 0 and end in
 * ArrangePicture; after that the bars move the picture. The zoom size is kept in twips and turned
 * into pixels for placing.
 */
#include "core/photo_view.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <cmath>

#include "core/form_placement.h"
#include "core/vb.h"
#include "platform/ui/look.h"
#include "platform/ui/modal.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/database_wait.h"

namespace {

constexpr int kMarginTwips = 45;

QScrollBar *makeBar(Qt::Orientation o, QWidget *parent)
{
    auto *bar = new QScrollBar(o, parent);
    // The value is a percentage of the hidden part, not pixels, so the range holds for any picture
    // and zoom; the change handlers divide by 100.
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setValue(0);
    return bar;
}

QIcon zoomIcon()
{
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 9), QPointF(13.5, 13.5));
    return QIcon(pm);
}

} // namespace

frmPhotoView::frmPhotoView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPhotoView"));
    setWindowTitle(QStringLiteral("檢視圖片"));
    setSizeGripEnabled(false);
    resize(twipsToPixels(6315), twipsToPixels(5310));

    picBack = new QWidget(this);
    picBack->setObjectName(QStringLiteral("picBack"));
    QPalette black = picBack->palette();
    black.setColor(QPalette::Window, Qt::black);
    picBack->setPalette(black);
    picBack->setAutoFillBackground(true);

    // Stays hidden: its size is the picture's own in pixels, the base ZoomPicture reckons from.
    picSrc = new QLabel(picBack);
    picSrc->setObjectName(QStringLiteral("picSrc"));
    picSrc->hide();

    imgShow = new QLabel(picBack);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    // Stretches the pixmap to the label, so a zoom only has to change the label's geometry. Being
    // a child of picBack, the label is cut off at the area's edges.
    imgShow->setScaledContents(true);

    fsbHorizontal = makeBar(Qt::Vertical, this);
    fsbHorizontal->setObjectName(QStringLiteral("fsbHorizontal"));
    fsbVertical = makeBar(Qt::Horizontal, this);
    fsbVertical->setObjectName(QStringLiteral("fsbVertical"));
    connect(fsbHorizontal, &QScrollBar::valueChanged, this, &frmPhotoView::fsbHorizontal_Change);
    connect(fsbVertical, &QScrollBar::valueChanged, this, &frmPhotoView::fsbVertical_Change);

    picZoom = new QToolButton(this);
    picZoom->setObjectName(QStringLiteral("picZoom"));
    picZoom->setAutoRaise(true);
    picZoom->setIcon(zoomIcon());
    picZoom->setIconSize(QSize(15, 15));
    picZoom->setFocusPolicy(Qt::NoFocus);
    connect(picZoom, &QToolButton::clicked, this, &frmPhotoView::picZoom_Click);

    Pop = new QMenu(QStringLiteral("彈出功能表"), this);
    Pop->setObjectName(QStringLiteral("Pop"));
    // These captions and the percents in mmuZoom_Click share one index, so both lists must change
    // together.
    const char *captions[] = {"25%", "50%", "75%", "100%", "125%", "150%", "175%"};
    for (int i = 0; i < 7; ++i) {
        QAction *a = Pop->addAction(QString::fromLatin1(captions[i]));
        a->setObjectName(QStringLiteral("mmuZoom_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mmuZoom_Click(i); });
        mmuZoom << a;
    }
    Pop->addSeparator()->setObjectName(QStringLiteral("bar"));
    mmuCustom = Pop->addAction(QStringLiteral("自訂"));
    mmuCustom->setObjectName(QStringLiteral("mmuCustom"));
    connect(mmuCustom, &QAction::triggered, this, &frmPhotoView::mmuCustom_Click);
}

void frmPhotoView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // zoom is kept then.
    if (event->spontaneous())
        return;
    // Every show starts afresh from the file, at its own size.
    CenterForm(this);
    if (!Form_Load()) {
        // The caller goes on; the viewer just closes.
        runWhenIdle(this, [this] { reject(); });
        return;
    }
    Form_Resize();
}

bool frmPhotoView::Form_Load()
{
    int code = 0;
    QString text;
    QImage loaded;
    if (!QFileInfo(mstrPictureName).isFile()) {
        code = 53;
        text = QStringLiteral("找不到檔案");
    } else {
        QImageReader reader(mstrPictureName);
        // Applies the orientation stored in the file, so a turned photo stands upright and its
        // width and height are already those shown.
        reader.setAutoTransform(true);
        loaded = reader.read();
        if (loaded.isNull()) {
            code = 481;
            text = QStringLiteral("無效的圖片");
        }
    }
    if (code != 0) {
        // A picture that cannot be read is reported and changes nothing;
        // it never ends the program.
        QApplication::beep();
        MsgBox(text, vbExclamation, QStringLiteral("錯誤代碼:") + QString::number(code));
        return false;
    }

    m_picture = loaded;
    const QPixmap pm = QPixmap::fromImage(m_picture);
    picSrc->setPixmap(pm);
    picSrc->resize(pm.size());
    imgShow->setPixmap(pm);
    mlngZoomWidth = pixelsToTwips(pm.width());
    mlngZoomHeight = pixelsToTwips(pm.height());
    ArrangePicture();
    return true;
}

// Centres the picture on an axis where it fits and disables that bar; otherwise it starts at 0 and
// the bar is enabled. In an area 400 wide, a picture 200 wide stands at 100 and one 600 wide at 0.
// The bars' values are not touched, so they must be set to 0 as well or they would disagree with
// the picture.
void frmPhotoView::ArrangePicture()
{
    const int W = picBack->width();
    const int H = picBack->height();
    const int w = twipsToPixels(int(mlngZoomWidth));
    const int h = twipsToPixels(int(mlngZoomHeight));
    const bool fitsAcross = W >= w;
    const bool fitsDown = H >= h;
    imgShow->setGeometry(fitsAcross ? (W - w) / 2 : 0, fitsDown ? (H - h) / 2 : 0, w, h);
    fsbHorizontal->setEnabled(!fitsDown);
    fsbVertical->setEnabled(!fitsAcross);
    imgShow->setPixmap(picSrc->pixmap());
}

void frmPhotoView::ZoomPicture(short percent)
{
    const double ownWidth = pixelsToTwips(picSrc->width());
    const double ownHeight = pixelsToTwips(picSrc->height());
    // Halves go to the even number: 25% of 1510 twips is 377.5, kept as 378, while 25% of 1530 is
    // 382.5, kept as 382.
    mlngZoomWidth = long(vb::RoundHalfEven(ownWidth * percent / 100.0));
    mlngZoomHeight = long(vb::RoundHalfEven(ownHeight * percent / 100.0));
    // Resetting a bar may run its change handler, which moves the picture by its old size, so
    // ArrangePicture must come after.
    fsbHorizontal->setValue(0);
    fsbVertical->setValue(0);
    ArrangePicture();
}

void frmPhotoView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (isVisible())
        Form_Resize();
}

void frmPhotoView::Form_Resize()
{
    const int margin = twipsToPixels(kMarginTwips);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // One bar's thickness is kept free at the right and bottom even when no bar is needed: 421
    // wide with a margin of 3 and a bar of 17 leaves 398.
    const int width = this->width() - 2 * margin - bar;
    const int height = this->height() - 2 * margin - bar;
    // Too small a window for the margins: the area keeps its last size.
    if (width > 0 && height > 0)
        picBack->setGeometry(margin, margin, width, height);
    const QRect back = picBack->geometry();
    // QRect's right and bottom are the last pixel inside, so 1 is added to put the bars next to
    // the area without overlap.
    fsbHorizontal->setGeometry(back.right() + 1, back.top(), bar, back.height());
    fsbHorizontal->setValue(0);
    fsbVertical->setGeometry(back.left(), back.bottom() + 1, back.width(), bar);
    fsbVertical->setValue(0);
    picZoom->setGeometry(fsbHorizontal->x(), fsbVertical->y(), bar, bar);
    ArrangePicture();
}

void frmPhotoView::fsbHorizontal_Change(int value)
{
    // Room is negative when the picture is taller than the area: 300 less 500 is -200, so a value
    // of 50 moves the top to -100 and 100 shows the bottom edge.
    const int room = picBack->height() - imgShow->height();
    imgShow->move(imgShow->x(), qRound(value / 100.0 * room));
}

void frmPhotoView::fsbVertical_Change(int value)
{
    const int room = picBack->width() - imgShow->width();
    imgShow->move(qRound(value / 100.0 * room), imgShow->y());
}

void frmPhotoView::picZoom_Click() { Pop->popup(QCursor::pos()); }

void frmPhotoView::mmuZoom_Click(int index)
{
    static const short percents[] = {25, 50, 75, 100, 125, 150, 175};
    if (index >= 0 && index < 7)
        ZoomPicture(percents[index]);
}

void frmPhotoView::mmuCustom_Click()
{
    QInputDialog box(this);
    box.setWindowTitle(QStringLiteral("自訂倍率"));
    box.setLabelText(QStringLiteral("輸入圖片放大或縮小的倍率: "));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(QStringLiteral("100"));
    // Cancel reads as an empty reply, which is refused below.
    const QString reply = showModal(&box) == QDialog::Accepted ? box.textValue() : QString();
    // Rounding comes before the range test, so 9.5 becomes 10 and is taken; the test also makes
    // sure the value fits a short.
    const double percent = vb::RoundHalfEven(vb::Val(reply));
    if (percent >= 10 && percent <= 700) {
        ZoomPicture(short(percent));
        return;
    }
    QApplication::beep();
    MsgBox(QStringLiteral("倍率必須介於 10 與 700 之間！"), vbInformation, QStringLiteral("顯示倍率"));
}
