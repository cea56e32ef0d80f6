#include "core/form_placement.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "platform/ui/look.h"

QPointF CenteredPositionInTwips(double screenWidth, double screenHeight, double formWidth, double formHeight)
{
    // Single precision, as the positions were always computed.
    const float left = (float(screenWidth) - float(formWidth)) / 2.0f;
    const float top = (float(screenHeight) - float(formHeight) - 420.0f) / 2.0f;
    return QPointF(left, top);
}

namespace {

const char *const kFittedSize = "fittedSize";
const char *const kCentredAt = "centredAt";
const char *const kFormScrollArea = "formScrollArea";
const char *const kPlaceAtFirstShow = "placeAtFirstShow";

QScreen *screenOf(const QWidget *form)
{
    return form->screen() ? form->screen() : QGuiApplication::primaryScreen();
}

// The window frame around the client area; known only once it is shown.
QMargins frameMargins(const QWidget *form)
{
    if (!form->isVisible())
        return {};
    const QRect f = form->frameGeometry();
    const QRect g = form->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// Asks for the whole of what it holds, so the form's size hint stays that of
// its contents, yet lets the form shrink below it.
class FormScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int f = 2 * frameWidth();
        return (widget() ? widget()->sizeHint() : QSize()) + QSize(f, f);
    }
    QSize minimumSizeHint() const override { return {fontMetrics().height() * 4, fontMetrics().height() * 4}; }
};

bool staysOutsideScrollArea(QLayoutItem *item)
{
    const QWidget *w = item->widget();
    return w && (w->objectName() == QLatin1String("Toolbar1") || w->objectName() == QLatin1String("StatusBar1"));
}

// Moves the items of the form's vertical layout, except a leading tool bar
// and a trailing status bar, into a scroll area in their place.
FormScrollArea *wrapInScrollArea(QWidget *form)
{
    auto *outer = qobject_cast<QBoxLayout *>(form->layout());
    if (!outer || outer->direction() != QBoxLayout::TopToBottom)
        return nullptr;
    int first = 0;
    int last = outer->count();
    while (first < last && staysOutsideScrollArea(outer->itemAt(first)))
        ++first;
    while (last > first && staysOutsideScrollArea(outer->itemAt(last - 1)))
        --last;
    if (first == last)
        return nullptr;

    auto *area = new FormScrollArea(form);
    area->setObjectName(QString::fromLatin1(kFormScrollArea));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *inner = new QWidget(area);
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(outer->spacing());
    for (int i = first; i < last; ++i) {
        const int stretch = outer->stretch(first);
        QLayoutItem *item = outer->takeAt(first);
        if (QWidget *w = item->widget()) {
            v->addWidget(w, stretch, item->alignment());
            delete item;
        } else if (QLayout *l = item->layout()) {
            v->addLayout(l, stretch);
        } else if (stretch > 0) {
            v->addStretch(stretch);
            delete item;
        } else {
            v->addItem(item);
        }
    }
    area->setWidget(inner);
    outer->insertWidget(first, area, 1);
    return area;
}

// A form sized by its layout, not by a size it gave itself.
bool sizedByLayout(const QWidget *form)
{
    return !form->testAttribute(Qt::WA_Resized) || form->property(kFittedSize).toSize() == form->size();
}

// What the form shows, at the size its layout asks for, or the size the form
// gave itself.
QSize wantedSize(QWidget *form)
{
    form->ensurePolished();
    if (QLayout *l = form->layout()) {
        l->invalidate();
        l->activate();
    }
    if (!sizedByLayout(form))
        return form->size();
    return form->sizeHint().expandedTo(form->minimumSize()).boundedTo(form->maximumSize());
}

void placeCentred(QWidget *form)
{
    QScreen *screen = screenOf(form);
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QRect room = screen->availableGeometry();
    const QSize outer = form->size().grownBy(frameMargins(form));
    const QPointF at = CenteredPositionInTwips(pixelsToTwips(s.width()), pixelsToTwips(s.height()),
                                               pixelsToTwips(outer.width()), pixelsToTwips(outer.height()));
    int x = s.x() + twipsToPixels(int(at.x()));
    int y = s.y() + twipsToPixels(int(at.y()));
    // The written position may leave a tall form's title bar above the screen.
    x = std::max(room.left(), std::min(x, room.left() + room.width() - outer.width()));
    y = std::max(room.top(), std::min(y, room.top() + room.height() - outer.height()));
    form->move(x, y);
    form->setProperty(kCentredAt, form->pos());
}

// A form centred at load may gain controls before it is shown: at its first
// showing it is fitted and centred once more, unless it was moved meanwhile.
class PlaceAtFirstShow : public QObject {
public:
    explicit PlaceAtFirstShow(QWidget *form) : QObject(form)
    {
        setObjectName(QString::fromLatin1(kPlaceAtFirstShow));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || watched != parent())
            return false;
        auto *form = static_cast<QWidget *>(watched);
        form->removeEventFilter(this);
        const bool stillCentred = form->pos() == form->property(kCentredAt).toPoint();
        FitFormToScreen(form);
        if (stillCentred)
            placeCentred(form);
        deleteLater();
        return false;
    }
};

} // namespace

void FitFormToScreen(QWidget *form)
{
    QScreen *screen = screenOf(form);
    if (!screen)
        return;
    const QMargins frame = frameMargins(form);
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    const bool byLayout = sizedByLayout(form);
    QSize size = wantedSize(form);
    QScrollArea *area = form->findChild<QScrollArea *>(QString::fromLatin1(kFormScrollArea), Qt::FindDirectChildrenOnly);
    if (!area && (size.width() > room.width() || size.height() > room.height())) {
        area = wrapInScrollArea(form);
        if (area)
            size = wantedSize(form);
    }
    if (area && size.height() > room.height())
        size.rwidth() += area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    form->resize(size.boundedTo(room));
    form->setProperty(kFittedSize, byLayout ? QVariant(form->size()) : QVariant());
}

void CenterForm(QWidget *form)
{
    FitFormToScreen(form);
    placeCentred(form);
    const QString watcher = QString::fromLatin1(kPlaceAtFirstShow);
    if (!form->isVisible() && !form->findChild<QObject *>(watcher, Qt::FindDirectChildrenOnly))
        new PlaceAtFirstShow(form);
}
