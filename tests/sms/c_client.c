/* The README's example, kept compiling and running: a plain C client that
 * loads the library, creates NetSMS and sends one message. */
#include <dlfcn.h>
#include <stdio.h>

#include "sms/quistel.h"

typedef HRESULT (*GetClassObjectFn)(const CLSID *, const IID *, void **);
typedef BSTR (*AllocFn)(const OLECHAR *);
typedef void (*FreeFn)(BSTR);

/* Returns the status of SendMsg, or -100 when the library cannot be used.
 * The reply text goes to reply (UTF-16, at most replySize units with its NUL). */
int c_client_send(const char *library, const char16_t *port, char16_t *reply, int replySize) {
    void *lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return -100;
    GetClassObjectFn getClassObject = (GetClassObjectFn)dlsym(lib, "DllGetClassObject");
    AllocFn sysAllocString = (AllocFn)dlsym(lib, "SysAllocString");
    FreeFn sysFreeString = (FreeFn)dlsym(lib, "SysFreeString");

    IClassFactory *factory = NULL;
    INetSMS *sms = NULL;
    int result = -100;
    if (getClassObject(&CLSID_NetSMS, &IID_IClassFactory, (void **)&factory) == S_OK) {
        factory->lpVtbl->CreateInstance(factory, NULL, &IID_INetSMS, (void **)&sms);
        factory->lpVtbl->Release(factory);
    }
    if (sms) {
        BSTR server = sysAllocString(u"127.0.0.1");
        BSTR serverPort = sysAllocString(port);
        BSTR user = sysAllocString(u"user");
        BSTR password = sysAllocString(u"secret");
        BSTR number = sysAllocString(u"0912345678");
        BSTR text = sysAllocString(u"\u6e2c\u8a66"); /* 測試 */
        BSTR message = NULL;
        SHORT status = 0;

        sms->lpVtbl->StartCon(sms, server, serverPort, user, password, &status);
        if (status == 0) sms->lpVtbl->SendMsg(sms, number, text, &status);
        sms->lpVtbl->Get_Message(sms, &message);
        sms->lpVtbl->EndCon(sms);
        result = status;

        int i = 0;
        for (; message && message[i] && i < replySize - 1; ++i) reply[i] = message[i];
        reply[i] = 0;

        sysFreeString(message);
        sysFreeString(text);
        sysFreeString(number);
        sysFreeString(password);
        sysFreeString(user);
        sysFreeString(serverPort);
        sysFreeString(server);
        sms->lpVtbl->Release(sms);
    }
    dlclose(lib);
    return result;
}
