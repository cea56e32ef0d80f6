/*
 * Drives a Toolbar filled by addRecordFormButtons() with simulated mouse clicks. A QSignalSpy on
 * buttonClicked records the keys, which clicked() turns into a list to compare. The tests cover
 * the button set, the enabled state of button and toolbar, and the pressed state, which changes
 * through setPressedButton and not through the click.
 */
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/ui/toolbar.h"

namespace {

QStringList clicked(const QSignalSpy &spy)
{
    QStringList keys;
    for (const auto &args : spy)
        keys << args.at(0).toString();
    return keys;
}

} // namespace

TEST(Toolbar, RecordFormButtonsInOrderWithCaptionsTipsAndPictures)
{
    Toolbar bar;
    bar.addRecordFormButtons();
    EXPECT_EQ(bar.keys(), (QStringList{"add", "edit", "search", "print", "reload", "del", "first",
                                       "previous", "next", "last", "save", "exit"}));
    EXPECT_EQ(bar.caption("last"), QStringLiteral("最末筆"));
    EXPECT_EQ(bar.toolTip("first"), QStringLiteral("第一筆(Ctrl-Home)"));
    EXPECT_EQ(bar.toolTip("exit"), QStringLiteral("離開(ESC)"));
    for (const QString &k : bar.keys())
        EXPECT_FALSE(bar.action(k)->icon().isNull()) << k.toStdString();
    // An unknown key is answered with false by both queries.
    EXPECT_FALSE(bar.hasButton("nosuch"));
    EXPECT_FALSE(bar.isButtonEnabled("nosuch"));
}

TEST(Toolbar, ClickSignalsKeyOnlyWhileButtonAndToolbarAreEnabled)
{
    Toolbar bar;
    bar.addRecordFormButtons();
    bar.show();
    QSignalSpy spy(&bar, &Toolbar::buttonClicked);

    QTest::mouseClick(bar.button("save"), Qt::LeftButton);
    bar.setButtonEnabled("del", false);
    QTest::mouseClick(bar.button("del"), Qt::LeftButton);
    EXPECT_EQ(clicked(spy), QStringList{"save"});

    // Disabling the whole toolbar while an action runs keeps each button's own state.
    bar.setEnabled(false);
    // The toolbar is disabled but "save" keeps its own enabled flag, so the click adds no signal
    // and isButtonEnabled still says true.
    QTest::mouseClick(bar.button("save"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(bar.isButtonEnabled("save"));
    EXPECT_FALSE(bar.isButtonEnabled("del"));
    bar.setEnabled(true);
    QTest::mouseClick(bar.button("search"), Qt::LeftButton);
    // The spy keeps its earlier entries, so the list holds both accepted clicks; those on the
    // disabled "del" and the disabled toolbar left nothing.
    EXPECT_EQ(clicked(spy), (QStringList{"save", "search"}));
}

TEST(Toolbar, PressedStateIsSetByTheFormNotByClicks)
{
    Toolbar bar;
    bar.addRecordFormButtons();
    bar.show();

    bar.setPressedButton("edit");
    EXPECT_TRUE(bar.isButtonPressed("edit"));
    EXPECT_TRUE(bar.button("edit")->isChecked());

    // A click on another button neither presses it nor releases the mode's button.
    QTest::mouseClick(bar.button("save"), Qt::LeftButton);
    EXPECT_FALSE(bar.isButtonPressed("save"));
    EXPECT_FALSE(bar.button("save")->isChecked());
    // The button is already checked, and a click would toggle an ordinary checkable button off;
    // here it has to stay checked.
    QTest::mouseClick(bar.button("edit"), Qt::LeftButton);
    EXPECT_TRUE(bar.button("edit")->isChecked());

    // A handler that changes the mode on the click wins over the click itself.
    QObject::connect(&bar, &Toolbar::buttonClicked, &bar, [&bar](const QString &key) {
        if (key == QLatin1String("search"))
            bar.setPressedButton("search");
    });
    // The handler is connected only now, so the earlier clicks ran without it. Pressing "search"
    // from inside the signal also releases "edit": one button holds the mode at a time.
    QTest::mouseClick(bar.button("search"), Qt::LeftButton);
    EXPECT_TRUE(bar.button("search")->isChecked());
    EXPECT_FALSE(bar.button("edit")->isChecked());
    EXPECT_FALSE(bar.isButtonPressed("edit"));
}
