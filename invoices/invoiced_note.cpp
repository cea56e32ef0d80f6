/*
 * Turns the amounts and lines of delivery notes into lists of texts that can be compared for
 * equality. The shape names the tables and columns once, and the query and the reading loops are
 * both built from it, so a column added there enters the comparison without further change. A
 * note's list holds its header values first, then one text per line in 序 order.
 */
#include "invoices/invoiced_note.h"

#include "core/document_store.h"

namespace invoices {

// Built on the first call and shared afterwards. The second column list of each part marks the
// columns that are compared as numbers.
const recordcheck::Shape &invoicedNoteShape()
{
    static const recordcheck::Shape shape = [] {
        using docstore::columnList;
        const QString note = QStringLiteral("送貨單號");
        recordcheck::Shape s;
        s.header = {QStringLiteral("送貨資料"), note, columnList("合計 稅額 總計"), columnList("合計 稅額 總計")};
        s.lines = recordcheck::Part{QStringLiteral("送貨明細資料"), note,
                                    columnList("工單單號 印件代號 印件名稱 數量 單位 備品 單價 小計 送清 另計工單單號 另計序"),
                                    columnList("數量 備品 單價 小計 另計序"), QStringLiteral("序")};
        return s;
    }();
    return shape;
}

QHash<QString, QStringList> invoicedNoteContents(db::Connection &c, const QStringList &notes)
{
    const recordcheck::Shape &shape = invoicedNoteShape();
    const recordcheck::Part &lines = *shape.lines;
    const auto quoted = [](const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); };
    // The reading loops go by position: the two keys at 0 and 1, the three header values at 2 to
    // 4, the line values from 5. Any change in this order has to be made there too.
    QStringList cols{QStringLiteral("h.") + quoted(shape.header.keyColumn), QStringLiteral("l.") + quoted(lines.keyColumn)};
    for (const QString &col : shape.header.columns)
        cols << QStringLiteral("h.") + quoted(col);
    for (const QString &col : lines.columns)
        cols << QStringLiteral("l.") + quoted(col);
    // The key compares without regard to case; a few statements for the lot.
    const auto folded = [](const QString &n) { return n.trimmed().toLower(); };
    QHash<QString, QStringList> stored;
    // 450 notes take three statements, of 200, 200 and 50; an empty list runs none.
    const qsizetype perStatement = 200;
    for (qsizetype first = 0; first < notes.size(); first += perStatement) {
        QVariantList params;
        QStringList marks;
        for (const QString &n : notes.mid(first, perStatement)) {
            params << n.trimmed();
            marks << QStringLiteral("?");
        }
        const RowArray r = c.select(
            QStringLiteral("select %1 from %2 h left join %3 l on l.%4 = h.%5 where h.%5 in (%6) order by h.%5, l.%7")
                .arg(cols.join(QLatin1Char(',')), quoted(shape.header.table), quoted(lines.table), quoted(lines.keyColumn),
                     quoted(shape.header.keyColumn), marks.join(QLatin1Char(',')), quoted(lines.sequenceColumn)),
            params);
        for (int i = 0; i < r.rowCount(); ++i) {
            // The join repeats the header on each line's row, so its values are taken just while
            // the list is still empty. A note with two lines ends with five entries.
            QStringList &content = stored[folded(r(0, i).toString())];
            int at = 2;
            if (content.isEmpty())
                for (const QString &col : shape.header.columns)
                    content << recordcheck::comparedForm(r(at++, i), shape.header.numericColumns.contains(col));
            if (r(1, i).isNull())
                continue;  // a note without lines
            // Set anew because the header loop moves `at` on the note's first row alone.
            at = 2 + int(shape.header.columns.size());
            QStringList line;
            for (const QString &col : lines.columns)
                line << recordcheck::comparedForm(r(at++, i), lines.numericColumns.contains(col));
            // The separator keeps the column borders visible: without it, "1" and "23" would equal
            // "12" and "3".
            content << line.join(QChar(0x1f));
        }
    }
    QHash<QString, QStringList> out;
    // Results are keyed by the number as the caller wrote it, so two spellings of one note both
    // find its content; a note not stored gets no entry.
    for (const QString &n : notes)
        if (const auto it = stored.constFind(folded(n)); it != stored.cend())
            out.insert(n, *it);
    return out;
}

}  // namespace invoices
