/*
 * Reads, numbers, saves, deletes and lists the rows of one keyed table of short texts. The list
 * readers run fixed selects in code order, while finding the newest code and stepping between
 * codes go to masterstore with one shared table description. Saving an edit deletes the old row
 * and inserts the new one in a single transaction, so a changed code needs no path of its own. The
 * functions at the end only build statements and widths and do not touch the database.
 */
#include "masters/phrase_store.h"

#include <QHash>

#include "core/document.h"
#include "core/numbering.h"
#include "core/record_form_store.h"
#include "core/text_helpers.h"
#include "core/vb.h"

namespace {

const QString kTable = QStringLiteral("片語資料");

const MasterStoreSpec &phraseTable()
{
    static const MasterStoreSpec store = MasterStoreSpec::keyed(kTable, QStringLiteral("代號"));
    return store;
}

// A query without rows comes back as the 1 x 1 empty array, so callers of the row functions see
// one blank cell, not zero rows.
RowArray orEmpty(const RowArray &rows)
{
    return rows.rowCount() == 0 ? RowArray::emptyResult() : rows;
}

// The serial after the category prefix, as a number (0 when none).
qint64 serialOf(const QString &code, int prefixLength)
{
    return code.mid(prefixLength).toLongLong();
}

// Padding fills up to three digits and cuts nothing: serial 7 gives 007, serial 1000 stays 1000.
QString withSerial(const QString &prefix, qint64 serial)
{
    return prefix + QString::number(serial).rightJustified(3, u'0');
}

} // namespace

const QStringList &PhraseCategories()
{
    // The first three characters double as the code prefix, so they must stay distinct. Changing a
    // text leaves the rows stored under it unmatched by the category filters.
    static const QStringList list = {
        QStringLiteral("01-單位"),   QStringLiteral("02-上光"),   QStringLiteral("03-燙金"),
        QStringLiteral("04-刀模型狀"), QStringLiteral("05-機台"),   QStringLiteral("06-用紙"),
        QStringLiteral("07-其他費用"), QStringLiteral("08-紙質"),   QStringLiteral("09-加工種類"),
        QStringLiteral("10-加工內容"), QStringLiteral("11-單別"),   QStringLiteral("12-儲位"),
        QStringLiteral("13-項目"),   QStringLiteral("14-材質"),   QStringLiteral("15-顏色"),
        QStringLiteral("16-規格"),
    };
    return list;
}

bool IsPhraseCategory(const QString &category)
{
    return PhraseCategories().contains(category);
}

QString PhraseCodePrefix(const QString &category)
{
    return category.left(3);
}

RowArray AllPhraseRows()
{
    return orEmpty(db::select(QStringLiteral("select 代號, 類別, 內容, 備註 from \"片語資料\" order by 代號")));
}

RowArray PhraseRows(const QString &category)
{
    return orEmpty(db::select(
        QStringLiteral("select 代號, 類別, 內容, 備註 from \"片語資料\" where 類別 = ? order by 代號"), {category}));
}

RowArray UnitPhraseRows()
{
    return orEmpty(db::select(QStringLiteral("select 代號, 內容 from \"片語資料\" where 類別 = ? order by 代號"),
                              {PhraseUnitCategory()}));
}

QStringList PhraseTexts(const QString &category)
{
    // Read without orEmpty: its 1 x 1 array would enter the loop and add a blank entry to the
    // list.
    const RowArray rows = db::select(QStringLiteral("select 內容 from \"片語資料\" where 類別 = ? order by 代號"),
                                     {category});
    QStringList texts;
    for (int r = 0; r < rows.rowCount(); ++r)
        texts << vb::Trim(rows.text(0, r));
    return texts;
}

QMap<QString, QStringList> PhraseTextsOf(const QStringList &categories)
{
    QMap<QString, QStringList> out;
    if (categories.isEmpty())
        return out;
    QStringList marks;
    QVariantList params;
    QHash<QString, QStringList> given;  // category as the NOCASE column compares it: the categories as given
    for (const QString &category : categories) {
        out.insert(category, {});
        marks << QStringLiteral("?");
        params << category;
        // Given spellings that differ only by case fold to one key here, and each of them receives
        // the phrases found for it.
        given[NoCaseKey(category)] << category;
    }
    const RowArray rows = db::select(QStringLiteral("select 類別, 內容 from \"片語資料\" where 類別 in (%1) order by 代號")
                                         .arg(marks.join(QLatin1Char(','))),
                                     params);
    for (int r = 0; r < rows.rowCount(); ++r)
        for (const QString &category : given.value(NoCaseKey(rows.text(0, r))))
            out[category] << vb::Trim(rows.text(1, r));
    return out;
}

std::optional<PhraseRecord> LoadPhrase(const QString &code)
{
    const RowArray rows = db::select(QStringLiteral("select 代號, 類別, 內容, 備註 from \"片語資料\" where 代號 = ?"),
                                     {vb::Trim(code)});
    if (rows.rowCount() == 0)
        return std::nullopt;
    return PhraseRecord{vb::Trim(rows.text(0, 0)), vb::Trim(rows.text(1, 0)), vb::Trim(rows.text(2, 0)),
                        vb::Trim(rows.text(3, 0))};
}

std::optional<QString> NewestPhraseCode()
{
    return masterstore::newestCode(phraseTable());
}

int MovePhraseCode(QString &current, const QString &word)
{
    return masterstore::moveCode(phraseTable(), current, word);
}

QString NextPhraseCode(const QString &category)
{
    const QString cat = vb::Trim(category);
    db::Connection c;
    // Serials are counted only among the rows of this category. The code is merely proposed, not
    // reserved, which is why SavePhrase can meet it already taken.
    return NextSerialNumber(c, kTable, QStringLiteral("代號"), PhraseCodePrefix(cat), 3,
                            QStringLiteral("類別 = ?"), {cat});
}

QString PhraseBlankText()
{
    return QStringLiteral("「代號」、「類別」欄位不可為空白!");
}

QString PhraseSaveErrorText(const DbError &e)
{
    return e.isDuplicateKey() ? QStringLiteral("代號重複!") : e.text();
}

namespace {

// What a save writes of the stored phrase from the screen (its category
// stays as stored).
recordcheck::Shape comparedShape()
{
    return {{kTable, QStringLiteral("代號"), {QStringLiteral("內容"), QStringLiteral("備註")}, {}}, {}, {}, {}};
}

}  // namespace

QString SavePhrase(const PhraseRecord &record, bool isNew, const QString &oldCode, bool proposed,
                   const RecordContent *shown)
{
    QString code = vb::Trim(StorableText(record.代號));
    QString category = vb::Trim(StorableText(record.類別));
    const QString old = vb::Trim(oldCode);
    if (code.isEmpty() || category.isEmpty() || (!isNew && old.isEmpty()))
        throw DbError(PhraseBlankText());

    db::Connection c;
    db::Transaction t(c);
    if (!isNew) {
        // The comparison and the category lookup both need the old row, so they come before its
        // deletion.
        if (shown)
            recordcheck::refuseIfOvertaken(c, comparedShape(), old, *shown);
        // The category belongs to the code: an edit keeps the stored one.
        const QVariant stored = c.scalar(QStringLiteral("select 類別 from \"片語資料\" where 代號 = ?"), {old});
        // A blank stored category is not kept; the one from the screen goes in instead.
        if (stored.isValid() && !vb::Trim(stored.toString()).isEmpty())
            category = vb::Trim(stored.toString());
        // No row deleted means the old code no longer exists. This throw leaves before the commit,
        // as a failing insert does, so a refused edit does not cost the old row.
        if (c.execute(QStringLiteral("delete from \"片語資料\" where 代號 = ?"), {old}) == 0)
            throw DbError(masterstore::notFoundText(old));
    }

    const QString prefix = PhraseCodePrefix(category);
    // Only the proposed code of a new phrase may be replaced; a typed duplicate goes back to the
    // caller as an error.
    const bool retry = isNew && proposed;
    for (int attempt = 0;; ++attempt) {
        try {
            c.execute(QStringLiteral("insert into \"片語資料\" (代號, 類別, 內容, 備註) values (?, ?, ?, ?)"),
                      {code, category, vb::Trim(StorableText(record.內容)), vb::Trim(StorableText(record.備註))},
                      db::Refusal::Handled);
            break;
        } catch (const DbError &e) {
            // Attempts count from 0, so a code is replaced at most 1000 times and the 1001st
            // refused insert throws.
            if (!retry || !e.isDuplicateKey() || attempt >= 1000)
                throw;
            // Another workstation took the proposed code: the next free one.
            const QString next = NextSerialNumber(c, kTable, QStringLiteral("代號"), prefix, 3,
                                                  QStringLiteral("類別 = ?"), {category});
            // Takes the larger serial, so the code rises on each round. With 01-005 refused and
            // 01-008 next, 01-008 is used; if next is 01-005 again, say because a row of another
            // category holds it, 01-006 is tried.
            const qint64 bumped = serialOf(code, int(prefix.size())) + 1;
            code = serialOf(next, int(prefix.size())) > bumped ? next : withSerial(prefix, bumped);
        }
    }
    db::recordWritten(kTable, code);
    t.commit();
    return code;
}

bool DeletePhrase(const QString &code, const RecordContent *shown)
{
    const QString key = vb::Trim(code);
    if (key.isEmpty())
        return false;
    db::Connection c;
    db::Transaction t(c);
    if (shown)
        recordcheck::refuseDeleteIfOvertaken(c, comparedShape(), key, *shown);
    const int n = c.execute(QStringLiteral("delete from \"片語資料\" where 代號 = ?"), {key});
    t.commit();
    return n > 0;
}

db::Statement PhraseQuerySql(int condition, const QString &searchText)
{
    db::Statement s;
    // 代號 is selected twice, once to show and once as the key column H代號, which
    // PhraseQueryColumnWidths gives width 0.
    s.sql = QStringLiteral("Select 類別, 代號, 內容, 備註, 代號 as \"H代號\" From 片語資料 ");
    s.order = {db::ascending(-1)};
    static const char *const columns[] = {"類別", "代號", "內容"};
    // The condition indexes the fixed column names, so only these reach the SQL text; the search
    // text is bound as a parameter. Condition 2 searches 內容, while 3 or -1 leaves the select
    // without a filter.
    if (condition >= 0 && condition <= 2) {
        s.sql += QStringLiteral("Where %1 Like ?%2 Order By 代號")
                     .arg(QString::fromUtf8(columns[condition]), kLikeEscape);
        s.params << LikeContaining(vb::Trim(searchText));
    }
    return s;
}

std::vector<int> PhraseQueryColumnWidths()
{
    return {1500, 1300, 3800, 3300, 0};
}

db::Statement PhraseListSql(const QString &printFrom, const QString &printTo)
{
    const QString base = QStringLiteral("select * from 片語資料 ");
    if (printFrom == QStringLiteral("-8"))
        return {base + QStringLiteral("where 代號 = ? "), {printTo}};
    if (printFrom == QStringLiteral("-9"))
        return {base + QStringLiteral("order by 代號"), {}};
    // Both bounds go in as given, untrimmed; a first code above the last one selects nothing.
    return {base + QStringLiteral("where 代號 between ? And ? order by 代號"), {printFrom, printTo}};
}
