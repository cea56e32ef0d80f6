#pragma once
// The die and paper layout of the work-order screen without widgets: from the
// die sizes and counts, the machine and the quantity it proposes the repeat
// length (跳距), the dies per repeat (模數), the print repeats (印刷車數), the
// base paper width and length, and copies the base size into the rows of the
// materials the order uses. The screen copies its boxes into LayoutBoxes,
// names the box that changed, and writes back every box the result holds.
//
// The screen's boxes re-run these rules when code writes them; the result is
// the end of that whole cascade, so the screen writes it back without setting
// its own layout handlers off again (the order amount still follows a new
// txt印刷車數).

#include <QString>

#include <array>
#include <optional>

namespace workorders {

// The boxes the layout reads, as their texts; a number is read as the
// system reads a box (the leading number, 0 when there is none).
struct LayoutBoxes {
    QString WorkOrderMode;           // "新增" proposes the paper sizes
    bool ShowingWorkOrder = false;   // a stored order being shown: nothing runs
    std::array<QString, 2> txt刀模尺寸;  // die size across (0) and along (1) the web, mm
    QString txt刀模數;    // dies side by side across the web
    QString txt跳模數;    // dies one behind the other along the web
    QString txt刀距;      // gap between dies across, mm
    QString txt上下模距;  // gap between dies along, mm
    QString cbo機台;      // the machine's text
    QString txt數量;      // ordered quantity
    QString txt放數;      // spare repeats
    QString txt模數;      // dies per repeat
    QString txt印刷車數;  // print repeats
    QString txt跳距;      // repeat length, mm
    // Element 3 is the base size (width in cm, length in hundreds of metres);
    // 0, 4, 1 and 2 belong to cbo用紙, cbo用紙1, cbo上光 and cbo燙金 (cm, m).
    std::array<QString, 5> txt紙寬;
    std::array<QString, 5> txt紙長;
    QString cbo用紙;
    QString cbo用紙1;
    QString cbo上光;
    QString cbo燙金;
};

// The boxes the layout writes: the new text of each box it changes, none for
// a box that keeps its text.
struct LayoutResult {
    std::optional<QString> txt跳距;
    std::optional<QString> txt印刷車數;
    std::optional<QString> txt模數;
    std::array<std::optional<QString>, 5> txt紙寬;
    std::array<std::optional<QString>, 5> txt紙長;
};

// The box whose change runs the layout; the boxes with the same rules share
// one value.
enum class LayoutChange {
    DieLayout,           // txt數量, txt刀模數, txt刀距; a choice in cbo機台
    DieLayoutAndLength,  // txt刀模尺寸 (0, 1), txt跳模數, txt上下模距
    Spares,              // txt放數
    PrintRepeats,        // txt印刷車數
    MaterialSizes,       // a choice in cbo用紙, cbo用紙1, cbo上光, cbo燙金; txt紙寬 or txt紙長 element 3
};

// Runs the rules of the changed box and everything their writes set off.
LayoutResult CalculateLayout(const LayoutBoxes &boxes, LayoutChange change);

// x raised to a half: the digits after the point, read as one whole number,
// add 0.5 when at most 5 and 1 otherwise (7.3 → 7.5, 3.05 → 3.5, 3.25 → 4,
// 2.15 → 3); a whole number stays.
double RoundUpToHalf(double x);

// The width the machine needs beside the dies, cm: 1 for the small machine
// (小台, 180), 1.5 for the large one (大台, 270), else 2.
double MachineMargin(const QString &machine);

}  // namespace workorders
