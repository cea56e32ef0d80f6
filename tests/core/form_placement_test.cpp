/*
 * Checks where a form is put on the screen and how large it becomes, first through the bare
 * arithmetic in twips and then on real windows. The window tests call CenterForm before the form
 * is shown, let the event loop run, and then compare the frame with the primary screen.
 * LaidOutForm supplies the window whose contents fit, overflow, shrink or grow between those
 * calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/form_placement.h"
#include "platform/ui/look.h"

TEST(CenterForm, PositionInTwips)
{
    // The height loses 420 twips before it is halved: (11520 - 800 - 420) / 2 = 5150. The width
    // loses nothing: (15360 - 1000) / 2 = 7180.
    const QPointF at = CenteredPositionInTwips(15360, 11520, 1000, 800);
    EXPECT_DOUBLE_EQ(at.x(), 7180);
    EXPECT_DOUBLE_EQ(at.y(), 5150);
    // Taller than the screen less the task bar: a negative top, not clamped.
    EXPECT_DOUBLE_EQ(CenteredPositionInTwips(15360, 11520, 1000, 11520).y(), -210);

    QWidget form;
    form.resize(200, 100);
    CenterForm(&form);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(form.x(), screen.x() + (screen.width() - 200) / 2, 2);
    EXPECT_EQ(form.size(), QSize(200, 100)) << "a size the form gave itself is kept";
}

namespace {
// A form as the work forms are built: a tool bar, a body, a status bar.
struct LaidOutForm {
    // The four parts start without a parent. Adding them to the layout hands them to this form,
    // which deletes them when it goes.
    QWidget form;
    QWidget *toolbar = new QWidget;
    QWidget *body = new QWidget;
    QWidget *part = new QWidget;
    QWidget *status = new QWidget;

    explicit LaidOutForm(QSize bodySize)
    {
        auto *v = new QVBoxLayout(&form);
        toolbar->setObjectName(QStringLiteral("Toolbar1"));
        toolbar->setFixedHeight(30);
        status->setObjectName(QStringLiteral("StatusBar1"));
        status->setFixedHeight(20);
        body->setMinimumSize(bodySize);
        part->setMinimumSize(bodySize.width(), 100);
        v->addWidget(toolbar);
        v->addWidget(body);
        v->addWidget(part);
        v->addWidget(status);
    }
};
} // namespace

TEST(CenterForm, ALaidOutFormIsCentredBySizeOfWhatItShowsInsideTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One body fits, one is 200 pixels taller than the usable screen and one 50 pixels wider.
    // Either overflow alone must bring in a scroll area.
    const struct {
        QSize body;
        bool scrolls;
    } cases[] = {{{300, 200}, false}, {{300, room.height() + 200}, true}, {{room.width() + 50, 100}, true}};
    for (const auto &c : cases) {
        LaidOutForm f(c.body);
        SCOPED_TRACE(testing::Message() << c.body.width() << " x " << c.body.height());
        CenterForm(&f.form);  // at load, before it is shown
        f.form.show();
        QApplication::processEvents();
        EXPECT_TRUE(room.contains(f.form.frameGeometry()));
        EXPECT_NEAR(f.form.x(), screen.x() + (screen.width() - f.form.width()) / 2, 2);
        auto *area = f.form.findChild<QScrollArea *>();
        EXPECT_EQ(area != nullptr, c.scrolls);
        if (!c.scrolls) {
            EXPECT_EQ(f.form.size(), f.form.sizeHint()) << "not the size of an empty window";
            continue;
        }
        EXPECT_TRUE(area->isAncestorOf(f.body));
        EXPECT_EQ(f.toolbar->parentWidget(), &f.form) << "the tool bar stays in view";
        EXPECT_EQ(f.status->parentWidget(), &f.form) << "the status bar stays in view";
        EXPECT_TRUE(f.body->isVisible());
    }
}

TEST(CenterForm, AFormThatHidesAPartShrinksToWhatIsLeft)
{
    LaidOutForm f({300, 200});
    CenterForm(&f.form);
    f.form.show();
    QApplication::processEvents();
    const int full = f.form.height();
    f.part->hide();
    CenterForm(&f.form);
    // The hidden part is at least 100 pixels high, so the second centring must give back that much
    // or more.
    EXPECT_LE(f.form.height(), full - 100);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(f.form.x(), screen.x() + (screen.width() - f.form.width()) / 2, 2);

    // Contents added after the centring at load are taken in at the first showing.
    LaidOutForm late({300, 200});
    CenterForm(&late.form);
    // This goes in after the centring, so the size read next is still the old one and only the
    // showing can enlarge it.
    late.form.layout()->addWidget(new QLabel(QStringLiteral("後加")));
    const QSize before = late.form.size();
    late.form.show();
    QApplication::processEvents();
    EXPECT_GT(late.form.height(), before.height());
    EXPECT_NEAR(late.form.y(), screen.y() + (screen.height() - late.form.height() - twipsToPixels(420)) / 2, 2);
}
