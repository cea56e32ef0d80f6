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
        const auto *unit = reinterpret_cast<const char16_t *>(in);
        size_t skip = 1;
        if (isHighSurrogate(unit[0]) && inLeft >= 4 && isLowSurrogate(unit[1])) skip = 2;
        skip = std::min(skip * sizeof(char16_t), inLeft);
        in += skip;
        inLeft -= skip;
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
        ++in;
        --inLeft;
        char16_t q = u'?';
        std::memcpy(dst, &q, sizeof q);
        dst += sizeof q;
        outLeft -= sizeof q;
    }
    out.resize(out.size() - outLeft / sizeof(char16_t));
    return out;
}

}  // namespace quistel
