/*
 * Reads and writes the rows of 廠商資料 and builds the statements that the query list and the printed
 * rosters run. VendorColumns() fixes the column order and VendorField() ties a column name to its
 * box in VendorRecord, so loading, inserting and updating walk one list. A save is checked first;
 * then one transaction inserts the row, or rewrites the referring tables and after them the vendor
 * row, and a throw on the way leaves before the commit. A delete walks the same kReferrers table
 * as its guard. The functions share no changing state, so callers can use them in any order.
 */
#include "masters/vendor_store.h"

#include <algorithm>
#include <array>

#include "core/document.h"
#include "core/numbering.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/db/db.h"

namespace {

// The SQL texts below spell these names out themselves. The constants serve the numbering, the
// comparison with the screen and recordWritten(), so a renamed table or key needs both places
// changed.
const QString kTable = QStringLiteral("廠商資料");
const QString kKey = QStringLiteral("廠商代號");

// Tables that hold a vendor code, in the order the delete checks them.
struct Referrer {
    const char *table;
    bool copiesShortName;  // rewritten on every edit, with the short name
};
// A table added here is counted before a delete and also rewritten by an edit. The flag decides
// when: true on every edit, false only when a rename was confirmed.
const std::array<Referrer, 5> kReferrers = {{
    {"付款銷帳資料", false},
    {"採購資料", true},
    {"物料資料", true},
    {"廠商發票登錄", true},
    {"刀模資料", false},
}};

// A null rate becomes an empty box, so it stays distinct from a stored 0 on the screen.
QString rateText(const QVariant &v)
{
    return v.isNull() ? QString() : vb::NumberText(v.toDouble());
}

// The values come out in VendorColumns() order, which must match the column list or set list the
// caller builds. The rate is bound as a number; its 0.0 fallback covers text that is no number,
// which CheckVendorForSave() has refused before a save gets here.
QVariantList boundValues(const VendorRecord &r)
{
    QVariantList values;
    for (const QString &col : VendorColumns()) {
        const QString text = vb::Trim(StorableText(VendorField(r, col)));
        if (col == QStringLiteral("發票稅率"))
            values << StorableNumber(text).value_or(0.0);
        else
            values << text;
    }
    return values;
}

// What a save writes of the stored vendor from the screen.
recordcheck::Shape comparedShape()
{
    // mid(1) drops the key and so relies on 廠商代號 standing first in VendorColumns(). The rate is
    // named again by itself because it is the one column bound as a number.
    return {{kTable, kKey, VendorColumns().mid(1), {QStringLiteral("發票稅率")}}, {}, {}, {}};
}

void insertVendor(db::Connection &c, const VendorRecord &r)
{
    QStringList columns, marks;
    for (const QString &col : VendorColumns()) {
        columns << QLatin1Char('"') + col + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // A proposal another workstation took is caught and moved on from.
    c.execute(QStringLiteral("insert into 廠商資料 (%1) values (%2)")
                  .arg(columns.join(u','), marks.join(u',')),
              boundValues(r), db::Refusal::Handled);
}

} // namespace

const QStringList &VendorColumns()
{
    static const QStringList columns = {
        QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱"), QStringLiteral("廠商全銜"),
        QStringLiteral("建檔日期"), QStringLiteral("付款方式"), QStringLiteral("負責人"),
        QStringLiteral("聯絡人"),   QStringLiteral("發票稅率"), QStringLiteral("電話1"),
        QStringLiteral("電話2"),    QStringLiteral("結帳日"),   QStringLiteral("行動電話"),
        QStringLiteral("傳真號碼"), QStringLiteral("統一編號"), QStringLiteral("通訊地址"),
        QStringLiteral("送貨地址1"), QStringLiteral("送貨地址2"), QStringLiteral("送貨地址3"),
        QStringLiteral("EMAIL"),    QStringLiteral("備註"),
    };
    return columns;
}

QString &VendorField(VendorRecord &r, const QString &column)
{
    // One pointer per entry of VendorColumns(), in the same order: 電話1 has index 8 in both. A
    // column added to one list must go into the other at the same place, or values land in the
    // wrong box.
    QString *const fields[] = {
        &r.廠商代號, &r.廠商簡稱, &r.廠商全銜, &r.建檔日期, &r.付款方式, &r.負責人, &r.聯絡人,
        &r.發票稅率, &r.電話1,    &r.電話2,    &r.結帳日,   &r.行動電話, &r.傳真號碼, &r.統一編號,
        &r.通訊地址, &r.送貨地址1, &r.送貨地址2, &r.送貨地址3, &r.EMAIL,  &r.備註,
    };
    const int i = VendorColumns().indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("廠商資料沒有欄位 %1").arg(column));
    return *fields[i];
}

QString VendorField(const VendorRecord &r, const QString &column)
{
    // The cast only lets both overloads share one lookup; nothing is written through it, and the
    // caller gets a copy.
    return VendorField(const_cast<VendorRecord &>(r), column);
}

VendorRecord NewVendorDefaults()
{
    VendorRecord r;
    r.建檔日期 = TodayRoc();
    r.發票稅率 = QStringLiteral("5");
    r.結帳日 = QStringLiteral("31");
    return r;
}

std::optional<VendorRecord> LoadVendor(const QString &code)
{
    db::Connection c;
    const RowArray a = c.select(QStringLiteral("select * from 廠商資料 where 廠商代號 = ?"),
                                {vb::Trim(code)});
    if (a.rowCount() == 0)
        return std::nullopt;
    VendorRecord r;
    // Columns are found by name, so the order in which "select *" returns them does not matter.
    // RowArray takes the column first and the row second.
    for (const QString &col : VendorColumns()) {
        const int i = a.columnIndex(col);
        if (col == QStringLiteral("發票稅率"))
            VendorField(r, col) = rateText(a(i, 0));
        else
            VendorField(r, col) = a.text(i, 0);
    }
    return r;
}

std::optional<QString> NewestVendorCode()
{
    const QVariant v = db::scalar(QStringLiteral("select 廠商代號 from 廠商資料 order by 廠商代號 desc limit 1"));
    if (!v.isValid())
        return std::nullopt;
    return vb::Trim(v.toString());
}

VendorMoveResult MoveVendorCode(VendorMove move, const QString &current)
{
    const RowArray a = db::select(QStringLiteral("select 廠商代號 from 廠商資料 order by 廠商代號"));
    VendorMoveResult out{0, current};
    QStringList codes;
    for (int r = 0; r < a.rowCount(); ++r)
        codes << a.text(0, r);
    if (codes.isEmpty())
        return out;
    switch (move) {
    // First and Last give result 0 even when the current code is already that one; only a step
    // past an end gives 1.
    case VendorMove::First:
        out.code = codes.first();
        return out;
    case VendorMove::Last:
        out.code = codes.last();
        return out;
    case VendorMove::Previous:
    case VendorMove::Next: {
        // Codes compare as the table compares them: without regard to case.
        const QString cur = vb::Trim(current);
        const auto less = [](const QString &x, const QString &y) {
            return QString::compare(x, y, Qt::CaseInsensitive) < 0;
        };
        // The binary search needs the codes sorted as `less` compares them. With A01, A03, A05 and
        // current A03, lo is index 1: Previous takes 0 and Next takes 2. For a deleted A02, lo is
        // also 1, but that is already the following code, so Next takes 1 (A03) without adding
        // one, and Previous still takes 0 (A01).
        const auto lo = std::lower_bound(codes.cbegin(), codes.cend(), cur, less);
        const bool found = lo != codes.cend() && QString::compare(*lo, cur, Qt::CaseInsensitive) == 0;
        int index;
        if (move == VendorMove::Previous)
            index = int(lo - codes.cbegin()) - 1;
        else
            index = int(lo - codes.cbegin()) + (found ? 1 : 0);
        // Next from A05 in that example gives index 3, the size of the list, and Previous from A01
        // gives -1; out.code then keeps the current code.
        if (index < 0 || index >= codes.size()) {
            out.result = 1;
            return out;
        }
        out.code = codes.at(index);
        return out;
    }
    }
    return out;
}

QString NextVendorCode()
{
    db::Connection c;
    return NextMasterCode(c, kTable, kKey);
}

VendorCheck CheckVendorForSave(VendorRecord &r)
{
    // The padding changes the caller's record, so the date that is checked is also the one that
    // gets stored.
    r.建檔日期 = PadRocDateText(r.建檔日期, 7);
    // Blank is judged after the same cleaning boundValues() applies, so a code of spaces counts as
    // blank instead of being stored as an empty text.
    const auto blank = [](const QString &t) { return vb::Trim(StorableText(t)).isEmpty(); };
    if (blank(r.廠商代號) || blank(r.廠商簡稱) || blank(r.廠商全銜))
        return VendorCheck::BlankRequired;
    // A result of 9 is what marks the date as wrong here. The checks run in a fixed order and the
    // first failure is the one reported.
    if (CheckRocDate(vb::Trim(r.建檔日期)) == 9)
        return VendorCheck::BadDate;
    if (!StorableNumber(r.發票稅率))
        return VendorCheck::BadRate;
    return VendorCheck::Ok;
}

QString VendorCheckMessage(VendorCheck check)
{
    switch (check) {
    case VendorCheck::BlankRequired:
        return QStringLiteral("「廠商代號」、「廠商簡稱」、「廠商全銜」欄位不可為空白!");
    case VendorCheck::BadDate:
        return QStringLiteral("「建檔日期」日期輸入錯誤!");
    case VendorCheck::BadRate:
        return NumberInputMessage(QStringLiteral("發票稅率"));
    case VendorCheck::Ok:
        break;
    }
    return QString();
}

namespace {
QString saveVendor(VendorRecord r, const VendorSaveOptions &how);
}

// Gives a duplicate key from the insert, or from a rename onto a code already in use, the text the
// user sees. The native code and the duplicate flag are kept so that callers can still ask
// isDuplicateKey(); other errors pass unchanged.
QString SaveVendor(VendorRecord r, const VendorSaveOptions &how)
{
    try {
        return saveVendor(std::move(r), how);
    } catch (const DbError &e) {
        if (e.isDuplicateKey())
            throw DbError(QStringLiteral("代號重複!"), e.nativeCode(), true);
        throw;
    }
}

namespace {
QString saveVendor(VendorRecord r, const VendorSaveOptions &how)
{
    // The check comes before the connection is opened, and it sees the code as the screen gave it,
    // before an unconfirmed change is put back to the old code below.
    const VendorCheck check = CheckVendorForSave(r);
    if (check != VendorCheck::Ok)
        throw DbError(VendorCheckMessage(check));
    const QString oldCode = vb::Trim(how.oldCode);
    if (!how.isNew && oldCode.isEmpty())
        throw DbError(QStringLiteral("沒有要更新的廠商資料!"));
    // The key box is read-only until a rename is confirmed, so an edit
    // without one keeps the vendor under its old code.
    if (!how.isNew && !how.renameConfirmed)
        r.廠商代號 = oldCode;
    // Cleaned here as boundValues() will clean it, so the code that the cascade writes and the
    // caller gets back is the one in the vendor row.
    r.廠商代號 = vb::Trim(StorableText(r.廠商代號));

    db::Connection c;
    db::Transaction t(c);
    if (how.isNew) {
        // Another workstation may have saved the same proposal meanwhile:
        // a proposed code moves on to the next free one, a typed one is
        // refused.
        for (int attempt = 0;; ++attempt) {
            try {
                insertVendor(c, r);
                break;
            } catch (const DbError &e) {
                // Attempts count from 0, so a proposal is inserted at most 51 times before the
                // duplicate is passed on. A typed code fails on its first duplicate.
                if (!e.isDuplicateKey() || !how.codeProposed || attempt >= 50)
                    throw;
                // If the numbering proposes the refused code again, it is counted up by one here,
                // since inserting it unchanged would fail the same way.
                QString next = NextMasterCode(c, kTable, kKey);
                if (next.compare(r.廠商代號, Qt::CaseInsensitive) == 0)
                    next = IncrementCode(next);
                // Without a usable different code the loop cannot get further, so the duplicate
                // error is thrown on.
                if (next.isEmpty() || next.compare(r.廠商代號, Qt::CaseInsensitive) == 0)
                    throw;
                r.廠商代號 = next;
            }
        }
    } else {
        // The comparison has to come before the first update, while the stored row is still as
        // another workstation left it.
        if (how.shown)
            recordcheck::refuseIfOvertaken(c, comparedShape(), oldCode, *how.shown);
        const QString newCode = r.廠商代號;
        const QString shortName = vb::Trim(StorableText(r.廠商簡稱));
        for (const Referrer &ref : kReferrers) {
            // Without a rename newCode equals oldCode, and this update just carries the short name
            // over. The last two values repeat the new ones for the condition onlyWhereDifferent()
            // appends, so their order must follow its column list.
            if (ref.copiesShortName)
                c.execute(QStringLiteral("update \"%1\" set 廠商代號 = ?, 廠商簡稱 = ? where 廠商代號 = ?")
                                  .arg(QString::fromUtf8(ref.table))
                              + masterstore::onlyWhereDifferent({QStringLiteral("廠商代號"), QStringLiteral("廠商簡稱")}),
                          {newCode, shortName, oldCode, newCode, shortName});
            else if (how.renameConfirmed)
                c.execute(QStringLiteral("update \"%1\" set 廠商代號 = ? where 廠商代號 = ?")
                                  .arg(QString::fromUtf8(ref.table))
                              + masterstore::onlyWhereDifferent({QStringLiteral("廠商代號")}),
                          {newCode, oldCode, newCode});
        }
        QStringList sets;
        for (const QString &col : VendorColumns())
            sets << QLatin1Char('"') + col + QStringLiteral("\" = ?");
        // The old code goes last because its placeholder stands behind the set list. The row is
        // still found under oldCode, as the key itself changes in this same statement.
        QVariantList params = boundValues(r);
        params << oldCode;
        const int n = c.execute(QStringLiteral("update 廠商資料 set %1 where 廠商代號 = ?").arg(sets.join(u',')),
                                params);
        // The row is gone, so the throw also keeps the updates made to the referring tables from
        // being committed.
        if (n == 0)
            throw DbError(VendorNotFoundMessage(oldCode));
    }
    // Takes the final code, which differs from the one passed in when a proposal moved on, and
    // runs before the commit.
    db::recordWritten(kTable, r.廠商代號);
    t.commit();
    return r.廠商代號;
}
} // namespace

QString VendorNotFoundMessage(const QString &code) { return QStringLiteral("找不到廠商代號 %1 的資料!").arg(code); }

QString VendorInUseMessage()
{
    return QStringLiteral("因為此筆廠商資料包含相關其它資料記錄, 故無法刪除記錄!");
}

void DeleteVendor(const QString &code, const RecordContent *shown)
{
    const QString key = vb::Trim(code);
    if (key.isEmpty())
        throw DbError(QStringLiteral("沒有要刪除的廠商資料!"));
    db::Connection c;
    db::Transaction t(c);
    if (shown)
        recordcheck::refuseDeleteIfOvertaken(c, comparedShape(), key, *shown);
    // The first table holding the code ends the delete, before the vendor row is touched.
    for (const Referrer &ref : kReferrers) {
        const int n = c.scalar(QStringLiteral("select count(*) from \"%1\" where 廠商代號 = ?")
                                   .arg(QString::fromUtf8(ref.table)),
                               {key})
                          .toInt();
        if (n > 0)
            throw DbError(VendorInUseMessage());
    }
    if (c.execute(QStringLiteral("delete from 廠商資料 where 廠商代號 = ?"), {key}) == 0)
        throw DbError(VendorNotFoundMessage(key));
    t.commit();
}

namespace {
struct QueryOption {
    const char *caption;
    int limit;
    const char *column;
};
// The option number is the index into this table, so the order of the entries is part of what
// callers rely on.
const std::array<QueryOption, 6> kQueryOptions = {{
    {"廠商代號:", 10, "廠商代號"},
    {"廠商簡稱:", 20, "廠商簡稱"},
    {"聯絡電話:", 19, "電話1"},
    {"統一編號:", 14, "統一編號"},
    {"通訊地址:", 20, "通訊地址"},
    {"結 帳 日:", 2, "結帳日"},
}};
} // namespace

db::Statement BuildVendorQuery(int option, const QString &text)
{
    db::Statement q;
    // The code is selected a second time as the last column, the hidden key of the list. The eight
    // columns here must stay in step with the eight widths in VendorQueryColumnWidths().
    q.sql = QStringLiteral("select 廠商代號, 廠商簡稱, 聯絡人, 電話1 as 聯絡電話, 傳真號碼, "
                           "行動電話, 統一編號, 廠商代號 as \"H廠商代號\" from 廠商資料 ");
    q.order = {db::ascending(-1)};
    if (option < 0 || option >= int(kQueryOptions.size()))
        return q;
    // The column name comes from the fixed table above and the user's text is bound. Option 1 with
    // "大" looks for 廠商簡稱 containing 大.
    q.sql += QStringLiteral("where %1 like ?%2 order by 廠商代號")
                 .arg(QString::fromUtf8(kQueryOptions[option].column), kLikeEscape);
    q.params << LikeContaining(vb::Trim(text));
    return q;
}

const std::vector<int> &VendorQueryColumnWidths()
{
    static const std::vector<int> widths = {1100, 1550, 1200, 1800, 1700, 1500, 1100, 0};
    return widths;
}

QString VendorQueryCaption(int option)
{
    if (option < 0 || option >= int(kQueryOptions.size()))
        return QString();
    return QString::fromUtf8(kQueryOptions[option].caption);
}

int VendorQueryLimit(int option)
{
    if (option < 0 || option >= int(kQueryOptions.size()))
        return 0;
    return kQueryOptions[option].limit;
}

db::Statement VendorPrintSelection(const QString &printFrom, const QString &printTo)
{
    if (printFrom == QStringLiteral("-8"))
        return {QStringLiteral("select * from 廠商資料 where 廠商代號 = ?"), {printTo}};
    if (printFrom == QStringLiteral("-9"))
        return {QStringLiteral("select * from 廠商資料 order by 廠商代號"), {}};
    // Both ends are included and compared as text; a first code greater than the last gives no
    // rows.
    return {QStringLiteral("select * from 廠商資料 where 廠商代號 between ? and ? order by 廠商代號"),
            {printFrom, printTo}};
}

bool VendorPrintSelectionHasRows(const QString &printFrom, const QString &printTo)
{
    const db::Statement q = VendorPrintSelection(printFrom, printTo);
    // Counts over the very statement the roster will run, so both agree on what is selected. The
    // derived table carries a name because some engines demand one.
    return db::scalar(QStringLiteral("select count(*) from (%1) \"所選\"").arg(q.sql), q.params).toInt() > 0;
}

std::optional<QString> QuickFindVendor(const QString &shortName, const QString &phone)
{
    QStringList where;
    QVariantList params;
    if (!shortName.isEmpty()) {
        where << QStringLiteral("廠商簡稱 = ?");
        params << shortName;
    }
    if (!phone.isEmpty()) {
        where << QStringLiteral("電話1 = ?");
        params << phone;
    }
    // With neither text given there would be no condition, and an arbitrary vendor would come
    // back. With both given, one row must match both exactly.
    if (where.isEmpty())
        return std::nullopt;
    const QVariant v = db::scalar(QStringLiteral("select 廠商代號 from \"廠商資料\" where ") + where.join(QStringLiteral(" and ")),
                                  params);
    if (!v.isValid())
        return std::nullopt;
    return vb::Trim(v.toString());
}

