#include "core/progress_window.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace {
// Repaints at most this often; the steps call back far more often.
constexpr qint64 kRepaintMs = 50;
} // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setObjectName(QStringLiteral("ProgressWindow"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(420);
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setObjectName(QStringLiteral("cmd取消"));
    m_dialog->setCancelButton(m_cancel);
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] {
        if (m_canCancel)
            m_cancelled = true;
    });
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(title);
    m_dialog->show();
    QApplication::processEvents();
    m_sinceShown.start();
}

ProgressWindow::~ProgressWindow()
{
    m_dialog->hide();
    delete m_dialog;
}

bool ProgressWindow::update(const db::Progress &p)
{
    const bool changed = p.step != m_step || p.canCancel != m_canCancel;
    if (!changed && m_sinceShown.elapsed() < kRepaintMs)
        return !m_cancelled;
    m_sinceShown.restart();
    m_step = p.step;
    m_canCancel = p.canCancel;
    m_cancel->setEnabled(p.canCancel);
    QString label = p.step;
    if (p.parts > 0)
        label = QStringLiteral("(%1/%2) %3").arg(p.part).arg(p.parts).arg(p.step);
    m_dialog->setLabelText(label);
    // The bar in thousandths, as the totals (bytes) may pass an int.
    if (p.total > 0) {
        m_dialog->setRange(0, 1000);
        m_dialog->setValue(int(std::min<qint64>(1000, p.done * 1000 / p.total)));
    } else {
        m_dialog->setRange(0, 0);
    }
    QApplication::processEvents();
    // A cancel asked for where none is possible (Esc) hides the window; the
    // step goes on and so does the window.
    if (!m_dialog->isVisible())
        m_dialog->show();
    return !m_cancelled || !p.canCancel;
}

db::ProgressFn ProgressWindow::callback()
{
    return [this](const db::Progress &p) { return update(p); };
}
