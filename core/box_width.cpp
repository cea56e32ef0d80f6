#include "core/box_width.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

int BoxWidthFor(const QLineEdit *box, const QString &text)
{
    // As QLineEdit sizes itself: the text, its two-pixel side margins, the
    // text and contents margins, then the style's frame around them.
    const QMargins tm = box->textMargins(), cm = box->contentsMargins();
    const int w = box->fontMetrics().horizontalAdvance(text) + 2 * 2 + tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, box->fontMetrics().height()), box).width();
}

namespace {

class DigitsWidth : public QObject {
public:
    DigitsWidth(QLineEdit *box, int digits) : QObject(box), m_box(box), m_digits(digits) { fit(); }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Again when shown: a form may have set its own smaller minimum.
        if (watched == m_box
            && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Polish
                || e->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    void fit()
    {
        const int needed = BoxWidthFor(m_box, QString(m_digits, u'0'));
        if (m_box->minimumWidth() < needed)
            m_box->setMinimumWidth(needed);
    }

    QLineEdit *m_box;
    int m_digits;
};

}  // namespace

void FitDigits(QLineEdit *box, int digits)
{
    if (digits <= 0)
        return;
    box->installEventFilter(new DigitsWidth(box, digits));
}
