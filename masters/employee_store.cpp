/*
 * Reads, checks, saves and deletes employees in 員工資料, and keeps the copies of their code and name
 * in other tables in step. EmployeeColumns() fixes a column order that EmployeeField, the checks
 * and the insert rely on by index. A save runs CheckEmployee, then rewrites the copies and
 * replaces the row in one transaction. A delete is refused while one of the tables in
 * EmployeeCopiesGuardOrder() still names the employee. The remaining functions find neighbouring
 * codes or build the query and roster SQL.
 */
#include "masters/employee_store.h"

#include "core/document.h"
#include "core/numbering.h"
#include "core/record_form_store.h"
#include "core/roc_dates.h"
#include "core/text_helpers.h"
#include "core/vb.h"
#include "platform/ui/msgbox.h"

namespace {

const QString kTable = QStringLiteral("員工資料");
const QString kKey = QStringLiteral("員工代號");

EmployeeCopy copy(const char *table, const char *code, QStringList names)
{
    return {QString::fromUtf8(table), QString::fromUtf8(code), names};
}

// How many copies a save may skip past when its proposed code keeps being
// taken by other workstations before it gives up and reports the clash.
constexpr int kProposalRetries = 20;

// Works on a copy, and includes the code and the name, so what is written and compared has no
// outer blanks.
EmployeeRecord trimmed(const EmployeeRecord &r)
{
    EmployeeRecord t = r;
    for (int i = 0; i < int(EmployeeColumns().size()); ++i)
        EmployeeField(t, i) = vb::Trim(StorableText(EmployeeField(t, i)));
    return t;
}

QString blankKeyMessage() { return QStringLiteral("「員工代號」、「員工姓名」欄位不可為空白!"); }

// What a save writes of the stored employee from the screen.
recordcheck::Shape comparedShape()
{
    // mid(1) leaves out the code, which is already given as the key.
    return {{kTable, kKey, EmployeeColumns().mid(1), {QStringLiteral("百分比")}}, {}, {}, {}};
}

} // namespace

const QStringList &EmployeeColumns()
{
    // Positions count: 2, 5 and 8 are the dates CheckEmployee pads and tests, and 11, the last, is
    // the percentage SaveEmployee binds as a number. A column added or moved must change there and
    // in EmployeeField as well.
    static const QStringList columns = {
        QStringLiteral("員工代號"), QStringLiteral("員工姓名"), QStringLiteral("到職日期"),
        QStringLiteral("身份證號"), QStringLiteral("聯絡電話"), QStringLiteral("離職日期"),
        QStringLiteral("轉帳帳號"), QStringLiteral("行動電話"), QStringLiteral("出生日期"),
        QStringLiteral("通訊地址"), QStringLiteral("戶籍地址"), QStringLiteral("百分比")};
    return columns;
}

QString &EmployeeField(EmployeeRecord &r, int column)
{
    QString *fields[] = {&r.員工代號, &r.員工姓名, &r.到職日期, &r.身份證號, &r.聯絡電話, &r.離職日期,
                         &r.轉帳帳號, &r.行動電話, &r.出生日期, &r.通訊地址, &r.戶籍地址, &r.百分比};
    // There is no range check: column must lie between 0 and 11.
    return *fields[column];
}

const QString &EmployeeField(const EmployeeRecord &r, int column)
{
    // The cast lets both overloads share one table of fields; the result is const again, so the
    // record cannot be changed through it.
    return EmployeeField(const_cast<EmployeeRecord &>(r), column);
}

const std::vector<EmployeeCopy> &EmployeeCopiesRewriteOrder()
{
    // A table appears once per code column, because one row can name different employees: 訂單資料 has
    // its 品管人員 and its 印刷技師代號, and each is matched on its own.
    static const std::vector<EmployeeCopy> copies = {
        copy("客戶資料", "業務員代號", {QStringLiteral("業務員名稱")}),
        copy("間接收入明細", "經辦代號", {QStringLiteral("經辦")}),
        copy("間接費用明細", "經辦代號", {QStringLiteral("經辦")}),
        copy("訂單資料", "品管人員", {QStringLiteral("品管")}),
        copy("訂單資料1", "開單人員", {QStringLiteral("開單")}),
        copy("訂單資料", "印刷技師代號", {QStringLiteral("印刷技師")}),
        // A delivery note keeps the salesman's name twice.
        copy("送貨資料", "業務員代號", {QStringLiteral("業務員名稱"), QStringLiteral("司機")}),
        copy("採購資料", "業務員代號", {QStringLiteral("業務員名稱")}),
        copy("物料入庫資料", "經辦代號", {QStringLiteral("經辦名稱")}),
        copy("物料出庫資料", "經辦代號", {QStringLiteral("經辦名稱")}),
        copy("物料出庫資料", "領料人代號", {QStringLiteral("領料人名稱")}),
    };
    return copies;
}

const std::vector<EmployeeCopy> &EmployeeCopiesGuardOrder()
{
    static const std::vector<EmployeeCopy> copies = [] {
        std::vector<EmployeeCopy> v = EmployeeCopiesRewriteOrder();
        // The delete checks the printer of a work order before its writer.
        std::swap(v[4], v[5]);
        return v;
    }();
    return copies;
}

std::optional<EmployeeRecord> LoadEmployee(const QString &code)
{
    const RowArray rows = db::select(QStringLiteral("select * from \"員工資料\" where 員工代號 = ?"), {vb::Trim(code)});
    if (rows.rowCount() == 0)
        return std::nullopt;
    EmployeeRecord r;
    // Values are fetched by column name, so the order of the columns in the table does not matter.
    for (int i = 0; i < int(EmployeeColumns().size()); ++i)
        EmployeeField(r, i) = vb::Trim(rows.text(rows.columnIndex(EmployeeColumns().at(i)), 0));
    r.百分比 = vb::NumberText(vb::Val(r.百分比));
    return r;
}

std::optional<QString> NewestEmployeeCode()
{
    // Newest here means the greatest code in the database's order, not the employee added last.
    const QVariant v = db::scalar(QStringLiteral("select 員工代號 from 員工資料 order by 員工代號 desc limit 1"));
    if (!v.isValid())
        return std::nullopt;
    return vb::Trim(v.toString());
}

int MoveEmployeeCode(QString &current, const QString &word)
{
    QString sql;
    QVariantList params;
    if (word == QStringLiteral("第一筆")) {
        sql = QStringLiteral("select 員工代號 from \"員工資料\" order by 員工代號 limit 1");
    } else if (word == QStringLiteral("最末筆")) {
        sql = QStringLiteral("select 員工代號 from \"員工資料\" order by 員工代號 desc limit 1");
    } else if (word == QStringLiteral("上一筆")) {
        // Sorting downwards and taking one row gives the nearest smaller code. The current code
        // need not exist: from A002, with A001 and A003 stored, this finds A001 and the next move
        // finds A003.
        sql = QStringLiteral("select 員工代號 from \"員工資料\" where 員工代號 < ? order by 員工代號 desc limit 1");
        params << vb::Trim(current);
    } else if (word == QStringLiteral("下一筆")) {
        sql = QStringLiteral("select 員工代號 from \"員工資料\" where 員工代號 > ? order by 員工代號 limit 1");
        params << vb::Trim(current);
    } else {
        // An unknown direction counts as success and leaves current alone.
        return 0;
    }

    db::Connection c;
    // Tells an empty table, which returns 0 with the code unchanged, from a move past the first or
    // last employee, which returns 1 below.
    if (!c.scalar(QStringLiteral("select 1 from \"員工資料\" limit 1")).isValid())
        return 0;
    const QVariant v = c.scalar(sql, params);
    if (!v.isValid())
        return 1;
    current = vb::Trim(v.toString());
    return 0;
}

QString NextEmployeeCode()
{
    db::Connection c;
    return NextMasterCode(c, kTable, kKey);
}

EmployeeCheck CheckEmployee(EmployeeRecord &r)
{
    const int dates[] = {2, 5, 8};
    // The padded dates are written back into the caller's record, and stay there even when a later
    // check fails.
    for (int i : dates)
        EmployeeField(r, i) = PadRocDateText(vb::Trim(EmployeeField(r, i)), 7);

    if (vb::Trim(StorableText(r.員工代號)).isEmpty() || vb::Trim(StorableText(r.員工姓名)).isEmpty())
        return {blankKeyMessage(), vbCritical, QStringLiteral("錯誤"), -1};
    for (int i : dates) {
        // Zero is the accepted result. The index returned with the message says which field is
        // wrong.
        if (CheckRocDate(EmployeeField(r, i)) != 0)
            return {QStringLiteral("「%1」輸入錯誤!").arg(EmployeeColumns().at(i)), vbExclamation,
                    QStringLiteral("錯誤"), i};
    }
    if (!StorableNumber(r.百分比))
        return {NumberInputMessage(QStringLiteral("百分比")), vbExclamation, QStringLiteral("錯誤"), 11};
    return {};
}

QString SaveEmployee(const EmployeeRecord &record, bool isNew, const QString &oldCode, bool proposed,
                     const RecordContent *shown)
{
    // A copy, because the check pads its dates and a clash below may replace its code.
    EmployeeRecord r = record;
    const EmployeeCheck check = CheckEmployee(r);
    if (!check.ok())
        throw DbError(check.message);
    r = trimmed(r);
    const QString old = vb::Trim(oldCode);
    // An edit with no employee behind it would hand every blank copy in the
    // other tables to this employee.
    if (!isNew && old.isEmpty())
        throw DbError(blankKeyMessage());

    db::Connection c;
    db::Transaction t(c);
    // An edit replaces the row: test for a newer version, rewrite the copies, delete the old row,
    // insert the new one. The test comes first so that an overtaken edit stops before it has
    // changed anything.
    if (!isNew) {
        if (shown)
            recordcheck::refuseIfOvertaken(c, comparedShape(), old, *shown);
        QList<masterstore::CopyRewrite> rewrites;
        for (const EmployeeCopy &cp : EmployeeCopiesRewriteOrder()) {
            // Going from E01 to E02, the rows whose code column holds E01 get E02 and the name now
            // being saved. With the code unchanged this still runs, which carries a changed name
            // into the copies.
            masterstore::CopyRewrite rw{cp.table, {cp.codeColumn}, {r.員工代號},
                                        QStringLiteral("\"%1\" = ?").arg(cp.codeColumn), {old}};
            for (const QString &name : cp.nameColumns) {
                rw.written << name;
                rw.writtenValues << r.員工姓名;
            }
            rewrites << rw;
        }
        masterstore::rewriteCopies(c, rewrites);
        // No row deleted means the employee is no longer there; throwing here skips the commit, so
        // the insert below cannot bring the employee back.
        if (c.execute(QStringLiteral("delete from \"員工資料\" where 員工代號 = ?"), {old}) == 0)
            throw DbError(masterstore::notFoundText(old));
    }

    // One question mark per column, so the statement grows with EmployeeColumns().
    const QStringList marks(EmployeeColumns().size(), QStringLiteral("?"));
    const QString insert = QStringLiteral("insert into \"員工資料\" (\"%1\") values (%2)")
                               .arg(EmployeeColumns().join(QStringLiteral("\", \"")), marks.join(QStringLiteral(", ")));
    // Attempts run from 0 to 20: up to twenty clashes are answered with another code, and a clash
    // on the 21st insert is thrown.
    for (int attempt = 0;; ++attempt) {
        QVariantList values;
        for (int i = 0; i < int(EmployeeColumns().size()) - 1; ++i)
            values << EmployeeField(r, i);
        // Can be dereferenced because CheckEmployee has already turned away a percentage that
        // StorableNumber refuses.
        values << *StorableNumber(r.百分比);
        try {
            c.execute(insert, values, db::Refusal::Handled);
            break;
        } catch (const DbError &e) {
            // A new code is taken just for a new employee whose code was proposed. A code the user
            // typed, or an edit, must report the clash instead of being saved under a different
            // code.
            if (!e.isDuplicateKey() || !isNew || !proposed || attempt >= kProposalRetries)
                throw;
            const QString next = NextMasterCode(c, kTable, kKey);
            // An empty proposal, or the same code again apart from case, would clash once more, so
            // the error goes out at once.
            if (next.isEmpty() || next.compare(r.員工代號, Qt::CaseInsensitive) == 0)
                throw;
            r.員工代號 = next;
        }
    }
    db::recordWritten(kTable, r.員工代號);
    t.commit();
    // May differ from the code passed in, so the caller must go on with this one.
    return r.員工代號;
}

QString EmployeeInUseText() { return QStringLiteral("因為此筆員工資料包含相關其它資料紀錄, 故無法刪除紀錄!"); }

bool DeleteEmployee(const QString &code, const RecordContent *shown)
{
    const QString key = vb::Trim(code);
    // A blank key would match the blank code columns of other tables and be refused as in use; it
    // is reported as not found instead.
    if (key.isEmpty())
        return false;
    db::Connection c;
    db::Transaction t(c);
    if (shown)
        recordcheck::refuseDeleteIfOvertaken(c, comparedShape(), key, *shown);
    // Runs in the same transaction as the delete, and stops at the first table that names the
    // employee.
    for (const EmployeeCopy &cp : EmployeeCopiesGuardOrder()) {
        if (c.scalar(QStringLiteral("select 1 from \"%1\" where \"%2\" = ? limit 1").arg(cp.table, cp.codeColumn), {key})
                .isValid())
            throw DbError(EmployeeInUseText(), -999);
    }
    const int n = c.execute(QStringLiteral("delete from \"員工資料\" where 員工代號 = ?"), {key});
    t.commit();
    // False when no row had this code.
    return n > 0;
}

QString EmployeeSaveErrorText(const DbError &e)
{
    return e.isDuplicateKey() ? QStringLiteral("員工代號重複!") : e.text();
}

db::Statement EmployeeQuerySql(int condition, const QString &searchText)
{
    static const char *const columns[] = {"員工代號", "員工姓名", "身份證號", "聯絡電話", "行動電話", "通訊地址"};
    db::Statement q;
    q.sql = QStringLiteral("select 員工代號, 員工姓名, 身份證號, 聯絡電話, 行動電話, 轉帳帳號, 出生日期,"
                           "員工代號 as \"H員工代號\" from 員工資料 ");
    q.order = {db::ascending(-1)};
    // A condition outside 0 to 5 adds no where, so the list shows all employees.
    if (condition >= 0 && condition < 6) {
        q.sql += QStringLiteral("where %1 like ?%2 ").arg(QString::fromUtf8(columns[condition]), kLikeEscape);
        q.params << LikeContaining(vb::Trim(searchText));
    }
    q.sql += QStringLiteral("order by 員工代號");
    return q;
}

// Eight widths for the eight columns selected above. The zeros fall on 轉帳帳號 and on the repeated
// code H員工代號.
std::vector<int> EmployeeQueryColumnWidths() { return {1500, 1600, 1600, 2000, 2000, 0, 1200, 0}; }

db::Statement EmployeeRosterSql(const QString &printFrom, const QString &printTo)
{
    // The markers are tested before the range. In the range both ends are included, and codes are
    // bound without trimming.
    if (printFrom == QStringLiteral("-8"))
        return {QStringLiteral("select * from 員工資料 where 員工代號 = ?"), {printTo}};
    if (printFrom == QStringLiteral("-9"))
        return {QStringLiteral("select * from 員工資料 order by 員工代號"), {}};
    return {QStringLiteral("select * from 員工資料 where 員工代號 between ? and ? order by 員工代號"),
            {printFrom, printTo}};
}
