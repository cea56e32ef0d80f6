#pragma once
// The picture viewer: shows one picture file at its own size, zooms it from
// a pop-up menu and moves a picture larger than the window with two bars.
// A caller sets mstrPictureName to the file and opens the viewer with
// showModal; the file is only read, never written or deleted.

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class QWidget;

class frmPhotoView : public QDialog {
    Q_OBJECT
public:
    explicit frmPhotoView(QWidget *parent = nullptr);

    // Full path of the picture; read each time the viewer is shown.
    QString mstrPictureName;
    // The size the picture is shown at, in twips.
    long mlngZoomWidth = 0;
    long mlngZoomHeight = 0;

    // Places imgShow in picBack for the zoom size and enables the bars
    // that are needed.
    void ArrangePicture();
    // The zoom size from the picture's own size (never from the last zoom).
    void ZoomPicture(short percent);

    // The viewing area (black) with the picture at its own size (hidden)
    // and the picture as shown (stretched to the zoom size).
    QWidget *picBack;
    QLabel *picSrc;
    QLabel *imgShow;
    // Named as the form always had them: fsbHorizontal is the upright bar at
    // the right, fsbVertical the flat one at the bottom.
    QScrollBar *fsbHorizontal;
    QScrollBar *fsbVertical;
    QToolButton *picZoom;
    QMenu *Pop;
    QList<QAction *> mmuZoom;  // 25% ... 175%
    QAction *mmuCustom;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool Form_Load();
    void Form_Resize();
    void picZoom_Click();
    void mmuZoom_Click(int index);
    void mmuCustom_Click();
    void fsbHorizontal_Change(int value);
    void fsbVertical_Change(int value);

    QImage m_picture;
};
