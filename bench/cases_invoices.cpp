// Uniform invoices: the proposal of a new invoice's number in the shop's
// last period, the form's moves in the order of date, time and number over
// every invoice, and the saves (new under its proposal, edit) of an invoice
// of four lines with its delivery note's link.

#include "bench/cases.h"

#include "core/record_form.h"
#include "invoices/invoice_numbers.h"
#include "invoices/invoice_store.h"
#include "platform/db/db.h"

namespace bench {

namespace {

const QString kCaption = QStringLiteral("發票列印作業");
// A move, and the proposal a new invoice waits for.
constexpr double kMoveMs = 16;

using Statements = std::vector<std::pair<QString, QVariantList>>;

// The baseline's version of a save: the header row, the lines, then the note's link, six
// statements for four lines. The number comes in as an argument and replaces the document's own,
// so the same document can be written under a number of the baseline's choosing.
Statements rawInvoice(const Document &doc, const QString &number, const QString &note)
{
    Statements st;
    // Columns, marks and values grow in step, one of each per header column, so the bound values
    // line up with the column list. A column the document lacks is bound as QString().
    QStringList cols = invoices::headerColumns(), marks;
    QVariantList values;
    for (const QString &col : cols) {
        marks << QStringLiteral("?");
        values << (col == invoices::kNumber ? QVariant(number) : doc.header.value(col, QString()));
    }
    st.push_back({QStringLiteral("insert into \"發票列印作業\" (%1) values (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values});
    // Lines are numbered from 1 in document order: four lines get 序 1 to 4.
    int seq = 0;
    for (const QVariantMap &l : doc.lines)
        st.push_back({QStringLiteral("insert into \"發票明細\" (品名代號, 發票品名, 數量, 單價, 金額, 序, 發票號碼) values (?,?,?,?,?,?,?)"),
                      {l.value(QStringLiteral("品名代號")), l.value(QStringLiteral("發票品名")), l.value(QStringLiteral("數量")),
                       l.value(QStringLiteral("單價")), l.value(QStringLiteral("金額")), ++seq, number}});
    st.push_back({QStringLiteral("update \"送貨資料\" set 發票號碼 = ? where 送貨單號 = ?"), {number, note}});
    return st;
}

// Removes the lines, then the header, of one baseline invoice. The note's 發票號碼 is left as
// rawInvoice set it, so the caller has to put that back itself.
Statements rawDrop(const QString &number)
{
    return {{QStringLiteral("delete from \"發票明細\" where 發票號碼 = ?"), {number}},
            {QStringLiteral("delete from \"發票列印作業\" where 發票號碼 = ?"), {number}}};
}

}  // namespace

// Adds one row for the proposal, three for the moves and two for the saves, or nothing when there
// is no invoice. The newest invoice supplies both the period and the header that the saved
// document starts from. The saves write to a real delivery note, so its link is read before them
// and restored as the last step.
void benchInvoices(const Context &c, std::vector<Row> &out)
{
    const qint64 all = db::scalar(QStringLiteral("select count(*) from 發票列印作業")).toLongLong();
    const RowArray newest = db::select(QStringLiteral(
        "select 發票號碼, 發票月份, 送貨單號, 客戶代號 from 發票列印作業 order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1"));
    if (all == 0 || newest.rowCount() == 0)
        return;
    // Cells are addressed column first, then row: (1, 0) is 發票月份 of the single row.
    const QString period = newest(1, 0).toString();

    // The proposal: the period's newest invoice, its runs, the numbers in use.
    Sample proposed = timeRuns(c.runs, [&] { invoices::ProposeNumber(period); });
    // Proposed once more, untimed, because the baseline needs the number as the upper end of its
    // range; the period's lowest run start is the lower end.
    const QString number = invoices::ProposeNumber(period).number;
    const QString start = db::scalar(QStringLiteral("select min(發票號碼) from 發票月份資料 where 發票月份 = ?"), {period}).toString();
    Sample proposedRaw = timeRuns(c.runs, [&] {
        rawSelect(c.dbFile, QStringLiteral("select 發票號碼, 建檔日期 from \"發票列印作業\" where 發票月份 = ? "
                                           "order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1"),
                  {period});
        rawSelect(c.dbFile, QStringLiteral("select trim(發票號碼) from \"發票月份資料\" where 發票月份 = ? order by 發票號碼"), {period});
        rawSelect(c.dbFile, QStringLiteral("select 發票號碼 from \"發票列印作業\" where 發票號碼 between ? and ?"), {start, number});
    });
    out.push_back({kCaption + QStringLiteral(" proposal (the period's newest, its runs)"), 1, proposed, proposedRaw,
                   Budget::Absolute, kMoveMs, {}});

    // The moves over every invoice, from the middle of the order.
    const QString middle =
        db::scalar(QStringLiteral("select 發票號碼 from 發票列印作業 order by 建檔日期, 建檔時間, 發票號碼 limit 1 offset ?"),
                   {all / 2})
            .toString();
    // With 9 invoices the offset is 4, so the middle is the fifth, with four on either side. Its
    // date, time and number are read here in the order the comparisons below bind them.
    const RowArray place =
        db::select(QStringLiteral("select 建檔日期, 建檔時間, 發票號碼 from 發票列印作業 where 發票號碼 = ?"), {middle});
    const QVariantList at{place(0, 0), place(1, 0), place(2, 0)};
    struct Move {
        QString word, raw;
    };
    // The three columns compare as one key: date first, then time, then number. The previous move
    // turns both the comparison and the sort round; sorted ascending, limit 1 would give the very
    // first invoice instead of the nearest one before.
    const Move moves[] = {
        {kMoveNext, QStringLiteral("select 發票號碼 from \"發票列印作業\" where (建檔日期, 建檔時間, 發票號碼) > (?, ?, ?) "
                                   "order by 建檔日期, 建檔時間, 發票號碼 limit 1")},
        {kMovePrevious, QStringLiteral("select 發票號碼 from \"發票列印作業\" where (建檔日期, 建檔時間, 發票號碼) < (?, ?, ?) "
                                       "order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1")},
        {kMoveLast, QStringLiteral("select 發票號碼 from \"發票列印作業\" order by 建檔日期 desc, 建檔時間 desc, 發票號碼 desc limit 1")},
    };
    for (const Move &m : moves) {
        // Only next and previous start from a place. The last move's statement has no marks, so it
        // gets an empty parameter list.
        const bool steps = m.word == kMoveNext || m.word == kMovePrevious;
        Sample ours = timeRuns(c.runs, [&] { invoices::store().move(m.word, middle); });
        Sample raw = timeRuns(c.runs, [&] {
            // The program's move is given only a number, so the baseline also pays for looking up
            // that invoice's place. The result is not used; the values bound next were read
            // beforehand.
            if (steps)
                rawSelect(c.dbFile, QStringLiteral("select 建檔日期, 建檔時間, 發票號碼 from \"發票列印作業\" where 發票號碼 = ?"),
                          {middle});
            rawSelect(c.dbFile, m.raw, steps ? at : QVariantList());
        });
        out.push_back({kCaption + QStringLiteral(" move %1 (date, time, number order)").arg(m.word), all, ours, raw,
                       Budget::Absolute, kMoveMs, {}});
    }

    // Saves of four lines for the newest note no valid invoice names (a note
    // takes one): new under the proposal (deleted again untimed), then edited.
    const RowArray open = db::select(QStringLiteral("select 送貨單號, 客戶代號 from 送貨資料 d where not exists (select 1 "
                                                    "from 發票列印作業 i where i.送貨單號 = d.送貨單號 and i.作廢 = 'N') "
                                                    "order by 送貨單號 desc limit 1"));
    const QString note = open.rowCount() > 0 ? open(0, 0).toString() : QString();
    // Kept before any save changes it, for the restore at the end.
    const QVariant noteNumber = db::scalar(QStringLiteral("select 發票號碼 from 送貨資料 where 送貨單號 = ?"), {note});
    // Header fields not set below keep the newest invoice's values. That invoice may be void or
    // belong to another customer, hence the N and the customer taken from the note.
    Document doc = *invoices::store().read(newest(0, 0).toString());
    doc.header[invoices::kPeriod] = period;
    doc.header[invoices::kVoid] = QStringLiteral("N");
    doc.header[QStringLiteral("統一編號")] = QStringLiteral("12345678");
    doc.header[invoices::kDelivery] = note;
    if (open.rowCount() > 0)
        doc.header[QStringLiteral("客戶代號")] = open(1, 0);
    doc.lines.clear();
    // Each line's amount agrees with its quantity and price: 500 × 2.5 = 1250.
    for (int i = 0; i < 4; ++i)
        doc.lines << QVariantMap{{QStringLiteral("品名代號"), QStringLiteral("P%1").arg(i)},
                                 {QStringLiteral("發票品名"), QStringLiteral("貼紙%1").arg(i)},
                                 {QStringLiteral("數量"), 500.0},
                                 {QStringLiteral("單價"), 2.5},
                                 {QStringLiteral("金額"), 1250.0}};
    Sample added;
    for (int i = 0; i < c.runs; ++i) {
        // The proposal has its own row above, so it is made before the clock starts. Removal goes
        // by the number the save returned.
        doc.header[invoices::kNumber] = invoices::ProposeNumber(period).number;
        const double t0 = now();
        const QString saved = invoices::save(doc, SaveRequest::forNew(true));
        added.ms.push_back(now() - t0);
        invoices::remove(saved);
    }
    Sample addedRaw;
    for (int i = 0; i < c.runs; ++i) {
        // Each run has its own key, run 3 being RW00000003. The statements are built before the
        // clock starts, so only the write is timed.
        const QString raw = QStringLiteral("RW%1").arg(i, 8, 10, QLatin1Char('0'));
        const Statements st = rawInvoice(doc, raw, note);
        const double t0 = now();
        rawWrite(c.dbFile, st);
        addedRaw.ms.push_back(now() - t0);
        rawWrite(c.dbFile, rawDrop(raw));
    }
    out.push_back({kCaption + QStringLiteral(" save (new, 4 lines, the note's link)"), 4, added, addedRaw,
                   Budget::Absolute, kSaveMs, {}});

    doc.header[invoices::kNumber] = invoices::ProposeNumber(period).number;
    const QString saved = invoices::save(doc, SaveRequest::forNew(true));
    ScreenEdit screen(*invoices::store().read(saved));
    // The quantity goes 401, 402 and so on, so each run saves a value that differs from the one
    // before.
    int run = 0;
    Sample edit = timeRuns(c.runs, [&] {
        doc.lines[0][QStringLiteral("數量")] = 400 + ++run;
        invoices::save(doc, screen.request(saved));
    });
    // Deletes and inserts go in one batch of eight statements, so it can repeat under the same
    // number: each run clears the rows the previous one left. Built after the timed edits, it
    // carries their last quantity.
    Statements st = rawDrop(QStringLiteral("RWE"));
    for (const auto &s : rawInvoice(doc, QStringLiteral("RWE"), note))
        st.push_back(s);
    out.push_back({kCaption + QStringLiteral(" save (edit, 4 lines rewritten, the note's link)"), 4, edit,
                   timeRuns(c.runs, [&] { rawWrite(c.dbFile, st); }), Budget::Absolute, kSaveMs, {}});
    // The last baseline run leaves its rows behind, so they are dropped here.
    rawWrite(c.dbFile, rawDrop(QStringLiteral("RWE")));
    invoices::remove(saved);
    // The baseline writes pointed the note at their own numbers and rawDrop does not undo that, so
    // the link read at the start goes back after the last of them.
    rawWrite(c.dbFile, {{QStringLiteral("update \"送貨資料\" set 發票號碼 = ? where 送貨單號 = ?"), {noteNumber, note}}});
}

}  // namespace bench
