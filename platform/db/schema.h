#pragma once
// The schema: every table and view of every folder's schema.sql, compiled
// in as resources under :/schema, made in a new database and brought up to
// date in one made by an earlier build.

#include <QString>
#include <QStringList>

#include <vector>
#include <QList>
#include <QPair>

namespace db {

// A new file gets the whole schema; an existing one made by an earlier
// build gets the tables, columns, views, indexes and triggers it lacks
// (views, indexes and triggers also where their form changed) and its
// column fills, once per schema, and records this program's generation.
// One a newer build brought further is refused (newerProgramText) and left
// as it is. A damaged file is left for the login to repair; one that could
// not be brought up to date (another workstation held it past the wait, or
// the user gave the wait up) is refused with notUpToDateText's words, so
// the program never opens it on its older schema. Returns true when the
// file was created.
bool ensureDatabase(const QString &file);
// The same with the given script in place of the program's own, as the
// program of `generation`.
bool ensureDatabase(const QString &file, const QString &script, int generation);
// The generation of this program's schema, which every database records
// (the server in marovel_schema, the file in its header) so that it knows
// whether the program opening it is older or newer than the one that last
// brought it up to date: a program older than its database refuses it at
// start and at its next save, and never marks it as its own.
// The rule: raise it with every change of the schema files (or of the
// server's preamble) — whatever an older program would undo or break by
// making its own forms again, or would not fill — and keep that schema as
// the new generation's files under tests/support/fixtures/server-schema.
// Databases of the first builds hold no generation: 0.
inline constexpr int kSchemaGeneration = 3;

// The same for the chosen server database, in one transaction under the
// writers' lock: an empty one gets the whole schema; one made by an earlier
// build (of this generation or an older one) is brought up to date as a
// file is; one a newer build brought up to date is refused with a message
// (DbError), as is one holding tables of something else. Returns true when
// the schema was made.
bool ensureServerDatabase();
// What the user reads where a newer build brought the database further
// than this program knows: at start, and at the next save of a program that
// started before.
QString newerProgramText();
// What the start says where it could not bring the database up to date
// (`why` is what stopped it): the program does not open it.
QString notUpToDateText(const QString &why);
// The same with the given script (as this program's schema files are
// written) in place of the program's own, and `serverScript` (written for
// the server alone, as each folder's schema.server.sql: its indexes, views
// and triggers) run after it, as the program of `generation`.
bool ensureServerDatabase(const QString &script, const QString &serverScript = QString(),
                          int generation = kSchemaGeneration);
// The schema scripts in the order they are applied.
QStringList schemaScripts();

// A table of the schema whose rows follow from other tables (triggers keep
// it), with the schema's statement that fills it from them ("INSERT INTO
// <table> SELECT ..."). The schema runner fills it where it makes it in an
// existing file, and a repair fills it again from the recovered rows.
struct DerivedTable {
    QString table;
    QString fill;
};
std::vector<DerivedTable> derivedTables();

// The schema's statements that fill columns of rows stored without them
// ("UPDATE <table> SET ... WHERE <not filled yet>": a column a later build
// added, filled from what the other tables hold). Each touches only rows not
// yet filled, so it may run any number of times: the schema runner runs them
// on a file of an earlier build once its new columns are added, and a
// rewrite (conversion, compaction) and a repair once their rows are in.
QStringList columnFills();

// Every folder's schema.sql, in the order they are applied.
QString schemaText();
// The statements written for the server alone (its triggers, in its own
// language): each folder's schema.server.sql.
QString serverSchemaText();
// The statements of a script as the file reads it, each whole (a trigger's
// body included).
QStringList scriptStatements(const QString &text);
std::vector<DerivedTable> derivedTablesOf(const QString &text);
// The statements that fill columns of rows stored without them: each an
// "UPDATE" of the schema's text.
QStringList columnFillsOf(const QString &text);
// A table's column definitions from its CREATE statement, in order, each
// with its column's name: the text between the top-level commas, table
// constraints left out.
QList<QPair<QString, QString>> columnDefinitions(const QString &createSql);
// The schema's mark: never 0, the mark of a database made before it was
// kept.
int schemaMark(const QString &text);

} // namespace db
