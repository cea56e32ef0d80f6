#include "core/kept_numbers.h"

#include "core/record_form.h"

#include <algorithm>
#include <utility>

void KeptNumbers::read()
{
    m_stale = false;
    m_keys.load({QStringLiteral("select \"%1\" from \"%2\" order by \"%1\"").arg(m_store.keyColumn, m_store.table), {}});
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

std::optional<QString> KeptNumbers::move(const QString &directionWord, const QString &from)
{
    m_landing.reset();
    if (std::exchange(m_stale, false))
        read();
    if (m_keys.current().trimmed().compare(from.trimmed(), Qt::CaseInsensitive) != 0)
        m_keys.find(from.trimmed());
    const int count = m_keys.count();
    if (count == 0)
        return std::nullopt;
    // From past the end (a document the numbers lack), back is the last.
    const int at = std::min(m_keys.cursor(), count);
    int to = -1;
    if (directionWord == kMoveFirst)
        to = 0;
    else if (directionWord == kMoveLast)
        to = count - 1;
    else if (directionWord == kMovePrevious)
        to = at - 1;
    else if (directionWord == kMoveNext)
        to = at + 1;
    if (to < 0 || to >= count)
        return std::nullopt;
    m_landing = to;
    return m_keys.at(to);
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
    // A showing that stays (a reload) keeps the cursor; a document opened by
    // number moves it there.
    if (code.compare(m_keys.current().trimmed(), Qt::CaseInsensitive) != 0)
        m_keys.find(code);
}

std::optional<std::pair<int, int>> KeptNumbers::position() const
{
    if (!m_keys.isLoaded())
        return std::nullopt;
    return std::pair{m_keys.position(), m_keys.count()};
}
