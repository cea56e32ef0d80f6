#pragma once
// The server database chosen (engine_choice.cpp), as the server connections
// read it on every statement.

#include <QString>

namespace db {

// The chosen server's libpq connection text; empty on the file.
const QString &chosenServer();

} // namespace db
