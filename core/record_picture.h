#pragma once
// The picture of a record (a product, a die): a thumbnail frame with the
// buttons 指定圖檔, 清除內容 and 詳細檢視. The form hands it the stored
// bytes when a record is shown and takes the bytes to store at save; the
// picture viewer reads a working file of this process's own, removed when
// the frame goes.

#include <QByteArray>
#include <QFrame>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/file_choosers.h"  // chooseOpenFile, through which the pictures are chosen

class QLabel;
class QPushButton;
class QTemporaryFile;

// The open-file filters of the picture forms, the picture types first.
QString PictureFileFilter();

// Where a picture of `picture` size is shown inside a box of `box` size (both
// in twips): at its own size, centred, when smaller both ways; otherwise
// shrunk to fit with its proportions kept (whole twips, halves to even),
// centred.
QRect PictureViewRect(QSize box, QSize picture);

// The program folder ending in "/": where the file dialog opens and working
// files lie.
QString PictureFolder();

// The picture viewer reads a file: `bytes` go to a working file of this
// process's own in the program folder, named after `kind`, replaced at each
// call and removed when `working` goes (MENDS 23). Returns its path, empty
// when it cannot be written.
QString WritePictureWorkingFile(std::unique_ptr<QTemporaryFile> &working, const QString &kind,
                                const QByteArray &bytes);

class RecordPicture : public QFrame {
public:
    // `suffix` ends the controls' names: "2" gives picDst2, imgView2.
    explicit RecordPicture(const QString &suffix, QWidget *parent = nullptr);
    ~RecordPicture() override;

    // A shown record's stored picture (empty: none). One that cannot be
    // drawn is reported and kept for the save.
    void restore(const QByteArray &stored);
    // No picture (a new record, the clear button).
    void clear();
    // The button 指定圖檔: a chosen file that reads as a picture replaces the
    // picture; one that does not is reported and changes nothing.
    void choose();
    // The button 詳細檢視: the picture in the viewer, when there is one.
    void detail();

    bool hasPicture() const { return m_flag; }
    // What a save stores: the picture's bytes, empty for none.
    QByteArray bytesForSave() const { return m_flag ? m_bytes : QByteArray(); }
    // The thumbnail's place in twips inside the frame (empty when hidden).
    QRect thumbnailTwips() const { return m_view; }

    QWidget *picDst = nullptr;
    QLabel *picSrc = nullptr;
    QLabel *imgView = nullptr;
    QPushButton *cmdLoadPhoto = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdDetail = nullptr;

private:
    // False when the held picture cannot be drawn.
    bool showPicture();

    QByteArray m_bytes;
    bool m_flag = false;
    QRect m_view;
    std::unique_ptr<QTemporaryFile> m_working;
};
