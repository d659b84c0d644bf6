// The system's text for a Windows last-error code, with FormatMessageW.
#include "host/windows/SystemError.h"

#include <windows.h>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/windows/Wide.h"

namespace host {

std::string SystemErrorText(unsigned long code) {
  wchar_t* message = nullptr;
  // The system allocates the text and stores its address in message, hence the cast of a pointer
  // to the pointer and the LocalFree below. Inserts such as %1 stay as they are, since no
  // arguments are passed.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  std::wstring text = n && message ? std::wstring(message, n) : std::wstring();
  if (message) LocalFree(message);
  // The code is appended after the text, so a final stop and line break go: "Access is
  // denied.\r\n" becomes "Access is denied".
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  for (wchar_t& c : text) {
    if (c == L'\r' || c == L'\n') c = L' ';
  }
  const std::string number = std::to_string(code);
  if (text.empty()) return Filled(Translated("(error {code})"), {{"code", number}});
  return Filled(Translated("{reason} (error {code})"),
                {{"reason", WideToUtf8(text)}, {"code", number}});
}

}  // namespace host
