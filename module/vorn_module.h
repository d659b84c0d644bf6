/*
 * vorn.dll and libvorn.so.1: the provider's balance-check module.
 *
 * Public contract for host applications. A host loads vorn.dll, looks up
 * these nine exports by name (or by the ordinal in brackets) and calls them.
 * Every export uses the stdcall convention on 32-bit Windows: arguments are
 * pushed right to left and removed by the callee, so each must be called
 * with exactly the number of 32-bit arguments declared here.
 * docs/module.md explains this contract: how a check behaves on the
 * network, the Linux library's files, building for the provider's hosts.
 *
 * On Linux the module is libvorn.so.1 (soname libvorn.so.1; link against
 * libvorn.so or dlopen it). It exports exactly these nine functions by
 * name, with C linkage and the platform's own calling convention, and
 * nothing else; there are no ordinals. The contract below holds unchanged,
 * with these differences:
 * - Texts are code page 1251 on Linux too, whatever the process's locale,
 *   so that a host gets the same bytes from both builds and the provider's
 *   servers get the same login bytes; a host that works in UTF-8 converts
 *   (iconv from and to "CP1251").
 * - There is no window system: GetModuleIcon and GetModuleMenu return
 *   NULL. ProcessContextMenuCommand opens a payment page with
 *   `xdg-open ADDRESS` and returns once xdg-open has handed it on.
 * - Proxies come from the environment (http_proxy, https_proxy, no_proxy),
 *   certificates are checked against the system's trust store.
 * - The library may be loaded and unloaded any number of times; libcurl,
 *   which it loads, then stays in the process.
 *
 * Texts are zero-terminated 8-bit ANSI texts in the system's code page
 * (1251 on the systems the module serves). Boolean results are 32-bit
 * integers: -1 (all bits set) for true, 0 for false.
 *
 * Buffer contract. The 32-bit argument right after each output buffer is
 * that buffer's capacity in bytes, terminating zero included. 0 means the
 * host gives none; the buffer must then hold at least VORN_MIN_BUFFER bytes.
 * Every copy writes the text, cut to at most capacity - 1 bytes, and one
 * zero byte; no byte after that zero is ever written.
 *
 * Every export returns on the caller's thread, and writes the host's
 * variables and buffers only there, before it returns; the module keeps no
 * state between calls, so exports may be called from several threads at once.
 * GetAccountState gives up 60 seconds after it was called (the
 * connection-failure text with code 12002). The DLL runs each check on a
 * thread pool of its own for that (never the process's default pool) and,
 * at the limit, leaves the work to end by itself when WinINet lets go of
 * it; that work holds its own reference on the DLL, which therefore stays
 * loaded until it ends, even after FreeLibrary. While 1,000 given-up checks
 * are still held so, a further check fails at once with the same text and
 * code.
 */
#ifndef VORN_MODULE_H
#define VORN_MODULE_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define VORN_CALL __stdcall
#else
#define VORN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Capacity assumed for an output buffer whose capacity argument is 0. */
#define VORN_MIN_BUFFER 1024u

/* Results of every export that returns a Boolean. */
#define VORN_TRUE ((int32_t)-1)
#define VORN_FALSE ((int32_t)0)

/* [1] A new 16x16 32-bit icon; the host destroys it (DestroyIcon).
 * NULL on Linux. */
void* VORN_CALL GetModuleIcon(void);

/* [2] A new context menu: one popup holding the top-up popup
 * with the seven payment commands 40001 to 40007; the host destroys it.
 * NULL on Linux. */
void* VORN_CALL GetModuleMenu(void);

/* [3] Runs a command of the context menu: 40001..40007 open one of the
 * provider's payment pages in the default browser, maximised; any other
 * identifier does nothing. Arguments 2 to 4 are not read. Returns 0. */
int32_t VORN_CALL ProcessContextMenuCommand(uint32_t commandId,
                                            uint32_t unused2,
                                            uint32_t unused3,
                                            uint32_t unused4);

/* [4] The module's name, its identifier (a 38-character GUID in braces)
 * and its description. Returns -1. */
int32_t VORN_CALL GetModuleInfo(char* moduleName, uint32_t moduleNameCapacity,
                                char* moduleGuid, uint32_t moduleGuidCapacity,
                                char* moduleDescription,
                                uint32_t moduleDescriptionCapacity);

/* [5] The hints for the login and password fields (the login hint carries
 * <b>...</b> markup) and the password-recovery address. Returns -1. */
int32_t VORN_CALL GetModuleHints(char* loginHint, uint32_t loginHintCapacity,
                                 char* passwordHint,
                                 uint32_t passwordHintCapacity,
                                 char* recoveryUrl,
                                 uint32_t recoveryUrlCapacity);

/* [6] One balance check. On success returns -1 and writes the balance,
 * overdraft (credit limit), the two further amounts, the tariff text and
 * the two day counts (-1 where the provider gives none); errorText is left
 * untouched. On failure returns 0 and writes only errorText, a one-line
 * Russian text. Argument 13 is not read. Blocks for the network exchange:
 * each connect, send and receive step is bounded by 10 seconds. */
int32_t VORN_CALL GetAccountState(const char* login, const char* password,
                                  double* money, double* overdraft,
                                  double* active, double* minutes,
                                  char* tariff, uint32_t tariffCapacity,
                                  int32_t* tariffDays,
                                  int32_t* tariffDaysLeft, char* errorText,
                                  uint32_t errorTextCapacity,
                                  uint32_t unused13);

/* [7] The address and form data with which the host signs the subscriber
 * in to the personal-account pages (an HTTP POST). The password is placed
 * in the form data as given. Returns -1. */
int32_t VORN_CALL GetAccountURLAndPostData(const char* login,
                                           const char* password, char* url,
                                           uint32_t urlCapacity,
                                           char* postData,
                                           uint32_t postDataCapacity);

/* [8] Does nothing; the argument is not read. Returns 0. */
int32_t VORN_CALL InitModule(uint32_t unused);

/* [9] Does nothing. Returns 0. */
int32_t VORN_CALL UnloadModule(void);

#ifdef __cplusplus
}
#endif

#endif /* VORN_MODULE_H */
