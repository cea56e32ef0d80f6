#pragma once
// The company stamp form: choose a picture file, clear it, look at it in
// the picture viewer, and store it as the stamp printed on quotations.
// Opened modally from the quotation form.

#include <QByteArray>
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTemporaryFile;

#include "core/record_picture.h"
#include "core/stamp_store.h"

// Where a picture of `picture` size is shown inside a box of `box` size (both
// in twips): at its own size, centred, when smaller both ways; otherwise
// shrunk to fit with its proportions kept, centred.
QRect StampViewRect(QSize box, QSize picture);

class frm公司章 : public QDialog {
public:
    explicit frm公司章(QWidget *parent = nullptr);
    ~frm公司章() override;

    void LoadStamp();
    void SaveStamp();
    void ShowStamp();
    void cmdLoadPhoto_Click();
    void cmdClear_Click();
    void cmdDetail_Click();

    // The working file the viewer shows: this process's own, in the program
    // folder, removed when the form goes.
    QString mstrStampFile;
    QString mstrSourceFile;
    bool mblnHasPicture = false;

    QFrame *Frame1 = nullptr;
    QWidget *picDst1 = nullptr;
    QLabel *picSrc1 = nullptr;
    QLabel *imgView1 = nullptr;
    QPushButton *cmdLoadPhoto = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdDetail = nullptr;
    QPushButton *scmd確定 = nullptr;
    QPushButton *scmd取消 = nullptr;

    // The picture the form holds (what a save stores).
    const QByteArray &pictureBytes() const { return m_bytes; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Form_Activate();
    void WriteWorkingFile();

    QByteArray m_bytes;
    StoredStamp m_stored;  // as the form read it, for the save to compare
    bool m_firstActivate = true;
    std::unique_ptr<QTemporaryFile> m_working;
};

// Shows the stamp form modally; its result (QDialog::Accepted after a save).
int ShowCompanyStampForm(QWidget *parent = nullptr);
