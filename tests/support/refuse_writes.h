#pragma once
// A write the database refuses, for the tests of what a failed save leaves.

#include <QString>

// Makes the database refuse a write, as a full disk or another
// workstation's lock would: a trigger `name` before `event` ("insert",
// "delete", "update of 成交") on `table`, for the rows where `when` holds
// (written with new. and old.; empty: every row), failing with `message`,
// or as a duplicate key when `duplicateKey`.
void refuseWrites(const QString &name, const QString &event, const QString &table, const QString &message,
                  const QString &when = QString(), bool duplicateKey = false);

// Takes back refuseWrites(name, ..., table, ...).
void allowWrites(const QString &name, const QString &table);
