#include "core/numbering.h"

#include <QSet>

#include <algorithm>
#include <functional>

#include "core/roc_dates.h"
#include "core/text_helpers.h"

namespace {

struct Split {
    QString prefix;   // characters before the first digit
    QString rest;     // from the first digit to the end; empty when no digit
    qint64 serial = 0;  // the leading digits of rest as a number
    int digits = 0;     // how many leading digits rest has
};

Split split(const QString &code)
{
    Split s;
    int i = 0;
    while (i < code.size() && !code.at(i).isDigit())
        ++i;
    s.prefix = code.left(i);
    s.rest = code.mid(i);
    int j = 0;
    while (j < s.rest.size() && s.rest.at(j).isDigit() && j < 18)
        ++j;
    s.digits = j;
    s.serial = s.rest.left(j).toLongLong();
    return s;
}

QString padded(qint64 serial, int width)
{
    return QString::number(serial).rightJustified(width, u'0');
}

bool taken(db::Connection &c, const QString &table, const QString &column, const QString &code)
{
    return c.scalar(QStringLiteral("select 1 from \"%2\" where \"%1\" = ?").arg(column, table), {code}).isValid();
}

// The proposal itself when free, else the first free one after it: the key
// is unique over the whole table, whatever rows `where` chose to number by.
QString firstFree(db::Connection &c, const QString &table, const QString &column, QString code,
                  const std::function<QString(const QString &)> &next)
{
    for (int tries = 0; tries < 1000 && !code.isEmpty(); ++tries) {
        if (!taken(c, table, column, code))
            return code;
        const QString following = next(code);
        if (following == code)
            break;
        code = following;
    }
    return QString();
}

// The smallest text of digits after every text that starts with `digits`
// (10399 for 10398, 104 for 1039): empty when `digits` is empty, holds
// anything but ASCII digits or is all nines.
QString followingDigits(const QString &digits)
{
    if (digits.isEmpty())
        return QString();
    for (QChar ch : digits)
        if (ch < u'0' || ch > u'9')
            return QString();
    QString out = digits;
    while (!out.isEmpty() && out.back() == u'9')
        out.chop(1);
    if (out.isEmpty())
        return QString();
    out.back() = QChar(out.back().unicode() + 1);
    return out;
}

} // namespace

QString IncrementCode(const QString &code)
{
    const Split s = split(code);
    if (s.rest.isEmpty())
        return code;
    return s.prefix + padded(s.serial + 1, int(s.rest.size()));
}

QString NextMasterCode(db::Connection &c, const QString &table, const QString &column,
                       const QString &where, const QVariantList &params)
{
    const QString greatest = c.scalar(QStringLiteral("select \"%1\" from \"%2\" where %3 order by \"%1\" desc limit 1")
                                          .arg(column, table, where),
                                      params)
                                 .toString()
                                 .trimmed();
    Split top = split(greatest);
    if (top.rest.isEmpty() && !greatest.isEmpty()) {
        // A code without a digit (ZZZ) that sorts last has no serial to go
        // on from, and proposing it again would clash on every save: the
        // numbering goes on from the greatest code that has a digit.
        top = split(c.scalar(QStringLiteral("select \"%1\" from \"%2\" where (%3) and glob('*[0-9]*', \"%1\") "
                                            "order by \"%1\" desc limit 1")
                                 .arg(column, table, where),
                             params)
                        .toString()
                        .trimmed());
    }
    if (top.rest.isEmpty())
        return QString();
    // Among the codes that share the prefix, the greatest leading number wins
    // (C100 over C99), whatever their text order.
    QVariantList p = params;
    p << LikeStartingWith(top.prefix);
    const RowArray codes = c.select(QStringLiteral("select \"%1\" from \"%2\" where (%3) and \"%1\" like ?%4")
                                        .arg(column, table, where, kLikeEscape),
                                    p);
    qint64 best = top.serial;
    for (int r = 0; r < codes.rowCount(); ++r) {
        const QString code = codes.text(0, r);
        if (code.size() <= top.prefix.size() || !code.at(top.prefix.size()).isDigit())
            continue;
        const Split s = split(code);
        if (s.prefix.compare(top.prefix, Qt::CaseInsensitive) == 0)
            best = std::max(best, s.serial);
    }
    return firstFree(c, table, column, top.prefix + padded(best + 1, int(top.rest.size())), IncrementCode);
}

namespace {

bool allDigits(const QString &text)
{
    for (QChar ch : text)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// The keys the serials of `prefix` are chosen among: those LIKE the prefix,
// bounded by the key's range where the prefix is digits.
QString serialKeysSelect(const QString &table, const QString &column, const QString &prefix, const QString &where,
                         QVariantList &p)
{
    p << LikeStartingWith(prefix);
    // A LIKE over a case-blind key walks no index on a server: a prefix of
    // digits (a date's) also bounds the key, so that the key's index is read
    // from the prefix on; the LIKE still decides.
    QString range;
    const QString above = followingDigits(prefix);
    if (!above.isEmpty()) {
        range = QStringLiteral(" and \"%1\" >= ? and \"%1\" < ?").arg(column);
        p << prefix << above;
    }
    return QStringLiteral("select \"%1\" from \"%2\" where (%3) and \"%1\" like ?%4%5")
        .arg(column, table, where, kLikeEscape, range);
}

// The greatest serial among the keys that are the prefix and digits only.
qint64 greatestSerial(const QStringList &keys, const QString &prefix)
{
    qint64 best = 0;
    for (const QString &key : keys) {
        const QString tail = key.trimmed().mid(prefix.size());
        if (tail.isEmpty() || tail.size() > 18)
            continue;
        bool digitsOnly = true;
        for (QChar ch : tail)
            digitsOnly = digitsOnly && ch.isDigit();
        if (digitsOnly)
            best = std::max(best, tail.toLongLong());
    }
    return best;
}

// The keys of a prefix of digits with a serial of the usual width read
// first, greatest first: so many settle the next serials in the usual case
// without the prefix's every key read.
constexpr int kTopKeys = 16;

// The first key that is the prefix and digits alone among `keys` (longest
// first, then greatest): among same-length digits text order is numeric
// order, so it settles the greatest serial when no shorter serial can be
// greater, i.e. unless it begins with a 0 (0999 still does).
bool topKeysSettle(const QStringList &keys, const QString &prefix)
{
    for (const QString &key : keys) {
        const QString tail = key.mid(prefix.size());
        if (!key.startsWith(prefix) || tail.isEmpty() || tail.size() > 18 || !allDigits(tail))
            continue;
        if (tail.at(0) != u'0')
            return true;
        return tail.mid(1) == QString(tail.size() - 1, u'9');
    }
    return false;
}

} // namespace

QStringList SerialKeys(db::Connection &c, const QString &table, const QString &column, const QString &prefix,
                       int width)
{
    QVariantList params;
    const QString above = followingDigits(prefix);
    if (!above.isEmpty()) {
        // Every key longer than the usual (few, if any) and the greatest of
        // the usual length: each an index's short range on a server, whose
        // case-blind key costs a comparison a key read.
        const qsizetype usual = prefix.size() + width;
        params << usual << prefix << above << usual << prefix << above;
        const RowArray top = c.select(
            QStringLiteral("select \"%1\" from \"%2\" where length(\"%1\") > ? and \"%1\" >= ? and \"%1\" < ? "
                           "union all select \"%1\" from (select \"%1\" from \"%2\" where length(\"%1\") = ? "
                           "and \"%1\" >= ? and \"%1\" < ? order by \"%1\" desc limit %3) as 最大")
                .arg(column, table)
                .arg(kTopKeys),
            params);
        QStringList keys;
        for (int r = 0; r < top.rowCount(); ++r)
            // A server's collation may place a few other keys in the range;
            // only those of the prefix count, as the LIKE of the whole read
            // decides.
            if (const QString key = top(0, r).toString(); key.startsWith(prefix))
                keys << key;
        std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() > b.size() : a > b;
        });
        if (topKeysSettle(keys, prefix))
            return keys;
        params.clear();
    }
    const RowArray read = c.select(SerialKeysSelect(table, column, prefix, params), params);
    QStringList keys;
    for (int r = 0; r < read.rowCount(); ++r)
        keys << read(0, r).toString();
    return keys;
}

QString NextSerialNumber(db::Connection &c, const QString &table, const QString &column,
                         const QString &prefix, int width, const QString &where, const QVariantList &params)
{
    QVariantList p = params;
    const RowArray read = c.select(serialKeysSelect(table, column, prefix, where, p), p);
    QStringList keys;
    for (int r = 0; r < read.rowCount(); ++r)
        keys << read(0, r).toString();
    // Every row of the table whose key is the prefix and digits was read:
    // whether a proposal is taken is known without asking again.
    if (where == QLatin1String("1=1") && !prefix.isEmpty() && allDigits(prefix))
        return NextSerialNumbers(keys, prefix, width, 1).value(0);
    const auto following = [&](const QString &code) {
        return prefix + padded(code.mid(prefix.size()).toLongLong() + 1, width);
    };
    return firstFree(c, table, column, prefix + padded(greatestSerial(keys, prefix) + 1, width), following);
}

QString SerialKeysSelect(const QString &table, const QString &column, const QString &prefix, QVariantList &params)
{
    return serialKeysSelect(table, column, prefix, QStringLiteral("1=1"), params);
}

QStringList NextSerialNumbers(const QStringList &keys, const QString &prefix, int width, int count)
{
    QStringList out;
    if (prefix.isEmpty() || !allDigits(prefix))
        return out;
    // Digits have no case: a key is taken when it is one of those read, as it stands.
    const QSet<QString> taken(keys.cbegin(), keys.cend());
    qint64 serial = greatestSerial(keys, prefix);
    while (out.size() < count) {
        const QString code = prefix + padded(++serial, width);
        if (!taken.contains(code))
            out << code;
    }
    return out;
}

QString NextDailyNumber(db::Connection &c, const QString &table, const QString &column, int width,
                        const QString &fullText)
{
    const QString prefix = TodayRoc();
    const QString number = NextSerialNumber(c, table, column, prefix, width);
    if (number.isEmpty() || number.size() > prefix.size() + width)
        throw DbError(fullText);
    return number;
}
