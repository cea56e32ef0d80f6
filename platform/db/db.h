#pragma once
// The face of the database, every header another folder needs in one: by
// default one SQLite file in the data folder, opened by
// every workstation's copy of the program; or a PostgreSQL server database
// the shop's computers share (see database_setting.h). What differs between the
// engines is answered by each engine's driver (driver.h); nothing above this folder
// asks which engine it is.
//
// The engine rule: inside a write transaction its thread uses the
// transaction's own connection and no other to the data folder's database
// (no second Connection, Cursor or one-shot helper). On the file a second
// connection would read past the transaction and wait for its lock; on the
// server it would silently share the transaction. A Connection or Cursor
// opened against the rule throws DbError.

#include "platform/db/blobs.h"
#include "platform/db/cell_rows.h"
#include "platform/db/connection.h"
#include "platform/db/cursor.h"
#include "platform/db/database_setting.h"
#include "platform/db/db_error.h"
#include "platform/db/driver.h"
#include "platform/db/look.h"
#include "platform/db/prepare_ahead.h"
#include "platform/db/rowarray.h"
#include "platform/db/schema.h"
#include "platform/db/single_statements.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/waits.h"
