#pragma once
// A form's numbers held in memory (core/key_list.h), so the moves and the
// position display need no query and nothing stays open on the database
// while the form is shown (Mend 18). The numbers are read when the newest
// record is asked for (the first showing, 修改, after a save or a delete),
// unless keepOnce() asked to keep them as read; a record opened by number
// (the query list) puts the cursor on it, or past the end when the numbers
// read lack it.
//
// A move goes where a move through the table itself would: from a record
// the numbers lack (deleted or added elsewhere since they were read) it
// steps from the place that record takes in their order, among the numbers
// as stored now; and before it says a limit it reads the numbers again, so
// a record added past the last is reached. The place a record is shown at
// is its place among the records as stored now: counted (a small table), or
// among the numbers held once one probe finds the table unchanged since
// they were read (its count of changes to its numbers, which the schema's
// triggers keep, and its ends as they hold them), else among them read again.

#include <functional>
#include <optional>
#include <utility>

#include "core/document_store.h"
#include "core/key_list.h"
#include "platform/db/statement.h"

class KeptNumbers {
public:
    // Where the key of a record the numbers lack would stand among them: the
    // 0-based index of the first held number that comes after it in their
    // order (the count when none does). Throws DbError.
    using PlaceOf = std::function<int(const KeyList &numbers, const QString &key)>;
    // The 1-based place of the record `key` among the records as stored now
    // in the numbers' order (0 when it is not stored), and their count.
    // Throws DbError.
    using PlaceNow = std::function<std::pair<int, int>(const QString &key)>;
    // What tells whether a document table's numbers changed: how often its
    // numbers changed (records added, deleted or renumbered), and its first
    // and last numbers (empty where none).
    struct NumberChanges {
        qint64 count = -1;
        QString first, last;
    };

    // The numbers of a document table, in number order. `store` must
    // outlive this (the stores declare theirs once).
    explicit KeptNumbers(const DocumentStoreSpec &store);
    // The first column of `numbers`' rows, in their order; `placeOf` places
    // a record the numbers lack (null: its key among them, which suits
    // numbers read in key order), `placeNow` a record shown.
    KeptNumbers(db::Statement numbers, PlaceOf placeOf, PlaceNow placeNow);

    // The greatest number: the numbers read afresh (throws DbError), or as
    // held once after keepOnce(); none when there is none.
    std::optional<QString> newest();
    // Where a move of that direction word (kMoveFirst …) from the record
    // `from` lands; none when it leaves the numbers or none is held. The
    // cursor stays: a move asked about and then given up, or saved first,
    // still starts from the record shown. Throws DbError where the numbers
    // are read again.
    std::optional<QString> move(const QString &directionWord, const QString &from);
    // A number among them has no record any more: the next move reads
    // them again first.
    void forget() { m_stale = true; }
    // Once the record `code` was read for showing: the cursor onto it (onto
    // the place the last move worked out, when that is where it lands).
    void showing(const QString &code);
    // The place of the record `code` among the records as stored now and
    // their count; none before the first read. Numbers held that no longer
    // match them are read again: here, or where the place is counted, by the
    // next move. Throws DbError.
    std::optional<std::pair<int, int>> position(const QString &code);
    // The next newest() keeps the numbers as read.
    void keepOnce() { m_keepOnce = true; }
    const KeyList &keys() const { return m_keys; }

private:
    void read();
    // Where the move lands among the numbers held, none outside them.
    std::optional<int> landing(const QString &directionWord, const QString &from, bool &held);

    db::Statement m_statement;
    PlaceOf m_placeOf;
    PlaceNow m_placeNow;
    std::function<NumberChanges()> m_changesNow;
    qint64 m_changesRead = -1;  // the table's count of changes before the numbers were read
    KeyList m_keys;
    bool m_keepOnce = false;
    bool m_stale = false;
    std::optional<int> m_landing;  // where the last move() landed, until a showing
};
