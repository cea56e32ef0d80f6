#pragma once
// Connecting to the chosen server database through Qt's driver, with every
// wait bounded.

#include <QSqlDatabase>
#include <QString>

namespace db::server {

// The connection text with `settings` ("-c name=value ...") added to the
// options it gives the server itself, so that they cost no statement after
// the connect; empty when its options may come from elsewhere (a service
// file, the environment), which options given here would replace.
QString withServerSettings(const QString &conninfo, const QString &settings);

// A new connection to the chosen server database, named `name`, with the
// connection text `conninfo` (the chosen one, or it with settings added);
// throws DbError when the driver is missing or the server refuses.
QSqlDatabase openServerConnection(const QString &name, const QString &conninfo);

} // namespace db::server
