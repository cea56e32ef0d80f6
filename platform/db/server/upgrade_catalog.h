#pragma once
// The catalog queries of the server's schema upgrade (server/schema.cpp),
// kept in upgrade_catalog.sql, compiled in as a resource, each under its
// name.

#include <QString>

namespace db::server {

// The query of that name as it runs (values bound as ?), with each
// shown(x) the name of relation x as the upgrade's messages give it.
// Throws DbError when there is none.
QString upgradeCatalogQuery(const QString &name);

} // namespace db::server
