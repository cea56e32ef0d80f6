/*
 * Reads numbers from text, rounds and writes them, and trims text by spaces or cuts it by Big5
 * bytes. Rounding and formatting work on decimal digits, not on binary fractions:
 * significantDigits prints fifteen digits, scaledDigits rounds that text, and roundTo and Format
 * put the point and the sign back. Val takes the leading number and gives 0 when there is none,
 * while IsNumeric demands that the whole text be one. The Big5 cuts walk by code point through
 * forEachChar, so a surrogate pair is never split.
 */
#include "core/vb.h"

#include "platform/text/big5.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vb {

namespace {

// Whole numbers below this hold no more than the fifteen significant digits
// the texts keep, so their digits are exact.
constexpr double kWholeDigitsBelow = 1e15;

// |x| x 10^decimals rounded to a whole number, as decimal digits without
// leading zeros ("0" for zero). Works on the 15 significant digits the
// value is written with, so binary noise below them never decides a half.
// The 15 significant digits of |x| (x finite and not zero), with the
// exponent of the first: |x| = d.ddd... x 10^exponent.
QByteArray significantDigits(double x, int &exponent)
{
    // One digit, the point and fourteen more: 1234.5 prints as 1.23450000000000e+03, giving the
    // digits 123450000000000 and exponent 3.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    QByteArray d;
    d.append(buf[0]);
    d.append(buf + 2, 14);
    exponent = std::atoi(std::strchr(buf, 'e') + 1);
    return d;
}

// The sign is dropped; callers put it back. 1.005 to two decimals, whose double lies slightly
// below the half, has the digits 100500000000000: 100 is kept, the rest starts with 5, and half
// away from zero gives 101.
QByteArray scaledDigits(double x, int decimals, bool halfEven)
{
    if (!std::isfinite(x) || x == 0.0)
        return QByteArrayLiteral("0");
    // A whole number of up to fifteen digits is its own digits: nothing to
    // round (most amounts a list shows).
    if (decimals >= 0 && std::fabs(x) < kWholeDigitsBelow && x == std::trunc(x))
        return QByteArray::number(qint64(std::fabs(x))) + QByteArray(decimals, '0');
    int exponent = 0;
    const QByteArray d = significantDigits(x, exponent);
    const int shift = exponent - 14 + decimals;  // value = d x 10^shift
    QByteArray kept;
    if (shift >= 0) {
        kept = d + QByteArray(shift, '0');
    } else {
        // keep counts the digits left of the cut. At 0 the value is at least a tenth of a unit and
        // may still round up to 1, as 0.5 does; below 0 it cannot.
        const int keep = 15 + shift;
        if (keep < 0)
            return QByteArrayLiteral("0");
        kept = d.left(keep);
        const QByteArray rest = d.mid(keep);
        bool up = rest[0] > '5';
        if (rest[0] == '5') {
            bool exactHalf = true;
            for (int i = 1; i < rest.size(); ++i)
                if (rest[i] != '0')
                    exactHalf = false;
            // With nothing kept the last digit counts as even, so 0.5 rounds to 0 under half-even
            // and to 1 otherwise.
            const bool lastOdd = !kept.isEmpty() && ((kept.back() - '0') % 2 == 1);
            up = !halfEven || !exactHalf || lastOdd;
        }
        if (kept.isEmpty())
            kept = "0";
        // The carry runs left through nines: 9.996 to two decimals keeps 999, which becomes 000
        // and then 1000, that is 10.00.
        if (up) {
            int i = kept.size() - 1;
            while (i >= 0 && kept[i] == '9') {
                kept[i] = '0';
                --i;
            }
            if (i < 0)
                kept.prepend('1');
            else
                kept[i] = char(kept[i] + 1);
        }
    }
    int lead = 0;
    while (lead < kept.size() - 1 && kept[lead] == '0')
        ++lead;
    return kept.mid(lead);
}

double roundTo(double x, int digits, bool halfEven)
{
    if (!std::isfinite(x))
        return x;
    if (digits < 0)
        digits = 0;
    QByteArray n = scaledDigits(x, digits, halfEven);
    // Zeros are added until one digit stands before the point: 0.05 to two places is "5", then
    // "005", then "0.05".
    if (n.size() <= digits)
        n.prepend(QByteArray(digits - n.size() + 1, '0'));
    if (digits > 0)
        n.insert(n.size() - digits, '.');
    const double r = std::strtod(n.constData(), nullptr);
    return x < 0 ? -r : r;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Walks the text by code points (a surrogate pair is one character),
// calling f(position, length in QChars, code point).
template <class F> void forEachChar(const QString &text, F f)
{
    for (int i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        int n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        if (!f(i, n, c))
            return;
        i += n;
    }
}

} // namespace

// Builds a plain number text in s, skipping blanks even between digits, and stops at the first
// character that does not fit: "1 234.5 kg" gives 1234.5 and "1,234" gives 1.
double Val(const QString &text)
{
    QByteArray s;
    int i = 0;
    const int n = text.size();
    auto skip = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    auto digitsInto = [&] {
        bool any = false;
        for (skip(); i < n && text[i] >= u'0' && text[i] <= u'9'; skip()) {
            s.append(char(text[i].unicode()));
            ++i;
            any = true;
        }
        return any;
    };
    skip();
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        s.append(char(text[i].unicode()));
        ++i;
    }
    bool mantissa = digitsInto();
    skip();
    if (i < n && text[i] == u'.') {
        s.append('.');
        ++i;
        mantissa = digitsInto() || mantissa;
    }
    if (!mantissa)
        return 0.0;
    skip();
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        const int mark = s.size();
        s.append('e');
        ++i;
        skip();
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            s.append(char(text[i].unicode()));
            ++i;
        }
        // A mark without digits was no exponent and is taken back: "12 days" stays 12, though its
        // d could have begun one.
        if (!digitsInto())
            s.truncate(mark);
    }
    return std::strtod(s.constData(), nullptr);
}

bool IsNumeric(const QString &text, double *value)
{
    // Commas may stand anywhere after the first digit of the whole part, their grouping unchecked:
    // "1,2,3" is 123.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d[\\d,]*\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    const auto mark = std::find_if(t.cbegin(), t.cend(), [](QChar c) { return QStringView(u".eEdD").contains(c); });
    const qsizetype point = mark == t.cend() ? -1 : mark - t.cbegin();
    QString whole = point < 0 ? t : t.left(point);
    const QString tail = point < 0 ? QString() : t.mid(point);
    whole.remove(u',');
    t = whole + tail;
    t.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // *value is written on success alone. A number too large for a double matches the pattern but
    // fails here.
    if (ok && value)
        *value = v;
    return ok;
}

double RoundHalfAway(double x, int digits) { return roundTo(x, digits, false); }
double RoundHalfEven(double x, int digits) { return roundTo(x, digits, true); }

QString NumberText(double x)
{
    if (!std::isfinite(x) || x == 0.0)
        return QStringLiteral("0");
    if (std::fabs(x) < kWholeDigitsBelow && x == std::trunc(x))
        return QString::number(qint64(x));
    int exponent = 0;
    QByteArray d = significantDigits(x, exponent);
    while (d.size() > 1 && d.back() == '0')
        d.chop(1);
    QByteArray out;
    // The exponent places the point: 1234.5 has digits 12345 and exponent 3, so four stand before
    // it. Large values are padded with zeros, never written with an exponent.
    if (exponent >= 0) {
        if (d.size() <= exponent + 1) {
            out = d + QByteArray(exponent + 1 - d.size(), '0');
        } else {
            out = d.left(exponent + 1) + '.' + d.mid(exponent + 1);
        }
    } else {
        out = "0." + QByteArray(-exponent - 1, '0') + d;
    }
    if (x < 0)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString Format(double value, const QString &mask)
{
    const int point = mask.indexOf(u'.');
    const QString wholeMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    const int minWhole = int(wholeMask.count(u'0'));
    const bool grouped = wholeMask.contains(u',');
    const int minFrac = int(fracMask.count(u'0'));
    const int maxFrac = minFrac + int(fracMask.count(u'#'));

    // Rounded to maxFrac decimals as a whole number, then split: 1234.5 under "###,##0.00" is
    // "123450", split into "1234" and "50". Taken before padding, `zero` keeps the minus off a
    // value that rounds to nothing, such as -0.001.
    QByteArray n = scaledDigits(value, maxFrac, false);
    const bool zero = (n == "0");
    if (n.size() < maxFrac)
        n.prepend(QByteArray(maxFrac - n.size(), '0'));
    QByteArray whole = n.left(n.size() - maxFrac);
    QByteArray frac = n.right(maxFrac);
    while (frac.size() > minFrac && frac.endsWith('0'))
        frac.chop(1);
    // Zeros in front are the mask's decision: 0 under "#" gives the empty text.
    int lead = 0;
    while (lead < whole.size() && whole[lead] == '0')
        ++lead;
    whole = whole.mid(lead);
    if (whole.size() < minWhole)
        whole.prepend(QByteArray(minWhole - whole.size(), '0'));
    if (grouped)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ',');

    QByteArray out = whole;
    if (point >= 0 && (!frac.isEmpty() || maxFrac == 0))
        out += '.' + frac;
    if (value < 0 && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

QString Format(const QString &text, const QString &mask)
{
    double v = 0;
    if (!IsNumeric(text, &v))
        return text;
    return Format(v, mask);
}

QString LTrim(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString RTrim(const QString &text)
{
    int n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

QString Trim(const QString &text) { return LTrim(RTrim(text)); }

int Big5Code(char32_t c) { return big5Code(c); }

int Big5CharLen(char32_t c) { return big5CharBytes(c); }

int Big5Len(const QString &text) { return big5ByteCount(text); }

QString Big5Left(const QString &text, int n)
{
    if (n <= 0)
        return QString();
    int bytes = 0;
    // The cut falls before the first character that does not fit whole: "a中b" within 2 bytes is
    // "a".
    int end = text.size();
    forEachChar(text, [&](int pos, int, char32_t c) {
        bytes += Big5CharLen(c);
        if (bytes > n) {
            end = pos;
            return false;
        }
        return true;
    });
    return text.left(end);
}

QString Big5Mid(const QString &text, int start, int length)
{
    if (start < 1)
        start = 1;
    // start counts bytes from 1, and a negative length means to the end. The sum is made in long
    // long so that it cannot overflow an int.
    const long long last = length < 0 ? (1LL << 40) : (long long)start + length - 1;
    QString out;
    int byte = 1;  // first byte of the current character
    forEachChar(text, [&](int pos, int count, char32_t c) {
        const int len = Big5CharLen(c);
        // Only characters wholly inside the range are taken: from "a中b", start 3 and length 2 give
        // "b", as 中 begins at byte 2.
        if (byte >= start && byte + len - 1 <= last)
            out += text.mid(pos, count);
        byte += len;
        return byte <= last;
    });
    return out;
}

} // namespace vb
