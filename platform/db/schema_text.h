#pragma once
// The schema files' text as the schema runner reads it: the scripts, their
// statements, the derived tables and column fills they hold, a table's
// column definitions, and the mark that tells one schema from another.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/db/schema_runner.h"

namespace db {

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
