#include "core/numbering.h"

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

QString likePrefix(const QString &prefix)
{
    QString p = prefix;
    p.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return p + u'%';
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
    const QString greatest = c.scalar(QStringLiteral("select [%1] from [%2] where %3 order by [%1] desc limit 1")
                                          .arg(column, table, where),
                                      params)
                                 .toString()
                                 .trimmed();
    const Split top = split(greatest);
    if (top.rest.isEmpty())
        return greatest;
    // Among the codes that share the prefix, the greatest leading number wins
    // (C100 over C99), whatever their text order.
    QVariantList p = params;
    p << likePrefix(top.prefix);
    const RowArray codes = c.select(QStringLiteral("select [%1] from [%2] where (%3) and [%1] like ? escape '\\'")
                                        .arg(column, table, where),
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
    return top.prefix + padded(best + 1, int(top.rest.size()));
}

QString NextSerialNumber(db::Connection &c, const QString &table, const QString &column,
                         const QString &prefix, int width, const QString &where, const QVariantList &params)
{
    QVariantList p = params;
    p << likePrefix(prefix);
    const RowArray keys = c.select(QStringLiteral("select [%1] from [%2] where (%3) and [%1] like ? escape '\\'")
                                       .arg(column, table, where),
                                   p);
    qint64 best = 0;
    for (int r = 0; r < keys.rowCount(); ++r) {
        const QString tail = keys.text(0, r).mid(prefix.size());
        if (tail.isEmpty() || tail.size() > 18)
            continue;
        bool digitsOnly = true;
        for (QChar ch : tail)
            digitsOnly = digitsOnly && ch.isDigit();
        if (digitsOnly)
            best = std::max(best, tail.toLongLong());
    }
    return prefix + padded(best + 1, width);
}
