#pragma once
// A document form's numbers held in memory (core/key_list.h), so the moves
// and the position display need no query and nothing stays open on the
// database while the form is shown (Mend 18). The numbers are read when the
// newest document is asked for (the first showing, 修改, after a save or a
// delete), unless keepOnce() asked to keep them as read; a document opened by
// number (the query list) puts the cursor on it, or past the end when the
// numbers read lack it.

#include <optional>
#include <utility>

#include "core/document_store.h"
#include "core/key_list.h"

class KeptNumbers {
public:
    // `store` must outlive this (the stores declare theirs once).
    explicit KeptNumbers(const DocumentStoreSpec &store) : m_store(store) {}

    // The greatest number: the numbers read afresh (throws DbError), or as
    // held once after keepOnce(); none when there is none.
    std::optional<QString> newest();
    // Where a move of that direction word (kMoveFirst …) from the document
    // `from` lands (from past the end when the numbers lack it); none when
    // it leaves the numbers or none is held. The cursor stays: a move asked
    // about and then given up, or saved first, still starts from the
    // document shown. Throws DbError where the numbers are read again.
    std::optional<QString> move(const QString &directionWord, const QString &from);
    // A number among them has no document any more: the next move reads
    // them again first.
    void forget() { m_stale = true; }
    // Before the document `code` is shown: the cursor onto it (onto the
    // place the last move worked out, when that is where it lands).
    void showing(const QString &code);
    // The cursor's 1-based place and the count; none before the first read.
    std::optional<std::pair<int, int>> position() const;
    // The next newest() keeps the numbers as read.
    void keepOnce() { m_keepOnce = true; }
    const KeyList &keys() const { return m_keys; }

private:
    void read();

    const DocumentStoreSpec &m_store;
    KeyList m_keys;
    bool m_keepOnce = false;
    bool m_stale = false;
    std::optional<int> m_landing;  // where the last move() landed, until a showing
};
