// Everything the portable core needs from the operating system.
//
// The core (text/, http/, billing/, module/) calls only these functions.
// Three backends implement them, one per binary:
// - platform/windows/ for vorn.dll, on WinINet, user32, shell32, kernel32,
//   cryptdll and oleaut32;
// - platform/linux/ for libvorn.so, on libcurl, glibc's iconv, OpenSSL's
//   libcrypto and posix_spawnp;
// - platform/fake/ for the native unit tests, scripted and recording every
//   call.
// platform/emulation/ holds what the Linux backend and the fake share: the
// Windows system routines other than the internet client (code pages, the
// string table, the formatter, dates, MD5), rebuilt on glibc's iconv and
// OpenSSL.
// The seam is the subset of the Windows calls that the core uses, and
// nothing more: each function mirrors the Windows call it stands for (same
// arguments, same meaning, same results, with Windows types replaced by
// portable ones) for the arguments that the core passes, which the
// comments give where it passes fewer than Windows takes. A backend may
// assume them: the core passes only handles that it opened and has not
// closed, and closes a handle before the one it was opened on.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// ---- Opaque handles -------------------------------------------------------
using InetHandle = void*;      // WinINet HINTERNET; null means failure
using ModuleInstance = void*;  // HINSTANCE of the module
using MenuHandle = void*;      // HMENU
using ImageHandle = void*;     // HANDLE from LoadImageA

// ---- Constants of the Windows API that the core passes through ------------
constexpr uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr uint32_t INTERNET_SERVICE_HTTP = 3;
constexpr uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr uint32_t INTERNET_OPTION_CONTROL_SEND_TIMEOUT = 5;
constexpr uint32_t INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = 6;
// The same option numbers, set on a request handle.
constexpr uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
constexpr uint32_t INTERNET_FLAG_KEEP_CONNECTION = 0x00400000u;
constexpr uint32_t INTERNET_FLAG_SECURE = 0x00800000u;
constexpr uint32_t HTTP_ADDREQ_FLAG_ADD = 0x20000000u;
constexpr uint32_t HTTP_ADDREQ_FLAG_REPLACE = 0x80000000u;
constexpr uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000u;
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t CP_ACP = 0;
constexpr uint32_t CP_UTF8 = 65001;
constexpr uint32_t IMAGE_ICON = 1;
constexpr uint32_t LR_DEFAULTCOLOR = 0;
constexpr int SW_SHOWMAXIMIZED = 3;

// ---- Last-error codes that the core sets and the backends give -----------
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t ERROR_INTERNET_TIMEOUT = 12002;
constexpr uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr uint32_t ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr uint32_t ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
constexpr uint32_t ERROR_INTERNET_SEC_CERT_REV_FAILED = 12057;
constexpr uint32_t ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
// The crypto library offers no such algorithm (MD5 where only its base
// provider is loaded): the code of the Windows crypto API for it.
constexpr uint32_t NTE_BAD_ALGID = 0x80090008u;

// ---- Internet client (WinINet), all synchronous ---------------------------
// InternetOpenA(null, INTERNET_OPEN_TYPE_PRECONFIG, null, null, 0).
InetHandle InternetOpenA(const char* agent, uint32_t accessType,
                         const char* proxy, const char* proxyBypass,
                         uint32_t flags);
// InternetSetOptionA with a pointer to one 32-bit value and length 4: the
// connect, send and receive time-outs of a session or a request.
bool InternetSetOptionA(InetHandle handle, uint32_t option, uint32_t value);
// A host name and port, no user name or password, INTERNET_SERVICE_HTTP,
// flags 0.
InetHandle InternetConnectA(InetHandle session, const char* serverName,
                            uint16_t serverPort, const char* userName,
                            const char* password, uint32_t service,
                            uint32_t flags, uintptr_t context);
// "POST", an object path without a query, "HTTP/1.0", no referrer or accept
// types; flags INTERNET_FLAG_RELOAD, _NO_CACHE_WRITE and _KEEP_CONNECTION,
// and _SECURE for HTTPS.
InetHandle HttpOpenRequestA(InetHandle connection, const char* verb,
                            const char* objectName, const char* version,
                            const char* referrer, const char** acceptTypes,
                            uint32_t flags, uintptr_t context);
// One line "Name: value" with CR LF and its length; HTTP_ADDREQ_FLAG_ADD, or
// HTTP_ADDREQ_FLAG_REPLACE for a line added before.
bool HttpAddRequestHeadersA(InetHandle request, const char* headers,
                            uint32_t headersLength, uint32_t modifiers);
// No headers; a body.
bool HttpSendRequestA(InetHandle request, const char* headers,
                      uint32_t headersLength, const void* optional,
                      uint32_t optionalLength);
// HttpQueryInfoA into a 32-bit buffer of length 4, index 0, after a send
// that succeeded: the status code as a number.
bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, uint32_t* value);
// HttpQueryInfoA into a text buffer of *length bytes, index 0, after a
// send that succeeded: the raw head (HTTP_QUERY_RAW_HEADERS_CRLF), the lines
// of the final response as the client read them. On success the text with
// a zero after it, and in *length its length without the zero. Where the
// buffer is too small (or null), false with ERROR_INSUFFICIENT_BUFFER and
// in *length the bytes it needs. A head that the client made up rather
// than read (WinINet's for a reply that is no HTTP) is never given: false
// with ERROR_HTTP_INVALID_SERVER_RESPONSE.
bool HttpQueryInfoA(InetHandle request, uint32_t infoLevel, char* buffer, uint32_t* length);
// Flags 0.
bool InternetQueryDataAvailable(InetHandle request,
                                uint32_t* numberOfBytesAvailable,
                                uint32_t flags, uintptr_t context);
// To the start of the body (0, null, FILE_BEGIN), before its first read.
void InternetSetFilePointer(InetHandle request, int32_t distanceToMove,
                            int32_t* distanceToMoveHigh, uint32_t moveMethod,
                            uintptr_t context);
bool InternetReadFile(InetHandle request, void* buffer,
                      uint32_t numberOfBytesToRead,
                      uint32_t* numberOfBytesRead);
bool InternetCloseHandle(InetHandle handle);

// ---- Kernel ---------------------------------------------------------------
// The calling thread's last-error code, and setting it.
uint32_t GetLastError();
void SetLastError(uint32_t code);
// Milliseconds since some fixed moment, wrapping at 2^32: differences of
// two readings measure elapsed time.
uint32_t GetTickCount();
// Code-page conversions; 16-bit characters are UTF-16 code units.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* text,
                        int textLength, char16_t* wide, int wideCapacity);
int WideCharToMultiByte(uint32_t codePage, uint32_t flags,
                        const char16_t* wide, int wideLength, char* text,
                        int textCapacity, const char* defaultChar,
                        int* usedDefaultChar);

// ---- Bounded work (kernel32) ------------------------------------------------
// Runs work(context) and waits at most `timeoutMs` for it to end. A blocking
// WinINet call cannot be cut short from inside, so the Windows backend runs
// the work on a thread pool of the module's own, holding its own reference
// on the module, and refuses new work at once while too much given-up work
// still runs; the others run it on the caller's thread, where their own
// time-outs bound every wait, and it is always Done.
enum class WorkOutcome {
  Done,        // it ended in time: the context is the caller's again
  Abandoned,   // the time ran out: the work goes on alone and, when it
               // ends, calls release(context); the caller must not touch it
  NotStarted,  // it could not be started (the last error says why; 12002
               // past the Windows backend's cap of given-up work): the
               // work never ran, and the context is the caller's
};
using WorkFunction = void (*)(void* context);
WorkOutcome RunWithin(uint32_t timeoutMs, WorkFunction work, WorkFunction release,
                      void* context);

// ---- User interface services (user32) -------------------------------------
int LoadStringA(ModuleInstance instance, uint32_t id, char* buffer,
                int bufferMax);
MenuHandle LoadMenuA(ModuleInstance instance, uint32_t id);
ImageHandle LoadImageA(ModuleInstance instance, uint32_t id, uint32_t type,
                       int cx, int cy, uint32_t flags);
// wvsprintfA: the formatter reads 32-bit slots (pointer-sized natively) in
// order; the output buffer holds 1024 bytes.
constexpr size_t FormatBufferSize = 1024;
using FormatSlot = uintptr_t;
int wvsprintfA(char* buffer, const char* format, const FormatSlot* slots);

// ---- Shell (shell32) ------------------------------------------------------
void ShellExecuteA(void* ownerWindow, const char* operation, const char* file,
                   const char* parameters, const char* directory,
                   int showCommand);

// ---- MD5 (cryptdll: MD5Init, MD5Update, MD5Final) -------------------------
constexpr size_t Md5DigestSize = 16;
// False where the system offers no MD5.
bool Md5Digest(const void* data, uint32_t length,
               unsigned char digest[Md5DigestSize]);

// ---- Clock (kernel32) and automation dates (oleaut32) ---------------------
struct SystemTime {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
void GetLocalTime(SystemTime* now);
// Days since 1899-12-30 00:00 with the time of day as the fraction.
bool SystemTimeToVariantTime(const SystemTime* time, double* variantTime);

}  // namespace platform
