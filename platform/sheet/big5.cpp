/*
 * Measures text in Big5 bytes and cuts it to a byte limit. Both functions walk the text by code
 * point and add up what Big5Counter::bytes() returns: 1 for ASCII, 2 for a character such as 中, 1
 * for one it cannot convert. Each call opens its own converter, so calls share no state.
 */
#include "platform/sheet/big5.h"

#include <QList>
#include <QStringView>

#include <cerrno>
#include <iconv.h>

namespace {

// Converts one code point at a time: iconv stops at the first character
// outside Big5, and its transliteration gives wrong lengths.
class Big5Counter {
public:
    Big5Counter() : m_cd(iconv_open("BIG5", "UTF-32LE")) {}
    ~Big5Counter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Big5Counter(const Big5Counter &) = delete;
    Big5Counter &operator=(const Big5Counter &) = delete;

    int bytes(char32_t cp)
    {
        // Without a converter every character counts as 1.
        if (cp < 0x80 || m_cd == reinterpret_cast<iconv_t>(-1))
            return 1;
        char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                      char((cp >> 24) & 0xFF)};
        char out[8];
        char *inp = in;
        char *outp = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        // Returns the converter to its start state, so a failed character cannot affect the next.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            return 1;
        return static_cast<int>(sizeof out - outLeft);
    }

private:
    iconv_t m_cd;
};

} // namespace

int big5ByteCount(const QString &text)
{
    Big5Counter counter;
    int total = 0;
    for (char32_t cp : QStringView(text).toUcs4())
        total += counter.bytes(cp);
    return total;
}

// With a limit of 4, A中文 gives A中: 1 + 2 fit, another 2 would make 5.
QString cutToBig5Bytes(const QString &text, int bytes)
{
    Big5Counter counter;
    int total = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is counted and kept as one, so the cut cannot split it.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size()
                          && text.at(end + 1).isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
                                 : char32_t(text.at(end).unicode());
        const int n = counter.bytes(cp);
        if (total + n > bytes)
            break;
        total += n;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}
