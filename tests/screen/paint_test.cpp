// Every form the main window opens is drawn on the screen once it has
// opened: what the X server shows of its window is what the form renders.
// A form that holds its painting across its first record can be mapped,
// take keys and still show the main window underneath; only a real window
// system shows that, so this runs under Xvfb (xvfb-run), never offscreen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "core/main_form.h"
#include "core/permissions.h"
#include "core/shared_values.h"
#include "tests/app/every_form_fixture.h"
#include "tests/support/support.h"

namespace {

QImage asRgb(const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_RGB32); }

// The share of the form's pixels that the screen shows as the form drew them.
double shownShare(QWidget *form)
{
    const QImage own = asRgb(form->grab());
    const QImage shown = asRgb(form->screen()->grabWindow(form->winId()));
    if (own.size() != shown.size() || own.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < own.width(); ++x)
            same += a[x] == b[x];
    }
    return double(same) / (qint64(own.width()) * own.height());
}

// Lets the opening run to its end as a user would wait for it: the window
// exposed, then no event for a while.
void settle(QWidget *form)
{
    if (QWindow *w = form->windowHandle())
        (void)QTest::qWaitForWindowExposed(w, 3000);
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

class Painting : public EveryFormTest {
protected:
    void SetUp() override
    {
        EveryFormTest::SetUp();
        QApplication::setCursorFlashTime(0);  // a caret that blinks differs between two looks
        SharedValues &s = shared();
        s.LoginOk = true;
        s.CurrentUser = QStringLiteral("陳經理");
        s.AdminName = s.CurrentUser;
        for (int g = 0; g < kPermissionGroupCount; ++g) {
            s.GroupLevels[size_t(g)] = QStringLiteral("1");
            s.DetailRights[size_t(g)] = AdministratorRights();
        }
    }

    // Opens every form as the user does (category, tile; 維護's menu) and
    // checks what the screen shows of it.
    void everyFormPaints()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        messages.setFallback(vbYes);
        frm主畫面 w;
        w.show();
        settle(&w);
        std::vector<std::pair<QString, std::function<void()>>> openers;
        for (const TileInfo &t : mainWindowTiles()) {
            if (!t.form)
                continue;
            openers.emplace_back(QString::fromUtf8(t.form), [&w, t] {
                w.categoryButton(QStringLiteral("cmd") + QString::fromUtf8(t.panel).mid(3))->click();
                QApplication::processEvents();
                ImageTile *tile = w.tile(QString::fromUtf8(t.tile));
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            });
        }
        for (QAction *a : w.m維護->actions())
            openers.emplace_back(a->text(), [a] { a->trigger(); });

        for (const auto &[name, open] : openers) {
            SCOPED_TRACE(name.toStdString());
            const QWidgetList before = QApplication::topLevelWidgets();
            open();
            QWidget *form = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top != &w && !before.contains(top))
                    form = top;
            if (!form)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top != &w && top->isActiveWindow())
                        form = top;
            ASSERT_NE(form, nullptr) << "no window opened";
            settle(form);
            EXPECT_GE(shownShare(form), 0.99) << "the screen does not show what the form drew";
            form->close();
            QApplication::processEvents();
            destroyWorkForms();
            QApplication::processEvents();
        }
    }
};

}  // namespace

TEST_F(Painting, EveryFormOnEmptyTables) { everyFormPaints(); }

TEST_F(Painting, EveryFormOnAStoredRecord)
{
    storeOneRecordOfEach();
    everyFormPaints();
}
