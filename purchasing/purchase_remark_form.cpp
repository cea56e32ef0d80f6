#include "purchasing/purchase_remark_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/look.h"
#include "purchasing/purchase_store.h"

namespace {

constexpr int kRemarkWidthTwips = 9000;
constexpr int kRemarkLength = 255;

}  // namespace

frm採購備註預設::frm採購備註預設(QWidget *parent)
    : RemarkDefaultsEditor(QStringLiteral("frm採購備註預設"), QStringLiteral("採購備註預設"), QString(),
                           QStringLiteral("顯示資料錯誤"), parent)
{
    auto *grid = new QGridLayout(pic基本資料);
    Label4 = new QLabel(QStringLiteral("備　　註:"), pic基本資料);
    Label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(Label4, 0, 0, Qt::AlignTop);
    for (int i = 0; i < 8; ++i) {
        txt備註[i] = new QLineEdit(pic基本資料);
        txt備註[i]->setObjectName(QStringLiteral("txt備註%1").arg(i + 1));
        txt備註[i]->setMaxLength(kRemarkLength);
        txt備註[i]->setMinimumWidth(twipsToPixels(kRemarkWidthTwips));
        grid->addWidget(txt備註[i], i, 1);
    }
    finishForm();
}

void frm採購備註預設::readRemarks()
{
    const std::array<QString, 8> stored = purchases::storedRemarks();
    for (size_t i = 0; i < 8; ++i)
        txt備註[i]->setText(stored[i]);
}

void frm採購備註預設::storeRemarks()
{
    std::array<QString, 8> remarks;
    for (size_t i = 0; i < 8; ++i)
        remarks[i] = txt備註[i]->text();
    purchases::saveRemarks(remarks);
}

QWidget *frm採購備註預設::firstBox() const { return txt備註[0]; }
