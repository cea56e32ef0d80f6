#include "accounts/writeoff_store.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <functional>

#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace writeoffs {

using docstore::columnList;
using docstore::storableText;

namespace {

QString q(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

Names makeNames(Side side)
{
    Names n;
    if (side == Side::Receivable) {
        n.form = QStringLiteral("frm收款銷帳作業");
        n.caption = QStringLiteral("收款銷帳作業");
        n.table = QStringLiteral("收款銷帳資料");
        n.lineTable = QStringLiteral("收款銷帳明細");
        n.key = QStringLiteral("銷帳單號");
        n.partyTable = QStringLiteral("客戶資料");
        n.partyKey = QStringLiteral("客戶代號");
        n.partyName = QStringLiteral("客戶簡稱");
        n.partyWord = QStringLiteral("客戶");
        n.bank = QStringLiteral("入帳銀行");
        n.month = QStringLiteral("請款年月");
        n.unapplied = QStringLiteral("收款未銷");
        n.stillOpen = QStringLiteral("總未收款");
        n.noteKey = QStringLiteral("送貨單號");
        n.due = QStringLiteral("應收金額");
        n.settled = QStringLiteral("已收金額");
        n.open = QStringLiteral("未收金額");
        n.settledTable = QStringLiteral("送貨資料");
        n.openView = QStringLiteral("送貨未銷明細");
        n.viewDue = QStringLiteral("應收金額");
        n.viewOpen = QStringLiteral("未收金額");
        n.listView = QStringLiteral("收款銷帳明細表");
        n.dateWord = QStringLiteral("收款");
        n.lookUpTitle = QStringLiteral("依客戶代號取得客戶資料錯誤");
        n.openItemsTitle = QStringLiteral("依客戶與請款年月取得未銷帳明細資料錯誤");
        n.vanishedNote = QStringLiteral("送貨單號「%1」已不存在, 此筆沖帳無法儲存!");
        n.staleLine = QStringLiteral("第%1項送貨單「%2」已被其他沖帳資料沖銷, 請重新載入!");
        n.pastSettled = QStringLiteral("第%1項本次沖帳加折讓金額超過送貨單「%2」的未收金額%3, 無法儲存!");
    } else {
        n.form = QStringLiteral("frm付款銷帳作業");
        n.caption = QStringLiteral("付款銷帳作業");
        n.table = QStringLiteral("付款銷帳資料");
        n.lineTable = QStringLiteral("付款銷帳明細");
        n.key = QStringLiteral("付款單號");
        n.partyTable = QStringLiteral("廠商資料");
        n.partyKey = QStringLiteral("廠商代號");
        n.partyName = QStringLiteral("廠商簡稱");
        n.partyWord = QStringLiteral("廠商");
        n.bank = QStringLiteral("付款銀行");
        n.month = QStringLiteral("付款年月");
        n.unapplied = QStringLiteral("付款未銷");
        n.stillOpen = QStringLiteral("總未付款");
        n.noteKey = QStringLiteral("入庫單號");
        n.due = QStringLiteral("應付金額");
        n.settled = QStringLiteral("已付金額");
        n.open = QStringLiteral("未付金額");
        n.settledTable = QStringLiteral("物料入庫資料");
        n.openView = QStringLiteral("採購未付明細");
        n.viewDue = QStringLiteral("總計");
        n.viewOpen = QStringLiteral("未付金額");
        n.listView = QStringLiteral("付款銷帳明細表");
        n.dateWord = QStringLiteral("付款");
        n.lookUpTitle = QStringLiteral("依廠商代號取得廠商資料錯誤");
        n.openItemsTitle = QStringLiteral("依廠商與付款年月取得未銷帳明細資料錯誤");
        n.vanishedNote = QStringLiteral("入庫單號「%1」已不存在, 此筆沖帳無法儲存!");
        n.staleLine = QStringLiteral("第%1項入庫單「%2」已被其他沖帳資料沖銷, 請重新載入!");
        n.pastSettled = QStringLiteral("第%1項本次沖帳加折讓金額超過入庫單「%2」的未付金額%3, 無法儲存!");
    }
    n.blankKeyMessage = QStringLiteral("「%1」欄位不可為空白!").arg(n.key);
    n.blankMessage = QStringLiteral("「%1」、「日期」欄位不可為空白!").arg(n.partyWord);
    n.duplicateMessage = n.key + QStringLiteral("重複!");
    n.numberingTitle = QStringLiteral("取得%1流水號錯誤").arg(n.key);
    n.newestTitle = QStringLiteral("取得所有%1錯誤").arg(n.key);
    n.showMessage = QStringLiteral("依%1顯示資料發生錯誤!").arg(n.key);
    n.renameQuestion = QStringLiteral("確定修改%1?").arg(n.key);
    return n;
}

// Money to four decimals, so sums of amounts with cents settle at exactly 0.
double money(double x) { return vb::RoundHalfAway(x, 4); }

const QString kApplied = QStringLiteral("本次沖帳");
const QString kDiscount = QStringLiteral("折讓金額");

struct StoredLine {
    int seq;
    QString note;
    double due, applied, discount;
};

QList<StoredLine> storedLines(db::Connection &c, const Names &n, const QString &number)
{
    QList<StoredLine> out;
    const RowArray r = c.select(QStringLiteral("select 序, trim(%1), coalesce(%2, 0), coalesce(本次沖帳, 0), "
                                               "coalesce(折讓金額, 0) from %3 where %4 = ? order by 序")
                                    .arg(q(n.noteKey), q(n.due), q(n.lineTable), q(n.key)),
                                {number});
    for (int i = 0; i < r.rowCount(); ++i)
        out << StoredLine{r(0, i).toInt(), r(1, i).toString(), r(2, i).toDouble(), r(3, i).toDouble(), r(4, i).toDouble()};
    return out;
}

// A statement for many notes or lines takes at most this many (each
// statement costs a round trip on a server, a line each would be dozens).
constexpr int kPerStatement = 200;

QString marks(qsizetype count)
{
    QStringList out;
    for (qsizetype i = 0; i < count; ++i)
        out << QStringLiteral("?");
    return out.join(QLatin1Char(','));
}

// Adds each amount to its note's settled amount; amounts for one note go in
// together.
void moveSettled(db::Connection &c, const Names &n, const QList<std::pair<QString, double>> &moves)
{
    QStringList notes;
    QHash<QString, std::pair<QString, double>> byKey;
    for (const auto &[note, by] : moves) {
        const QString key = NoCaseKey(note);
        if (!byKey.contains(key)) {
            notes << key;
            byKey.insert(key, {note, 0.0});
        }
        byKey[key].second += by;
    }
    for (qsizetype first = 0; first < notes.size(); first += kPerStatement) {
        const QStringList part = notes.mid(first, kPerStatement);
        QString cases;
        QVariantList params, in;
        for (const QString &key : part) {
            cases += QStringLiteral(" when ? then cast(? as numeric)");
            params << byKey[key].first << money(byKey[key].second);
            in << byKey[key].first;
        }
        // An empty settled amount counts as 0 and is written (Mend 31).
        c.execute(QStringLiteral("update %1 set %2 = round(coalesce(%2, 0) + case %3%4 else 0 end, 4) where %3 in (%5)")
                      .arg(q(n.settledTable), q(n.settled), q(n.noteKey), cases, marks(part.size())),
                  params + in);
    }
}

// The stored document's applications taken back out of its notes, each
// line's from the note it names as stored.
void undoApplied(Side side, db::Connection &c, const QString &number)
{
    const Names &n = names(side);
    QList<std::pair<QString, double>> moves;
    for (const StoredLine &l : storedLines(c, n, number))
        if (!l.note.isEmpty() && money(l.applied + l.discount) != 0)
            moves.push_back({l.note, -(l.applied + l.discount)});
    moveSettled(c, n, moves);
}

// A note's amount due and what is settled on it now; none when the note
// is gone. A note the open-items query does not list keeps the amount due
// its line was stored with.
struct NoteState {
    double due, settled;
};

// The states of several notes, read a few statements for all of them.
struct NoteStates {
    QHash<QString, NoteState> listed;  // the open-items query's, by NoCaseKey
    QHash<QString, double> settled;    // settled amounts of notes it does not list
    std::optional<NoteState> of(const QString &note, double lineDue) const
    {
        const QString key = NoCaseKey(note);
        if (const auto it = listed.constFind(key); it != listed.cend())
            return *it;
        if (const auto it = settled.constFind(key); it != settled.cend())
            return NoteState{money(lineDue), *it};
        return std::nullopt;
    }
};

// `unlisted`: also the settled amounts of the notes the open-items query
// does not list.
NoteStates noteStates(db::Connection &c, const Names &n, const QStringList &notes, bool unlisted = true)
{
    NoteStates out;
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &note : notes)
        if (!seen.contains(NoCaseKey(note))) {
            seen.insert(NoCaseKey(note));
            distinct << note;
        }
    const auto eachPart = [&](const QStringList &all, const std::function<void(const RowArray &)> &take,
                              const QString &sql) {
        for (qsizetype first = 0; first < all.size(); first += kPerStatement) {
            const QStringList part = all.mid(first, kPerStatement);
            QVariantList params;
            for (const QString &note : part)
                params << note;
            take(c.select(sql.arg(marks(part.size())), params));
        }
    };
    eachPart(distinct,
             [&](const RowArray &r) {
                 for (int i = 0; i < r.rowCount(); ++i)
                     if (!out.listed.contains(NoCaseKey(r(0, i).toString())))
                         out.listed.insert(NoCaseKey(r(0, i).toString()),
                                           NoteState{money(r(1, i).toDouble()), money(r(2, i).toDouble())});
             },
             QStringLiteral("select %1, coalesce(%2, 0), coalesce(%3, 0) from %4 where %1 in (%5)")
                 .arg(q(n.noteKey), q(n.viewDue), q(n.settled), q(n.openView), QStringLiteral("%1")));
    if (!unlisted)
        return out;
    QStringList rest;
    for (const QString &note : distinct)
        if (!out.listed.contains(NoCaseKey(note)))
            rest << note;
    eachPart(rest,
             [&](const RowArray &r) {
                 for (int i = 0; i < r.rowCount(); ++i)
                     if (!out.settled.contains(NoCaseKey(r(0, i).toString())))
                         out.settled.insert(NoCaseKey(r(0, i).toString()), money(r(1, i).toDouble()));
             },
             QStringLiteral("select %1, coalesce(%2, 0) from %3 where %1 in (%4)")
                 .arg(q(n.noteKey), q(n.settled), q(n.settledTable), QStringLiteral("%1")));
    return out;
}

// The note states the check before a save read, kept for the same save's
// applying: nothing between the two moves a note's settled amount (the
// lines are written, the notes are not), so a second read would find the
// same and cost the server a round trip or two. Per thread, as each
// thread's saves run on a connection of its own.
struct CheckedStates {
    Side side = Side::Receivable;
    bool valid = false;
    NoteStates states;
};
thread_local CheckedStates t_checked;

// Runs after the stored document was taken back, so the notes hold what the
// other documents apply. A line applying money is refused when its note's
// settlement is no longer what the screen showed (another workstation wrote
// it off meanwhile), or when it takes the note past settled: beyond what is
// open, or below it for a note open by a negative amount.
void checkLines(Side side, db::Connection &c, const Document &doc)
{
    const Names &n = names(side);
    QHash<QString, double> earlier;  // what earlier lines of the document apply to a note
    QStringList notes;
    for (const QVariantMap &line : doc.lines)
        notes << line.value(n.noteKey).toString();
    t_checked.valid = false;
    const NoteStates states = noteStates(c, n, notes);
    t_checked = {side, true, states};
    int row = 0;
    for (const QVariantMap &line : doc.lines) {
        ++row;
        const QString note = line.value(n.noteKey).toString();
        const std::optional<NoteState> state = states.of(note, line.value(n.due).toDouble());
        if (!state)
            continue;  // refused when the lines are applied, naming the note
        const double now = money(line.value(kApplied).toDouble() + line.value(kDiscount).toDouble());
        if (now == 0)
            continue;
        if (line.contains(kShownSettled) && money(line.value(kShownSettled).toDouble()) != state->settled)
            throw LineRefused(n.staleLine.arg(row).arg(note), row, true);
        const QString key = NoCaseKey(note);
        const double open = money(state->due - state->settled - earlier.value(key));
        if (open >= 0 ? now > open : now < open)
            throw LineRefused(n.pastSettled.arg(row).arg(note, vb::NumberText(open)), row, false);
        earlier[key] += now;
    }
}

// The document as just stored: each line's amounts from its note as it
// stands without this document, the applications added to the notes, and
// the header's 總未收款 from the lines. A line whose note is gone refuses
// the save.
void applyStored(Side side, db::Connection &c, const QString &number)
{
    const Names &n = names(side);
    const QList<StoredLine> lines = storedLines(c, n, number);
    QStringList notes;
    bool checked = t_checked.valid && t_checked.side == side;
    for (const StoredLine &l : lines) {
        notes << l.note;
        const QString key = NoCaseKey(l.note);
        checked = checked && (t_checked.states.listed.contains(key) || t_checked.states.settled.contains(key));
    }
    const NoteStates states = checked ? std::move(t_checked.states) : noteStates(c, n, notes);
    t_checked.valid = false;
    double stillOpen = 0;
    // Each line's amounts by its 序, written a statement for many lines.
    QString dueCases, settledCases, openCases;
    QVariantList dueParams, settledParams, openParams, seqs;
    const auto writeLines = [&] {
        if (seqs.isEmpty())
            return;
        c.execute(QStringLiteral("update %1 set %2 = case 序%5 else %2 end, %3 = case 序%6 else %3 end, %4 = case 序%7 else %4 end, "
                                 "原資料 = 'Y', 原本次沖帳 = 本次沖帳, 原折讓金額 = 折讓金額 where %8 = ? and 序 in (%9)")
                      .arg(q(n.lineTable), q(n.due), q(n.settled), q(n.open), dueCases, settledCases, openCases, q(n.key),
                           marks(seqs.size())),
                  dueParams + settledParams + openParams + QVariantList{number} + seqs);
        dueCases.clear(), settledCases.clear(), openCases.clear();
        dueParams.clear(), settledParams.clear(), openParams.clear(), seqs.clear();
    };
    QList<std::pair<QString, double>> moves;
    for (const StoredLine &l : lines) {
        const std::optional<NoteState> note = states.of(l.note, l.due);
        if (!note)
            throw DbError(n.vanishedNote.arg(l.note));
        // Undo ran before: the note holds what the other documents applied.
        const double open = money(note->due - note->settled);
        const QString when = QStringLiteral(" when ? then cast(? as numeric)");
        dueCases += when, settledCases += when, openCases += when;
        dueParams << l.seq << note->due;
        settledParams << l.seq << note->settled;
        openParams << l.seq << open;
        seqs << l.seq;
        if (seqs.size() == kPerStatement / 2)
            writeLines();
        stillOpen += open - l.applied - l.discount;
        if (money(l.applied + l.discount) != 0)
            moves.push_back({l.note, l.applied + l.discount});
    }
    writeLines();
    moveSettled(c, n, moves);
    c.execute(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(q(n.table), q(n.stillOpen), q(n.key)),
              {money(stillOpen), number});
}

DocumentStoreSpec makeSpec(Side side)
{
    const Names &n = names(side);
    DocumentStoreSpec s;
    s.table = n.table;
    s.keyColumn = n.key;
    s.columns = headerColumns(side);
    s.numericColumns = {QStringLiteral("支票金額"), QStringLiteral("現金"), QStringLiteral("合計"), n.unapplied,
                        n.stillOpen};
    s.requiredColumns = {{n.partyKey, n.blankMessage}, {QStringLiteral("日期"), n.blankMessage}};
    s.dateColumns = {{QStringLiteral("日期"), kDateMessage}, {QStringLiteral("到期日"), kDueDateMessage}};
    s.dateColumn = QStringLiteral("日期");
    s.lineTable = n.lineTable;
    s.lineKeyColumn = n.key;
    s.lineColumns = lineColumns(side);
    s.lineNumericColumns = {n.due, n.settled, n.open, QStringLiteral("本次沖帳"), QStringLiteral("折讓金額"),
                            QStringLiteral("原本次沖帳"), QStringLiteral("原折讓金額")};
    s.numberPrefix = [](const QVariantMap &) { return TodayRoc(); };
    s.serialWidth = 3;
    s.numberWidth = 10;
    s.undoEffects = [side](db::Connection &c, const QString &number) {
        t_checked.valid = false;
        undoApplied(side, c, number);
    };
    s.applyEffects = [side](db::Connection &c, const QString &number) { applyStored(side, c, number); };
    s.checkBeforeSave = [side](db::Connection &c, const Document &doc) { checkLines(side, c, doc); };
    // What the notes and the lines make of the document, never typed: the
    // amounts each note stands at, what was applied last, what is left.
    s.notCompared = {n.due, n.settled, n.open, QStringLiteral("原資料"), QStringLiteral("原本次沖帳"),
                     QStringLiteral("原折讓金額"), n.unapplied, n.stillOpen};
    s.duplicateText = n.duplicateMessage;
    s.emptyKeyText = n.blankKeyMessage;
    s.numberingErrorTitle = n.numberingTitle;
    return s;
}

// The document as the store writes it: texts trimmed, amounts by their
// leading number to four decimals, the dates padded, the totals from the
// payment and lines.
Document normalized(Side side, const Document &given)
{
    const Names &n = names(side);
    const DocumentStoreSpec &s = store(side).definition();
    Document doc;
    for (const QString &col : s.columns)
        doc.header.insert(col, s.numericColumns.contains(col) ? QVariant(money(ValueNumber(given.header.value(col))))
                                                              : QVariant(storableText(given.header.value(col))));
    for (const char *date : {"日期", "到期日"}) {
        const QString col = QString::fromUtf8(date);
        doc.header.insert(col, PadRocDateText(doc.header.value(col).toString(), 7));
    }
    doc.header.insert(n.month, PadRocDateText(doc.header.value(n.month).toString(), 5));
    const double total = money(doc.header.value(QStringLiteral("支票金額")).toDouble()
                               + doc.header.value(QStringLiteral("現金")).toDouble());
    double applied = 0;
    for (const QVariantMap &line : given.lines) {
        QVariantMap out;
        for (const QString &col : s.lineColumns)
            out.insert(col, s.lineNumericColumns.contains(col) ? QVariant(money(ValueNumber(line.value(col))))
                                                               : QVariant(storableText(line.value(col))));
        if (line.contains(kShownSettled))
            out.insert(kShownSettled, money(ValueNumber(line.value(kShownSettled))));
        applied += out.value(kApplied).toDouble();
        doc.lines << out;
    }
    doc.header.insert(QStringLiteral("合計"), total);
    doc.header.insert(n.unapplied, money(total - applied));
    return doc;
}

}  // namespace

const Names &names(Side side)
{
    static const Names receivable = makeNames(Side::Receivable);
    static const Names payable = makeNames(Side::Payable);
    return side == Side::Receivable ? receivable : payable;
}

const QStringList &headerColumns(Side side)
{
    static const QStringList receivable =
        columnList("銷帳單號 客戶代號 日期 支票金額 支票號碼 到期日 入帳銀行 現金 合計 請款年月 備註 收款未銷 總未收款");
    static const QStringList payable =
        columnList("付款單號 廠商代號 日期 支票金額 支票號碼 到期日 付款銀行 現金 合計 付款年月 備註 付款未銷 總未付款");
    return side == Side::Receivable ? receivable : payable;
}

const QStringList &lineColumns(Side side)
{
    static const QStringList receivable =
        columnList("請款年月 送貨單號 應收金額 已收金額 未收金額 本次沖帳 折讓金額 原資料 原本次沖帳 原折讓金額");
    static const QStringList payable =
        columnList("付款年月 入庫單號 應付金額 已付金額 未付金額 本次沖帳 折讓金額 原資料 原本次沖帳 原折讓金額");
    return side == Side::Receivable ? receivable : payable;
}

const DocumentStore &store(Side side)
{
    static const DocumentStore receivable(makeSpec(Side::Receivable));
    static const DocumentStore payable(makeSpec(Side::Payable));
    return side == Side::Receivable ? receivable : payable;
}

std::optional<QString> newestNumber(Side side)
{
    // A daily number is its 7-digit day and a serial: within a day the longer
    // serial is the greater.
    const Names &n = names(side);
    const QVariant newest = db::scalar(QStringLiteral("select %1 from %2 order by substr(%1, 1, 7) desc, "
                                                      "length(%1) desc, %1 desc limit 1")
                                           .arg(q(n.key), q(n.table)));
    if (!newest.isValid())
        return std::nullopt;
    return newest.toString();
}

std::optional<Document> read(Side side, const QString &number)
{
    std::optional<Document> doc = store(side).read(number);
    if (!doc)
        return doc;
    const Names &n = names(side);
    // What the document applies to each note, the notes compared as the key
    // column compares them.
    QHash<QString, double> own;
    for (const QVariantMap &line : doc->lines)
        own[NoCaseKey(storableText(line.value(n.noteKey)))] +=
            ValueNumber(line.value(kApplied)) + ValueNumber(line.value(kDiscount));
    db::Connection c;
    QStringList notes;
    for (const QVariantMap &line : doc->lines)
        notes << storableText(line.value(n.noteKey));
    const NoteStates states = noteStates(c, n, notes, false);
    double applied = 0, stillOpen = 0;
    for (QVariantMap &line : doc->lines) {
        const QString note = storableText(line.value(n.noteKey));
        // A note that is gone keeps the amounts stored with the line.
        if (const auto r = states.listed.constFind(NoCaseKey(note)); r != states.listed.cend()) {
            const double due = r->due;
            const double settled = money(r->settled - own.value(NoCaseKey(note)));
            line.insert(n.due, due);
            line.insert(n.settled, settled);
            line.insert(n.open, money(due - settled));
        }
        for (const QString &col : {n.due, n.settled, n.open, kApplied, kDiscount})
            line.insert(col, money(ValueNumber(line.value(col))));
        const double thisTime = ValueNumber(line.value(kApplied));
        applied += thisTime;
        stillOpen += ValueNumber(line.value(n.open)) - thisTime - ValueNumber(line.value(kDiscount));
    }
    doc->header.insert(n.unapplied, money(ValueNumber(doc->header.value(QStringLiteral("合計"))) - applied));
    doc->header.insert(n.stillOpen, money(stillOpen));
    return doc;
}

std::optional<Party> partyOf(Side side, const QString &number)
{
    const Names &n = names(side);
    const RowArray rows = db::select(QStringLiteral("select h.%1, coalesce(p.%2, '') from %3 h left join %4 p "
                                                    "on p.%1 = h.%1 where h.%5 = ?")
                                         .arg(q(n.partyKey), q(n.partyName), q(n.table), q(n.partyTable), q(n.key)),
                                     {number.trimmed()});
    if (rows.rowCount() == 0)
        return std::nullopt;
    return Party{TrimmedValueText(rows(0, 0)), TrimmedValueText(rows(1, 0))};
}

QString nextNumber(Side side) { return docstore::nextNumber(store(side).definition(), {}); }

QString save(Side side, const Document &given, const SaveRequest &request)
{
    return store(side).save(normalized(side, given), request);
}

db::Statement openItemsStatement(Side side, const QString &party, const QString &month)
{
    const Names &n = names(side);
    QString sql = QStringLiteral("select %1, %2, %3 as %4, %5, %6 from %7 where ")
                      .arg(q(n.month), q(n.noteKey), q(n.viewDue), q(n.due), q(n.settled), q(n.viewOpen),
                           q(n.openView));
    QVariantList params;
    if (!month.trimmed().isEmpty()) {
        sql += q(n.month) + QStringLiteral(" = ? and ");
        params << month.trimmed();
    }
    sql += QStringLiteral("%1 = ? and round(%2, 4) <> 0 order by %3").arg(q(n.partyKey), q(n.viewOpen), q(n.month));
    params << party.trimmed();
    return {sql, params};
}

RowArray openItems(Side side, const QString &party, const QString &month)
{
    const db::Statement st = openItemsStatement(side, party, month);
    return db::select(st.sql, st.params);
}

db::Statement queryStatement(Side side, int condition, const QString &t0, const QString &t2, const QString &t3)
{
    const Names &n = names(side);
    const QString h = n.table, p = n.partyTable;
    db::Statement s;
    // A document whose party row is gone is listed with an empty name (Mend 32).
    s.sql = QStringLiteral("select %1.%2, coalesce(%3.%4, '') as %5, %1.%6, %1.日期, %1.支票號碼, %1.支票金額, "
                           "%1.現金, %1.合計, %1.%2 as \"H%2\" from %1 left join %3 on %1.%7 = %3.%7 ")
                .arg(h, n.key, p, n.partyName, n.partyWord, n.month, n.partyKey);
    s.order = {db::descending(-1)};
    const QString like = QStringLiteral(" like ?") + kLikeEscape;
    const QString dates = QStringLiteral("%1.日期 between ? and ? ").arg(h);
    const QString name = QStringLiteral("coalesce(%1.%2, '')").arg(p, n.partyName);
    const QString text = LikeContaining(t0.trimmed());
    switch (condition) {
    case 0:
        s.sql += QStringLiteral("where %1.%2").arg(h, n.key) + like + QStringLiteral(" and ") + dates;
        s.params << text << t2.trimmed() << t3.trimmed();
        break;
    case 1:
        s.sql += QStringLiteral("where %1.%2").arg(h, n.partyKey) + like + QStringLiteral(" and ") + dates;
        s.params << text << t2.trimmed() << t3.trimmed();
        break;
    case 2:
        s.sql += QStringLiteral("where ") + name + like + QStringLiteral(" and ") + dates;
        s.params << text << t2.trimmed() << t3.trimmed();
        break;
    case 3:
        // The month contains the text on the receivable side, begins with it on the payable side.
        s.sql += QStringLiteral("where (%1.%2").arg(h, n.partyKey) + like + QStringLiteral(" or ") + name + like
                 + QStringLiteral(") and %1.%2").arg(h, n.month) + like + QLatin1Char(' ');
        s.params << text << text
                 << (side == Side::Receivable ? LikeContaining(t2.trimmed()) : LikeStartingWith(t2.trimmed()));
        break;
    case 4:
        s.sql += QStringLiteral("where %1.支票號碼").arg(h) + like + QLatin1Char(' ');
        s.params << text;
        break;
    default:
        return s;
    }
    s.sql += QStringLiteral("order by %1.%2 desc").arg(h, n.key);
    return s;
}

db::Statement listStatement(Side side, bool unappliedOnly, const QString &from, const QString &to,
                            const QString &party)
{
    const Names &n = names(side);
    const QString end = to.trimmed().isEmpty() ? QStringLiteral("9999999") : to.trimmed();
    const QString like = QStringLiteral(" like ?") + kLikeEscape;
    const QString text = LikeContaining(party.trimmed());
    db::Statement s;
    if (!unappliedOnly) {
        s.sql = QStringLiteral("select * from %1 where 日期 between ? and ? and (%2").arg(q(n.listView), q(n.partyKey))
                + like + QStringLiteral(" or coalesce(%1, '')").arg(q(n.partyName)) + like
                + QStringLiteral(") order by %1, 日期, %2").arg(q(n.partyKey), q(n.key));
    } else {
        const QString h = n.table, p = n.partyTable;
        s.sql = QStringLiteral("select %1.%2, %1.%3, %4.%5, %1.日期, %1.支票金額, %1.現金, %1.%6, %1.備註 "
                               "from %4 inner join %1 on %4.%3 = %1.%3 where %1.日期 between ? and ? and (%1.%3")
                    .arg(h, n.key, n.partyKey, p, n.partyName, n.unapplied)
                + like + QStringLiteral(" or %1.%2").arg(p, n.partyName) + like
                + QStringLiteral(") and round(%1.%2, 4) <> 0 order by %1.%3, %1.日期, %1.%4")
                      .arg(h, n.unapplied, n.partyKey, n.key);
    }
    s.params << from.trimmed() << end << text << text;
    return s;
}

}  // namespace writeoffs
