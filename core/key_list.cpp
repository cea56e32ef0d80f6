#include "core/key_list.h"

#include "platform/db/db.h"

void KeyList::load(const db::Statement &keys)
{
    release();
    try {
        db::readTexts(keys.sql, keys.params, [this](const char *utf8, int bytes) {
            m_keys.append(utf8, bytes);
            m_ends.push_back(m_keys.size());
        });
    } catch (const DbError &) {
        release();
        throw;
    }
    m_loaded = true;
    m_cursor = count() - 1;
}

void KeyList::release()
{
    m_keys.clear();
    m_ends.clear();
    m_cursor = -1;
    m_loaded = false;
}

QString KeyList::at(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    const qsizetype start = index == 0 ? 0 : m_ends[size_t(index) - 1];
    return QString::fromUtf8(m_keys.constData() + start, m_ends[size_t(index)] - start);
}

std::optional<QString> KeyList::first()
{
    if (count() == 0)
        return std::nullopt;
    m_cursor = 0;
    return current();
}

std::optional<QString> KeyList::last()
{
    if (count() == 0)
        return std::nullopt;
    m_cursor = count() - 1;
    return current();
}

std::optional<QString> KeyList::previous()
{
    if (count() == 0)
        return std::nullopt;
    if (--m_cursor < 0) {
        m_cursor = 0;
        return std::nullopt;
    }
    m_cursor = std::min(m_cursor, count() - 1);
    return current();
}

std::optional<QString> KeyList::next()
{
    if (count() == 0)
        return std::nullopt;
    if (++m_cursor >= count()) {
        m_cursor = count() - 1;
        return std::nullopt;
    }
    return current();
}

void KeyList::find(const QString &key)
{
    const QByteArray wanted = key.toUtf8();
    qsizetype start = 0;
    for (int i = 0; i < count(); ++i) {
        const qsizetype end = m_ends[size_t(i)];
        if (qstrnicmp(m_keys.constData() + start, end - start, wanted.constData(), wanted.size()) == 0) {
            m_cursor = i;
            return;
        }
        start = end;
    }
    m_cursor = count();
}

int KeyList::placeOf(const QString &key) const
{
    const QByteArray wanted = key.toUtf8();
    qsizetype start = 0;
    for (int i = 0; i < count(); ++i) {
        const qsizetype end = m_ends[size_t(i)];
        if (qstrnicmp(m_keys.constData() + start, end - start, wanted.constData(), wanted.size()) > 0)
            return i;
        start = end;
    }
    return count();
}
