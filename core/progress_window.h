#pragma once
// The window of every long step: what is being done, a bar, and 取消 while
// the step may still be stopped (until the new content goes in, or the
// commit). Shown at once and modal to the whole program, so nothing else
// is clicked while the step runs on the user-interface thread.

#include <QElapsedTimer>
#include <QString>

#include "platform/db/maintenance.h"

class QProgressDialog;
class QPushButton;
class QWidget;

class ProgressWindow {
public:
    ProgressWindow(QWidget *parent, const QString &title);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // Shows how far the step has gone (now and then: the window repaints
    // and a click on 取消 is seen) and says whether to go on.
    bool update(const db::Progress &p);
    // update() for the long steps to call.
    db::ProgressFn callback();
    bool cancelled() const { return m_cancelled; }

    QProgressDialog *dialog() const { return m_dialog; }

private:
    QProgressDialog *m_dialog = nullptr;
    QPushButton *m_cancel = nullptr;
    QElapsedTimer m_sinceShown;
    QString m_step;
    bool m_canCancel = true;
    bool m_cancelled = false;
};
