#pragma once
// The data clearing: every row of every table goes, except the settings
// and the users (and, in the default mode, the phrase, subject and bank
// lists), in one transaction. Tables and saved queries stay.

#include <QString>
#include <QStringList>

#include "platform/db/maintenance.h"

enum class ClearingMode {
    Everything = 0,  // the lists go too
    KeepLists = 1,   // 片語資料, 科目資料 and 銀行資料 stay (the window's default)
};

// The tables a mode keeps; a name matches only exactly, spaces around it
// aside.
QStringList TablesKeptBy(ClearingMode mode);

// Empties the other tables. False when the user stopped it (nothing
// changed); throws DbError (nothing changed).
bool ClearDatabaseData(ClearingMode mode, const db::ProgressFn &progress = {});
