#include "core/kept_numbers.h"

#include "core/record_form.h"
#include "platform/db/db.h"

#include <utility>

namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// How often the table's numbers changed, as the schema's triggers count
// them in 單號異動 (none counted yet: 0), and its first and last numbers:
// index probes, in one statement (a round trip on a server).
KeptNumbers::NumberChanges changesOf(const QString &table, const QString &keyColumn)
{
    const QString t = quoted(table), k = quoted(keyColumn);
    const RowArray r = db::select(QStringLiteral("select coalesce((select 次數 from 單號異動 where 資料表 = ?), 0), "
                                                 "(select min(%2) from %1), (select max(%2) from %1)")
                                      .arg(t, k),
                                  {table});
    return {r(0, 0).toLongLong(), r.text(1, 0), r.text(2, 0)};
}

}  // namespace

KeptNumbers::KeptNumbers(const DocumentStoreSpec &store)
    : KeptNumbers(
          db::Statement{QStringLiteral("select \"%1\" from \"%2\" order by \"%1\"").arg(store.keyColumn, store.table), {}},
          {}, PlaceNow())
{
    m_changesNow = [&store] { return changesOf(store.table, store.keyColumn); };
}

KeptNumbers::KeptNumbers(db::Statement numbers, PlaceOf placeOf, PlaceNow placeNow)
    : m_statement(std::move(numbers)), m_placeOf(std::move(placeOf)), m_placeNow(std::move(placeNow))
{
    if (!m_placeOf)
        m_placeOf = [](const KeyList &keys, const QString &key) { return keys.placeOf(key); };
}

void KeptNumbers::read()
{
    // Counted before the numbers are read: a change between the two shows
    // at the next look, never goes unseen.
    const qint64 changes = m_changesNow ? m_changesNow().count : -1;
    // Read beside the numbers held: a read refused on its way leaves them,
    // to be read again at the next move, so the moves still go.
    KeyList fresh;
    fresh.load(m_statement);
    m_keys = std::move(fresh);
    if (m_changesNow)
        m_changesRead = changes;
    m_stale = false;
}

std::optional<QString> KeptNumbers::newest()
{
    if (m_keepOnce) {
        m_keepOnce = false;
        if (m_keys.count() == 0)
            return std::nullopt;
        return m_keys.at(m_keys.count() - 1);
    }
    read();
    return m_keys.last();
}

std::optional<int> KeptNumbers::landing(const QString &directionWord, const QString &from, bool &held)
{
    held = true;
    const int count = m_keys.count();
    if (count == 0)
        return std::nullopt;
    // The record's place: its number's, or, for one the numbers lack, that
    // of the first number after it (a step back lands before that one).
    int at = 0;
    if (m_keys.current().trimmed().compare(from, Qt::CaseInsensitive) == 0) {
        at = m_keys.cursor();
    } else {
        m_keys.find(from);
        held = !m_keys.pastEnd();
        at = held ? m_keys.cursor() : m_placeOf(m_keys, from);
    }
    int to = -1;
    if (directionWord == kMoveFirst)
        to = 0;
    else if (directionWord == kMoveLast)
        to = count - 1;
    else if (directionWord == kMovePrevious)
        to = at - 1;
    else if (directionWord == kMoveNext)
        to = held ? at + 1 : at;
    if (to < 0 || to >= count)
        return std::nullopt;
    return to;
}

std::optional<QString> KeptNumbers::move(const QString &directionWord, const QString &from)
{
    m_landing.reset();
    bool fresh = m_stale;
    if (fresh)
        read();
    const QString key = from.trimmed();
    const bool steps = directionWord == kMovePrevious || directionWord == kMoveNext;
    for (;;) {
        bool held = true;
        const std::optional<int> to = landing(directionWord, key, held);
        // A record the numbers lack takes its place among them as stored
        // now, and a limit is said only of the numbers as stored now.
        if (!fresh && (!held || (steps && !to))) {
            read();
            fresh = true;
            continue;
        }
        if (!to)
            return std::nullopt;
        m_landing = *to;
        return m_keys.at(*to);
    }
}

void KeptNumbers::showing(const QString &code)
{
    const std::optional<int> landing = std::exchange(m_landing, std::nullopt);
    if (!m_keys.isLoaded())
        return;
    if (landing && code.compare(m_keys.at(*landing).trimmed(), Qt::CaseInsensitive) == 0) {
        m_keys.setCursor(*landing);
        return;
    }
    // A showing that stays (a reload) keeps the cursor; a record opened by
    // number moves it there.
    if (code.compare(m_keys.current().trimmed(), Qt::CaseInsensitive) != 0)
        m_keys.find(code);
}

std::optional<std::pair<int, int>> KeptNumbers::position(const QString &code)
{
    if (!m_keys.isLoaded())
        return std::nullopt;
    const QString key = code.trimmed();
    if (m_placeNow) {
        const std::pair<int, int> place = m_placeNow(key);
        // Another workstation added or removed records since the numbers were
        // read: the next move starts from them as stored now.
        if (place.second != m_keys.count()
            || (place.first > 0 && m_keys.at(place.first - 1).trimmed().compare(key, Qt::CaseInsensitive) != 0))
            m_stale = true;
        return place;
    }
    // Counting a large table at every showing costs more than a frame: the
    // numbers held give the place while the table's numbers have not
    // changed since they were read; its ends are looked at too, for a table
    // whose rows were replaced whole with its triggers off (a conversion).
    const auto same = [](const QString &a, const QString &b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; };
    if (!m_stale) {
        const NumberChanges now = m_changesNow();
        m_stale = now.count != m_changesRead || !same(now.first, m_keys.at(0))
                  || !same(now.last, m_keys.at(m_keys.count() - 1));
    }
    if (m_stale)
        read();
    if (!same(m_keys.current(), key))
        m_keys.find(key);
    return std::pair{m_keys.pastEnd() ? 0 : m_keys.cursor() + 1, m_keys.count()};
}
