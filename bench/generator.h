#pragma once
// A synthetic ten-year shop for the benchmark: every table of the schema
// filled through bound batch inserts, one transaction per table,
// deterministic from the seed. Scale 1.0 is the full shop.

#include <QMap>
#include <QString>

namespace bench {

// Names the shop the generator writes: changed with every change to what it
// writes, so a shop cached by an earlier generator is made again.
inline constexpr char kShopVersion[] = "2";

// Creates the database file (full schema) when absent and fills it.
// Returns the row count written per table. Users: the administrator
// "admin" (password "admin") and three clerks (password "1234"); their
// password hashes are salted, so only they differ between two runs of the
// same seed and scale. Throws on any database error.
QMap<QString, qint64> generateShop(const QString &dbFile, double scale, quint32 seed);

} // namespace bench
