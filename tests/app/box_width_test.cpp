// Boxes that show their value: every date and number box of every record
// form shows as many digits as it takes, in the form's font, even with the
// form at its smallest size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "accounts/register_accounts.h"
#include "admin/register_admin_forms.h"
#include "core/main_form.h"
#include "core/record_form.h"
#include "core/shared_values.h"
#include "invoices/register_invoices.h"
#include "masters/register_masters.h"
#include "purchasing/register_purchasing.h"
#include "sales/register_sales.h"
#include "stock/register_stock.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

class BoxWidths : public EveryFormTest {
protected:

};

// The width the box gives its text, as QLineEdit lays its text out.
int textRoom(const QLineEdit *box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box);
    return contents.marginsRemoved(box->textMargins()).width() - 2 * 2;
}

bool holdsDigits(const RecordField &f)
{
    return f.limit > 0
           && (f.rocDate || f.rocMonth || f.rocDashedDate || f.numeric || f.filter == RecordField::Digits
               || f.filter == RecordField::Decimal);
}

} // namespace

TEST_F(BoxWidths, EveryDateAndNumberBoxShowsItsLongestValueWhole)
{
    int dates = 0;
    for (const TileInfo &t : mainWindowTiles()) {
        const QString name = t.form ? QString::fromUtf8(t.form) : QString();
        if (name.isEmpty() || !isWorkFormRegistered(name))
            continue;
        auto *f = qobject_cast<RecordForm *>(workFormInstance(name));
        if (!f)
            continue;
        SCOPED_TRACE(name.toStdString());
        showActive(f);
        f->FirstActivation();
        f->StartNew();
        for (const QSize size : {f->size(), QSize(1, 1)}) {
            f->resize(size);  // as opened, then as small as it goes
            QApplication::processEvents();
            for (const RecordField &field : f->definition().fields) {
                QLineEdit *box = f->box(field.box);
                if (!box || !box->isVisibleTo(f) || !holdsDigits(field))
                    continue;
                SCOPED_TRACE(field.box.toStdString());
                if (field.rocDate)
                    ++dates;
                const QString longest(field.limit, u'0');
                EXPECT_GE(textRoom(box), box->fontMetrics().horizontalAdvance(longest))
                    << "box " << box->width() << " px at form " << f->width() << " px";
            }
        }
        f->close();
        destroyWorkForms();
    }
    EXPECT_GE(dates, 10) << "date boxes checked";
}
