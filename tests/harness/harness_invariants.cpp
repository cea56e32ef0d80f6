// What every round of every step leaves true, whatever the documents were:
// one table of rules, each a query listing the rows that break it.

#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "tests/harness/harness_support.h"

namespace harness {

namespace {

// The settled amount of each note against what the stored write-off lines
// naming it apply (本次沖帳 + 折讓金額, as the write-off store adds them),
// compared at four decimals; a note no line names holds exactly 0.
QString settledRule(const QString &notes, const QString &key, const QString &settled, const QString &lines)
{
    // The multi-argument arg() fills every %1 to %4 in one pass, so the key column must have the
    // same name in the note table and the line table. Lines are grouped on the trimmed, lower-case
    // number, so lines naming N1 and n1 add up to one amount. The left join keeps notes that no
    // line names, and their null count selects the exact test: a stray 1e-9 there is a breach,
    // while 0.1 + 0.2 against a stored 0.3 passes after rounding.
    return QStringLiteral(
               "with applied as (select lower(trim(%2)) as note, count(*) as n, "
               "coalesce(sum(coalesce(本次沖帳, 0) + coalesce(折讓金額, 0)), 0) as amount from %4 "
               "group by lower(trim(%2))) "
               "select d.%2, coalesce(d.%3, 0), coalesce(a.amount, 0), coalesce(a.n, 0) "
               "from %1 d left join applied a on lower(d.%2) = a.note "
               "where case when a.n is null then coalesce(d.%3, 0) <> 0 "
               "else round(coalesce(d.%3, 0), 4) <> round(a.amount, 4) end")
        .arg(notes, key, settled, lines);
}

} // namespace

// The order is part of the contract: harness_invariants_test.cpp picks its expected rule by
// zero-based place, so a rule inserted in the middle shifts those numbers, while one appended does
// not. The table is built on the first call, and the reference stays valid afterwards.
const std::vector<Invariant> &invariants()
{
    // The first rule wraps its select so that the outer where can compare the two computed
    // columns; coalesce turns both into '' for a note with no valid invoice, which therefore
    // passes. The last rule compares two truth values: a purchase line receiving 1.5 and then 2,
    // the second closing it, has closing 1 and received 3.5, so it must hold 'Y' and 3.5.
    static const std::vector<Invariant> rules = {
        {"note not naming its highest valid invoice (note, names, highest)",
         QStringLiteral("select note, names, highest from (select d.送貨單號 as note, coalesce(d.發票號碼, '') as names, "
                        "coalesce((select max(i.發票號碼) from 發票列印作業 i "
                        "where i.送貨單號 = d.送貨單號 and i.作廢 = 'N'), '') as highest from 送貨資料 d) as n "
                        "where names <> highest")},
        {"invoice naming a missing note (invoice, note)",
         QStringLiteral("select i.發票號碼, i.送貨單號 from 發票列印作業 i where trim(coalesce(i.送貨單號, '')) <> '' "
                        "and not exists (select 1 from 送貨資料 d where d.送貨單號 = trim(i.送貨單號))")},
        {"material receipt line naming a missing purchase line (receipt, line, order, 採購序)",
         QStringLiteral("select l.入庫單號, l.序, h.採購單號, l.採購序 from 物料入庫明細 l "
                        "join 物料入庫資料 h on h.入庫單號 = l.入庫單號 "
                        "where trim(coalesce(h.採購單號, '')) <> '' and coalesce(l.採購序, 0) <> 0 "
                        "and not exists (select 1 from 採購明細資料 p where p.採購單號 = h.採購單號 and p.序 = l.採購序)")},
        {"已收金額 not the sum of its write-off lines (note, 已收金額, lines' sum, lines)",
         settledRule(QStringLiteral("送貨資料"), QStringLiteral("送貨單號"), QStringLiteral("已收金額"),
                     QStringLiteral("收款銷帳明細"))},
        {"已付金額 not the sum of its write-off lines (receipt, 已付金額, lines' sum, lines)",
         settledRule(QStringLiteral("物料入庫資料"), QStringLiteral("入庫單號"), QStringLiteral("已付金額"),
                     QStringLiteral("付款銷帳明細"))},
        {"delivery line without its note (note, 序)",
         QStringLiteral("select 送貨單號, 序 from 送貨明細資料 where 送貨單號 not in (select 送貨單號 from 送貨資料)")},
        {"invoice line without its invoice (invoice, 序)",
         QStringLiteral("select 發票號碼, 序 from 發票明細 where 發票號碼 not in (select 發票號碼 from 發票列印作業)")},
        {"receipt write-off line without its document (document, 序)",
         QStringLiteral("select 銷帳單號, 序 from 收款銷帳明細 where 銷帳單號 not in (select 銷帳單號 from 收款銷帳資料)")},
        {"payment write-off line without its document (document, 序)",
         QStringLiteral("select 付款單號, 序 from 付款銷帳明細 where 付款單號 not in (select 付款單號 from 付款銷帳資料)")},
        // A purchase line is closed while a stored receipt line naming it
        // closes it, and has received what those lines received; a line no
        // receipt names is open with nothing received.
        {"purchase line's 入清 or 已入數量 not what the receipt lines naming it make (order, 序, 入清, 已入數量, "
         "closing lines, received)",
         QStringLiteral("select p.採購單號, p.序, coalesce(p.入清, ''), coalesce(p.已入數量, 0), coalesce(r.closing, 0), "
                        "coalesce(r.received, 0) from 採購明細資料 p left join ("
                        "select h.採購單號 as po, d.採購序 as seq, "
                        "sum(case when trim(d.入清) = 'Y' then 1 else 0 end) as closing, "
                        "sum(coalesce(d.數量, 0)) as received from 物料入庫明細 d "
                        "join 物料入庫資料 h on h.入庫單號 = d.入庫單號 group by h.採購單號, d.採購序) r "
                        "on r.po = p.採購單號 and r.seq = p.序 "
                        "where (coalesce(p.入清, '') = 'Y') <> (coalesce(r.closing, 0) > 0) "
                        "or round(coalesce(p.已入數量, 0), 4) <> round(coalesce(r.received, 0), 4)")},
    };
    return rules;
}

// An empty list means that every rule holds. Breaches come in table order, one string for each
// offending row.
QStringList invariantBreaches(db::Connection &c)
{
    QStringList out;
    for (const Invariant &rule : invariants()) {
        // Any row returned counts as a breach, so a rule's query must select offenders only.
        const RowArray rows = c.select(rule.sql);
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList values;
            // The column comes first in text(), then the row.
            for (int col = 0; col < rows.columnCount(); ++col)
                values << rows.text(col, r);
            // The rule's text leads the message because the tests recognise a breach by that
            // prefix. It is read as UTF-8 since it contains Chinese column names.
            out << QString::fromUtf8(rule.what) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
    }
    return out;
}

// ADD_FAILURE is not fatal, so all breaches are reported and the caller carries on; the kill test
// looks for such failures itself after each kill.
void checkInvariants(db::Connection &c)
{
    for (const QString &breach : invariantBreaches(c))
        ADD_FAILURE() << breach.toStdString();
}

// For callers with no connection at hand; this one lasts only for the call.
void checkInvariants()
{
    db::Connection c;
    checkInvariants(c);
}

} // namespace harness
