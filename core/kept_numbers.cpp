#include "core/kept_numbers.h"

#include "core/record_form.h"

std::optional<QString> KeptNumbers::newest()
{
    if (m_keepOnce) {
        m_keepOnce = false;
        if (m_keys.count() == 0)
            return std::nullopt;
        return m_keys.at(m_keys.count() - 1);
    }
    m_keys.load({QStringLiteral("select \"%1\" from \"%2\" order by \"%1\"").arg(m_store.keyColumn, m_store.table), {}});
    return m_keys.last();
}

std::optional<QString> KeptNumbers::move(const QString &directionWord)
{
    if (directionWord == kMoveFirst)
        return m_keys.first();
    if (directionWord == kMoveLast)
        return m_keys.last();
    if (directionWord == kMovePrevious)
        return m_keys.previous();
    if (directionWord == kMoveNext)
        return m_keys.next();
    return std::nullopt;
}

void KeptNumbers::showing(const QString &code)
{
    // Every showing but one reads the number under the cursor; the one that
    // does not (a document opened by number) moves the cursor to it.
    if (m_keys.isLoaded() && code.compare(m_keys.current().trimmed(), Qt::CaseInsensitive) != 0)
        m_keys.find(code);
}

std::optional<std::pair<int, int>> KeptNumbers::position() const
{
    if (!m_keys.isLoaded())
        return std::nullopt;
    return std::pair{m_keys.position(), m_keys.count()};
}
