#include "accounts/writeoff_store.h"

#include <QHash>
#include <QSqlQuery>

#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace writeoffs {

namespace {

QStringList words(const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); }

QString q(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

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

QString textOf(const QVariant &v) { return StorableText(v.toString()).trimmed(); }

struct StoredLine {
    int seq;
    QString note;
    double due, applied, discount;
};

QList<StoredLine> storedLines(db::Connection &c, const Names &n, const QString &number)
{
    QList<StoredLine> out;
    QSqlQuery r = c.exec(QStringLiteral("select 序, trim(%1), coalesce(%2, 0), coalesce(本次沖帳, 0), "
                                        "coalesce(折讓金額, 0) from %3 where %4 = ? order by 序")
                             .arg(q(n.noteKey), q(n.due), q(n.lineTable), q(n.key)),
                         {number});
    while (r.next())
        out << StoredLine{r.value(0).toInt(), r.value(1).toString(), r.value(2).toDouble(), r.value(3).toDouble(),
                          r.value(4).toDouble()};
    return out;
}

// What the document's stored lines apply, by note.
QHash<QString, double> appliedByNote(const QList<StoredLine> &lines)
{
    QHash<QString, double> out;
    for (const StoredLine &l : lines)
        out[l.note.toUpper()] += l.applied + l.discount;
    return out;
}

void moveSettled(db::Connection &c, const Names &n, const QString &note, double by)
{
    // An empty settled amount counts as 0 and is written (Mend 31).
    c.execute(QStringLiteral("update %1 set %2 = coalesce(%2, 0) + ? where %3 = ?")
                  .arg(q(n.settledTable), q(n.settled), q(n.noteKey)),
              {by, note});
}

// The stored document's applications taken back out of its notes.
void undoApplied(Side side, db::Connection &c, const QString &number)
{
    const Names &n = names(side);
    const QHash<QString, double> applied = appliedByNote(storedLines(c, n, number));
    for (auto it = applied.cbegin(); it != applied.cend(); ++it)
        if (!it.key().isEmpty() && it.value() != 0)
            moveSettled(c, n, it.key(), -it.value());
}

// The document as just stored: each line's amounts from its note as it
// stands without this document, the applications added to the notes, and
// the header's 總未收款 from the lines. A line whose note is gone refuses
// the save.
void applyStored(Side side, db::Connection &c, const QString &number)
{
    const Names &n = names(side);
    const QList<StoredLine> lines = storedLines(c, n, number);
    double stillOpen = 0;
    for (const StoredLine &l : lines) {
        QSqlQuery note = c.exec(QStringLiteral("select coalesce(%1, 0), coalesce(%2, 0) from %3 where %4 = ?")
                                    .arg(q(n.viewDue), q(n.settled), q(n.openView), q(n.noteKey)),
                                {l.note});
        double due = l.due, settled = 0;
        if (note.next()) {
            due = note.value(0).toDouble();
            settled = note.value(1).toDouble();
        } else if (!c.scalar(QStringLiteral("select 1 from %1 where %2 = ?").arg(q(n.settledTable), q(n.noteKey)),
                             {l.note})
                        .isValid()) {
            throw DbError(n.vanishedNote.arg(l.note));
        } else {
            settled = c.scalar(QStringLiteral("select coalesce(%1, 0) from %2 where %3 = ?")
                                   .arg(q(n.settled), q(n.settledTable), q(n.noteKey)),
                               {l.note})
                          .toDouble();
        }
        // Undo ran before: the note holds what the other documents applied.
        const double open = due - settled;
        c.execute(QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, 原資料 = 'Y', 原本次沖帳 = 本次沖帳, "
                                 "原折讓金額 = 折讓金額 where %5 = ? and 序 = ?")
                      .arg(q(n.lineTable), q(n.due), q(n.settled), q(n.open), q(n.key)),
                  {due, settled, open, number, l.seq});
        stillOpen += open - l.applied - l.discount;
    }
    for (const StoredLine &l : lines)
        if (l.applied + l.discount != 0)
            moveSettled(c, n, l.note, l.applied + l.discount);
    c.execute(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(q(n.table), q(n.stillOpen), q(n.key)),
              {stillOpen, number});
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
    s.undoEffects = [side](db::Connection &c, const QString &number) { undoApplied(side, c, number); };
    s.applyEffects = [side](db::Connection &c, const QString &number) { applyStored(side, c, number); };
    s.duplicateText = n.duplicateMessage;
    s.emptyKeyText = n.blankKeyMessage;
    s.numberingErrorTitle = n.numberingTitle;
    return s;
}

// The document as the store writes it: texts trimmed, amounts by their
// leading number, the dates padded, the totals from the payment and lines.
Document normalized(Side side, const Document &given)
{
    const Names &n = names(side);
    const DocumentStoreSpec &s = storeSpec(side);
    Document doc;
    for (const QString &col : s.columns)
        doc.header.insert(col, s.numericColumns.contains(col) ? QVariant(ValueNumber(given.header.value(col)))
                                                              : QVariant(textOf(given.header.value(col))));
    for (const char *date : {"日期", "到期日"}) {
        const QString col = QString::fromUtf8(date);
        doc.header.insert(col, PadRocDateText(doc.header.value(col).toString(), 7));
    }
    doc.header.insert(n.month, PadRocDateText(doc.header.value(n.month).toString(), 5));
    const double total = doc.header.value(QStringLiteral("支票金額")).toDouble()
                         + doc.header.value(QStringLiteral("現金")).toDouble();
    double applied = 0;
    for (const QVariantMap &line : given.lines) {
        QVariantMap out;
        for (const QString &col : s.lineColumns)
            out.insert(col, s.lineNumericColumns.contains(col) ? QVariant(ValueNumber(line.value(col)))
                                                               : QVariant(textOf(line.value(col))));
        applied += out.value(QStringLiteral("本次沖帳")).toDouble();
        doc.lines << out;
    }
    doc.header.insert(QStringLiteral("合計"), total);
    doc.header.insert(n.unapplied, total - applied);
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
        words("銷帳單號 客戶代號 日期 支票金額 支票號碼 到期日 入帳銀行 現金 合計 請款年月 備註 收款未銷 總未收款");
    static const QStringList payable =
        words("付款單號 廠商代號 日期 支票金額 支票號碼 到期日 付款銀行 現金 合計 付款年月 備註 付款未銷 總未付款");
    return side == Side::Receivable ? receivable : payable;
}

const QStringList &lineColumns(Side side)
{
    static const QStringList receivable =
        words("請款年月 送貨單號 應收金額 已收金額 未收金額 本次沖帳 折讓金額 原資料 原本次沖帳 原折讓金額");
    static const QStringList payable =
        words("付款年月 入庫單號 應付金額 已付金額 未付金額 本次沖帳 折讓金額 原資料 原本次沖帳 原折讓金額");
    return side == Side::Receivable ? receivable : payable;
}

const DocumentStoreSpec &storeSpec(Side side)
{
    static const DocumentStoreSpec receivable = makeSpec(Side::Receivable);
    static const DocumentStoreSpec payable = makeSpec(Side::Payable);
    return side == Side::Receivable ? receivable : payable;
}

std::optional<QString> newestNumber(Side side) { return docstore::newestNumber(storeSpec(side)); }

std::optional<QString> move(Side side, const QString &directionWord, const QString &current)
{
    return docstore::move(storeSpec(side), directionWord, current);
}

std::optional<Document> read(Side side, const QString &number)
{
    std::optional<Document> doc = docstore::read(storeSpec(side), number);
    if (!doc)
        return doc;
    const Names &n = names(side);
    QHash<QString, double> own;
    for (const QVariantMap &line : doc->lines)
        own[textOf(line.value(n.noteKey)).toUpper()] +=
            ValueNumber(line.value(QStringLiteral("本次沖帳"))) + ValueNumber(line.value(QStringLiteral("折讓金額")));
    db::Connection c;
    double applied = 0, stillOpen = 0;
    for (QVariantMap &line : doc->lines) {
        const QString note = textOf(line.value(n.noteKey));
        QSqlQuery r = c.exec(QStringLiteral("select coalesce(%1, 0), coalesce(%2, 0) from %3 where %4 = ?")
                                 .arg(q(n.viewDue), q(n.settled), q(n.openView), q(n.noteKey)),
                             {note});
        // A note that is gone keeps the amounts stored with the line.
        if (r.next()) {
            const double due = r.value(0).toDouble();
            const double settled = r.value(1).toDouble() - own.value(note.toUpper());
            line.insert(n.due, due);
            line.insert(n.settled, settled);
            line.insert(n.open, due - settled);
        }
        const double thisTime = ValueNumber(line.value(QStringLiteral("本次沖帳")));
        applied += thisTime;
        stillOpen += ValueNumber(line.value(n.open)) - thisTime - ValueNumber(line.value(QStringLiteral("折讓金額")));
    }
    doc->header.insert(n.unapplied, ValueNumber(doc->header.value(QStringLiteral("合計"))) - applied);
    doc->header.insert(n.stillOpen, stillOpen);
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

QString nextNumber(Side side) { return docstore::nextNumber(storeSpec(side), {}); }

QString save(Side side, const Document &given, const SaveRequest &request)
{
    return docstore::save(storeSpec(side), normalized(side, given), request);
}

void remove(Side side, const QString &number) { docstore::remove(storeSpec(side), number); }

QStringList lookUpParty(Side side, const QString &text)
{
    const Names &n = names(side);
    QString select = QStringLiteral("select %1, %2, 電話1 as 聯絡電話, 傳真號碼, 聯絡人, 發票稅率, 統一編號, 結帳日, "
                                    "通訊地址, 送貨地址1, 送貨地址2, 送貨地址3")
                         .arg(q(n.partyKey), q(n.partyName));
    if (side == Side::Receivable)
        select += QStringLiteral(", 業務員代號, 業務員名稱");
    const RowArray rows = db::select(select + QStringLiteral(" from %1 where %2 = ? or %3 = ? limit 1")
                                                  .arg(q(n.partyTable), q(n.partyKey), q(n.partyName)),
                                     {text, text});
    QStringList out;
    if (rows.rowCount() == 0)
        return out;
    for (int col = 0; col < rows.columnCount(); ++col)
        out << TrimmedValueText(rows(col, 0));
    return out;
}

RowArray openItems(Side side, const QString &party, const QString &month)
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
    sql += QStringLiteral("%1 = ? and %2 <> 0 order by %3").arg(q(n.partyKey), q(n.viewOpen), q(n.month));
    params << party.trimmed();
    return db::select(sql, params);
}

db::Statement queryStatement(Side side, int condition, const QString &t0, const QString &t2, const QString &t3)
{
    const Names &n = names(side);
    const QString h = n.table, p = n.partyTable;
    db::Statement s;
    // A document whose party row is gone is listed with an empty name (Mend 32).
    s.sql = QStringLiteral("select %1.%2, coalesce(%3.%4, '') as %5, %1.%6, %1.日期, %1.支票號碼, %1.支票金額, "
                           "%1.現金, %1.合計, %1.%2 as H%2 from %1 left join %3 on %1.%7 = %3.%7 ")
                .arg(h, n.key, p, n.partyName, n.partyWord, n.month, n.partyKey);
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
                + QStringLiteral(") and %1.%2 <> 0 order by %1.%3, %1.日期, %1.%4").arg(h, n.unapplied, n.partyKey, n.key);
    }
    s.params << from.trimmed() << end << text << text;
    return s;
}

}  // namespace writeoffs
