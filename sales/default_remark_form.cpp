/*
 * Builds two editors for default remarks, one with a single multi-line box and one with four
 * separate lines. Showing and saving are driven by the base class, which reaches the stores
 * through readRemarks and storeRemarks. Each form keeps the text last read or saved and passes it
 * along with the new text on saving.
 */
#include "sales/default_remark_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/vb.h"
#include "platform/report/font.h"
#include "platform/ui/look.h"
#include "sales/delivery_print.h"
#include "sales/quotation_store.h"

namespace {

constexpr int kRemarkWidthTwips = 7200;
constexpr int kRemarkHeightTwips = 2400;
constexpr int kDeliveryRemarkLength = 255;

} // namespace

// ---- the quotation's default remark ---------------------------------------------------------

frm備註預設值1::frm備註預設值1(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm備註預設值1"), QStringLiteral("備註預設值"),
                           QStringLiteral("確定離開備註預設值嗎？"), QStringLiteral("取得備註預設值錯誤"), parent)
{
    auto *row = new QHBoxLayout(pic基本資料);
    Label4 = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    Label4->setObjectName(QStringLiteral("Label4"));
    txt備註 = new QPlainTextEdit(pic基本資料);
    txt備註->setObjectName(QStringLiteral("txt備註"));
    txt備註->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt備註->setMinimumSize(twipsToPixels(kRemarkWidthTwips), twipsToPixels(kRemarkHeightTwips));
    row->addWidget(Label4, 0, Qt::AlignTop);
    row->addWidget(txt備註, 1);
    // Called from this constructor's body, when the box exists and virtual calls reach this
    // class's overrides; neither holds yet while the base constructor runs.
    finishForm();
}

void frm備註預設值1::readRemarks()
{
    m_stored = quotes::storedDefaultRemark();
    txt備註->setPlainText(m_stored);
}

void frm備註預設值1::storeRemarks()
{
    // Only spaces go: line breaks at either end are part of the remark.
    const QString remark = vb::Trim(txt備註->toPlainText());
    quotes::saveDefaultRemark(remark, &m_stored);
    // Replaced only after the save has returned, so a save that throws leaves the earlier text in
    // place for the next try.
    m_stored = remark;
}

QWidget *frm備註預設值1::firstBox() const { return txt備註; }

// ---- the delivery notes' four remark lines --------------------------------------------------

frm送貨備註預設::frm送貨備註預設(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm送貨備註預設"), QStringLiteral("送貨備註預設"), QString(),
                           QStringLiteral("取得送貨備註預設錯誤"), parent)
{
    QFont font(report::fontFamily(QStringLiteral("新細明體")));
    font.setPointSize(12);
    // The array's storage is handed over to be filled; readRemarks and storeRemarks use all four
    // entries without a null test.
    Label1 = addRemarkLines(QStringLiteral("Label1"), txt備註.data(), int(txt備註.size()), kDeliveryRemarkLength,
                            kRemarkWidthTwips, &font);
    finishForm();
}

void frm送貨備註預設::readRemarks()
{
    m_stored = deliveryprint::storedDeliveryRemarks();
    for (int i = 0; i < 4; ++i)
        txt備註[i]->setText(m_stored[i]);
}

void frm送貨備註預設::storeRemarks()
{
    std::array<QString, 4> remarks;
    // Only the right end is trimmed, so spaces that indent a line are kept.
    for (int i = 0; i < 4; ++i)
        remarks[i] = vb::RTrim(txt備註[i]->text());
    deliveryprint::saveDeliveryRemarks(remarks, &m_stored);
    m_stored = remarks;
}

QWidget *frm送貨備註預設::firstBox() const { return txt備註[0]; }
