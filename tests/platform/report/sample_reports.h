/*
 * Builds customer rows in memory and a report that lays them out, for use as test data. The row
 * helpers produce a named-column array, which the report copies at construction and hands over
 * when its initialize handler runs. Fixed labels and positions are set once in the constructor,
 * while the company name, date, page number and row count are written by format handlers, which
 * share two counters on the report object.
 */
#pragma once
// A roster layout in the shape the customer rosters use: a header block
// without grouping column repeated on every page, one line per row, and a
// footer with the count printed once after the last row.

#include <QString>

#include "platform/db/rowarray.h"
#include "platform/report/report.h"

namespace sample {

// A row array with named columns, rows given as texts.
inline RowArray rows(const QStringList &columns, const std::vector<QStringList> &values)
{
    // The width comes from the column names, so each inner list should hold one text per column,
    // in the same order; lengths are not compared here.
    RowArray a(columns.size(), 0);
    a.columns = columns;
    for (const QStringList &r : values) {
        std::vector<QVariant> v;
        for (const QString &t : r)
            v.emplace_back(t);
        a.appendRow(v);
    }
    return a;
}

// n customers C001... with a Chinese name each.
inline RowArray customers(int n)
{
    std::vector<QStringList> v;
    // Three digits is a minimum width: 7 gives C007 and 1000 gives C1000. With n at zero the loop
    // adds nothing and only the column names remain.
    for (int i = 1; i <= n; ++i)
        v.push_back({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("大發貼紙印刷有限公司%1").arg(i)});
    // The detail fields of the roster name these same columns, so a rename must be made in both
    // places.
    return rows({QStringLiteral("客戶代號"), QStringLiteral("客戶全銜")}, v);
}

class Roster : public report::Report {
public:
    int pageCounter = 0;
    int rowCounter = 0;

    explicit Roster(const RowArray &data)
    {
        using namespace report;
        // The array is captured by value, so the caller's may go away first; this is captured as a
        // pointer, so the report must outlive its handlers and stay in place.
        onInitialize = [this, data] { setRows(data); };
        onReportStart = [this] {
            setPage(1, 1, 400, 500, 400, 1000);
            pageCounter = 0;
        };

        Group &g = addGroup();
        g.header.height = 2085;
        g.header.repeatOnEveryPage = true;
        g.footer.height = 435;
        addField(g.header, "fld公司名稱", "", 90, 0, 10710, 540, kai(20));
        addLabel(g.header, "lbl標題", "客戶名冊資料表", 3870, 540, 3150, 540, kai(18));
        addLabel(g.header, "lbl印表日期", "印表日期：", 90, 1440, 1080, 270);
        addField(g.header, "fld日期", "", 1170, 1440, 990, 270);
        addLabel(g.header, "lbl頁次", "頁　　次：", 9000, 1440, 1080, 270);
        addField(g.header, "fld頁次", "", 10080, 1440, 720, 270);
        addLine(g.header, "line1", 90, 1710, 10800, 1710);
        addLabel(g.header, "lbl客戶代號", "客戶代號", 90, 1785, 990, 270);
        addLabel(g.header, "lbl客戶名稱", "客　　戶　　名　　稱", 1080, 1785, 3240, 270);
        addLine(g.header, "line2", 90, 2070, 10800, 2070);
        // Counts before writing, so after the reset to 0 at report start the first header shows 1.
        g.header.onFormat = [this](Section &) {
            ++pageCounter;
            control("fld公司名稱").text = QStringLiteral("大發貼紙印刷有限公司");
            control("fld日期").text = QStringLiteral("113/5/3");
            control("fld頁次").text = QString::number(pageCounter);
        };

        addField(detail(), "fld客戶代號", "客戶代號", 90, 60, 990, 270);
        addField(detail(), "fld客戶全銜", "客戶全銜", 1080, 60, 3240, 270);
        addLine(detail(), "lineD", 90, 360, 10800, 360);
        detail().height = 375;
        // Counts formatting calls, not rows of the data; the group footer prints whatever total
        // has been reached when it is formatted.
        detail().onFormat = [this](Section &) { ++rowCounter; };

        addLine(g.footer, "lineF", 90, 360, 10800, 360);
        addLabel(g.footer, "lbl合計", "合　　計：", 90, 60, 1080, 270);
        addField(g.footer, "fld筆數", "", 1170, 60, 540, 270);
        addLabel(g.footer, "lbl件", "件", 1710, 60, 360, 270);
        g.footer.onFormat = [this](Section &) { control("fld筆數").text = QString::number(rowCounter); };

        pageFooter().height = 300;
        addPageNumber(pageFooter(), "fldPage", 9000, 0, 600, 270).align = Align::Right;
        addPageCount(pageFooter(), "fldPages", 9700, 0, 600, 270);
    }
};

} // namespace sample
