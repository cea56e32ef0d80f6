/*
 * Refills every table of the current database from an older file. SurveyOldDatabase first reads
 * what that file holds, so the user can be asked; ConvertOldDatabase then runs copyTable on one
 * table after another inside a single db::replaceContent call. CopyRuleFor picks a rule for each
 * column and ConvertedValue applies it to each value. Once the tables are copied,
 * ensureAdministrator and ensureCompany look at the result and add or change rows where needed.
 * One ConversionReport gathers the counts along the way, and ConversionDoneText turns it into the
 * closing message.
 */
#include "admin/conversion_store.h"
#include "platform/db/sql_text.h"

#include <algorithm>

#include "admin/company_store.h"
#include "admin/user_store.h"
#include "core/passwords.h"
#include "core/permissions.h"
#include "core/vb.h"
#include "platform/db/db.h"
#include "platform/db/maintenance.h"
#include "platform/db/old_database.h"
#include "platform/db/row_inserter.h"

namespace {

const QString kUsers = QStringLiteral("使用者資料");


// Empty text, which Qt would bind as NULL when it is a null string.
QVariant textValue(const QString &text) { return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text); }

// Bytes are decoded as UTF-8; any other kind takes QVariant's own text form, so the integer 12
// gives "12".
QString textOf(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// One column of the current table and where its value comes from. copyTable fills in the first
// three fields from the current table, then sets `older` by matching names against the older
// table.
struct Column {
    QString name;
    CopyRule rule;
    bool required = false;  // NOT NULL without a default
    int older = -1;         // its place in the older table's row; -1 missing
};

// A column the older table lacks keeps its default, when it has one: a
// number that must have a value gets the rule's 0 rather than the row being
// refused.
bool written(const Column &c)
{
    // A missing number column that is not required is left out of the insert, so its default
    // applies. Missing text columns are still written, as "".
    return c.older >= 0 || c.rule == CopyRule::Text || c.rule == CopyRule::UntrimmedText
           || (c.required && c.rule == CopyRule::Number);
}

// The administrator rows, after the last table: the converted file's one
// administrator gets every level; failing that, its one user "admin" is
// made administrator; the rights row of that administrator is added when
// the rights table came over empty. No user is ever made up.
void ensureAdministrator(db::Connection &c, ConversionReport &report)
{
    // Column names cannot be bound as parameters, so the assignments are built as text once and
    // joined with commas into whichever update runs below.
    const auto &groups = permissionGroups();
    QStringList levels;
    for (const PermissionGroupInfo &g : groups)
        levels << QStringLiteral("\"%1\" = '1'").arg(g.levelColumn);
    // With no users there is nobody to own a rights row, so this returns before that step too.
    if (c.scalar(QStringLiteral("select count(*) from \"使用者資料\" ")).toLongLong() == 0) {
        report.users = ConversionReport::Users::None;
        return;
    }
    // 使用者 is the table's key: the stored name finds its one row.
    const RowArray admins = c.select(QStringLiteral("select 使用者 from \"使用者資料\" where 管理者 = 'Y'"));
    // Exactly one administrator counts. With two or more, as with none, the search goes on to the
    // user "admin"; if that fails as well, report.users stays Unchanged and no rights row is
    // added.
    if (admins.rowCount() == 1) {
        report.users = ConversionReport::Users::Administrator;
        report.administrator = vb::Trim(admins.text(0, 0));
        c.exec(QStringLiteral("update \"使用者資料\" set %1 where 使用者 = ?").arg(levels.join(QLatin1Char(','))),
               {admins(0, 0)});
    } else {
        const RowArray named = c.select(QStringLiteral("select 使用者 from \"使用者資料\" where 使用者 = 'admin'"));
        if (named.rowCount() == 1) {
            report.users = ConversionReport::Users::Administrator;
            report.administrator = QStringLiteral("admin");
            c.exec(QStringLiteral("update \"使用者資料\" set 管理者 = 'Y', %1 where 使用者 = ?").arg(levels.join(QLatin1Char(','))),
                   {named(0, 0)});
        }
    }
    // Needs both an administrator settled on above and an empty rights table; a single rights row
    // that came over is enough to leave that table alone.
    if (report.users != ConversionReport::Users::Administrator
        || c.scalar(QStringLiteral("select count(*) from \"使用者資料明細\" ")).toLongLong() != 0)
        return;
    // Names and values grow in step and must keep the same order: the user, then every group's
    // flag, then every group's detail. Three groups would make 1 + 3 + 3 = 7 columns, and so 7
    // marks.
    QStringList cols{QStringLiteral("使用者")};
    QVariantList values{report.administrator};
    for (const PermissionGroupInfo &g : groups) {
        cols << g.flagColumn;
        values << QStringLiteral("1");
    }
    for (const PermissionGroupInfo &g : groups) {
        cols << g.detailColumn;
        values << AdministratorRights();
    }
    const QStringList marks(cols.size(), QStringLiteral("?"));
    c.exec(QStringLiteral("insert into \"使用者資料明細\" (\"%1\") values (%2)")
               .arg(cols.join(QStringLiteral("\",\"")), marks.join(QLatin1Char(','))),
           values);
}

// The placeholder company row, when none came over; the user fills it in
// through the company form.
void ensureCompany(db::Connection &c)
{
    if (c.scalar(QStringLiteral("select count(*) from \"公司基本資料\" ")).toLongLong() != 0)
        return;
    // The seven marks take the bound values in order; the last four columns are written as NULL.
    c.exec(QStringLiteral("insert into \"公司基本資料\" (公司名稱, 請款名稱, 公司地址, 電話, 傳真, 統一編號, 系統設定, "
                          "稅藉編號, 啟用日期, 備份時間, 重整時間) values (?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL, NULL)"),
           {QStringLiteral("貴公司名稱"), QStringLiteral("貴公司名稱"), QStringLiteral("貴公司地址"),
            QStringLiteral("00-00000000"), QStringLiteral("00-00000000"), QStringLiteral("00000000"),
            CompanySystemText()});
}

// Copies one table; false when the user stopped it.
bool copyTable(db::Connection &c, db::OldDatabase &older, TableConversion &t, int part, int parts,
               const db::ProgressFn &progress)
{
    // Filled completely before `used` takes pointers into it: a later push_back could move the
    // elements and leave those pointers dangling.
    std::vector<Column> columns;
    for (const db::ColumnInfo &info : c.columns(t.table))
        columns.push_back({info.name, CopyRuleFor(t.table, info.type), info.required});

    db::Progress p{t.table, 0, 0, part, parts};
    // Reported at zero rows, so the table's name shows and a stop is noticed before the older
    // table is opened.
    if (!db::report(progress, p))
        return false;
    std::unique_ptr<db::OldTable> from = older.table(t.table);
    // A table the older file lacks is no failure: it is marked for the report, gets no rows here,
    // and the conversion goes on with the next one.
    if (!from) {
        t.inOlderFile = false;
        return true;
    }
    // A negative count means the number of rows is not known; the progress total is then 0.
    p.total = std::max<qint64>(0, from->rowCount);
    QStringList names;
    std::vector<const Column *> used;
    for (Column &col : columns) {
        for (int i = 0; i < from->columns.size(); ++i)
            if (from->columns.at(i).compare(col.name, Qt::CaseInsensitive) == 0)
                col.older = i;
        if (!written(col))
            continue;
        // `names` and `used` are extended together, so the values gathered from `used` for each
        // row line up with the columns given to the inserter.
        names << col.name;
        used.push_back(&col);
    }
    if (names.isEmpty())
        return true;
    const bool users = t.table == kUsers;
    db::RowInserter insert(c, t.table, names);
    QVariantList row, values;
    bool stopped = false;
    while (from->next(&row)) {
        values.clear();
        for (const Column *col : used) {
            bool lost = false;
            // A column the older table lacks passes an invalid QVariant, which the rule turns into
            // 0 or "".
            QVariant v = ConvertedValue(col->rule, col->older >= 0 ? row.value(col->older) : QVariant(), &lost);
            if (lost)
                ++t.refusedValues;
            // A password found in plain text is kept only as its hash.
            if (users && col->name == QStringLiteral("密碼") && !IsPasswordHash(v.toString()))
                v = HashPassword(v.toString());
            values << v;
        }
        insert.add(values);
        // The count goes up for every row, but progress is reported, and a stop noticed, only at
        // 1000, 2000 and so on.
        if (++p.done % 1000 == 0 && !db::report(progress, p)) {
            stopped = true;
            break;
        }
    }
    // After a stop nothing of the new content is kept, so the insert is not finished.
    if (!stopped)
        insert.finish();
    // Read after finish(), so that the counts include whatever it still had to write.
    t.rows = insert.written();
    t.refusedRows = insert.refused();
    if (t.refusedRows > 0)
        db::logError(QStringLiteral("insert into ") + db::quotedName(t.table),
                     QStringLiteral("%1 rows refused, the first: %2").arg(t.refusedRows).arg(insert.firstRefusal()));
    // The last report carries the final row count; a stop answered here still ends the whole
    // conversion.
    return !stopped && db::report(progress, p);
}

} // namespace

// The table is tested before the type, so every column of the four listed tables is copied as
// untrimmed text, even one declared as a number. For other tables the declared type decides by the
// words it contains: "numeric(10,2)" gives Number, while "varchar(20)" matches nothing and falls
// through to Text.
CopyRule CopyRuleFor(const QString &table, const QString &declaredType)
{
    static const QStringList untrimmed{QStringLiteral("送貨備註預設"), QStringLiteral("採購備註預設"),
                                       QStringLiteral("備註預設值"), QStringLiteral("報價作業")};
    if (untrimmed.contains(table))
        return CopyRule::UntrimmedText;
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")))
        return CopyRule::Number;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BYTEA")))
        return CopyRule::Binary;
    return CopyRule::Text;
}

QVariant ConvertedValue(CopyRule rule, const QVariant &older, bool *lost)
{
    // Cleared first, so a flag the caller uses again does not carry over from an earlier value.
    if (lost)
        *lost = false;
    const bool null = !older.isValid() || older.isNull();
    switch (rule) {
    case CopyRule::Binary:
        return null ? QVariant() : older;
    case CopyRule::Number: {
        if (null)
            return 0.0;
        const int type = older.metaType().id();
        // Values already stored as numbers skip the text parsing and can never count as lost.
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double)
            return older.toDouble();
        const QString text = textOf(older);
        const double value = vb::Val(text);
        double whole = 0;
        // The number is returned even when the value counts as lost: "12A" gives 12, but it is not
        // numeric as a whole, so *lost is set. Comparing `whole` with `value` also catches text
        // that both functions accept but read differently. Blank text is not a loss.
        if (lost && !vb::Trim(text).isEmpty() && !(vb::IsNumeric(text, &whole) && whole == value))
            *lost = true;
        return value;
    }
    case CopyRule::Text:
        return textValue(null ? QString() : vb::Trim(textOf(older)));
    case CopyRule::UntrimmedText:
        return textValue(null ? QString() : textOf(older));
    }
    return QVariant();
}

// With 2 refused rows and 1 refused value a table's line reads "<table>: 2 筆資料未能轉入, 1
// 個欄位值無法轉換為數字"; a part whose count is 0 is left out, along with the comma.
QString ConversionReport::refusals() const
{
    QStringList lines;
    for (const TableConversion &t : tables) {
        if (t.refusedRows == 0 && t.refusedValues == 0)
            continue;
        QString line = t.table + QStringLiteral(": ");
        if (t.refusedRows)
            line += QStringLiteral("%1 筆資料未能轉入").arg(t.refusedRows);
        if (t.refusedRows && t.refusedValues)
            line += QStringLiteral(", ");
        if (t.refusedValues)
            line += QStringLiteral("%1 個欄位值無法轉換為數字").arg(t.refusedValues);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ConversionReport::notFound() const
{
    QStringList out;
    for (const TableConversion &t : tables)
        if (!t.inOlderFile)
            out << t.table;
    return out;
}

const QString kNoProgramTablesMessage = QStringLiteral("來源檔中沒有本系統的任何資料表, 無法轉檔!");

const QString kConversionStoppedMessage = QStringLiteral("已取消資料轉檔, 轉檔未完成, 資料庫的資料維持原狀。");

namespace {

const QString kLiveFileMessage = QStringLiteral("來源檔不可為目前使用中的資料庫檔案!");

// Uses a connection of its own, closed on return. The names are trimmed just as ConvertOldDatabase
// trims its list, so the survey and the conversion look for the same tables.
QStringList liveTables()
{
    QStringList tables;
    db::Connection c;
    for (const QString &t : c.tables())
        tables << vb::Trim(t);
    return tables;
}

// Whether the older file holds any of `tables`, compared without regard to case.
bool holdsAny(db::OldDatabase &older, const QStringList &tables)
{
    const QStringList theirs = older.tables();
    for (const QString &t : tables)
        if (theirs.contains(t, Qt::CaseInsensitive))
            return true;
    return false;
}

// Names in lines of a few, so a long list stays a readable block.
QString inLines(const QStringList &items, int perLine)
{
    QStringList lines;
    // Six names at four a line give a line of four and one of two, as mid() stops at the end of
    // the list. `perLine` must be above 0 or the loop would not advance.
    for (int i = 0; i < items.size(); i += perLine)
        lines << items.mid(i, perLine).join(QStringLiteral("、"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int SourceSurvey::found() const
{
    return int(std::count_if(tables.begin(), tables.end(), [](const SourceTable &t) { return t.found; }));
}

QStringList SourceSurvey::notFound() const
{
    QStringList out;
    for (const SourceTable &t : tables)
        if (!t.found)
            out << t.table;
    return out;
}

QString SourceSurvey::question(const QString &olderFile) const
{
    // found() and notFound() split the tables between them: of 30 tables with 28 found, the text
    // names 28 of 30 and then lists the other 2 as about to be emptied.
    QStringList held;
    for (const SourceTable &t : tables)
        if (t.found)
            held << (t.rows < 0 ? QStringLiteral("%1 (筆數不明)").arg(t.table)
                                : QStringLiteral("%1 %2 筆").arg(t.table).arg(t.rows));
    QString text = QStringLiteral("來源檔: %1\n\n找到本系統資料表 %2 個 (共 %3 個):\n%4")
                       .arg(olderFile)
                       .arg(found())
                       .arg(tables.size())
                       .arg(inLines(held, 4));
    const QStringList missing = notFound();
    if (!missing.isEmpty())
        text += QStringLiteral("\n\n找不到的資料表 %1 個 (其目前的資料將被清空):\n%2").arg(missing.size()).arg(inLines(missing, 6));
    return text + QStringLiteral("\n\n轉檔將以來源檔的資料取代目前資料庫的所有資料, 確定要轉檔嗎?");
}

SourceSurvey SurveyOldDatabase(const QString &olderFile)
{
    if (db::isWorkingDatabaseFile(olderFile))
        throw DbError(kLiveFileMessage);
    std::unique_ptr<db::OldDatabase> older = db::OldDatabase::open(olderFile);
    const QStringList theirs = older->tables();
    SourceSurvey survey;
    // Goes by the current tables, so tables that exist only in the older file do not appear.
    // `rows` stays -1 when a table is listed but cannot be opened; question() then says the count
    // is unknown.
    for (const QString &table : liveTables()) {
        SourceTable t{table};
        t.found = theirs.contains(table, Qt::CaseInsensitive);
        if (t.found)
            if (std::unique_ptr<db::OldTable> from = older->table(table))
                t.rows = from->rowCount;
        survey.tables.push_back(t);
    }
    return survey;
}

QString ConversionDoneText(const ConversionReport &report)
{
    QString text = QStringLiteral("資料轉檔完畢！");
    const QString refusals = report.refusals();
    if (!refusals.isEmpty())
        text += QStringLiteral("\n\n") + refusals;
    const QStringList missing = report.notFound();
    if (!missing.isEmpty())
        text += QStringLiteral("\n\n來源檔中找不到下列資料表:\n") + inLines(missing, 6);
    return text;
}

std::optional<ConversionReport> ConvertOldDatabase(const QString &olderFile, const db::ProgressFn &progress)
{
    // Checked here as well, since this function does not depend on a survey having been made.
    if (db::isWorkingDatabaseFile(olderFile))
        throw DbError(kLiveFileMessage);
    std::unique_ptr<db::OldDatabase> older = db::OldDatabase::open(olderFile);
    // A file of some other program would empty every table.
    if (!holdsAny(*older, liveTables()))
        throw DbError(kNoProgramTablesMessage);

    ConversionReport report;
    // The callback works only through `c`, the connection to the new content, and so lists the
    // tables from it rather than calling liveTables(). `report` is filled by reference and dropped
    // when the run is stopped or fails.
    const db::MaintenanceResult r = db::replaceContent([&](db::Connection &c) {
        QStringList tables;
        for (const QString &t : c.tables())
            tables << vb::Trim(t);
        for (int i = 0; i < tables.size(); ++i) {
            // Added before the copy so that copyTable can fill the entry in place; the reference
            // from back() is not used after the next push_back.
            report.tables.push_back({tables.at(i)});
            if (!copyTable(c, *older, report.tables.back(), i + 1, int(tables.size()), progress))
                return false;
        }
        // Both steps count the rows that came over, so they must follow the whole loop.
        ensureAdministrator(c, report);
        ensureCompany(c);
        return true;
    }, progress);
    // Tested before done(), so a stop by the user returns nothing instead of being thrown as an
    // error.
    if (r.outcome == db::Outcome::Cancelled)
        return std::nullopt;
    if (!r.done())
        throw DbError(r.error);
    return report;
}
