// Automation strings: a 32-bit byte length, the UTF-16 text, a NUL.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sms/quistel.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t *header(BSTR s) { return reinterpret_cast<uint32_t *>(s) - 1; }

}  // namespace

extern "C" {

BSTR SysAllocStringLen(const OLECHAR *pch, UINT cch) {
    // The byte length must fit its 32-bit prefix.
    if (cch > (UINT32_MAX - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR)) return nullptr;
    const size_t bytes = size_t(cch) * sizeof(OLECHAR);
    auto *block = static_cast<uint32_t *>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    block[0] = static_cast<uint32_t>(bytes);
    BSTR s = reinterpret_cast<BSTR>(block + 1);
    if (pch)
        std::memcpy(s, pch, bytes);
    else
        std::memset(s, 0, bytes);
    s[cch] = 0;
    return s;
}

BSTR SysAllocString(const OLECHAR *psz) {
    if (!psz) return nullptr;
    UINT n = 0;
    while (psz[n]) ++n;
    return SysAllocStringLen(psz, n);
}

UINT SysStringLen(BSTR bstr) { return bstr ? *header(bstr) / sizeof(OLECHAR) : 0; }

void SysFreeString(BSTR bstr) {
    if (bstr) std::free(header(bstr));
}

}  // extern "C"
