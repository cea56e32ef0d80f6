/*
 * Measures, cuts and encodes text by its size in Big5. All of it rests on one lookup per code
 * point, which passes ASCII through, asks iconv for the rest and caches the answer per thread,
 * failures included. A character outside Big5 counts as one byte, matching the single '?' the
 * encoder writes for it.
 */
#include "platform/text/big5.h"

#include <QList>
#include <QStringView>

#include <iconv.h>
#include <unordered_map>

namespace {

// One converter per thread, one code point at a time: iconv stops at the
// first character outside Big5, and its transliteration gives wrong lengths.
struct Big5Converter {
    iconv_t cd = iconv_open("BIG5", "UTF-32LE");
    std::unordered_map<char32_t, int> cache;
    ~Big5Converter()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
};

} // namespace

int big5Code(char32_t c)
{
    if (c < 0x80)
        return int(c);
    static thread_local Big5Converter conv;
    if (conv.cd == iconv_t(-1))
        return -1;
    if (auto it = conv.cache.find(c); it != conv.cache.end())
        return it->second;
    char in[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char((c >> 24) & 0xFF)};
    char out[8];
    char *inp = in;
    char *outp = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    // Back to the initial state, so an earlier failed conversion cannot affect this one.
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    int code = -1;
    if (iconv(conv.cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) {
        code = 0;
        // High byte first: A4 then 40 gives 0xA440, so a code above 0xFF means two bytes.
        for (char *b = out; b < outp; ++b)
            code = (code << 8) | static_cast<unsigned char>(*b);
    }
    conv.cache.emplace(c, code);
    return code;
}

int big5CharBytes(char32_t c)
{
    const int code = big5Code(c);
    return code > 0xFF ? 2 : 1;
}

int big5ByteCount(const QString &text)
{
    int total = 0;
    for (char32_t cp : QStringView(text).toUcs4())
        total += big5CharBytes(cp);
    return total;
}

QString cutToBig5Bytes(const QString &text, int bytes)
{
    int total = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured and kept as one character, never split by the cut.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size()
                          && text.at(end + 1).isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                                 : char32_t(text.at(end).unicode());
        const int n = big5CharBytes(cp);
        // A character that does not fit whole is left out: a limit of 3 keeps one two-byte
        // character, not two.
        if (total + n > bytes)
            break;
        total += n;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QByteArray toBig5(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (char32_t cp : QStringView(text).toUcs4()) {
        const int code = big5Code(cp);
        // Tested first, since -1 would otherwise reach the last branch and be written as byte
        // 0xFF.
        if (code < 0)
            out.append('?');
        else if (code > 0xFF)
            out.append(char(code >> 8)).append(char(code & 0xFF));
        else
            out.append(char(code));
    }
    return out;
}
