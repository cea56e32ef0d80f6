/*
 * Checks the arithmetic that turns dies, gaps, machine and quantity into a press layout, a base
 * material size and sizes for each chosen material. Tests of CalculateLayout fill a LayoutBoxes
 * with box texts, name the edited part with a LayoutChange and inspect the LayoutResult. That
 * result carries texts only for boxes that change, so written() joins them into one comparable
 * string. Results feed one another, from dies to repeats to base size to material rows, and the
 * tests enter at different points.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "sales/workorder_layout.h"

using workorders::CalculateLayout;
using workorders::LayoutBoxes;
using workorders::LayoutChange;
using workorders::LayoutResult;

namespace {

// In add mode a change runs through to the base size and the material rows. In edit mode a change
// of the dies stops at 跳距, 印刷車數 and 模數.
const QString kAdd = QStringLiteral("新增");
const QString kEdit = QStringLiteral("修改");

// The boxes the calculation changed: the layout, the base size, then each
// material's width and length ("txt跳距=66, txt紙寬3=22, txt紙寬0=22, ...").
std::string written(const LayoutResult &r)
{
    QStringList out;
    // An unset optional leaves its box alone, while a set but empty one empties it and prints as
    // "txt紙寬0=". Skipping empty texts here would hide that difference.
    auto add = [&out](const QString &name, const std::optional<QString> &text) {
        if (text)
            out << name + QLatin1Char('=') + *text;
    };
    add(QStringLiteral("txt跳距"), r.txt跳距);
    add(QStringLiteral("txt印刷車數"), r.txt印刷車數);
    add(QStringLiteral("txt模數"), r.txt模數);
    // Index 3 is the base size, 0 and 4 the papers, 1 the varnish and 2 the foil. Expectations
    // compare the whole string, so this order is part of them.
    for (int i : {3, 0, 4, 1, 2}) {
        add(QStringLiteral("txt紙寬%1").arg(i), r.txt紙寬[i]);
        add(QStringLiteral("txt紙長%1").arg(i), r.txt紙長[i]);
    }
    return out.join(QStringLiteral(", ")).toStdString();
}

// The shop's worked example: four dies of 50 x 30 mm across, two along, on
// the small machine, 10,000 labels with 20 spare repeats; nothing computed yet.
LayoutBoxes example(const QString &mode = kAdd)
{
    LayoutBoxes b;
    b.WorkOrderMode = mode;
    b.txt刀模尺寸 = {QStringLiteral("50"), QStringLiteral("30")};
    b.txt刀模數 = QStringLiteral("4");
    b.txt跳模數 = QStringLiteral("2");
    // Across, the gap counts only between dies: 4 x 50 + 3 x 3 = 209 mm. Along, it is added to
    // every die: 2 x (30 + 3) = 66.
    b.txt刀距 = QStringLiteral("3");
    b.txt上下模距 = QStringLiteral("3");
    b.cbo機台 = QStringLiteral("小台");
    b.txt數量 = QStringLiteral("10000");
    b.txt放數 = QStringLiteral("20");
    return b;
}

LayoutBoxes withAllMaterials(LayoutBoxes b)
{
    b.cbo用紙 = QStringLiteral("銅版紙");
    b.cbo用紙1 = QStringLiteral("模造紙");
    b.cbo上光 = QStringLiteral("亮光");
    b.cbo燙金 = QStringLiteral("金");
    return b;
}

// Eight dies per repeat turn 10,000 labels into 1250 repeats. The width is 20.9 cm plus a margin
// of 1, rounded up to 22. The length is (1250 + 20) x 66 mm = 83.82 m, which is 0.8382 hundreds of
// metres, rounded up to 1.
const std::string kExampleLayout = "txt跳距=66, txt印刷車數=1250, txt模數=8, txt紙寬3=22, txt紙長3=1";
// Varnish and foil are half a centimetre narrower than the base. The base length counts hundreds
// of metres, the rows metres.
const std::string kExampleRows = "txt紙寬0=22, txt紙長0=100, txt紙寬4=22, txt紙長4=100, "
                                 "txt紙寬1=21.5, txt紙長1=100, txt紙寬2=21.5, txt紙長2=100";

} // namespace

TEST(WorkOrderLayout, RoundUpToHalfReadsTheDigitsAfterThePointAsOneNumber)
{
    // The decimals are compared with 5 as a whole number: 1 to 5 gives the half, more gives the
    // next integer. So 3.05 reads 05 and becomes 3.5, while 3.25 reads 25 and becomes 4.
    const std::pair<double, double> cases[] = {
        {7.3, 7.5},  {7.5, 7.5},  {7.6, 8},     {5.1, 5.5}, {3, 3},      {0, 0},
        {3.25, 4},   {2.15, 3},   {3.05, 3.5},  {3.5, 3.5}, {3.75, 4},   {0.01, 0.5},
        {21.9, 22},  {1.005, 1.5}, {1.006, 2},
        {3.5000000000000004, 3.5},  // binary noise below 15 digits is no fraction
    };
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(workorders::RoundUpToHalf(x), expected) << x;
}

TEST(WorkOrderLayout, MachineMarginFromTheMachineText)
{
    // 小台 or 180 gives 1, 大台 or 270 gives 1.5, anything else 2. Full-width digits count like plain
    // ones, and the small machine wins when both match.
    const std::pair<const char *, double> cases[] = {
        {"小台", 1},   {"海德堡180", 1}, {"１８０型", 1}, {"大台", 1.5}, {"270", 1.5},
        {"２７０", 1.5}, {"", 2},         {"輪轉機", 2},  {"18", 2},     {"小台 270", 1},
    };
    for (const auto &[machine, margin] : cases)
        EXPECT_EQ(workorders::MachineMargin(QString::fromUtf8(machine)), margin) << machine;
}

TEST(WorkOrderLayout, TheWorkedExampleInAddModeFillsEveryChosenMaterial)
{
    EXPECT_EQ(written(CalculateLayout(example(), LayoutChange::DieLayoutAndLength)), kExampleLayout);
    EXPECT_EQ(written(CalculateLayout(withAllMaterials(example()), LayoutChange::DieLayoutAndLength)),
              kExampleLayout + ", " + kExampleRows);
    // A quantity typed last runs the die layout alone; the new repeats bring
    // the length with them.
    EXPECT_EQ(written(CalculateLayout(withAllMaterials(example()), LayoutChange::DieLayout)),
              kExampleLayout + ", " + kExampleRows);
}

TEST(WorkOrderLayout, OutsideAddModeOnlyTheRepeatsFollowTheDies)
{
    LayoutBoxes b = withAllMaterials(example(kEdit));
    b.txt紙寬 = {QStringLiteral("30"), QStringLiteral("29.5"), QString(), QStringLiteral("30"), QString()};
    b.txt紙長 = {QStringLiteral("300"), QStringLiteral("300"), QString(), QStringLiteral("3"), QString()};
    for (LayoutChange change : {LayoutChange::DieLayout, LayoutChange::DieLayoutAndLength})
        EXPECT_EQ(written(CalculateLayout(b, change)), "txt跳距=66, txt印刷車數=1250, txt模數=8");
    for (LayoutChange change : {LayoutChange::Spares, LayoutChange::PrintRepeats, LayoutChange::MaterialSizes})
        EXPECT_EQ(written(CalculateLayout(b, change)), "");
}

TEST(WorkOrderLayout, BaseWidthHasAMinimumOfFiveBeforeRoundingUp)
{
    // One die, no machine (margin 2): the width is the die's width + 2 cm.
    const std::pair<const char *, const char *> cases[] = {
        {"22", "5"},     // 4.2
        {"30", "5"},     // exactly 5
        {"31", "5.5"},   // 5.1
        {"52.5", "7.5"}, // 7.25, first rounded to 7.3
        {"40", "6"},
    };
    for (const auto &[die, width] : cases) {
        LayoutBoxes b = example();
        // A single die has no gap beside it, so 52.5 mm gives 5.25 + 2 = 7.25. Rounding to 7.3
        // first matters: its 3 leads to 7.5, where 25 would lead to 8.
        b.txt刀模數 = QStringLiteral("1");
        b.cbo機台.clear();
        b.txt刀模尺寸[0] = QString::fromUtf8(die);
        EXPECT_EQ(CalculateLayout(b, LayoutChange::DieLayout).txt紙寬[3], QString::fromUtf8(width)) << die;
    }
}

TEST(WorkOrderLayout, SpareRepeatsCountRoundedUpToAHalf)
{
    // A repeat of 100 m and no print repeats: the length is the spares.
    const std::pair<const char *, const char *> cases[] = {
        {"3.25", "4"}, {"3.05", "3.5"}, {"3", "3"}, {"3.6", "4"}, {"", "0"},
    };
    for (const auto &[spares, length] : cases) {
        LayoutBoxes b = example();
        b.cbo用紙 = QStringLiteral("銅版紙");
        // A change of the spares does not recompute the dies, so this 0 and the 100000 below
        // stand. 3.25 spares of 100 m are 3.25 hundreds of metres, which becomes 4, and the paper
        // row gets 400.
        b.txt印刷車數 = QStringLiteral("0");
        b.txt跳距 = QStringLiteral("100000");
        b.txt放數 = QString::fromUtf8(spares);
        const LayoutResult r = CalculateLayout(b, LayoutChange::Spares);
        EXPECT_EQ(r.txt紙長[3], QString::fromUtf8(length)) << spares;
        EXPECT_EQ(r.txt紙長[0], QString::number(QString::fromUtf8(length).toDouble() * 100)) << spares;
    }
}

TEST(WorkOrderLayout, NoDieCountsChangeNothingButTheMaterialRows)
{
    // An empty, zero or non-numeric count means no dies, and so does 0.4 x 1, which rounds to 0.
    const QString counts[][2] = {
        {QString(), QStringLiteral("2")},
        {QStringLiteral("4"), QStringLiteral("0")},
        {QStringLiteral("abc"), QStringLiteral("2")},
        // Counts whose product rounds to no die at all: nothing to divide by.
        {QStringLiteral("0.2"), QStringLiteral("1")},
        {QStringLiteral("0.4"), QStringLiteral("1")},
    };
    for (const auto &[across, along] : counts) {
        SCOPED_TRACE((across + QLatin1Char('x') + along).toStdString());
        LayoutBoxes b = withAllMaterials(example());
        b.txt刀模數 = across;
        b.txt跳模數 = along;
        b.txt紙寬[3] = QStringLiteral("22");
        b.txt紙長[3] = QStringLiteral("1");
        b.txt印刷車數 = QStringLiteral("1250");
        b.txt跳距 = QStringLiteral("66");
        // Without a die count these three stop before the material rows too, although a base size
        // of 22 by 1 is there to fill them from.
        for (LayoutChange change : {LayoutChange::DieLayout, LayoutChange::DieLayoutAndLength, LayoutChange::Spares})
            EXPECT_EQ(written(CalculateLayout(b, change)), "");
        for (LayoutChange change : {LayoutChange::PrintRepeats, LayoutChange::MaterialSizes})
            EXPECT_EQ(written(CalculateLayout(b, change)), kExampleRows);
    }
    // Half a die rounds up to one.
    LayoutBoxes b = example();
    b.txt刀模數 = QStringLiteral("0.5");
    b.txt跳模數 = QStringLiteral("1");
    EXPECT_EQ(CalculateLayout(b, LayoutChange::DieLayout).txt模數, QStringLiteral("1"));
}

TEST(WorkOrderLayout, MaterialRowsFollowTheBaseSize)
{
    struct Case {
        const char *width;
        const char *length;
        const char *rows;
    };
    // A missing width or length empties only its own half of the rows. Paper widths are trimmed
    // but not reformatted, so " 22.0 " becomes 22.0.
    const Case cases[] = {
        // An empty base size empties the rows rather than giving -0.5 and 0.
        {"", "", "txt紙寬0=, txt紙長0=, txt紙寬4=, txt紙長4=, txt紙寬1=, txt紙長1=, txt紙寬2=, txt紙長2="},
        {"", "1.5", "txt紙寬0=, txt紙長0=150, txt紙寬4=, txt紙長4=150, txt紙寬1=, txt紙長1=150, txt紙寬2=, txt紙長2=150"},
        {"22", "", "txt紙寬0=22, txt紙長0=, txt紙寬4=22, txt紙長4=, txt紙寬1=21.5, txt紙長1=, txt紙寬2=21.5, txt紙長2="},
        // Paper takes the width as typed; varnish and foil read it as a number.
        {" 22.0 ", "2", "txt紙寬0=22.0, txt紙長0=200, txt紙寬4=22.0, txt紙長4=200, "
                        "txt紙寬1=21.5, txt紙長1=200, txt紙寬2=21.5, txt紙長2=200"},
        {"21.5", "0.5", "txt紙寬0=21.5, txt紙長0=50, txt紙寬4=21.5, txt紙長4=50, "
                        "txt紙寬1=21, txt紙長1=50, txt紙寬2=21, txt紙長2=50"},
    };
    for (const Case &c : cases) {
        LayoutBoxes b = withAllMaterials(example());
        // The rows start at 9, which no case produces, so all eight boxes change and appear in the
        // string.
        b.txt紙寬 = {QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9"), QString::fromUtf8(c.width),
                    QStringLiteral("9")};
        b.txt紙長 = {QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("9"), QString::fromUtf8(c.length),
                    QStringLiteral("9")};
        EXPECT_EQ(written(CalculateLayout(b, LayoutChange::MaterialSizes)), c.rows) << c.width << "/" << c.length;
    }
}

TEST(WorkOrderLayout, AMaterialNotChosenHasItsSizesEmptiedEvenWhenTyped)
{
    LayoutBoxes b = example();
    b.cbo上光 = QStringLiteral("亮光");
    b.cbo燙金 = QStringLiteral("   ");
    b.txt紙寬 = {QStringLiteral("30"), QString(), QStringLiteral("28"), QStringLiteral("22"), QStringLiteral("30")};
    b.txt紙長 = {QStringLiteral("500"), QString(), QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("500")};
    EXPECT_EQ(written(CalculateLayout(b, LayoutChange::MaterialSizes)),
              "txt紙寬0=, txt紙長0=, txt紙寬4=, txt紙長4=, txt紙寬1=21.5, txt紙長1=100, txt紙寬2=, txt紙長2=");
}

TEST(WorkOrderLayout, OnlyABoxThatChangedSetsItsRulesOff)
{
    // The example already computed, then its base length typed over by hand.
    LayoutBoxes b = withAllMaterials(example());
    // All boxes hold computed values except the base length, 3 instead of 1, and the rows still
    // say 100. A rule that ran needlessly would therefore show up.
    b.txt跳距 = QStringLiteral("66");
    b.txt印刷車數 = QStringLiteral("1250");
    b.txt模數 = QStringLiteral("8");
    b.txt紙寬 = {QStringLiteral("22"), QStringLiteral("21.5"), QStringLiteral("21.5"), QStringLiteral("22"),
                QStringLiteral("22")};
    b.txt紙長 = {QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("3"),
                QStringLiteral("100")};

    // A quantity that keeps the repeats keeps the typed length too.
    b.txt數量 = QStringLiteral("10003");
    // 10,003 / 8 = 1250.375 still rounds to 1250, so nothing further down is recomputed.
    EXPECT_EQ(written(CalculateLayout(b, LayoutChange::DieLayout)), "");
    // One that changes them brings a new length, and the rows follow it.
    b.txt數量 = QStringLiteral("20000");
    // 2520 repeats of 66 mm are 166.32 m, rounded up to 2. The widths come out unchanged and are
    // left out.
    EXPECT_EQ(written(CalculateLayout(b, LayoutChange::DieLayout)),
              "txt印刷車數=2500, txt紙長3=2, txt紙長0=200, txt紙長4=200, txt紙長1=200, txt紙長2=200");
    // A wider gap changes the width alone; the rows take the whole base size.
    b.txt數量 = QStringLiteral("10000");
    b.txt刀距 = QStringLiteral("10");
    // Three gaps of 10 make 230 mm, so 23 + 1 = 24. The typed length of 3 survives and gives the
    // rows 300.
    EXPECT_EQ(written(CalculateLayout(b, LayoutChange::DieLayout)),
              "txt紙寬3=24, txt紙寬0=24, txt紙長0=300, txt紙寬4=24, txt紙長4=300, "
              "txt紙寬1=23.5, txt紙長1=300, txt紙寬2=23.5, txt紙長2=300");
}

TEST(WorkOrderLayout, NoQuantityGivesNoRepeatsAndALengthOfTheSparesAlone)
{
    LayoutBoxes b = example();
    b.txt數量.clear();
    b.txt放數 = QStringLiteral("200");
    const LayoutResult r = CalculateLayout(b, LayoutChange::DieLayoutAndLength);
    EXPECT_EQ(r.txt印刷車數, QStringLiteral("0"));
    EXPECT_EQ(r.txt紙長[3], QStringLiteral("0.5"));  // 200 x 6.6 cm = 13.2 m
}

TEST(WorkOrderLayout, NothingRunsWhileAStoredOrderIsShown)
{
    LayoutBoxes b = withAllMaterials(example());
    // The flag outranks the mode: the same boxes without it would produce the full example.
    b.ShowingWorkOrder = true;
    for (LayoutChange change : {LayoutChange::DieLayout, LayoutChange::DieLayoutAndLength, LayoutChange::Spares,
                                LayoutChange::PrintRepeats, LayoutChange::MaterialSizes})
        EXPECT_EQ(written(CalculateLayout(b, change)), "");
}
