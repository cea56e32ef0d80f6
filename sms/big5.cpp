#include "sms/big5.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace quistel {
namespace {

const char *utf16Name() {
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// One pair of converters per thread: an iconv descriptor carries state.
struct Converters {
    iconv_t toBig5 = iconv_open("CP950", utf16Name());
    iconv_t fromBig5 = iconv_open(utf16Name(), "CP950");
    ~Converters() {
        if (toBig5 != iconv_t(-1)) iconv_close(toBig5);
        if (fromBig5 != iconv_t(-1)) iconv_close(fromBig5);
    }
};

Converters &converters() {
    thread_local Converters c;
    return c;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The user-defined areas, which the system's code page gives private-use
// characters row by row and iconv leaves out. A row has 157 cells.
struct EudcArea {
    unsigned char firstLead, lastLead;
    char16_t first;
};
constexpr EudcArea kEudc[] = {{0xFA, 0xFE, 0xE000}, {0x8E, 0xA0, 0xE311}, {0x81, 0x8D, 0xEEB8}};
constexpr unsigned kRow = 157;

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool isTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }

char16_t eudcToUnicode(unsigned char lead, unsigned char trail) {
    for (const EudcArea &a : kEudc)
        if (lead >= a.firstLead && lead <= a.lastLead)
            return char16_t(a.first + (lead - a.firstLead) * kRow +
                            (trail <= 0x7E ? trail - 0x40 : trail - 0xA1 + 63));
    return u'?';
}

// Writes the two bytes of a private-use character; false when it has none.
bool unicodeToEudc(char16_t c, char *out) {
    for (const EudcArea &a : kEudc) {
        const unsigned cells = (a.lastLead - a.firstLead + 1) * kRow;
        if (c < a.first || c >= a.first + cells) continue;
        const unsigned offset = c - a.first, cell = offset % kRow;
        out[0] = char(a.firstLead + offset / kRow);
        out[1] = char(cell < 63 ? 0x40 + cell : 0xA1 + cell - 63);
        return true;
    }
    return false;
}

}  // namespace

std::string toBig5(std::u16string_view text) {
    if (auto nul = text.find(u'\0'); nul != std::u16string_view::npos) text = text.substr(0, nul);
    std::string out;
    iconv_t cd = converters().toBig5;
    if (cd == iconv_t(-1)) return out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(text.size() * 2 + 1);
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    char *dst = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) break;  // cannot happen: two bytes per unit at most
        // Not in Big5, or a broken surrogate: one '?' for the whole character.
        char16_t unit[2] = {};
        std::memcpy(unit, in, std::min(sizeof unit, inLeft));
        size_t skip = 1;
        if (isHighSurrogate(unit[0]) && inLeft >= 4 && isLowSurrogate(unit[1])) skip = 2;
        skip = std::min(skip * sizeof(char16_t), inLeft);
        in += skip;
        inLeft -= skip;
        if (skip == sizeof(char16_t) && unicodeToEudc(unit[0], dst)) {
            dst += 2;
            outLeft -= 2;
            continue;
        }
        *dst++ = '?';
        --outLeft;
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::u16string fromBig5(std::string_view bytes) {
    std::u16string out;
    iconv_t cd = converters().fromBig5;
    if (cd == iconv_t(-1)) return out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(bytes.size() + 1);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) break;
        // A lead byte with a trail byte is one character even when iconv does
        // not know it, so the text after it keeps its pairs.
        const auto lead = static_cast<unsigned char>(in[0]);
        const auto trail = inLeft >= 2 ? static_cast<unsigned char>(in[1]) : 0;
        char16_t c = u'?';
        size_t skip = 1;
        if (isLead(lead) && isTrail(trail)) {
            c = eudcToUnicode(lead, trail);
            skip = 2;
        }
        in += skip;
        inLeft -= skip;
        std::memcpy(dst, &c, sizeof c);
        dst += sizeof c;
        outLeft -= sizeof c;
    }
    out.resize(out.size() - outLeft / sizeof(char16_t));
    return out;
}

}  // namespace quistel
