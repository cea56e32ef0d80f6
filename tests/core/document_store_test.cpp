#include <gtest/gtest.h>

#include "core/document_store.h"
#include "core/store_error.h"
#include "platform/db/db.h"
#include "platform/db/server/round_trips.h"
#include "tests/support/refuse_writes.h"
#include "tests/support/support.h"

// The store's options and hooks on a small document of its own: goods
// issued from a stock, lines that receipts name by their sequence.
namespace {

class DocStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        runSchemaScript(QStringLiteral(
            "create table 單據 (編號 text collate nocase not null primary key, 日期 text default '', 備註 text default '');"
            "create table 單據明細 (編號 text collate nocase not null, 序 integer not null, 品號 text default '',"
            " 數量 real default 0 check (數量 >= 0), 已入 real default 0, primary key (編號, 序));"
            "create table 庫存 (品號 text primary key, 數量 real default 0);"
            "create table 收貨 (單據編號 text, 序 integer);"
            "create table 列印 (編號 text);"
            "insert into 庫存 values ('P', 10)"));
        def.table = QStringLiteral("單據");
        def.keyColumn = QStringLiteral("編號");
        def.columns = {QStringLiteral("編號"), QStringLiteral("日期"), QStringLiteral("備註")};
        def.dateColumns = {{QStringLiteral("日期"), QStringLiteral("日期錯誤!")}};
        def.dateColumn = QStringLiteral("日期");
        def.lineTable = QStringLiteral("單據明細");
        def.lineKeyColumn = QStringLiteral("編號");
        def.lineColumns = {QStringLiteral("品號"), QStringLiteral("數量")};
        def.lineNumericColumns = {QStringLiteral("數量")};
        def.numberPrefix = [](const QVariantMap &h) { return h.value(QStringLiteral("日期")).toString().left(7); };
        def.serialWidth = 3;
        def.numberWidth = 10;
        def.duplicateText = QStringLiteral("編號重複!");
        def.emptyKeyText = QStringLiteral("編號空白!");
        def.deleteRefusalText = QStringLiteral("已有收貨, 不可刪除!");
    }
    TempDataFolder data;
    DocumentStoreSpec def;
};

// Stock moves by the stored lines, never by what the caller remembers.
void useStock(DocumentStoreSpec &s)
{
    const auto moveStock = [](db::Connection &c, const QString &number, int sign) {
        c.execute(QStringLiteral("update 庫存 set 數量 = 數量 + ? * (select coalesce(sum(l.數量), 0) from 單據明細 l "
                                 "where l.編號 = ? and l.品號 = 庫存.品號)"),
                  {sign, number});
    };
    s.undoEffects = [=](db::Connection &c, const QString &n) { moveStock(c, n, +1); };
    s.applyEffects = [=](db::Connection &c, const QString &n) { moveStock(c, n, -1); };
    s.checkBeforeSave = [](db::Connection &c, const Document &doc) {
        double wanted = 0;
        for (const QVariantMap &l : doc.lines)
            wanted += l.value(QStringLiteral("數量")).toDouble();
        if (wanted > c.scalar(QStringLiteral("select 數量 from 庫存 where 品號 = 'P'")).toDouble())
            throw DbError(QStringLiteral("庫存不足!"));
    };
}

Document doc(const QString &number, const QList<QVariantMap> &lines)
{
    return {{{QStringLiteral("編號"), number}, {QStringLiteral("日期"), QStringLiteral("1130501")}}, lines};
}

QVariantMap item(double qty, int seq = 0)
{
    QVariantMap l{{QStringLiteral("品號"), QStringLiteral("P")}, {QStringLiteral("數量"), qty}};
    if (seq)
        l.insert(QStringLiteral("序"), seq);
    return l;
}

double stock() { return db::scalar(QStringLiteral("select 數量 from 庫存 where 品號 = 'P'")).toDouble(); }

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.text();
    }
    return QString();
}

// (序, 數量, 已入) of the stored lines in sequence order.
QList<QList<double>> storedLines(const QString &number)
{
    QList<QList<double>> out;
    const RowArray rows = db::select(QStringLiteral("select 序, 數量, 已入 from 單據明細 where 編號 = ? order by 序"), {number});
    for (int r = 0; r < rows.rowCount() && rows.columnCount() == 3; ++r)
        out << QList<double>{rows(0, r).toDouble(), rows(1, r).toDouble(), rows(2, r).toDouble()};
    return out;
}

}  // namespace

TEST_F(DocStore, EffectsComeFromTheStoredRowsInsideTheTransaction)
{
    useStock(def);
    const QString n = docstore::save(def, doc(QString(), {item(3)}), SaveRequest::forNew());
    EXPECT_EQ(n, QStringLiteral("1130501001"));
    EXPECT_DOUBLE_EQ(stock(), 7);

    // Another workstation counts the stock meanwhile: the edit takes back
    // what the stored lines took, not what this screen once showed.
    db::execute(QStringLiteral("update 庫存 set 數量 = 20"));
    docstore::save(def, doc(n, {item(5)}), SaveRequest::forEdit(n));
    EXPECT_DOUBLE_EQ(stock(), 18);

    // The check sees the document's own stock given back; a refusal changes nothing.
    EXPECT_EQ(errorOf([&] { docstore::save(def, doc(n, {item(24)}), SaveRequest::forEdit(n)); }), QStringLiteral("庫存不足!"));
    EXPECT_DOUBLE_EQ(stock(), 18);
    docstore::save(def, doc(n, {item(23)}), SaveRequest::forEdit(n));
    EXPECT_DOUBLE_EQ(stock(), 0);

    // A delete gives back what was stored; a second delete finds nothing to give.
    docstore::remove(def, n);
    EXPECT_DOUBLE_EQ(stock(), 23);
    EXPECT_FALSE(errorOf([&] { docstore::remove(def, n); }).isEmpty());
    EXPECT_DOUBLE_EQ(stock(), 23);
}

TEST_F(DocStore, StableSequenceKeepsLinesOthersNameAndRenameCarriesThem)
{
    def.stableSequence = true;
    def.renameCascade = {KeyCopyTable{QStringLiteral("收貨"), QStringLiteral("單據編號"), {}, false}};
    const QString n = docstore::save(def, doc(QString(), {item(1), item(2), item(3)}), SaveRequest::forNew());
    db::execute(QStringLiteral("update 單據明細 set 已入 = 2 where 序 = 2"));
    insertRow(QStringLiteral("收貨"), {QStringLiteral("單據編號"), QStringLiteral("序")}, {n, 2});

    // Line 1 and 3 removed, line 2 changed, a new line after the greatest sequence.
    docstore::save(def, doc(n, {item(5, 2), item(7)}), SaveRequest::forEdit(n));
    EXPECT_EQ(storedLines(n), (QList<QList<double>>{{2, 5, 2}, {4, 7, 0}}));

    const QString renamed = QStringLiteral("1130501099");
    EXPECT_EQ(docstore::save(def, doc(renamed, {item(5, 2), item(7, 4)}), SaveRequest::forEdit(n, true)), renamed);
    EXPECT_EQ(storedLines(renamed), (QList<QList<double>>{{2, 5, 2}, {4, 7, 0}}));
    EXPECT_EQ(countRows(QStringLiteral("單據明細"), QStringLiteral("編號 = ?"), {n}), 0);
    EXPECT_EQ(countRows(QStringLiteral("收貨"), QStringLiteral("單據編號 = ?"), {renamed}), 1);

    // A copy's lines are new lines, numbered from 1; its hook sees both numbers.
    def.copyResets = {{QStringLiteral("備註"), QStringLiteral("copy")}};
    def.afterCopy = [](db::Connection &c, const QString &from, const QString &to) {
        c.execute(QStringLiteral("insert into 收貨 (單據編號, 序) select ?, 序 from 收貨 where 單據編號 = ?"), {to, from});
    };
    const QString copied = docstore::copy(def, *docstore::read(def, renamed), QStringLiteral("1130601001"), QStringLiteral("1130601"));
    EXPECT_EQ(storedLines(copied), (QList<QList<double>>{{1, 5, 0}, {2, 7, 0}}));
    EXPECT_EQ(countRows(QStringLiteral("收貨"), QStringLiteral("單據編號 = ? and 序 = 2"), {copied}), 1);
    EXPECT_EQ(countRows(QStringLiteral("單據"), QStringLiteral("備註 = 'copy'")), 1);
    // New lines start from their own values; a guard keeps a named line, and
    // its refusal leaves every line as stored.
    def.newLineValues = {{QStringLiteral("已入"), 9}};
    def.lineRemovalGuard = [](db::Connection &c, const QString &number, int seq) {
        if (c.scalar(QStringLiteral("select 1 from 收貨 where 單據編號 = ? and 序 = ?"), {number, seq}).isValid())
            throw DbError(QStringLiteral("line %1 named").arg(seq));
    };
    EXPECT_EQ(errorOf([&] { docstore::save(def, doc(copied, {item(5, 1)}), SaveRequest::forEdit(copied)); }),
              QStringLiteral("line 2 named"));
    docstore::save(def, doc(copied, {item(5, 1), item(7, 2), item(3)}), SaveRequest::forEdit(copied));
    EXPECT_EQ(storedLines(copied), (QList<QList<double>>{{1, 5, 0}, {2, 7, 0}, {3, 3, 9}}));
}

// Lines are written several to a statement: a document longer than one
// statement takes keeps every line, in order, on both kinds of sequence.
TEST_F(DocStore, ManyLinesAreStoredInOrderAcrossStatements)
{
    QList<QVariantMap> lines;
    QList<QList<double>> expected;
    for (int i = 1; i <= 600; ++i) {
        lines << item(i);
        expected << QList<double>{double(i), double(i), 0};
    }
    const QString n = docstore::save(def, doc(QString(), lines), SaveRequest::forNew());
    EXPECT_EQ(storedLines(n), expected);

    def.stableSequence = true;
    def.newLineValues = {{QStringLiteral("已入"), 9}};
    QList<QVariantMap> edited{item(1000, 600)};
    QList<QList<double>> kept{{600, 1000, 0}};
    for (int i = 1; i <= 300; ++i) {
        edited << item(i);
        kept << QList<double>{double(600 + i), double(i), 9};
    }
    docstore::save(def, doc(n, edited), SaveRequest::forEdit(n));
    EXPECT_EQ(storedLines(n), kept);
}

// Each line row an update or a delete reaches, as the row triggers see it.
void logLineChanges()
{
    runSchemaScript(QStringLiteral("create table 異動 (動作 text, 序 integer, 品號 text, 數量 real)"));
    if (onServer()) {
        db::execute(QStringLiteral(
            "create function 記異動() returns trigger language plpgsql as $body$ begin "
            "if tg_op = 'DELETE' then insert into 異動 values ('D', old.序, old.品號, old.數量); "
            "else insert into 異動 values ('U', new.序, new.品號, new.數量); end if; return null; end $body$"));
        for (const char *event : {"update", "delete"})
            db::execute(QStringLiteral("create trigger 記%1 after %1 on 單據明細 for each row execute function 記異動()")
                            .arg(QLatin1String(event)));
        return;
    }
    db::execute(QStringLiteral("create trigger 記update after update on 單據明細 begin "
                               "insert into 異動 values ('U', new.序, new.品號, new.數量); end"));
    db::execute(QStringLiteral("create trigger 記delete after delete on 單據明細 begin "
                               "insert into 異動 values ('D', old.序, old.品號, old.數量); end"));
}

// A stored document of lines kept by their sequence: `count` lines of
// quantity 1, each with 已入 set apart from the sheet.
QString keptLinesDocument(DocumentStoreSpec &def, int count)
{
    def.stableSequence = true;
    def.newLineValues = {{QStringLiteral("已入"), 9}};
    useStock(def);
    db::execute(QStringLiteral("update 庫存 set 數量 = 1000"));
    QList<QVariantMap> lines;
    for (int i = 1; i <= count; ++i)
        lines << item(1);
    const QString n = docstore::save(def, doc(QString(), lines), SaveRequest::forNew());
    db::execute(QStringLiteral("update 單據明細 set 已入 = 序 + 0.5 where 編號 = ?"), {n});
    return n;
}

// An edit of many kept lines sends them several to a statement: every line
// as a statement a line would leave it, each changed or removed row seen
// once by the row triggers, the stock moved by the difference.
TEST_F(DocStore, AnEditWritesItsKeptRemovedAndNewLinesSeveralToAStatement)
{
    const QString n = keptLinesDocument(def, 260);
    EXPECT_DOUBLE_EQ(stock(), 740);
    logLineChanges();

    // Sheet order is not sequence order; lines 251..260 are removed, line 7
    // is kept as it was, three lines are new.
    QList<QVariantMap> lines;
    QList<QList<double>> expected;
    for (int seq = 250; seq >= 1; --seq) {
        const double qty = seq == 7 ? 1 : seq % 3 + 0.25;
        lines << item(qty, seq);
        expected.prepend({double(seq), qty, seq + 0.5});
    }
    lines[3][QStringLiteral("品號")] = QStringLiteral(" O'Neil 品 ");  // 序 247
    for (int i = 1; i <= 3; ++i) {
        lines << item(i);
        expected << QList<double>{double(260 + i), double(i), 9};
    }
    Document edited = doc(n, lines);
    edited.header[QStringLiteral("備註")] = QStringLiteral("改");

    const qint64 sentBefore = db::statementsSent();
    QList<int> sequences;
    docstore::save(def, edited, SaveRequest::forEdit(n), &sequences);
    // On the server a few dozen round trips for 263 lines, not a few a line
    // (the file sends none).
    EXPECT_LE(db::statementsSent() - sentBefore, 60);

    EXPECT_EQ(storedLines(n), expected);
    EXPECT_EQ(sequences.size(), 253);
    EXPECT_EQ(sequences.first(), 250);
    EXPECT_EQ(sequences.last(), 263);
    EXPECT_EQ(db::scalar(QStringLiteral("select 品號 from 單據明細 where 編號 = ? and 序 = 247"), {n}).toString(),
              QStringLiteral("O'Neil 品"));
    EXPECT_EQ(countRows(QStringLiteral("單據明細"), QStringLiteral("品號 = 'P'")), 252);
    double taken = 0;
    for (const QList<double> &line : expected)
        taken += line[0] == 247 ? 0 : line[1];
    EXPECT_DOUBLE_EQ(stock(), 1000 - taken);
    EXPECT_EQ(joinedRows(QStringLiteral("select 備註 from 單據 where 編號 = ?"), {n}), QStringLiteral("改"));

    // The row triggers saw each kept line once with its new values and each removed line once.
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("動作 = 'U'")), 250);
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("動作 = 'U' and 序 = 100 and 數量 = 1.25")), 1);
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("動作 = 'U' and 序 = 247 and 品號 = 'O''Neil 品'")), 1);
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("動作 = 'D'")), 10);
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("動作 = 'D' and 序 between 251 and 260")), 10);
    EXPECT_EQ(countRows(QStringLiteral("異動"), QStringLiteral("序 > 260")), 0);
}

// A line the database refuses (a trigger, a check) stops the whole save
// with the refusal a save of that one line gets, and leaves the document,
// its lines and the stock as stored.
TEST_F(DocStore, ARefusedLineLeavesTheWholeDocumentAsStored)
{
    const QString n = keptLinesDocument(def, 12);
    const QList<QList<double>> stored = storedLines(n);
    const double stockBefore = stock();
    logLineChanges();
    refuseWrites(QStringLiteral("拒改"), QStringLiteral("update"), QStringLiteral("單據明細"), QStringLiteral("第5項不可改!"),
                 QStringLiteral("new.數量 = 55"));
    refuseWrites(QStringLiteral("拒刪"), QStringLiteral("delete"), QStringLiteral("單據明細"), QStringLiteral("第9項不可刪!"),
                 QStringLiteral("old.序 = 9"));

    // The lines as stored but the refused one (changed, or left out), and
    // with every other line changed and a new line as well.
    const struct {
        const char *what;
        int seq;
        double qty;
        bool removed;
    } cases[] = {{"a trigger refuses a kept line", 5, 55, false},
                 {"a check refuses a kept line", 6, -4, false},
                 {"a trigger refuses a removed line", 9, 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto linesWith = [&c](bool othersChanged) {
            QList<QVariantMap> lines;
            for (int s = 1; s <= 12; ++s)
                if (s != c.seq || !c.removed)
                    lines << item(s == c.seq ? c.qty : othersChanged ? 2 : 1, s);
            if (othersChanged)
                lines << item(3);
            return lines;
        };
        const Document one = doc(n, linesWith(false));
        Document all = doc(n, linesWith(true));
        all.header[QStringLiteral("備註")] = QStringLiteral("改");
        const QString alone = errorOf([&] { docstore::save(def, one, SaveRequest::forEdit(n)); });
        EXPECT_FALSE(alone.isEmpty());
        EXPECT_EQ(errorOf([&] { docstore::save(def, all, SaveRequest::forEdit(n)); }), alone);
        EXPECT_EQ(storedLines(n), stored);
        EXPECT_DOUBLE_EQ(stock(), stockBefore);
        EXPECT_EQ(joinedRows(QStringLiteral("select 備註 from 單據 where 編號 = ?"), {n}), QString());
        EXPECT_EQ(countRows(QStringLiteral("異動")), 0);
    }
}

TEST_F(DocStore, DeleteGuardsAndRowsThatGoWithTheDocument)
{
    const QString a = docstore::save(def, doc(QString(), {item(1)}), SaveRequest::forNew());
    const QString b = docstore::save(def, doc(QString(), {item(1)}), SaveRequest::forNew());
    def.deleteGuards = {GuardTable{QStringLiteral("收貨"), QStringLiteral("單據編號")}};
    def.deleteGuard = [](db::Connection &, const QString &number) {
        if (number.endsWith(QLatin1Char('2')))
            throw DbError(QStringLiteral("hook refused"));
    };
    def.deleteAlso = {DeleteAlsoTable{QStringLiteral("列印"), QStringLiteral("編號")}};
    insertRow(QStringLiteral("收貨"), {QStringLiteral("單據編號")}, {a});
    insertRow(QStringLiteral("列印"), {QStringLiteral("編號")}, {a});

    EXPECT_EQ(errorOf([&] { docstore::remove(def, a); }), def.deleteRefusalText);
    EXPECT_EQ(errorOf([&] { docstore::remove(def, b); }), QStringLiteral("hook refused"));
    EXPECT_EQ(countRows(QStringLiteral("單據明細")), 2);

    db::execute(QStringLiteral("delete from 收貨"));
    docstore::remove(def, a);
    EXPECT_EQ(countRows(QStringLiteral("列印")), 0);
    EXPECT_EQ(countRows(QStringLiteral("單據明細"), QStringLiteral("編號 = ?"), {a}), 0);
    EXPECT_EQ(countRows(QStringLiteral("單據")), 1);
}

TEST_F(DocStore, NoNumberNoSave)
{
    // Without a way to issue a number the number must be typed.
    def.numberPrefix = nullptr;
    EXPECT_EQ(errorOf([&] { docstore::save(def, doc(QString(), {item(1)}), SaveRequest::forNew()); }), def.emptyKeyText);
    // A numbering that fails stops the save, under its own title.
    def.nextNumber = [](db::Connection &c, const QVariantMap &) {
        return c.scalar(QStringLiteral("select x from no_such_table")).toString();
    };
    def.numberingErrorTitle = QStringLiteral("取號錯誤");
    try {
        docstore::save(def, doc(QString(), {item(1)}), SaveRequest::forNew());
        ADD_FAILURE() << "saved without a number";
    } catch (const DbError &e) {
        EXPECT_EQ(ErrorTitle(e, QStringLiteral("儲存錯誤")), QStringLiteral("取號錯誤"));
    }
    EXPECT_EQ(countRows(QStringLiteral("單據")), 0);
    EXPECT_EQ(countRows(QStringLiteral("單據明細")), 0);
}

TEST_F(DocStore, SideRowsAreRewrittenWithEverySaveAndFollowARename)
{
    def.writeSideRows = [](db::Connection &c, const QString &number, const Document &d) {
        c.execute(QStringLiteral("delete from 列印 where 編號 = ?"), {number});
        if (!d.header.value(QStringLiteral("備註")).toString().isEmpty())
            c.execute(QStringLiteral("insert into 列印 (編號) values (?)"), {number});
    };
    def.renameCascade = {KeyCopyTable{QStringLiteral("列印"), QStringLiteral("編號"), {}, false}};
    Document d = doc(QString(), {item(1)});
    d.header[QStringLiteral("備註")] = QStringLiteral("x");
    const QString n = docstore::save(def, d, SaveRequest::forNew());
    EXPECT_EQ(countRows(QStringLiteral("列印"), QStringLiteral("編號 = ?"), {n}), 1);

    const QString renamed = QStringLiteral("1130501050");
    d.header[QStringLiteral("編號")] = renamed;
    docstore::save(def, d, SaveRequest::forEdit(n, true));
    EXPECT_EQ(countRows(QStringLiteral("列印")), 1);
    EXPECT_EQ(countRows(QStringLiteral("列印"), QStringLiteral("編號 = ?"), {renamed}), 1);

    d.header[QStringLiteral("備註")] = QString();
    docstore::save(def, d, SaveRequest::forEdit(renamed));
    EXPECT_EQ(countRows(QStringLiteral("列印")), 0);
}

TEST_F(DocStore, MovesFollowTheirOwnOrderWithTheKeyLast)
{
    def.moveOrder = {QStringLiteral("日期"), QStringLiteral("備註"), QStringLiteral("編號")};
    // (number, date, time): the newest by date, then time, then number.
    const struct {
        const char *number, *date, *time;
    } rows[] = {{"A5", "1130510", "09:00"}, {"A2", "1130512", "08:00"}, {"A9", "1130510", "09:00"},
                {"A1", "1130510", "10:30"}, {"A7", "1130509", "23:59"}};
    for (const auto &r : rows)
        insertRow(QStringLiteral("單據"), {QStringLiteral("編號"), QStringLiteral("日期"), QStringLiteral("備註")},
                  {QString::fromUtf8(r.number), QString::fromUtf8(r.date), QString::fromUtf8(r.time)});
    EXPECT_EQ(docstore::newestNumber(def), QStringLiteral("A2"));
    EXPECT_EQ(docstore::move(def, kMoveFirst, QString()), QStringLiteral("A7"));
    EXPECT_EQ(docstore::move(def, kMoveLast, QString()), QStringLiteral("A2"));
    QString at = QStringLiteral("A7");
    QStringList walked;
    while (docstore::moveNumber(def, at, kMoveNext) == 0)
        walked << at;
    EXPECT_EQ(walked, (QStringList{QStringLiteral("A5"), QStringLiteral("A9"), QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(at, QStringLiteral("A2"));  // at the end, unchanged
    EXPECT_EQ(docstore::move(def, kMovePrevious, QStringLiteral("A9")), QStringLiteral("A5"));
    EXPECT_EQ(docstore::moveNumber(def, at = QStringLiteral("A7"), kMovePrevious), 1);
    // A document deleted elsewhere: the step lands on the newest.
    EXPECT_EQ(docstore::move(def, kMoveNext, QStringLiteral("A3")), QStringLiteral("A2"));
    EXPECT_EQ(docstore::move(def, kMovePrevious, QStringLiteral("A3")), QStringLiteral("A2"));
}

TEST_F(DocStore, AProposedNumberTakenMeanwhileMovesOnOnlyWhereItsHookHasAFreeOne)
{
    insertRow(QStringLiteral("單據"), {QStringLiteral("編號")}, {QStringLiteral("B1")});
    QStringList free{QStringLiteral("B7")};
    def.nextNumber = [&free](db::Connection &, const QVariantMap &) { return free.isEmpty() ? QString() : free.takeFirst(); };
    Document d = doc(QStringLiteral("B1"), {item(1)});
    EXPECT_EQ(docstore::save(def, d, SaveRequest::forNew(true)), QStringLiteral("B7"));
    // None left: the clash is reported, never a number the hook did not give.
    EXPECT_EQ(errorOf([&] { docstore::save(def, d, SaveRequest::forNew(true)); }), def.duplicateText);
    EXPECT_EQ(countRows(QStringLiteral("單據")), 2);
}

// Another workstation's save since this screen read the document: a change
// of what this save writes from its screen (header, a line, a line more or
// less) refuses the save and the delete, and nothing is written; a change
// of what the save never writes, or a value read back in another form, does
// not. The screen's own saves one after another compare with what each wrote.
TEST_F(DocStore, ASaveOrDeleteOverAnotherWorkstationsChangeIsRefusedAndWritesNothing)
{
    useStock(def);
    struct Case {
        const char *what;
        const char *underneath;  // bound with the document's number
        bool refused;
    };
    const Case cases[] = {
        {"header remark", "update 單據 set 備註 = 'B' where 編號 = ?", true},
        {"line changed", "update 單據明細 set 數量 = 2 where 編號 = ? and 序 = 2", true},
        {"line added", "insert into 單據明細 (編號, 序, 品號, 數量) values (?, 3, 'P', 0)", true},
        {"line removed", "delete from 單據明細 where 編號 = ? and 序 = 2", true},
        {"received, never written", "update 單據明細 set 已入 = 5 where 編號 = ?", false},
        {"empty remark read as Null", "update 單據 set 備註 = null where 編號 = ?", false},
    };
    db::execute(QStringLiteral("update 庫存 set 數量 = 1000"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString n = docstore::save(def, doc(QString(), {item(1), item(1)}), SaveRequest::forNew());
        const Document shown = *docstore::read(def, n);
        db::execute(QString::fromUtf8(c.underneath), {n});
        const double stockBefore = stock();
        const QString linesBefore = joinedRows(QStringLiteral("select 序, 數量 from 單據明細 where 編號 = ? order by 序"), {n});

        SaveRequest edit = SaveRequest::forEdit(n);
        edit.shown = &shown;
        Document mine = doc(n, {item(3), item(1)});
        mine.header.insert(QStringLiteral("備註"), QStringLiteral("A"));
        const QString saveError = errorOf([&] { docstore::save(def, mine, edit); });
        const QString deleteError = errorOf([&] { docstore::remove(def, n, &shown); });
        if (c.refused) {
            EXPECT_EQ(saveError, kChangedElsewhereMessage);
            EXPECT_EQ(deleteError, kChangedBeforeDeleteMessage);
            EXPECT_EQ(stock(), stockBefore);
            EXPECT_EQ(joinedRows(QStringLiteral("select 序, 數量 from 單據明細 where 編號 = ? order by 序"), {n}),
                      linesBefore);
            EXPECT_EQ(countRows(QStringLiteral("單據"), QStringLiteral("編號 = ? and 備註 = 'A'"), {n}), 0);
        } else {
            EXPECT_EQ(saveError, QString());
            // The delete's screen read the document before this save changed it.
            EXPECT_EQ(deleteError, kChangedBeforeDeleteMessage);
            EXPECT_EQ(storedLines(n).value(0).value(1), 3);
        }
    }

    // Deleted meanwhile: said so, in a save's words and in a delete's.
    const QString gone = docstore::save(def, doc(QString(), {item(1)}), SaveRequest::forNew());
    const Document shown = *docstore::read(def, gone);
    docstore::remove(def, gone);
    SaveRequest edit = SaveRequest::forEdit(gone);
    edit.shown = &shown;
    EXPECT_EQ(errorOf([&] { docstore::save(def, doc(gone, {item(1)}), edit); }), kDeletedElsewhereMessage);
    EXPECT_EQ(errorOf([&] { docstore::remove(def, gone, &shown); }), kDeletedBeforeDeleteMessage);
    EXPECT_EQ(countRows(QStringLiteral("單據"), QStringLiteral("編號 = ?"), {gone}), 0);
}

TEST_F(DocStore, SavesOneAfterAnotherFromOneScreenCompareWithWhatEachWrote)
{
    def.stableSequence = true;
    const QString n = docstore::save(def, doc(QString(), {item(1), item(2)}), SaveRequest::forNew());
    Document screen = *docstore::read(def, n);
    const auto save = [&](const Document &d) {
        SaveRequest r = SaveRequest::forEdit(n);
        r.shown = &screen;
        r.written = &screen;
        return errorOf([&] { docstore::save(def, d, r); });
    };
    // Typed as a screen holds them: numbers as text, a new line without its sequence.
    Document typed = doc(n, {item(1, 1), item(2, 2), item(4)});
    typed.lines[0].insert(QStringLiteral("數量"), QStringLiteral("1.50"));
    EXPECT_EQ(save(typed), QString());
    typed.lines[2].insert(QStringLiteral("序"), 3);
    typed.header.insert(QStringLiteral("備註"), QStringLiteral(" 再改 "));
    EXPECT_EQ(save(typed), QString());
    EXPECT_EQ(storedLines(n), (QList<QList<double>>{{1, 1.5, 0}, {2, 2, 0}, {3, 4, 0}}));

    // Rows elsewhere name a stable line by its sequence: the same line under
    // another sequence is another line.
    db::execute(QStringLiteral("update 單據明細 set 序 = 9 where 編號 = ? and 序 = 3"), {n});
    EXPECT_EQ(save(typed), kChangedElsewhereMessage);
}
