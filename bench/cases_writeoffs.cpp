// The receipt and payment write-offs: per side the query list (default
// condition), the open items of the party with the most, the picker of
// parties with open items, a save of 30 lines (new and edited) and the two
// lists over the shop's last year.

#include "bench/cases.h"

#include <QDate>

#include <memory>

#include "accounts/writeoff_pickers.h"
#include "accounts/writeoff_reports.h"
#include "accounts/writeoff_store.h"
#include "core/roc_dates.h"
#include "platform/db/db.h"
#include "platform/listgrid/listgrid.h"

namespace bench {

namespace {

using writeoffs::Side;
using Statements = std::vector<std::pair<QString, QVariantList>>;

// A save of the document as plain statements: header, lines, and each
// note's settled amount moved.
Statements rawSave(Side side, const Document &doc, const QString &number)
{
    const writeoffs::Names &n = writeoffs::names(side);
    Statements st;
    QStringList marks;
    QVariantList hv;
    for (const QString &col : writeoffs::headerColumns(side)) {
        marks << QStringLiteral("?");
        // A value the document leaves out goes in as Null: '' is no number on the server.
        hv << (col == n.key ? QVariant(number) : doc.header.value(col));
    }
    st.push_back({QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(n.table, writeoffs::headerColumns(side).join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  hv});
    int seq = 0;
    for (const QVariantMap &l : doc.lines) {
        QVariantList p;
        for (const QString &col : writeoffs::lineColumns(side))
            p << l.value(col);
        p << ++seq << number;
        st.push_back({QStringLiteral("insert into %1 (%2, 序, %3) values (?,?,?,?,?,?,?,?,?,?,?,?)")
                          .arg(n.lineTable, writeoffs::lineColumns(side).join(QLatin1Char(',')), n.key),
                      p});
        st.push_back({QStringLiteral("update %1 set %2 = %2 + 1 where %3 = ?").arg(n.settledTable, n.settled, n.noteKey),
                      {l.value(n.noteKey)}});
    }
    return st;
}

// The stored document taken back: header and lines deleted, each note's
// settled amount moved back.
Statements rawUndo(Side side, const Document &doc, const QString &number)
{
    const writeoffs::Names &n = writeoffs::names(side);
    Statements drop;
    drop.push_back({QStringLiteral("delete from %1 where %2 = ?").arg(n.table, n.key), {number}});
    drop.push_back({QStringLiteral("delete from %1 where %2 = ?").arg(n.lineTable, n.key), {number}});
    for (const QVariantMap &l : doc.lines)
        drop.push_back({QStringLiteral("update %1 set %2 = %2 - 1 where %3 = ?").arg(n.settledTable, n.settled, n.noteKey),
                        {l.value(n.noteKey)}});
    return drop;
}

void benchSide(const Context &c, std::vector<Row> &out, Side side)
{
    const writeoffs::Names &n = writeoffs::names(side);
    // The party with the most open items.
    const RowArray top = db::select(QStringLiteral("select %1, count(*) from %2 where %3 <> 0 group by %1 "
                                                   "order by count(*) desc limit 1")
                                        .arg(n.partyKey, n.openView, n.viewOpen));
    if (top.rowCount() == 0)
        return;
    const QString party = top.text(0, 0);

    ListGrid grid;
    grid.resize(1000, 600);
    const QString newest = db::scalar(QStringLiteral("select max(日期) from %1").arg(n.table)).toString();
    if (newest.size() == 7)
        setTodayForTests(QDate(newest.left(3).toInt() + 1911, newest.mid(3, 2).toInt(), newest.mid(5, 2).toInt()));
    const db::Statement q = writeoffs::queryStatement(side, 0, QString(), RocDaysAgo60().left(5) + QStringLiteral("01"),
                                                      MonthEndRoc());
    queryListRows(c, out, &grid, n.caption + QStringLiteral(" query list, default condition"), q,
                  writeoffs::kQueryWidths);
    const PickerDefinition parties = OpenPartyPickerDefinition(side);
    const db::Statement everyone = asPickerLists(OpenPartyPickerSearches(side, QString()).front(), parties);
    queryListRows(c, out, &grid, parties.formName + QStringLiteral(" list"), everyone, parties.columnWidthsTwips);

    // The open items as the month's confirm button loads them.
    RowArray items;
    Sample load = timeRuns(c.runs, [&] { items = writeoffs::openItems(side, party, QString()); });
    // Raw runs the very statement the form runs.
    const db::Statement itemsSt = writeoffs::openItemsStatement(side, party, QString());
    out.push_back({n.caption + QStringLiteral(" open items of one party"), items.rowCount(), load,
                   timeRuns(c.runs, [&] { rawSelect(c.dbFile, itemsSt.sql, itemsSt.params); }), Budget::Absolute,
                   kFirstScreenMs, {}});

    // A save of 30 lines over the party's notes, new and edited; a note
    // takes no more than is open on it, so the notes have room for the runs.
    const RowArray notes = db::select(QStringLiteral("select %1 from %2 where %3 = ? and %4 >= 100 "
                                                     "order by %1 desc limit 30")
                                          .arg(n.noteKey, n.openView, n.partyKey, n.viewOpen),
                                      {party});
    if (notes.rowCount() == 0) {
        setTodayForTests(QDate());
        return;
    }
    Document doc;
    doc.header = {{n.partyKey, party}, {QStringLiteral("日期"), TodayRoc()}, {QStringLiteral("支票金額"), 30.0}};
    for (int i = 0; i < 30; ++i)
        doc.lines << QVariantMap{{n.noteKey, notes.text(0, i % notes.rowCount())},
                                 {QStringLiteral("本次沖帳"), 1.0},
                                 {QStringLiteral("折讓金額"), 0.0}};
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        doc.header[n.key] = QStringLiteral("BENCH%1").arg(i);
        const double t0 = now();
        writeoffs::save(side, doc, SaveRequest::forNew());
        added.ms.push_back(now() - t0);
        writeoffs::store(side).remove(doc.header[n.key].toString());
    }
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        const QString number = QStringLiteral("RAW%1").arg(i);
        const Statements st = rawSave(side, doc, number);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, rawUndo(side, doc, number));
    }
    out.push_back({n.caption + QStringLiteral(" save (new, 30 lines)"), 30, added, addedRaw, Budget::Absolute, kSaveMs,
                   {}});
    doc.header[n.key] = QStringLiteral("BENCHE");
    writeoffs::save(side, doc, SaveRequest::forNew());
    Document edited = *writeoffs::read(side, QStringLiteral("BENCHE"));
    ScreenEdit screen(edited);
    int run = 0;
    const Sample edit = timeRuns(c.runs, [&] {
        edited.lines[0][QStringLiteral("本次沖帳")] = 2 + ++run;
        writeoffs::save(side, edited, screen.request(QStringLiteral("BENCHE")));
    });
    writeoffs::store(side).remove(QStringLiteral("BENCHE"));
    // The floor: the stored document taken back and written again in one transaction.
    rawWrite(c.dbFile, rawSave(side, doc, QStringLiteral("RAWE")));
    Statements again = rawUndo(side, doc, QStringLiteral("RAWE"));
    for (auto &st : rawSave(side, doc, QStringLiteral("RAWE")))
        again.push_back(std::move(st));
    out.push_back({n.caption + QStringLiteral(" save (edit, 30 lines undone and applied again)"), 30, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, again); }), Budget::Absolute, kSaveMs, {}});
    rawWrite(c.dbFile, rawUndo(side, doc, QStringLiteral("RAWE")));
    for (Row *r : {&out[out.size() - 2], &out.back()})
        if (!r->met())
            r->note = r->operation + QStringLiteral(": each line reads its note's open item and moves its settled "
                                                    "amount inside the transaction");

    // The two lists over the last year, every party.
    const QString from = TodayRoc().left(3).toInt() > 1
                             ? QStringLiteral("%1").arg(TodayRoc().left(3).toInt() - 1, 3, 10, QLatin1Char('0')) + TodayRoc().mid(3)
                             : QString();
    for (const bool unapplied : {false, true}) {
        const db::Statement st = writeoffs::listStatement(side, unapplied, from, TodayRoc(), QString());
        WriteOffListChoice choice{unapplied, from, TodayRoc()};
        roster(c, out, n.dateWord + (unapplied ? QStringLiteral("未銷明細表") : QStringLiteral("銷帳明細表")) +
                           QStringLiteral(" (一年)"),
               [=] { return std::make_unique<WriteOffListReport>(side, choice, db::select(st.sql, st.params)); }, st.sql,
               st.params);
    }
    setTodayForTests(QDate());
}

}  // namespace

void benchWriteOffs(const Context &c, std::vector<Row> &out)
{
    benchSide(c, out, Side::Receivable);
    benchSide(c, out, Side::Payable);
}

}  // namespace bench
