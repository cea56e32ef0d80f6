/* Quistel: SMS gateway client, offered as an in-process component object.
 *
 * Outside programs load libQuistel.so, get the class object of NetSMS
 * through DllGetClassObject and call INetSMS through its vtable (or by
 * name through IDispatch::Invoke). Usable from C and C++. */
#ifndef QUISTEL_H
#define QUISTEL_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
/* Keeps the entry points visible to dlsym even when the library is built with hidden symbols by
   default. */
#define QUISTEL_EXPORT __attribute__((visibility("default")))
/* The ids below are static constants, so a source that includes this header without using them all
   would otherwise get warnings. */
#define QUISTEL_UNUSED __attribute__((unused))
#else
#define QUISTEL_EXPORT
#define QUISTEL_UNUSED
#endif

/* Signed, so codes with the top bit set are negative and count as failures. */
typedef int32_t HRESULT;
/* Fixed at 32 bits like LONG below, because C's long has 64 bits on 64-bit Linux and would change
   the structure layouts and signatures. */
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef uint32_t LCID;
typedef int32_t DISPID;
typedef uint16_t VARTYPE;
/* Not wchar_t, which has 32 bits on Linux. Literals written as u"..." have this type. */
typedef char16_t OLECHAR;
/* UTF-16 text preceded by its length in bytes (32 bits), NUL-terminated. */
typedef OLECHAR *BSTR;

/* The fields add up to 16 bytes without padding (4 + 2 + 2 + 8), so two ids can be compared as
   plain memory. */
typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

#define S_OK ((HRESULT)0)
/* A success code that means "no", as when DllCanUnloadNow refuses. Test for failure with a value
   below zero, not with a value other than S_OK. */
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000F)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)

/* Cannot collide with a real id: methods count from 1 and parameters from 0. */
#define DISPID_UNKNOWN ((DISPID)-1)
/* The DISPATCH values are bits of wFlags and may be combined. */
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2

/* The types are plain numbers and have to be compared, not masked; VT_BYREF alone is a flag added
   to one of them. A BSTR by reference is 0x4000 + 8 = 0x4008. */
enum VARENUM {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5,
    VT_BSTR = 8, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12,
    VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23, VT_BYREF = 0x4000
};

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;
typedef struct ITypeInfo ITypeInfo; /* no type information is served */

/* vt tells which union member is valid. With 64-bit pointers the size is 24 bytes: 8 for the four
   leading words and 16 for the union, whose largest member brecVal holds two pointers. */
typedef struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        int64_t llVal;
        int32_t lVal;
        uint8_t bVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        int16_t boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        int8_t cVal;
        uint16_t uiVal;
        uint32_t ulVal;
        uint64_t ullVal;
        int intVal;
        unsigned int uintVal;
        int16_t *piVal;
        int32_t *plVal;
        BSTR *pbstrVal;
        /* Used with VT_VARIANT and VT_BYREF together: the value lies in another variant. */
        struct VARIANT *pvarVal;
        /* Shares its storage with the typed pointers, so one null check here also covers pbstrVal
           and pvarVal. */
        void *byref;
        struct {
            void *pvRecord;
            void *pRecInfo;
        } brecVal;
    };
} VARIANT;
typedef VARIANT VARIANTARG;

typedef struct DISPPARAMS {
    VARIANTARG *rgvarg;         /* arguments in reverse order */
    /* Entry i names the parameter that rgvarg[i] belongs to, so the named arguments take the first
       cNamedArgs places of rgvarg. */
    DISPID *rgdispidNamedArgs;
    /* Includes the named arguments; the positional ones number cArgs - cNamedArgs. */
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

/* The NetSMS object's Invoke does not fill this in, so callers have to go by the returned HRESULT
   and the status. */
typedef struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void *pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO *);
    HRESULT scode;
} EXCEPINFO;

/* This is passed explicitly, so C code calls p->lpVtbl->AddRef(p). The order of the slots is the
   binary interface: moving one breaks programs already built against it. */
typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown *This, const IID *riid, void **ppv);
    ULONG (*AddRef)(IUnknown *This);
    ULONG (*Release)(IUnknown *This);
} IUnknownVtbl;
struct IUnknown { const IUnknownVtbl *lpVtbl; };

/* Starts with the three IUnknown slots in the same order, so an IDispatch pointer also works where
   an IUnknown pointer is expected. */
typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch *This, const IID *riid, void **ppv);
    ULONG (*AddRef)(IDispatch *This);
    ULONG (*Release)(IDispatch *This);
    HRESULT (*GetTypeInfoCount)(IDispatch *This, UINT *pctinfo);
    HRESULT (*GetTypeInfo)(IDispatch *This, UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo);
    HRESULT (*GetIDsOfNames)(IDispatch *This, const IID *riid, OLECHAR **rgszNames,
                             UINT cNames, LCID lcid, DISPID *rgDispId);
    HRESULT (*Invoke)(IDispatch *This, DISPID dispIdMember, const IID *riid, LCID lcid,
                      WORD wFlags, DISPPARAMS *pDispParams, VARIANT *pVarResult,
                      EXCEPINFO *pExcepInfo, UINT *puArgErr);
} IDispatchVtbl;
struct IDispatch { const IDispatchVtbl *lpVtbl; };

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory *This, const IID *riid, void **ppv);
    ULONG (*AddRef)(IClassFactory *This);
    ULONG (*Release)(IClassFactory *This);
    /* With a non-null pUnkOuter the new object becomes part of that outer object, and riid must
       then be IID_IUnknown. */
    HRESULT (*CreateInstance)(IClassFactory *This, IUnknown *pUnkOuter, const IID *riid,
                              void **ppv);
    HRESULT (*LockServer)(IClassFactory *This, BOOL fLock);
} IClassFactoryVtbl;
struct IClassFactory { const IClassFactoryVtbl *lpVtbl; };

/* Status values (pVal of the methods that talk to the gateway):
 *  0..255 the status byte of the gateway's reply
 *  -1 not connected within 6 seconds, -2 server name not resolved,
 *  -3 socket set-up failed, -4 send or receive failed (connection closed),
 *  -5 a text does not fit its area of the request (nothing sent). */
typedef struct INetSMS INetSMS;
/* The first seven slots repeat IDispatchVtbl, which is why one pointer can serve both
   IID_IDispatch and IID_INetSMS. The methods after them are called by position. */
typedef struct INetSMSVtbl {
    HRESULT (*QueryInterface)(INetSMS *This, const IID *riid, void **ppv);
    ULONG (*AddRef)(INetSMS *This);
    ULONG (*Release)(INetSMS *This);
    HRESULT (*GetTypeInfoCount)(INetSMS *This, UINT *pctinfo);
    HRESULT (*GetTypeInfo)(INetSMS *This, UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo);
    HRESULT (*GetIDsOfNames)(INetSMS *This, const IID *riid, OLECHAR **rgszNames,
                             UINT cNames, LCID lcid, DISPID *rgDispId);
    HRESULT (*Invoke)(INetSMS *This, DISPID dispIdMember, const IID *riid, LCID lcid,
                      WORD wFlags, DISPPARAMS *pDispParams, VARIANT *pVarResult,
                      EXCEPINFO *pExcepInfo, UINT *puArgErr);
    /* The strings are read during the call and stay the caller's to free. Calling this on a
       connected object drops the old connection first. */
    HRESULT (*StartCon)(INetSMS *This, BSTR ServerName, BSTR ServerPort, BSTR UserID,
                        BSTR Passwd, SHORT *pVal);
    HRESULT (*SendMsg)(INetSMS *This, BSTR MobileNum, BSTR SMSMessage, SHORT *pVal);
    HRESULT (*SendMsg_Reserve)(INetSMS *This, BSTR MobileNum, BSTR SMSMessage,
                               BSTR Reserve_Time, SHORT *pVal);
    HRESULT (*SendMsg_Expire)(INetSMS *This, BSTR MobileNum, BSTR SMSMessage,
                              BSTR Expire_Time, SHORT *pVal);
    HRESULT (*SendMsg_Reserve_Expire)(INetSMS *This, BSTR MobileNum, BSTR SMSMessage,
                                      BSTR Reserve_Time, BSTR Expire_Time, SHORT *pVal);
    HRESULT (*SendMsg_WapPush)(INetSMS *This, BSTR MobileNum, BSTR WapTitle, BSTR WapURL,
                               SHORT *pVal);
    HRESULT (*QueryMsg)(INetSMS *This, BSTR MessageID, SHORT *pVal);
    HRESULT (*QueryMsg_WapPush)(INetSMS *This, BSTR MessageID, SHORT *pVal);
    HRESULT (*RecvMsg)(INetSMS *This, SHORT *pVal);
    /* *pVal must be NULL or a string this library returned: it is reallocated. */
    HRESULT (*Get_Message)(INetSMS *This, BSTR *pVal);
    /* Follows the same ownership rule as Get_Message. The text is empty unless the latest
       operation was a RecvMsg that returned status 0. */
    HRESULT (*Get_Send_MSISDN)(INetSMS *This, BSTR *pVal);
    HRESULT (*EndCon)(INetSMS *This);
} INetSMSVtbl;
struct INetSMS { const INetSMSVtbl *lpVtbl; };

/* Each source that includes the header gets its own copy of these ids, so they have to be compared
   by value and not by address. */
static const IID IID_IUnknown QUISTEL_UNUSED =
    {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID IID_IDispatch QUISTEL_UNUSED =
    {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID IID_IClassFactory QUISTEL_UNUSED =
    {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* GetIDsOfNames and Invoke expect this as riid, a parameter that automation reserves. */
static const IID IID_NULL QUISTEL_UNUSED =
    {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
/* {BB2A6988-51FA-42D4-82F7-F53D2993C44B} */
static const IID IID_INetSMS QUISTEL_UNUSED =
    {0xBB2A6988, 0x51FA, 0x42D4, {0x82, 0xF7, 0xF5, 0x3D, 0x29, 0x93, 0xC4, 0x4B}};
/* {06ED894B-B57F-44E2-8149-0ED7110BAC26} */
static const CLSID CLSID_NetSMS QUISTEL_UNUSED =
    {0x06ED894B, 0xB57F, 0x44E2, {0x81, 0x49, 0x0E, 0xD7, 0x11, 0x0B, 0xAC, 0x26}};
/* {A4EB4531-A856-4BEF-B766-F732CDC6C6B5} */
static const GUID LIBID_QuistelLib QUISTEL_UNUSED =
    {0xA4EB4531, 0xA856, 0x4BEF, {0xB7, 0x66, 0xF7, 0x32, 0xCD, 0xC6, 0xC6, 0xB5}};

/* The way in: ask for CLSID_NetSMS with IID_IClassFactory, create the object through
   CreateInstance, then release the factory. */
QUISTEL_EXPORT HRESULT DllGetClassObject(const CLSID *rclsid, const IID *riid, void **ppv);
QUISTEL_EXPORT HRESULT DllCanUnloadNow(void);
QUISTEL_EXPORT HRESULT DllRegisterServer(void);
QUISTEL_EXPORT HRESULT DllUnregisterServer(void);

QUISTEL_EXPORT BSTR SysAllocString(const OLECHAR *psz);
/* cch counts UTF-16 units, not bytes: two letters need cch 2 and give a length prefix of 4. */
QUISTEL_EXPORT BSTR SysAllocStringLen(const OLECHAR *pch, UINT cch);
QUISTEL_EXPORT UINT SysStringLen(BSTR bstr);
/* Use this and not free() for strings the library returns, because a BSTR points past its length
   prefix and not at the start of the allocation. */
QUISTEL_EXPORT void SysFreeString(BSTR bstr);

#ifdef __cplusplus
}
#endif

#endif
