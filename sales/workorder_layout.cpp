#include "sales/workorder_layout.h"

#include "core/vb.h"

namespace workorders {

namespace {

const int kBase = 3;  // element of txt紙寬 and txt紙長 holding the base size

// The three rules on one working copy of the boxes. A write changes the box
// and runs the rules bound to it only when the text differs, as the screen's
// change handling does.
class Layout {
public:
    explicit Layout(const LayoutBoxes &boxes)
        : b_(boxes), add_(boxes.WorkOrderMode == QStringLiteral("新增"))
    {
    }

    void run(LayoutChange change)
    {
        switch (change) {
        case LayoutChange::DieLayout:
            dieLayout();
            break;
        case LayoutChange::DieLayoutAndLength:
            dieLayout();
            paperLength();
            break;
        case LayoutChange::Spares:
            paperLength();
            break;
        case LayoutChange::PrintRepeats:
            paperLength();
            if (add_)
                materialSizes();
            break;
        case LayoutChange::MaterialSizes:
            if (add_)
                materialSizes();
            break;
        }
    }

    // The boxes whose text now differs from what the screen holds.
    LayoutResult result(const LayoutBoxes &before) const
    {
        LayoutResult r;
        auto diff = [](const QString &was, const QString &now, std::optional<QString> &out) {
            if (now != was)
                out = now;
        };
        diff(before.txt跳距, b_.txt跳距, r.txt跳距);
        diff(before.txt印刷車數, b_.txt印刷車數, r.txt印刷車數);
        diff(before.txt模數, b_.txt模數, r.txt模數);
        for (std::size_t i = 0; i < r.txt紙寬.size(); ++i) {
            diff(before.txt紙寬[i], b_.txt紙寬[i], r.txt紙寬[i]);
            diff(before.txt紙長[i], b_.txt紙長[i], r.txt紙長[i]);
        }
        return r;
    }

private:
    // Dies per repeat; 0 when the counts give no repeat to divide by.
    double diesPerRepeat() const
    {
        const double n = vb::Val(b_.txt刀模數);
        const double j = vb::Val(b_.txt跳模數);
        if (n == 0 || j == 0)
            return 0;
        return vb::RoundHalfAway(j * n, 0);
    }

    void dieLayout()
    {
        if (b_.ShowingWorkOrder)
            return;
        const double m = diesPerRepeat();
        if (m == 0)
            return;
        const double n = vb::Val(b_.txt刀模數);
        const double j = vb::Val(b_.txt跳模數);
        const double across = vb::Val(b_.txt刀模尺寸[0]);
        const double along = vb::Val(b_.txt刀模尺寸[1]);
        const double gap = vb::Val(b_.txt刀距);
        const double rowGap = vb::Val(b_.txt上下模距);

        double width = vb::RoundHalfAway((n - 1) * (gap / 10) + (across / 10) * n + MachineMargin(b_.cbo機台), 1);
        const double repeats = vb::RoundHalfAway(vb::Val(b_.txt數量) / m, 0);
        if (width <= 5)
            width = 5;
        width = RoundUpToHalf(width);
        const double pitch = vb::RoundHalfAway(j * rowGap + j * along, 0);

        write(b_.txt跳距, vb::NumberText(pitch));
        if (add_ && write(b_.txt紙寬[kBase], vb::NumberText(width)))
            materialSizes();
        if (write(b_.txt印刷車數, vb::NumberText(repeats))) {
            paperLength();
            if (add_)
                materialSizes();
        }
        write(b_.txt模數, vb::NumberText(m));
    }

    void paperLength()
    {
        // Counts that give no repeat leave the length alone, as they leave
        // the repeats it is made from.
        if (b_.ShowingWorkOrder || diesPerRepeat() == 0)
            return;
        const double spares = RoundUpToHalf(vb::Val(b_.txt放數));
        const double repeats = vb::Val(b_.txt印刷車數);
        const double pitch = vb::Val(b_.txt跳距);
        const double length = RoundUpToHalf(vb::RoundHalfAway((spares + repeats) * (pitch / 10) / 10000, 1));
        if (add_ && write(b_.txt紙長[kBase], vb::NumberText(length)))
            materialSizes();
    }

    void materialSizes()
    {
        if (b_.ShowingWorkOrder)
            return;
        struct Row {
            const QString &material;
            int element;
            bool narrower;  // varnish and foil run half a centimetre inside the paper
        };
        const Row rows[] = {
            {b_.cbo用紙, 0, false},
            {b_.cbo用紙1, 4, false},
            {b_.cbo上光, 1, true},
            {b_.cbo燙金, 2, true},
        };
        // An empty base size stays empty in the rows rather than turning
        // into -0.5 and 0.
        const QString baseWidth = vb::Trim(b_.txt紙寬[kBase]);
        const QString baseLength = vb::Trim(b_.txt紙長[kBase]);
        for (const Row &row : rows) {
            QString width;
            QString length;
            if (!vb::Trim(row.material).isEmpty()) {
                width = baseWidth;
                if (row.narrower && !baseWidth.isEmpty())
                    width = vb::NumberText(vb::Val(baseWidth) - 0.5);
                if (!baseLength.isEmpty())
                    length = vb::NumberText(vb::Val(baseLength) * 100);
            }
            write(b_.txt紙寬[row.element], width);
            write(b_.txt紙長[row.element], length);
        }
    }

    // True when the box's text changed.
    static bool write(QString &box, const QString &text)
    {
        if (box == text)
            return false;
        box = text;
        return true;
    }

    LayoutBoxes b_;
    const bool add_;
};

}  // namespace

LayoutResult CalculateLayout(const LayoutBoxes &boxes, LayoutChange change)
{
    Layout layout(boxes);
    layout.run(change);
    return layout.result(boxes);
}

double RoundUpToHalf(double x)
{
    // The digits after the point count as one whole number, so 3.25 (25 > 5)
    // goes up to 4 while 3.05 (5) stops at 3.5; stored lengths follow this.
    // Read from the 15-digit text, binary noise is no fraction.
    const QString text = vb::NumberText(x);
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return x;
    const qlonglong fraction = text.mid(point + 1).toLongLong();
    if (fraction == 0)
        return x;
    return vb::Val(text.left(point)) + (fraction <= 5 ? 0.5 : 1);
}

double MachineMargin(const QString &machine)
{
    if (machine.contains(QStringLiteral("小台")) || machine.contains(QStringLiteral("180"))
        || machine.contains(QStringLiteral("１８０")))
        return 1;
    if (machine.contains(QStringLiteral("大台")) || machine.contains(QStringLiteral("270"))
        || machine.contains(QStringLiteral("２７０")))
        return 1.5;
    return 2;
}

}  // namespace workorders
