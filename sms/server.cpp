// Registration of the NetSMS class, and the library's version information.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include "sms/quistel.h"
#include "sms/registry.h"

namespace {

using quistel::RegistryFile;

const std::string kAppId = "{FFF35313-61FE-47F7-A1EA-262B297D89D4}";
const std::string kClsid = "{06ED894B-B57F-44E2-8149-0ED7110BAC26}";
const std::string kLibId = "{A4EB4531-A856-4BEF-B766-F732CDC6C6B5}";
const std::string kProgId = "Quistel.NetSMS.1";
const std::string kIndependentProgId = "Quistel.NetSMS";
const std::string kClassName = "NetSMS Class";
// The keys are built from the constants above and have to stay below them: objects in one source
// file are initialised in order of definition.
const std::string kAppIdKey = "AppID\\" + kAppId;
const std::string kModuleAppIdKey = "AppID\\Quistel.DLL";
const std::string kClassKey = "CLSID\\" + kClsid;

// Read with `readelf -p .quistel_version libQuistel.so`.
[[gnu::used, gnu::section(".quistel_version")]] const char kVersionInfo[] =
    "FileVersion=1.0.0.1\0ProductVersion=1.0.0.1\0"
    "InternalName=libQuistel.so\0OriginalFilename=libQuistel.so";

// Reads errno as the failed call left it, so it has to run before another call can change it.
HRESULT fromErrno() {
    switch (errno) {
    case EACCES:
    case EPERM:
    case EROFS: return E_ACCESSDENIED;
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_FAIL;
    }
}

bool modulePath(std::string &out) {
    Dl_info info{};
    // The address of a function in this library makes dladdr name the library's own file. realpath
    // turns that into an absolute path, in memory that must be freed.
    if (!dladdr(reinterpret_cast<void *>(&DllRegisterServer), &info) || !info.dli_fname)
        return false;
    char *full = realpath(info.dli_fname, nullptr);
    if (!full) return false;
    out = full;
    std::free(full);
    return true;
}

// Loads the file, runs edit on it and saves only when edit returns S_OK and sets changed, so a
// failing edit leaves the file as it was. Exceptions are caught here, since one leaving a noexcept
// function would end the process.
template <typename F>
HRESULT editRegistry(F &&edit) noexcept {
    try {
        const std::string file = quistel::registryFilePath();
        RegistryFile reg;
        // With errno zeroed, a parse failure, which sets none itself, gives E_FAIL rather than the
        // code of some earlier error.
        errno = 0;
        if (!reg.load(file)) return errno ? fromErrno() : E_FAIL;
        bool changed = false;
        if (HRESULT hr = edit(reg, changed); hr != S_OK) return hr;
        if (changed && !reg.save(file)) return fromErrno();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

extern "C" {

HRESULT DllRegisterServer(void) {
    return editRegistry([](RegistryFile &reg, bool &changed) {
        std::string module;
        if (!modulePath(module)) return E_FAIL;
        reg.setValue(kAppIdKey, "", "Quistel");
        reg.setValue(kModuleAppIdKey, "AppID", kAppId);

        // Clears the class's old subkeys and values, so that none absent from the list below
        // survives a repeated registration.
        reg.deleteTree(kClassKey);
        reg.setValue(kProgId, "", kClassName);
        reg.setValue(kProgId + "\\CLSID", "", kClsid);
        reg.setValue(kIndependentProgId, "", kClassName);
        reg.setValue(kIndependentProgId + "\\CLSID", "", kClsid);
        reg.setValue(kIndependentProgId + "\\CurVer", "", kProgId);
        reg.setValue(kClassKey, "", kClassName);
        reg.setValue(kClassKey, "AppID", kAppId);
        reg.setValue(kClassKey + "\\ProgID", "", kProgId);
        reg.setValue(kClassKey + "\\VersionIndependentProgID", "", kIndependentProgId);
        // A key with no values; its presence is the whole entry.
        reg.createKey(kClassKey + "\\Programmable");
        reg.setValue(kClassKey + "\\InprocServer32", "", module);
        reg.setValue(kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment");
        reg.setValue(kClassKey + "\\TypeLib", "", kLibId);
        changed = true;
        return S_OK;
    });
}

HRESULT DllUnregisterServer(void) {
    return editRegistry([](RegistryFile &reg, bool &changed) {
        const size_t before = reg.keys().size();
        for (const std::string &key :
             {kProgId, kIndependentProgId, kClassKey, kAppIdKey, kModuleAppIdKey})
            reg.deleteTree(key);
        // deleteTree only removes keys, so an equal count means there was nothing to delete and
        // the file is not rewritten.
        changed = reg.keys().size() != before;
        return S_OK;
    });
}

}  // extern "C"
