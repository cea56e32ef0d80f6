/*
 * Prepares typed and stored values for showing, comparing and storing. Number parsing, rounding
 * and byte counting come from vb; what is added here are the rules for blank, missing and
 * malformed input. The row look-up compares keys and copies cells through the same
 * TrimmedValueText, so a key matches a cell in just the form the cell is handed on. Reading for
 * arithmetic (ValueNumber) is lenient, while reading for storage (StorableNumber) refuses what is
 * not wholly a number.
 */
#include "core/text_helpers.h"

#include <QSysInfo>

#include <cmath>

#include "core/vb.h"
#include "platform/ui/msgbox.h"

QString TruncateToBytes(const QString &text, int n) { return vb::Big5Left(text, n); }

QString ByteLimitMessage(int n) { return QStringLiteral("最多只可輸入%1個字元!").arg(n); }

bool ApplyByteLimit(QString &text, int n, const QString &message)
{
    if (vb::Big5Len(text) <= n)
        return false;
    text = TruncateToBytes(text, n);
    MsgBox(message, vbExclamation, QStringLiteral("訊息"));
    return true;
}

QString FormatAmount(const QString &text)
{
    if (vb::Trim(text).isEmpty())
        return QString("");
    double value = 0;
    // Separators are accepted here, so a text already formatted, "1,234.5", comes back the same
    // when formatted again.
    if (!vb::IsNumeric(text, &value))
        return text;
    QString shortest = vb::NumberText(value);
    int point = int(shortest.indexOf(u'.'));
    int decimals = point < 0 ? 0 : int(shortest.size()) - point - 1;
    if (decimals > 4) {
        // Rounding can shorten the text, so the decimals are counted again: 2.99996 becomes 3 and
        // needs none, not four.
        value = vb::RoundHalfAway(value, 4);
        shortest = vb::NumberText(value);
        point = int(shortest.indexOf(u'.'));
        decimals = point < 0 ? 0 : int(shortest.size()) - point - 1;
    }
    QString mask = QStringLiteral("###,###,##0");
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    return vb::Format(value, mask);
}

double ValueNumber(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.metaType().id() == QMetaType::QString)
        return vb::Val(value.toString());
    return value.toDouble();
}

QString TrimmedValueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString("");
    // NumberText writes fifteen significant digits at most, so a sum such as 0.1 + 0.2 reads "0.3"
    // and can match a typed key.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return vb::NumberText(value.toDouble());
    return vb::Trim(value.toString());
}

void FindRowInArray(const RowArray &rows, const QString &key, QVariant *picked, int size)
{
    for (int i = 0; i < size; ++i)
        picked[i] = QVariant();
    if (rows.columnCount() == 0) {
        // A form whose query never ran holds no array at all.
        MsgBox(QStringLiteral("陣列索引超出範圍"), vbCritical, QStringLiteral("依條件搜尋陣列錯誤"));
        return;
    }
    // An empty key names nothing, not a converted row whose short name
    // happens to be empty.
    if (rows.holdsNoRows() || key.isEmpty())
        return;
    auto matches = [&](int column, int row) {
        const QVariant &v = rows(column, row);
        if (!v.isValid() || v.isNull())
            return false;
        return TrimmedValueText(v) == key;
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        // The first row wins whichever column matches: row 3 matching by column 1 is taken before
        // row 7 matching by column 0.
        if (!matches(1, r) && !matches(0, r))
            continue;
        for (int c = 0; c < rows.columnCount(); ++c) {
            // A row wider than the array stops here with the first `size` cells already copied.
            if (c >= size) {
                MsgBox(QStringLiteral("陣列索引超出範圍"), vbCritical, QStringLiteral("依條件搜尋陣列錯誤"));
                return;
            }
            picked[c] = TrimmedValueText(rows(c, r));
        }
        return;
    }
}

void FindRowInArray(const RowArray &rows, const QString &key, QVariantList &picked)
{
    if (picked.size() < 26)
        picked.resize(26);
    FindRowInArray(rows, key, picked.data(), int(picked.size()));
}

QString ComputerName() { return QSysInfo::machineHostName(); }

QString StorableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0)
            continue;
        if (c.isHighSurrogate()) {
            // A pair is copied as one, with i moved past its low half; so a low half met below has
            // no partner and is dropped.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        out += c;
    }
    return out;
}

std::optional<double> StorableNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    qsizetype i = t.at(0) == u'+' || t.at(0) == u'-' ? 1 : 0;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A lone sign or point passes the scan but has no digit.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // No exponent gets past the scan, so just a very long run of digits can overflow here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString NumberInputMessage(const QString &column) { return QStringLiteral("「%1」輸入錯誤!").arg(column); }

QString UnknownPartyCodeMessage(const QString &codeName, const QString &code)
{
    return QStringLiteral("%1「%2」不存在!").arg(codeName, code);
}

QString LikeEscaped(const QString &text)
{
    QString p = text;
    // The backslash goes first: done later, it would double the ones just put before % and _. "5%"
    // becomes "5\%".
    p.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return p;
}

QString LikeContaining(const QString &text) { return u'%' + LikeEscaped(text) + u'%'; }

QString LikeStartingWith(const QString &text) { return LikeEscaped(text) + u'%'; }

QString NoCaseKey(const QString &key)
{
    QString out = key;
    for (QChar &ch : out)
        if (ch.unicode() < 128)
            ch = ch.toLower();
    return out;
}
