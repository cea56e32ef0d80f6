/*
 * Lets the user pick a paper size and hands back its Windows paper code. The constructor fills the
 * combo box with the code as item data, and every later lookup, selection and result goes through
 * that data rather than the shown name. choosePaperSize wraps the whole exchange in one modal
 * call.
 */
#include "platform/report/paper_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPageSize>
#include <QPrinterInfo>

#include "platform/ui/modal.h"

namespace report {

PaperDialog::PaperDialog(int currentCode, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("印表機設定"));
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("cboPaper"));

    QList<QPageSize> sizes;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // The printer's own sizes go in first, so its names win over those of the common sizes below.
    if (!printer.isNull())
        sizes = printer.supportedPageSizes();
    for (QPageSize::PageSizeId id : {QPageSize::Letter, QPageSize::Legal, QPageSize::A3, QPageSize::A4,
                                     QPageSize::A5, QPageSize::B4, QPageSize::B5, QPageSize::Executive})
        sizes.append(QPageSize(id));
    for (const QPageSize &s : sizes) {
        const int code = s.windowsId();
        // Sizes without a Windows code are left out, and a code already listed is not repeated.
        if (code <= 0 || m_paper->findData(code) >= 0)
            continue;
        m_paper->addItem(s.name(), code);
    }
    if (currentCode > 0 && m_paper->findData(currentCode) < 0)
        m_paper->addItem(currentCode == 256 ? QStringLiteral("自訂大小")
                                            : QStringLiteral("紙張 %1").arg(currentCode),
                         currentCode);
    // A code of 0 is never in the list, so it ends on A4.
    if (!selectCode(currentCode))
        selectCode(QPageSize::windowsId(QPageSize::A4));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("紙張大小"), m_paper);
    form->addRow(buttons);
}

int PaperDialog::paperCode() const { return m_paper->currentData().toInt(); }

bool PaperDialog::selectCode(int code)
{
    const int i = m_paper->findData(code);
    if (i < 0)
        return false;
    m_paper->setCurrentIndex(i);
    return true;
}

int choosePaperSize(int currentCode, QWidget *parent)
{
    PaperDialog dialog(currentCode, parent);
    if (showModal(&dialog) != QDialog::Accepted)
        return 0;
    // Listed codes are all positive, so a choice cannot be mistaken for the 0 of a cancel.
    return dialog.paperCode();
}

} // namespace report
