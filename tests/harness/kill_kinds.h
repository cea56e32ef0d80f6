#pragma once
// The documents the kill run saves, edits, renumbers and deletes, and where
// the child marks each save on the rows it writes: the child marks through
// this table and the kill test checks through it, so after a kill the rows
// alone tell which save a document holds and whether every line and side
// record under its number is of that save. A new kind of document is one
// entry here and its saves in the child.
//
// Each save carries a tag (one per document, kept through its edits and
// renumberings) and a stamp (one per save). The child logs
// "<letter> <tag> <stamp> <detail> <number>" before a save or delete
// (letter in lower case) and again once it is done (upper case); <detail>
// is "delete" for a delete, else what the stored rows must say of the
// save: its header table's detail where it names one, else the counts of
// its counted line tables, '/' between.

#include <QString>
#include <QStringList>

#include <vector>

namespace harness {

// Where a document keeps the marks of its save.
enum class Marks {
    Columns,    // three header columns: tag, stamp and "n=<count>[/<count>…]", one count per counted line table
    Remark,     // one header column: "<tag> <stamp>"
    FirstLine,  // nothing on the header: every line carries tag and stamp, their number is the count
};

// A header table of the kind; a kind may keep its documents in several
// (a register row in its party's, a receipt or issue in its own).
struct KillHeader {
    QString table;
    QString key;
    // What the log's detail says of a save stored here when the table alone
    // tells it (the party, 入庫 or 出庫); empty: the line counts tell it.
    QString detail = {};
};

// Rows under a document's number in another table, its key column named as
// the header's.
struct KillLines {
    enum Shape {
        Counted,    // the lines of the save, as many as the marks count
        OneRow,     // one side record per document, carrying the stamp
        Uncounted,  // lines the marks leave alone: none may be under a number no document of the kind has
    };
    QString table;
    Shape shape = Counted;
    QString rows = {};      // which of its rows are the kill run's (a condition; empty: all)
    QString sequence = {};  // the line number column, the sheet's order
    bool renumbered = true; // numbered 1..n at each save (false: kept lines keep theirs)
    QString tag = {};       // the columns carrying the tag, "i/<count>" and the stamp (empty: not marked)
    QString place = {};
    QString stamp = {};
};

struct KillKind {
    const char *what;  // as messages name it
    char letter;       // of its log lines
    std::vector<KillHeader> headers;
    QString rows;      // which header rows are the kill run's (a condition; empty: all)
    Marks marks;
    QString tag = {};  // Columns: the tag, stamp and count columns; Remark: `tag` holds both
    QString stamp = {};
    QString counts = {};
    std::vector<KillLines> lines = {};

    // The first line table, which a Document keeps in `lines`; the others
    // are its side lines and rows under their tables' names.
    bool isMain(const KillLines &l) const { return &l == &lines.front(); }
};

inline const QString kDeleted = QStringLiteral("delete");

inline const std::vector<KillKind> &killKinds()
{
    static const std::vector<KillKind> kinds = {
        {"quotation", 'q', {{QStringLiteral("報價資料"), QStringLiteral("報價單號")}}, QStringLiteral("備註 like 'n=%'"),
         Marks::Columns, QStringLiteral("品名"), QStringLiteral("聯絡人"), QStringLiteral("備註"),
         {{QStringLiteral("報價明細"), KillLines::Counted, {}, QStringLiteral("序"), true, QStringLiteral("項目"),
           QStringLiteral("規格"), QStringLiteral("備註")}}},
        {"work order", 'w', {{QStringLiteral("訂單資料"), QStringLiteral("工單單號")}}, QStringLiteral("備註2 like 'n=%'"),
         Marks::Columns, QStringLiteral("品名"), QStringLiteral("備註1"), QStringLiteral("備註2"),
         {{QStringLiteral("訂單加工"), KillLines::Counted, {}, QStringLiteral("序"), true, QStringLiteral("內容"),
           QStringLiteral("廠商簡稱"), QStringLiteral("廠商代號")},
          {QStringLiteral("訂單採購"), KillLines::Counted, {}, QStringLiteral("序"), true, QStringLiteral("產品名稱"),
           QStringLiteral("成品尺寸"), QStringLiteral("備註")},
          {QStringLiteral("訂單資料1"), KillLines::OneRow, {}, {}, false, {}, {}, QStringLiteral("開單")},
          {QStringLiteral("訂單另計"), KillLines::OneRow, {}, {}, false, {}, {}, QStringLiteral("其他1")},
          {QStringLiteral("訂單外發"), KillLines::OneRow, {}, {}, false, {}, {}, QStringLiteral("紙張尺寸")}}},
        // The several-invoice issue's notes ("e…") are checked on their own.
        {"delivery note", 'd', {{QStringLiteral("送貨資料"), QStringLiteral("送貨單號")}}, QStringLiteral("備註3 like 'n=%'"),
         Marks::Columns, QStringLiteral("備註1"), QStringLiteral("備註2"), QStringLiteral("備註3"),
         {{QStringLiteral("送貨明細資料"), KillLines::Counted, QStringLiteral("送貨單號 not like 'e%'"), QStringLiteral("序")}}},
        {"invoice", 'v', {{QStringLiteral("發票列印作業"), QStringLiteral("發票號碼")}}, QStringLiteral("備註3 like 'n=%'"),
         Marks::Columns, QStringLiteral("備註1"), QStringLiteral("備註2"), QStringLiteral("備註3"),
         {{QStringLiteral("發票明細"), KillLines::Counted, QStringLiteral("發票品名 like 'v%'"), QStringLiteral("序"), true,
           QStringLiteral("發票品名"), {}, QStringLiteral("品名代號")}}},
        // Kept lines keep their 序: the sheet's order is that of "i/<count>".
        {"purchase order", 'p', {{QStringLiteral("採購資料"), QStringLiteral("採購單號")}},
         QStringLiteral("傳真號碼 like 'n=%'"), Marks::Columns, QStringLiteral("發票號碼"), QStringLiteral("聯絡電話"),
         QStringLiteral("傳真號碼"),
         {{QStringLiteral("採購明細資料"), KillLines::Counted, QStringLiteral("物料代號 = 'PO'"), QStringLiteral("序"), false,
           QStringLiteral("物料名稱"), QStringLiteral("規格"), QStringLiteral("備註")}}},
        {"indirect document", 'i', {{QStringLiteral("間接費用資料"), QStringLiteral("單號")}}, {}, Marks::FirstLine, {}, {}, {},
         {{QStringLiteral("間接費用明細"), KillLines::Counted, {}, QStringLiteral("序"), true, QStringLiteral("科目"),
           QStringLiteral("經辦"), QStringLiteral("說明")}}},
        {"register row", 'c',
         {{QStringLiteral("客戶發票登錄"), QStringLiteral("發票號碼"), QStringLiteral("客戶")},
          {QStringLiteral("廠商發票登錄"), QStringLiteral("發票號碼"), QStringLiteral("廠商")}},
         QStringLiteral("說明 like 'c%'"), Marks::Remark, QStringLiteral("說明")},
        {"finished goods", 'g',
         {{QStringLiteral("產品入庫資料"), QStringLiteral("入庫單號"), QStringLiteral("入庫")},
          {QStringLiteral("產品出庫資料"), QStringLiteral("出庫單號"), QStringLiteral("出庫")}},
         QStringLiteral("備註 like 'g%'"), Marks::Remark, QStringLiteral("備註")},
        {"material receipt", 'a', {{QStringLiteral("物料入庫資料"), QStringLiteral("入庫單號")}}, QStringLiteral("備註 like 'a%'"),
         Marks::Remark, QStringLiteral("備註"), {}, {},
         {{QStringLiteral("物料入庫明細"), KillLines::Uncounted, QStringLiteral("物料代號 like 'R%'")}}},
        {"material issue", 'b', {{QStringLiteral("物料出庫資料"), QStringLiteral("出庫單號")}}, QStringLiteral("備註 like 'b%'"),
         Marks::Remark, QStringLiteral("備註"), {}, {},
         {{QStringLiteral("物料出庫明細"), KillLines::Uncounted, QStringLiteral("物料代號 like 'R%'")}}},
    };
    return kinds;
}

inline const KillKind *killKind(QChar letter)
{
    for (const KillKind &k : killKinds())
        if (QChar(QLatin1Char(k.letter)) == letter.toLower())
            return &k;
    return nullptr;
}

inline const KillHeader *killHeader(const KillKind &kind, const QString &table)
{
    for (const KillHeader &h : kind.headers)
        if (h.table == table)
            return &h;
    return nullptr;
}

// The condition `rows` as a where clause, empty when it takes every row.
inline QString whereOf(const QString &rows) { return rows.isEmpty() ? QString() : QStringLiteral(" where ") + rows; }

} // namespace harness
