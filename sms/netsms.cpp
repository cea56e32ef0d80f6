// The NetSMS class as an in-process component object: CNetSMS implements
// INetSMS (dual: vtable and IDispatch by name), with its class factory and
// the library's exports.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "sms/connection.h"
#include "sms/quistel.h"

namespace {

using quistel::SmsConnection;

// Counts living CNetSMS objects, while g_locks counts factory references and server locks. Both
// must be zero before DllCanUnloadNow agrees to unloading. They are atomic because objects of
// different apartments can live on different threads.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// A null pointer matches nothing, so a null interface id ends up in the caller's branch for
// unknown ids.
bool isGuid(const GUID *a, const GUID &b) { return a && std::memcmp(a, &b, sizeof(GUID)) == 0; }

// Texts end at their first NUL, so a plain NUL-terminated UTF-16 string is read safely too.
std::u16string_view text(const OLECHAR *s) {
    // A null string counts as empty, as is usual for a BSTR. The view owns nothing and must not
    // outlive the caller's string.
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Keeps C++ exceptions from crossing the C-style vtable, whose callers may be written in C.
// Whatever the exception type, the caller sees E_OUTOFMEMORY.
template <typename F>
HRESULT guarded(F &&f) noexcept {
    try {
        return f();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

struct CNetSMS {
    INetSMS iface;   // first: an INetSMS* is the object's address
    IUnknown inner;  // the non-delegating unknown an aggregate holds
    ULONG refs = 0;  // apartment-bound: a plain count
    // The controlling unknown: the aggregating object, or &inner when the object stands alone. No
    // reference is counted for it, since an object and its outer holding each other would never be
    // freed.
    IUnknown *outer = nullptr;
    SmsConnection connection;
};
// Standard layout is what lets an INetSMS pointer be cast to the object's address and offsetof be
// used for inner.
static_assert(std::is_standard_layout_v<CNetSMS>);

CNetSMS *self(INetSMS *p) { return reinterpret_cast<CNetSMS *>(p); }
// Steps back from the member to the object. With 8-byte pointers inner lies at offset 8, so an
// inner address of 0x1008 gives the object at 0x1000.
CNetSMS *self(IUnknown *p) {
    return reinterpret_cast<CNetSMS *>(reinterpret_cast<char *>(p) - offsetof(CNetSMS, inner));
}

// ---- non-delegating IUnknown ----

ULONG innerAddRef(IUnknown *This) { return ++self(This)->refs; }

HRESULT innerQueryInterface(IUnknown *This, const IID *riid, void **ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    CNetSMS *o = self(This);
    // IUnknown yields inner and not iface. Since that address stays the same for the object's
    // whole life, clients can compare IUnknown pointers to tell whether two interfaces belong to
    // one object.
    if (isGuid(riid, IID_IUnknown)) {
        innerAddRef(&o->inner);
        *ppv = &o->inner;
    } else if (isGuid(riid, IID_IDispatch) || isGuid(riid, IID_INetSMS)) {
        // Through the interface, so an aggregate's reference goes to its outer object.
        o->iface.lpVtbl->AddRef(&o->iface);
        *ppv = &o->iface;
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

ULONG innerRelease(IUnknown *This) {
    CNetSMS *o = self(This);
    ULONG left = --o->refs;
    if (left == 0) {
        // Destroying the object also closes its connection. The count was copied to left because o
        // cannot be read any more, and g_objects drops last, so the library does not count as
        // unloadable while the destructor runs.
        delete o;
        --g_objects;
    }
    return left;
}

const IUnknownVtbl kInnerVtbl = {innerQueryInterface, innerAddRef, innerRelease};

// ---- INetSMS: IUnknown part delegates to the controlling unknown ----

HRESULT QueryInterface(INetSMS *This, const IID *riid, void **ppv) {
    // For an object standing alone this leads to innerQueryInterface; in an aggregate the outer
    // object decides which interfaces are visible.
    IUnknown *outer = self(This)->outer;
    return outer->lpVtbl->QueryInterface(outer, riid, ppv);
}

ULONG AddRef(INetSMS *This) {
    IUnknown *outer = self(This)->outer;
    return outer->lpVtbl->AddRef(outer);
}

ULONG Release(INetSMS *This) {
    // outer is read before the call, because the release may delete the object that This points
    // to.
    IUnknown *outer = self(This)->outer;
    return outer->lpVtbl->Release(outer);
}

// ---- INetSMS methods ----

HRESULT status(SHORT *pVal, auto &&call) {
    // Checked before the call, so a null pVal sends nothing to the gateway. S_OK tells only that
    // the call ran: network failures also return S_OK, with a negative status in *pVal.
    if (!pVal) return E_POINTER;
    return guarded([&] {
        *pVal = call();
        return S_OK;
    });
}

HRESULT StartCon(INetSMS *This, BSTR ServerName, BSTR ServerPort, BSTR UserID, BSTR Passwd,
                 SHORT *pVal) {
    return status(pVal, [&] {
        return self(This)->connection.StartCon(text(ServerName), text(ServerPort), text(UserID),
                                               text(Passwd));
    });
}

HRESULT SendMsg(INetSMS *This, BSTR MobileNum, BSTR SMSMessage, SHORT *pVal) {
    return status(pVal,
                  [&] { return self(This)->connection.SendMsg(text(MobileNum), text(SMSMessage)); });
}

HRESULT SendMsg_Reserve(INetSMS *This, BSTR MobileNum, BSTR SMSMessage, BSTR Reserve_Time,
                        SHORT *pVal) {
    return status(pVal, [&] {
        return self(This)->connection.SendMsg_Reserve(text(MobileNum), text(SMSMessage),
                                                      text(Reserve_Time));
    });
}

HRESULT SendMsg_Expire(INetSMS *This, BSTR MobileNum, BSTR SMSMessage, BSTR Expire_Time,
                       SHORT *pVal) {
    return status(pVal, [&] {
        return self(This)->connection.SendMsg_Expire(text(MobileNum), text(SMSMessage),
                                                     text(Expire_Time));
    });
}

HRESULT SendMsg_Reserve_Expire(INetSMS *This, BSTR MobileNum, BSTR SMSMessage, BSTR Reserve_Time,
                               BSTR Expire_Time, SHORT *pVal) {
    return status(pVal, [&] {
        return self(This)->connection.SendMsg_Reserve_Expire(
            text(MobileNum), text(SMSMessage), text(Reserve_Time), text(Expire_Time));
    });
}

HRESULT SendMsg_WapPush(INetSMS *This, BSTR MobileNum, BSTR WapTitle, BSTR WapURL, SHORT *pVal) {
    return status(pVal, [&] {
        return self(This)->connection.SendMsg_WapPush(text(MobileNum), text(WapTitle),
                                                      text(WapURL));
    });
}

HRESULT QueryMsg(INetSMS *This, BSTR MessageID, SHORT *pVal) {
    return status(pVal, [&] { return self(This)->connection.QueryMsg(text(MessageID)); });
}

HRESULT QueryMsg_WapPush(INetSMS *This, BSTR MessageID, SHORT *pVal) {
    return status(pVal, [&] { return self(This)->connection.QueryMsg_WapPush(text(MessageID)); });
}

// After status 0 the message and its sender are fetched with Get_Message and Get_Send_MSISDN,
// before the next request clears them.
HRESULT RecvMsg(INetSMS *This, SHORT *pVal) {
    return status(pVal, [&] { return self(This)->connection.RecvMsg(); });
}

HRESULT copyText(const std::u16string &t, BSTR *pVal) {
    if (!pVal) return E_POINTER;
    // The new string is allocated before the old one is freed, so when memory runs out the
    // caller's string stays as it was.
    BSTR copy = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    if (!copy) return E_OUTOFMEMORY;
    SysFreeString(*pVal);
    *pVal = copy;
    return S_OK;
}

HRESULT Get_Message(INetSMS *This, BSTR *pVal) {
    return copyText(self(This)->connection.Get_Message(), pVal);
}

HRESULT Get_Send_MSISDN(INetSMS *This, BSTR *pVal) {
    return copyText(self(This)->connection.Get_Send_MSISDN(), pVal);
}

HRESULT EndCon(INetSMS *This) {
    // Needs no guarded(): clearing strings and closing a socket throw nothing. StartCon can be
    // called again afterwards.
    self(This)->connection.EndCon();
    return S_OK;
}

// ---- IDispatch by dispatch id and name ----

struct Method {
    // Also the case label in Invoke, so a new table entry needs a matching case there.
    DISPID id;
    const char16_t *name;
    // The index in this array is the dispatch id of the parameter. The limit of four is shared
    // with the slot and text arrays in Invoke.
    std::array<const char16_t *, 4> params;
    UINT paramCount;
};

// Clients may keep the ids they looked up, so existing numbers should not be reassigned. The pVal
// of the vtable methods is not listed, as Invoke returns it through pVarResult; StartCon therefore
// counts 4 parameters, not 5.
const Method kMethods[] = {
    {1, u"StartCon", {u"ServerName", u"ServerPort", u"UserID", u"Passwd"}, 4},
    {2, u"SendMsg", {u"MobileNum", u"SMSMessage"}, 2},
    {3, u"SendMsg_Reserve", {u"MobileNum", u"SMSMessage", u"Reserve_Time"}, 3},
    {4, u"SendMsg_Expire", {u"MobileNum", u"SMSMessage", u"Expire_Time"}, 3},
    {5, u"SendMsg_Reserve_Expire", {u"MobileNum", u"SMSMessage", u"Reserve_Time", u"Expire_Time"}, 4},
    {6, u"SendMsg_WapPush", {u"MobileNum", u"WapTitle", u"WapURL"}, 3},
    {7, u"QueryMsg", {u"MessageID"}, 1},
    {8, u"QueryMsg_WapPush", {u"MessageID"}, 1},
    {9, u"RecvMsg", {}, 0},
    {10, u"Get_Message", {}, 0},
    {11, u"Get_Send_MSISDN", {}, 0},
    {12, u"EndCon", {}, 0},
};

// Automation names compare without regard to case.
bool sameName(const OLECHAR *a, const char16_t *b) {
    if (!a) return false;
    // Folds ASCII letters only, which is enough because the names in kMethods are all ASCII.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    // The loop stops when either name ends, and the names match only if both ended there:
    // "SendMsg" against "SendMsg_Reserve" compares NUL with '_' and fails.
    return *a == *b;
}

HRESULT GetTypeInfoCount(INetSMS *, UINT *pctinfo) {
    if (!pctinfo) return E_INVALIDARG;
    *pctinfo = 0;  // no type library on this platform
    return S_OK;
}

HRESULT GetTypeInfo(INetSMS *, UINT, LCID, ITypeInfo **ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    // GetTypeInfoCount reports zero, so every index is out of range.
    return DISP_E_BADINDEX;
}

HRESULT GetIDsOfNames(INetSMS *, const IID *riid, OLECHAR **rgszNames, UINT cNames, LCID,
                      DISPID *rgDispId) {
    if (!isGuid(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (cNames == 0) return S_OK;
    if (!rgszNames || !rgDispId) return E_INVALIDARG;
    const Method *m = nullptr;
    for (const Method &candidate : kMethods)
        if (sameName(rgszNames[0], candidate.name)) m = &candidate;
    HRESULT hr = S_OK;
    // Entry 0 is the method and the rest are its parameters. The names "SendMsg" and "SMSMessage"
    // give 2, the method id, and 1, the zero-based position.
    rgDispId[0] = m ? m->id : DISPID_UNKNOWN;
    if (!m) hr = DISP_E_UNKNOWNNAME;
    // Parameter names map to their positions.
    for (UINT i = 1; i < cNames; ++i) {
        rgDispId[i] = DISPID_UNKNOWN;
        // With an unknown method m is null, so the loop is skipped and each parameter stays
        // DISPID_UNKNOWN. All entries are filled even when the call fails.
        for (UINT p = 0; m && p < m->paramCount; ++p)
            if (sameName(rgszNames[i], m->params[p])) rgDispId[i] = static_cast<DISPID>(p);
        if (rgDispId[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// An argument as text, the way automation converts it for a string parameter.
HRESULT argumentText(const VARIANT &v, std::u16string &out, int depth = 0) {
    // Splitting off the flag lets one switch serve both forms: 0x4002 becomes VT_I2 with byRef
    // set.
    const bool byRef = v.vt & VT_BYREF;
    const VARTYPE vt = v.vt & ~VT_BYREF;
    if (byRef && !v.byref) return DISP_E_TYPEMISMATCH;
    // Follows at most four references from variant to variant, so a variant that refers to itself
    // ends in a type mismatch instead of endless recursion.
    if (byRef && vt == VT_VARIANT)
        return depth < 4 ? argumentText(*v.pvarVal, out, depth + 1) : DISP_E_TYPEMISMATCH;
    // Numbers become decimal text, so a port passed as VT_I4 25 arrives as "25". to_string
    // promotes 8-bit values to int, so a VT_UI1 of 65 gives "65" and not "A".
    auto number = [&](auto value) {
        out.clear();
        std::string digits = std::to_string(value);
        out.assign(digits.begin(), digits.end());
        return S_OK;
    };
    switch (vt) {
    case VT_EMPTY:
        if (byRef) return DISP_E_TYPEMISMATCH;
        out.clear();
        return S_OK;
    case VT_BSTR:
        // Copies the text; the BSTR still belongs to the caller.
        out = text(byRef ? *v.pbstrVal : v.bstrVal);
        return S_OK;
    case VT_I1: return number(byRef ? *static_cast<int8_t *>(v.byref) : v.cVal);
    case VT_UI1: return number(byRef ? *static_cast<uint8_t *>(v.byref) : v.bVal);
    case VT_I2: return number(byRef ? *static_cast<int16_t *>(v.byref) : v.iVal);
    case VT_UI2: return number(byRef ? *static_cast<uint16_t *>(v.byref) : v.uiVal);
    case VT_I4:
    case VT_INT: return number(byRef ? *static_cast<int32_t *>(v.byref) : v.lVal);
    case VT_UI4:
    case VT_UINT: return number(byRef ? *static_cast<uint32_t *>(v.byref) : v.ulVal);
    case VT_I8: return number(byRef ? *static_cast<int64_t *>(v.byref) : v.llVal);
    case VT_UI8: return number(byRef ? *static_cast<uint64_t *>(v.byref) : v.ullVal);
    case VT_ERROR:
        // Automation marks an omitted argument this way. No parameter here is optional, so it gets
        // an error code of its own.
        if (!byRef && v.scode == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;
        return DISP_E_TYPEMISMATCH;
    // Floating-point, boolean and null values also end here: they are refused, not converted.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT Invoke(INetSMS *This, DISPID dispIdMember, const IID *riid, LCID, WORD wFlags,
               DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *, UINT *puArgErr) {
    if (!isGuid(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    const Method *m = nullptr;
    for (const Method &candidate : kMethods)
        if (candidate.id == dispIdMember) m = &candidate;
    // A property read alone is refused, but a caller that sets both flags (0x3) gets through.
    if (!m || !(wFlags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!pDispParams) return E_INVALIDARG;
    const DISPPARAMS &dp = *pDispParams;
    // cArgs includes the named arguments, so the total must match exactly.
    if (dp.cArgs != m->paramCount) return DISP_E_BADPARAMCOUNT;
    if (dp.cNamedArgs > dp.cArgs || (dp.cArgs && !dp.rgvarg) ||
        (dp.cNamedArgs && !dp.rgdispidNamedArgs))
        return E_INVALIDARG;

    return guarded([&]() -> HRESULT {
        // Named arguments come first in rgvarg; the positional ones follow in reverse order.
        std::array<int, 4> slot{-1, -1, -1, -1};
        // slot[p] holds the index in rgvarg of parameter p, or -1 while it is unassigned. An id
        // out of range or given twice is rejected.
        for (UINT i = 0; i < dp.cNamedArgs; ++i) {
            DISPID p = dp.rgdispidNamedArgs[i];
            if (p < 0 || static_cast<UINT>(p) >= m->paramCount || slot[p] >= 0) {
                if (puArgErr) *puArgErr = i;
                return DISP_E_PARAMNOTFOUND;
            }
            slot[p] = static_cast<int>(i);
        }
        const UINT positional = dp.cArgs - dp.cNamedArgs;
        for (UINT j = 0; j < positional; ++j) {
            // The parameter was already given by name. As the total equals paramCount and
            // duplicates are refused, no slot is left at -1 after this loop.
            if (slot[j] >= 0) return DISP_E_PARAMNOTFOUND;
            // For SendMsg with two positional arguments, parameter 0 reads rgvarg[1] and parameter
            // 1 reads rgvarg[0]. If SMSMessage is named, it sits in rgvarg[0] and MobileNum again
            // comes from rgvarg[1].
            slot[j] = static_cast<int>(dp.cArgs - 1 - j);
        }
        std::array<std::u16string, 4> a;
        for (UINT p = 0; p < m->paramCount; ++p) {
            // All arguments are converted before the method runs, so a bad one means that nothing
            // is sent.
            HRESULT hr = argumentText(dp.rgvarg[slot[p]], a[p]);
            if (hr != S_OK) {
                // Reports the index in rgvarg, which differs from the parameter position when the
                // order is reversed.
                if (puArgErr) *puArgErr = static_cast<UINT>(slot[p]);
                return hr;
            }
        }

        SmsConnection &c = self(This)->connection;
        int16_t result = 0;
        switch (m->id) {
        case 1: result = c.StartCon(a[0], a[1], a[2], a[3]); break;
        case 2: result = c.SendMsg(a[0], a[1]); break;
        case 3: result = c.SendMsg_Reserve(a[0], a[1], a[2]); break;
        case 4: result = c.SendMsg_Expire(a[0], a[1], a[2]); break;
        case 5: result = c.SendMsg_Reserve_Expire(a[0], a[1], a[2], a[3]); break;
        case 6: result = c.SendMsg_WapPush(a[0], a[1], a[2]); break;
        case 7: result = c.QueryMsg(a[0]); break;
        case 8: result = c.QueryMsg_WapPush(a[0]); break;
        case 9: result = c.RecvMsg(); break;
        case 10:
        case 11: {
            const std::u16string &t = m->id == 10 ? c.Get_Message() : c.Get_Send_MSISDN();
            if (!pVarResult) return S_OK;
            BSTR copy = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
            if (!copy) return E_OUTOFMEMORY;
            *pVarResult = VARIANT{};
            // The caller owns the string in the result and has to free it.
            pVarResult->vt = VT_BSTR;
            pVarResult->bstrVal = copy;
            return S_OK;
        }
        case 12:
            c.EndCon();
            if (pVarResult) *pVarResult = VARIANT{};
            return S_OK;
        }
        if (pVarResult) {
            *pVarResult = VARIANT{};
            pVarResult->vt = VT_I2;
            pVarResult->iVal = result;
        }
        return S_OK;
    });
}

// The order must match INetSMSVtbl. SendMsg_Reserve, SendMsg_Expire and SendMsg_WapPush share one
// signature, so the compiler would not notice if they were swapped.
const INetSMSVtbl kNetSMSVtbl = {
    QueryInterface, AddRef, Release,
    GetTypeInfoCount, GetTypeInfo, GetIDsOfNames, Invoke,
    StartCon, SendMsg, SendMsg_Reserve, SendMsg_Expire, SendMsg_Reserve_Expire,
    SendMsg_WapPush, QueryMsg, QueryMsg_WapPush, RecvMsg, Get_Message, Get_Send_MSISDN,
    EndCon,
};

// ---- class factory ----

// A reference held on the factory keeps the library loaded, as a server lock does.
HRESULT factoryQueryInterface(IClassFactory *This, const IID *riid, void **ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!isGuid(riid, IID_IUnknown) && !isGuid(riid, IID_IClassFactory)) return E_NOINTERFACE;
    This->lpVtbl->AddRef(This);
    *ppv = This;
    return S_OK;
}

ULONG factoryAddRef(IClassFactory *) {
    ++g_locks;
    // The factory is a static object that is not freed, so the returned counts are fixed; the real
    // count goes into g_locks.
    return 2;
}

ULONG factoryRelease(IClassFactory *) {
    --g_locks;
    return 1;
}

HRESULT factoryCreateInstance(IClassFactory *, IUnknown *pUnkOuter, const IID *riid, void **ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!riid) return E_INVALIDARG;
    // An aggregating object must ask for IUnknown, because inner is the one interface whose count
    // does not lead back to the outer object.
    if (pUnkOuter && !isGuid(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    auto *o = new (std::nothrow) CNetSMS;
    if (!o) return E_OUTOFMEMORY;
    ++g_objects;
    o->iface.lpVtbl = &kNetSMSVtbl;
    o->inner.lpVtbl = &kInnerVtbl;
    o->outer = pUnkOuter ? pUnkOuter : &o->inner;
    // Holds the object during the query. On success the count goes 1, 2 and back to 1, the
    // caller's reference. On failure the release takes it to 0, which deletes the object and
    // lowers g_objects again.
    innerAddRef(&o->inner);
    HRESULT hr = innerQueryInterface(&o->inner, riid, ppv);
    innerRelease(&o->inner);
    return hr;
}

HRESULT factoryLockServer(IClassFactory *, BOOL fLock) {
    if (fLock)
        ++g_locks;
    else
        --g_locks;
    return S_OK;
}

const IClassFactoryVtbl kFactoryVtbl = {factoryQueryInterface, factoryAddRef, factoryRelease,
                                        factoryCreateInstance, factoryLockServer};
IClassFactory g_factory = {&kFactoryVtbl};

}  // namespace

extern "C" {

HRESULT DllGetClassObject(const CLSID *rclsid, const IID *riid, void **ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!isGuid(rclsid, CLSID_NetSMS)) return CLASS_E_CLASSNOTAVAILABLE;
    // A successful query adds a reference counted in g_locks, so the library stays loaded until
    // the caller releases the factory.
    return g_factory.lpVtbl->QueryInterface(&g_factory, riid, ppv);
}

HRESULT DllCanUnloadNow(void) { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

}  // extern "C"
