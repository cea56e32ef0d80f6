#pragma once
// A server statement's whole result, walked as a QSqlQuery: the rows came
// in one answer through libpq and are held here, so a caller walking them
// leaves nothing unread on the connection, and its next statement can
// never drop rows of this one.

#include <QSqlQuery>

#include "platform/db/server/libpq.h"

namespace db::server {

QSqlQuery wholeQuery(pq::Result result);

} // namespace db::server
