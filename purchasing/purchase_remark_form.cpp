/*
 * Moves eight remark texts between the store and the editor's boxes, keeping the texts last read
 * or stored to pass along with the next save.
 */
#include "purchasing/purchase_remark_form.h"

#include <QLabel>
#include <QLineEdit>

#include "purchasing/purchase_store.h"

namespace {

constexpr int kRemarkWidthTwips = 9000;
constexpr int kRemarkLength = 255;

}  // namespace

frm採購備註預設::frm採購備註預設(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm採購備註預設"), QStringLiteral("採購備註預設"), QString(),
                           QStringLiteral("顯示資料錯誤"), parent)
{
    Label4 = addRemarkLines(QStringLiteral("Label4"), txt備註.data(), int(txt備註.size()), kRemarkLength,
                            kRemarkWidthTwips);
    finishForm();
}

void frm採購備註預設::readRemarks()
{
    m_stored = purchases::storedRemarks();
    for (size_t i = 0; i < 8; ++i)
        txt備註[i]->setText(m_stored[i]);
}

void frm採購備註預設::storeRemarks()
{
    std::array<QString, 8> remarks;
    for (size_t i = 0; i < 8; ++i)
        remarks[i] = txt備註[i]->text();
    // m_stored is replaced after saveRemarks returns, so a save that throws leaves the earlier
    // texts in place for the next try.
    purchases::saveRemarks(remarks, &m_stored);
    m_stored = remarks;
}

QWidget *frm採購備註預設::firstBox() const { return txt備註[0]; }
