// The built library as an outside program sees it: loaded with dlopen,
// NetSMS created through its class object, called through the vtable and Invoke.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "fake_gateway.h"
#include "sms/quistel.h"

// Defined in a C source, hence the C linkage. No header is shared, so both signatures must be
// changed together; the linker would not notice a difference.
extern "C" int c_client_send(const char *library, const char16_t *port, char16_t *reply,
                             int replySize);

namespace {

using G = FakeGateway;

// The library's exported functions, looked up by name when the suite starts. Nothing is linked
// against them, so a field's type is the only statement of its signature here.
struct Library {
    void *handle = nullptr;
    HRESULT (*getClassObject)(const CLSID *, const IID *, void **) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    BSTR (*allocString)(const OLECHAR *) = nullptr;
    BSTR (*allocStringLen)(const OLECHAR *, UINT) = nullptr;
    UINT (*stringLen)(BSTR) = nullptr;
    void (*freeString)(BSTR) = nullptr;
};

// F is deduced from the field, so the symbol is cast to whatever type Library declares. The
// assertion leaves only this function: a missing symbol is reported and the next one is still
// looked up.
template <typename F>
void bind(void *h, F &f, const char *name) {
    f = reinterpret_cast<F>(dlsym(h, name));
    ASSERT_NE(f, nullptr) << name;
}

// Loads the library once for the whole suite, so its object count and server lock carry over from
// test to test. A test must release all it takes, or a later check that the library can unload
// fails.
class SmsComponent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call. RTLD_LOCAL
        // keeps the exports out of the global scope, so they are reached through dlsym alone.
        lib.handle = dlopen(QUISTEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        bind(lib.handle, lib.getClassObject, "DllGetClassObject");
        bind(lib.handle, lib.canUnloadNow, "DllCanUnloadNow");
        bind(lib.handle, lib.registerServer, "DllRegisterServer");
        bind(lib.handle, lib.unregisterServer, "DllUnregisterServer");
        bind(lib.handle, lib.allocString, "SysAllocString");
        bind(lib.handle, lib.allocStringLen, "SysAllocStringLen");
        bind(lib.handle, lib.stringLen, "SysStringLen");
        bind(lib.handle, lib.freeString, "SysFreeString");
    }
    static void TearDownTestSuite() { dlclose(lib.handle); }

    // The caller owns the one reference that comes back and must release it. On failure the
    // pointer is null and the test already marked as failed.
    IClassFactory *factory() {
        IClassFactory *f = nullptr;
        EXPECT_EQ(lib.getClassObject(&CLSID_NetSMS, &IID_IClassFactory, reinterpret_cast<void **>(&f)),
                  S_OK);
        return f;
    }

    // The factory is let go at once, as the new object lives by its own reference, which the
    // caller must release.
    INetSMS *create() {
        IClassFactory *f = factory();
        INetSMS *sms = nullptr;
        EXPECT_EQ(f->lpVtbl->CreateInstance(f, nullptr, &IID_INetSMS, reinterpret_cast<void **>(&sms)),
                  S_OK);
        f->lpVtbl->Release(f);
        return sms;
    }

    // An automation string that frees itself.
    struct Bstr {
        BSTR s;
        explicit Bstr(const char16_t *text) : s(lib.allocString(text)) {}
        // A copy would free the same string a second time.
        Bstr(const Bstr &) = delete;
        ~Bstr() { lib.freeString(s); }
        // Lends the string to a call; this object still owns and frees it.
        operator BSTR() const { return s; }
    };

    // Copies the text and frees the string, so s must not be used afterwards. The length comes
    // from stringLen, not from the terminator, and a null string gives an empty text because its
    // length is 0.
    static std::u16string take(BSTR s) {
        std::u16string out(s ? s : u"", lib.stringLen(s));
        lib.freeString(s);
        return out;
    }

    static Library lib;
};
Library SmsComponent::lib;

TEST_F(SmsComponent, ClassObjectInterfacesAndUnloading) {
    // Starts as a non-null value, so that finding null later proves the failed call cleared it.
    void *p = reinterpret_cast<void *>(1);
    // An interface id stands where the class id belongs, so no class matches.
    EXPECT_EQ(lib.getClassObject(&IID_INetSMS, &IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);

    IClassFactory *f = factory();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);  // a client holds the class object
    INetSMS *sms = nullptr;
    ASSERT_EQ(f->lpVtbl->CreateInstance(f, nullptr, &IID_INetSMS, reinterpret_cast<void **>(&sms)),
              S_OK);
    // The lock is counted apart from the objects: it outlives the factory released next and is
    // undone through another one below.
    EXPECT_EQ(f->lpVtbl->LockServer(f, 1), S_OK);
    f->lpVtbl->Release(f);

    IUnknown *unknown = nullptr;
    IDispatch *dispatch = nullptr;
    INetSMS *again = nullptr;
    EXPECT_EQ(sms->lpVtbl->QueryInterface(sms, &IID_IUnknown, reinterpret_cast<void **>(&unknown)), S_OK);
    EXPECT_EQ(sms->lpVtbl->QueryInterface(sms, &IID_IDispatch, reinterpret_cast<void **>(&dispatch)), S_OK);
    EXPECT_EQ(sms->lpVtbl->QueryInterface(sms, &IID_INetSMS, reinterpret_cast<void **>(&again)), S_OK);
    // INetSMS extends the function table of IDispatch, so one pointer serves for both.
    EXPECT_EQ(static_cast<void *>(dispatch), static_cast<void *>(sms));
    EXPECT_EQ(again, sms);
    IUnknown *viaDispatch = nullptr;
    dispatch->lpVtbl->QueryInterface(dispatch, &IID_IUnknown, reinterpret_cast<void **>(&viaDispatch));
    EXPECT_EQ(viaDispatch, unknown);  // one identity
    p = reinterpret_cast<void *>(1);
    EXPECT_EQ(sms->lpVtbl->QueryInterface(sms, &IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    // Five references were held: the one from creation, unknown, dispatch, again and viaDispatch.
    // Releasing one leaves four.
    EXPECT_EQ(viaDispatch->lpVtbl->Release(viaDispatch), 4u);
    unknown->lpVtbl->Release(unknown);
    dispatch->lpVtbl->Release(dispatch);
    again->lpVtbl->Release(again);
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    // After three more releases only the reference from creation remained, so this one ends the
    // object.
    EXPECT_EQ(sms->lpVtbl->Release(sms), 0u);
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);  // the server lock is still held

    // The lock belongs to the library and not to one class object, so a fresh factory can take it
    // back.
    f = factory();
    f->lpVtbl->LockServer(f, 0);
    f->lpVtbl->Release(f);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);
}

TEST_F(SmsComponent, MethodsThroughTheVtableSlots) {
    // One scripted reply for each request in turn: the login, the receive, whose reply names 0911
    // as the sender, and the send.
    FakeGateway g({G::whole(replyRecord(0, "welcome")), G::whole(replyRecord(0, "ok", "0911")),
                   G::whole(replyRecord(0, "sent"))});
    INetSMS *sms = create();
    // The slots as a COM client counts them: 3 of IUnknown, 4 of IDispatch, then the methods.
    void **slots = *reinterpret_cast<void ***>(sms);
    using StartFn = HRESULT (*)(INetSMS *, BSTR, BSTR, BSTR, BSTR, SHORT *);
    using SendFn = HRESULT (*)(INetSMS *, BSTR, BSTR, SHORT *);
    using RecvFn = HRESULT (*)(INetSMS *, SHORT *);
    using TextFn = HRESULT (*)(INetSMS *, BSTR *);
    using EndFn = HRESULT (*)(INetSMS *);

    Bstr host(u"127.0.0.1"), port(g.portText().c_str()), user(u"u"), pw(u"p");
    // Preset to a value no reply here carries, so the 0 below must have been written by the call.
    SHORT status = -99;
    EXPECT_EQ(reinterpret_cast<StartFn>(slots[7])(sms, host, port, user, pw, &status), S_OK);
    EXPECT_EQ(status, 0);
    // A method's slot is its dispatch id plus 6: RecvMsg has id 9 and slot 15, EndCon has id 12
    // and slot 18.
    EXPECT_EQ(reinterpret_cast<RecvFn>(slots[15])(sms, &status), S_OK);
    BSTR sender = nullptr, text = nullptr;
    EXPECT_EQ(reinterpret_cast<TextFn>(slots[17])(sms, &sender), S_OK);
    EXPECT_EQ(take(sender), u"0911");
    // Null texts read as empty ones.
    EXPECT_EQ(reinterpret_cast<SendFn>(slots[8])(sms, Bstr(u"0912"), nullptr, &status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reinterpret_cast<TextFn>(slots[16])(sms, &text), S_OK);
    EXPECT_EQ(take(text), u"sent");
    EXPECT_EQ(reinterpret_cast<EndFn>(slots[18])(sms), S_OK);
    EXPECT_TRUE(g.waitForClosedConnections(1));
    // Index 2 is the send, after login and receive. The null text leaves only the number and field
    // 11, with no field 106 as in the sends that have a text.
    EXPECT_EQ(g.requests()[2],
              requestRecord(1, 1, 8, 0, {{6, "0912"}, {11, "01"}}));

    // After a failure the texts are the failure's.
    EXPECT_EQ(sms->lpVtbl->QueryMsg(sms, Bstr(u"1"), &status), S_OK);
    // The call itself returned S_OK although the connection had ended. The result code tells
    // whether the call was carried out, and the status tells how the messaging went.
    EXPECT_EQ(status, -4);
    text = nullptr;
    sms->lpVtbl->Get_Message(sms, &text);
    EXPECT_EQ(take(text), u"Socket Send Data Error!");
    // Without a place for the status there is nowhere to report the outcome, so the call itself is
    // refused.
    EXPECT_EQ(sms->lpVtbl->QueryMsg(sms, Bstr(u"1"), nullptr), E_POINTER);
    sms->lpVtbl->Release(sms);
}

TEST_F(SmsComponent, MethodsByNameThroughInvoke) {
    FakeGateway g({G::whole(replyRecord(0, "hi")), G::whole(replyRecord(4, "\xA4\x77\xB0\x65"))});
    INetSMS *sms = create();
    // The first name is the method, the others are its parameters, whose ids are their positions:
    // MobileNum 0 and smsMessage 1. The odd spellings show that case is ignored.
    const char16_t *names[] = {u"sendmsg", u"SMSMESSAGE", u"MobileNum"};
    DISPID ids[3];
    EXPECT_EQ(sms->lpVtbl->GetIDsOfNames(sms, &IID_NULL, const_cast<OLECHAR **>(names), 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    // Listed in the order of their ids, so all[0] must give 1 and all[11] must give 12.
    const char16_t *all[] = {u"StartCon", u"SendMsg", u"SendMsg_Reserve", u"SendMsg_Expire",
                             u"SendMsg_Reserve_Expire", u"SendMsg_WapPush", u"QueryMsg",
                             u"QueryMsg_WapPush", u"RecvMsg", u"Get_Message", u"Get_Send_MSISDN",
                             u"EndCon"};
    for (DISPID id = 1; id <= 12; ++id) {
        DISPID got = 0;
        sms->lpVtbl->GetIDsOfNames(sms, &IID_NULL, const_cast<OLECHAR **>(&all[id - 1]), 1, 0, &got);
        EXPECT_EQ(got, id);
    }
    const char16_t *unknown[] = {u"SendFax"};
    EXPECT_EQ(sms->lpVtbl->GetIDsOfNames(sms, &IID_NULL, const_cast<OLECHAR **>(unknown), 1, 0, ids),
              DISP_E_UNKNOWNNAME);
    // The failed lookup has to overwrite the 2 left here by the first one.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);

    // StartCon with its arguments in reverse order, the port given as a number.
    Bstr host(u"127.0.0.1"), user(u"u"), pw(u"p");
    // Element 0 is the last parameter, the password, and element 3 the first, the host.
    VARIANT args[4] = {};
    args[0].vt = VT_BSTR, args[0].bstrVal = pw;
    args[1].vt = VT_BSTR, args[1].bstrVal = user;
    // StartCon takes the port as a string, so the library has to convert the number.
    args[2].vt = VT_I4, args[2].lVal = g.port();
    args[3].vt = VT_BSTR, args[3].bstrVal = host;
    DISPPARAMS params{args, nullptr, 4, 0};
    VARIANT result{};
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 1, &IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr,
                                  nullptr),
              S_OK);
    // The status pointer is not among the arguments passed; through Invoke the status comes back
    // as the 16-bit result.
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 0);

    // SendMsg with named arguments.
    Bstr number(u"0912"), message(u"m");
    VARIANT named[2] = {};
    named[0].vt = VT_BSTR, named[0].bstrVal = message;
    // Passed by reference: the variant points at the string inside number, which keeps owning it.
    named[1].vt = VT_BSTR | VT_BYREF, named[1].pbstrVal = &number.s;
    // Pairs each value with a parameter: named[0] is parameter 1, the text, and named[1] is
    // parameter 0, the number.
    DISPID namedIds[2] = {1, 0};
    DISPPARAMS namedParams{named, namedIds, 2, 2};
    // Both flags together are what automation callers commonly send when they use the return
    // value.
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 2, &IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                  &namedParams, &result, nullptr, nullptr),
              S_OK);
    // The status 4 from the gateway's reply is passed through while Invoke itself succeeds.
    EXPECT_EQ(result.iVal, 4);
    EXPECT_EQ(g.requests()[1], requestRecord(1, 1, 8, 1, {{6, "0912"}, {11, "01"}, {106, "m"}}));

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 10, &IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                  nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    // The returned string belongs to the caller, so take frees it. The four bytes of the reply's
    // text arrive as two UTF-16 characters.
    EXPECT_EQ(take(result.bstrVal), u"已送");

    UINT argErr = 99;
    VARIANT wrong[1] = {};
    // A floating-point value is not accepted where QueryMsg wants a string. The error index must
    // then become 0, the place of the only argument, instead of the preset 99.
    wrong[0].vt = VT_R8;
    DISPPARAMS wrongParams{wrong, nullptr, 1, 0};
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 7, &IID_NULL, 0, DISPATCH_METHOD, &wrongParams, &result,
                                  nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    // RecvMsg takes no input, so one argument is already too many and its type does not come into
    // it.
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 9, &IID_NULL, 0, DISPATCH_METHOD, &wrongParams, &result,
                                  nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // Ids end at 12, so 13 is the first without a method.
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 13, &IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr,
                                  nullptr),
              DISP_E_MEMBERNOTFOUND);
    // A caller that does not want a result may pass null for it.
    EXPECT_EQ(sms->lpVtbl->Invoke(sms, 12, &IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr,
                                  nullptr),
              S_OK);
    EXPECT_TRUE(g.waitForClosedConnections(1));
    sms->lpVtbl->Release(sms);
}

// An outer object that aggregates NetSMS and counts what reaches it.
struct Outer {
    // Must stay the first member: outerOf turns a pointer to it straight into a pointer to the
    // whole object.
    IUnknown unknown;
    IUnknown *inner = nullptr;
    // Starts at 0, so it counts only references taken on the outer object through the aggregate.
    int addRefs = 0;
    int queries = 0;
};
Outer *outerOf(IUnknown *p) { return reinterpret_cast<Outer *>(p); }
// The outer's function table. Lambdas without captures convert to the plain function pointers it
// needs. Queries are counted and handed to the inner object's own IUnknown, which knows the
// interfaces.
const IUnknownVtbl kOuterVtbl = {
    [](IUnknown *This, const IID *riid, void **ppv) -> HRESULT {
        ++outerOf(This)->queries;
        IUnknown *in = outerOf(This)->inner;
        return in->lpVtbl->QueryInterface(in, riid, ppv);
    },
    [](IUnknown *This) -> ULONG { return ++outerOf(This)->addRefs; },
    [](IUnknown *This) -> ULONG { return --outerOf(This)->addRefs; },
};

TEST_F(SmsComponent, AggregatedObjectDelegatesToItsOuter) {
    Outer outer{{&kOuterVtbl}};
    IClassFactory *f = factory();
    void *p = reinterpret_cast<void *>(1);
    // An aggregated object may be asked only for IUnknown at creation, since the outer needs the
    // inner's own one to control its life.
    EXPECT_EQ(f->lpVtbl->CreateInstance(f, &outer.unknown, &IID_INetSMS, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(f->lpVtbl->CreateInstance(f, &outer.unknown, &IID_IUnknown,
                                        reinterpret_cast<void **>(&outer.inner)),
              S_OK);
    f->lpVtbl->Release(f);
    // The inner object must not hold a counted reference to its outer, or the two would keep each
    // other alive.
    EXPECT_EQ(outer.addRefs, 0);

    INetSMS *sms = nullptr;
    ASSERT_EQ(outer.inner->lpVtbl->QueryInterface(outer.inner, &IID_INetSMS,
                                                  reinterpret_cast<void **>(&sms)),
              S_OK);
    EXPECT_EQ(outer.addRefs, 1);  // the interface's reference is the outer's
    IDispatch *d = nullptr;
    sms->lpVtbl->QueryInterface(sms, &IID_IDispatch, reinterpret_cast<void **>(&d));
    // This query went from sms to the outer and on to the inner. The one before it was made on the
    // inner directly and is not counted.
    EXPECT_EQ(outer.queries, 1);
    EXPECT_EQ(outer.addRefs, 2);
    d->lpVtbl->Release(d);
    sms->lpVtbl->Release(sms);
    EXPECT_EQ(outer.addRefs, 0);
    // The outer's count is back at 0, yet the inner object lives on by its own reference, the one
    // kept in outer.inner.
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    EXPECT_EQ(outer.inner->lpVtbl->Release(outer.inner), 0u);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);
}

TEST_F(SmsComponent, AutomationStrings) {
    BSTR s = lib.allocString(u"測試ab");
    ASSERT_NE(s, nullptr);
    uint32_t prefix;
    // The length stands in the four bytes before the text: four UTF-16 units of two bytes each
    // make 8, without the terminator.
    std::memcpy(&prefix, reinterpret_cast<char *>(s) - 4, 4);
    EXPECT_EQ(prefix, 8u);  // length in bytes
    EXPECT_EQ(lib.stringLen(s), 4u);
    EXPECT_EQ(s[4], u'\0');
    lib.freeString(s);

    s = lib.allocStringLen(u"abcdef", 3);
    EXPECT_EQ(std::u16string(s), u"abc");
    lib.freeString(s);
    s = lib.allocStringLen(nullptr, 2);
    EXPECT_EQ(lib.stringLen(s), 2u);
    // The combined value is 0 only if both units and the terminator behind them are zero.
    EXPECT_EQ(s[0] | s[1] | s[2], 0);
    lib.freeString(s);
    EXPECT_EQ(lib.allocString(nullptr), nullptr);
    EXPECT_EQ(lib.stringLen(nullptr), 0u);
    lib.freeString(nullptr);
}

// Returns the bytes unchanged, and an empty text when the file cannot be opened.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempDir {
    std::string path;
    TempDir() {
        // An array and not a literal, because mkdtemp writes the chosen name over the X
        // characters.
        char name[] = "/tmp/quistel-test-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

TEST_F(SmsComponent, RegistrationWritesAndRemovesExactlyItsEntries) {
    TempDir dir;
    const std::string file = dir.path + "/classes.reg";
    // What must survive both registering and unregistering, down to the byte. It includes the bare
    // parent keys, so removing the entries beneath them must not take these away.
    const std::string others =
        "; Quistel registration entries (classes root)\n"
        "\n[AppID]\n"
        "\n[CLSID]\n"
        "\n[Other.Class]\n@=\"Other\"\n";
    // Adds a leftover key below the class's own one, which registering has to clear away. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // library reads it.
    std::ofstream(file) << others
                        << "\n[CLSID\\{06ED894B-B57F-44E2-8149-0ED7110BAC26}\\Stale]\n@=\"old\"\n";
    ASSERT_EQ(setenv("QUISTEL_REGISTRY", file.c_str(), 1), 0);

    // The registration records the library's resolved absolute path, so the expected text needs
    // the same form.
    char module[PATH_MAX];
    ASSERT_NE(realpath(QUISTEL_LIBRARY, module), nullptr);
    const std::string clsKey = "[CLSID\\{06ED894B-B57F-44E2-8149-0ED7110BAC26}";
    // Compared as one text, so the order of the entries counts as well: the new ones follow those
    // already there.
    const std::string registered =
        others +
        "\n[AppID\\{FFF35313-61FE-47F7-A1EA-262B297D89D4}]\n@=\"Quistel\"\n"
        "\n[AppID\\Quistel.DLL]\n\"AppID\"=\"{FFF35313-61FE-47F7-A1EA-262B297D89D4}\"\n"
        "\n[Quistel.NetSMS.1]\n@=\"NetSMS Class\"\n"
        "\n[Quistel.NetSMS.1\\CLSID]\n@=\"{06ED894B-B57F-44E2-8149-0ED7110BAC26}\"\n"
        "\n[Quistel.NetSMS]\n@=\"NetSMS Class\"\n"
        "\n[Quistel.NetSMS\\CLSID]\n@=\"{06ED894B-B57F-44E2-8149-0ED7110BAC26}\"\n"
        "\n[Quistel.NetSMS\\CurVer]\n@=\"Quistel.NetSMS.1\"\n"
        "\n" + clsKey + "]\n@=\"NetSMS Class\"\n\"AppID\"=\"{FFF35313-61FE-47F7-A1EA-262B297D89D4}\"\n"
        "\n" + clsKey + "\\ProgID]\n@=\"Quistel.NetSMS.1\"\n"
        "\n" + clsKey + "\\VersionIndependentProgID]\n@=\"Quistel.NetSMS\"\n"
        "\n" + clsKey + "\\Programmable]\n"
        "\n" + clsKey + "\\InprocServer32]\n@=\"" + module + "\"\n\"ThreadingModel\"=\"Apartment\"\n"
        "\n" + clsKey + "\\TypeLib]\n@=\"{A4EB4531-A856-4BEF-B766-F732CDC6C6B5}\"\n";

    EXPECT_EQ(lib.registerServer(), S_OK);
    EXPECT_EQ(readFile(file), registered);
    // Registering again must replace the entries, not add them a second time.
    EXPECT_EQ(lib.registerServer(), S_OK);
    EXPECT_EQ(readFile(file), registered);
    EXPECT_EQ(lib.unregisterServer(), S_OK);
    EXPECT_EQ(readFile(file), others);

    // A file it cannot read as entries is left alone.
    std::ofstream(file) << "not a registration file\n";
    EXPECT_NE(lib.registerServer(), S_OK);
    EXPECT_EQ(readFile(file), "not a registration file\n");

    // Without the setting, the user's configuration folder.
    unsetenv("QUISTEL_REGISTRY");
    const char *xdg = getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer from getenv. After that xdg only tells
    // whether the variable was set, so that an unset one is unset again below.
    const std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", (dir.path + "/config").c_str(), 1);
    EXPECT_EQ(lib.registerServer(), S_OK);
    // The config folder was not made beforehand, so the library must create the path itself.
    EXPECT_NE(readFile(dir.path + "/config/Quistel/registry.reg").find("InprocServer32"),
              std::string::npos);
    EXPECT_EQ(lib.unregisterServer(), S_OK);
    if (xdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SmsComponent, VersionInTheLibrarysMetadata) {
    EXPECT_TRUE(std::string(QUISTEL_LIBRARY).ends_with(".so.1.0.0.1"));
    const std::string bytes = readFile(QUISTEL_LIBRARY);
    // The two entries are separated by a NUL, so the length is given: 19 characters, the NUL and
    // 22 more make 42. Without it the search text would end after the first entry.
    EXPECT_NE(bytes.find(std::string("FileVersion=1.0.0.1\0ProductVersion=1.0.0.1", 42)),
              std::string::npos);
}

// The client opens and closes the library itself. Handles are counted by dlopen, so its dlclose
// leaves the suite's own handle valid.
TEST_F(SmsComponent, PlainCClientSendsAMessage) {
    FakeGateway g({G::whole(replyRecord(0, "in")), G::whole(replyRecord(0, "\xA4\x77\xB0\x65"))});
    char16_t reply[32];
    EXPECT_EQ(c_client_send(QUISTEL_LIBRARY, g.portText().c_str(), reply, 32), 0);
    EXPECT_EQ(std::u16string(reply), u"已送");
    // The login and the message; ending the connection sends no request of its own.
    EXPECT_EQ(g.requests().size(), 2u);
    EXPECT_EQ(g.requests()[1],
              requestRecord(1, 1, 14, 4, {{6, "0912345678"}, {17, "01"}, {106, "\xB4\xFA\xB8\xD5"}}));
}

}  // namespace
