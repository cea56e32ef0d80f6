// The work-order layout as the screen runs it on every keystroke in the
// quantity box: a new order with all four materials, each quantity changing
// the print repeats, so every run goes through the whole cascade (layout,
// length, material rows), its changes written back as the screen would.

#include "bench/cases.h"

#include <stdexcept>

#include "sales/workorder_layout.h"

namespace bench {

namespace {

const int kKeystrokes = 100000;

void apply(workorders::LayoutBoxes &b, const workorders::LayoutResult &r)
{
    auto put = [](QString &box, const std::optional<QString> &text) {
        if (text)
            box = *text;
    };
    put(b.txt跳距, r.txt跳距);
    put(b.txt印刷車數, r.txt印刷車數);
    put(b.txt模數, r.txt模數);
    for (std::size_t i = 0; i < b.txt紙寬.size(); ++i) {
        put(b.txt紙寬[i], r.txt紙寬[i]);
        put(b.txt紙長[i], r.txt紙長[i]);
    }
}

}  // namespace

void benchWorkOrderLayout(const Context &c, std::vector<Row> &out)
{
    workorders::LayoutBoxes b;
    b.WorkOrderMode = QStringLiteral("新增");
    b.txt刀模尺寸 = {QStringLiteral("50"), QStringLiteral("30")};
    b.txt刀模數 = QStringLiteral("4");
    b.txt跳模數 = QStringLiteral("2");
    b.txt刀距 = QStringLiteral("3");
    b.txt上下模距 = QStringLiteral("3");
    b.cbo機台 = QStringLiteral("小台");
    b.txt放數 = QStringLiteral("20");
    b.cbo用紙 = QStringLiteral("銅版紙");
    b.cbo用紙1 = QStringLiteral("模造紙");
    b.cbo上光 = QStringLiteral("亮光");
    b.cbo燙金 = QStringLiteral("金");

    qint64 changed = 0;
    Sample s = timeRuns(c.runs, [&] {
        for (int i = 1; i <= kKeystrokes; ++i) {
            b.txt數量 = QString::number(i * 8);
            const workorders::LayoutResult r = workorders::CalculateLayout(b, workorders::LayoutChange::DieLayout);
            changed += r.txt印刷車數 ? 1 : 0;
            apply(b, r);
        }
    });
    if (changed == 0)
        throw std::runtime_error("the work-order layout changed nothing");
    Row r{QStringLiteral("work-order layout, 100,000 keystrokes in 數量"), kKeystrokes, s, {}, Budget::Absolute, 3000,
          {}};
    r.note = QStringLiteral("no database: 3 s for 100,000 is 30 µs a keystroke, a five-hundredth of a screen frame");
    out.push_back(r);
}

}  // namespace bench
