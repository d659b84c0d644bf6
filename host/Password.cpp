// The password of signin and check: from the command line, standard input
// or the terminal, and masked wherever the host would print it.
#include "host/Password.h"

#include "host/Console.h"

namespace host {

bool ObtainPassword(const Options& options, const std::string* operand,
                    std::string* password, std::string* error) {
  if (operand != nullptr) {
    if (options.passwordStdin) {
      *error = "PASSWORD given both as an operand and with --password-stdin";
      return false;
    }
    *password = *operand;
    return true;
  }
  // A person at a terminal types it unseen, whichever way it was asked for.
  if (StdinIsTerminal()) {
    if (ReadHiddenLine("Password: ", password)) return true;
    *error = "no password was typed";
    return false;
  }
  if (!options.passwordStdin) {
    *error = "no PASSWORD: give --password-stdin, or run on a terminal to be asked";
    return false;
  }
  if (ReadFirstLine(stdin, password)) return true;
  *error = "--password-stdin: standard input is empty";
  return false;
}

bool ReadFirstLine(FILE* stream, std::string* line) {
  line->clear();
  int c = std::getc(stream);
  // Only a stream without a single byte fails; a bare line break is an empty line and succeeds.
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(stream))
    line->push_back(static_cast<char>(c));
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

std::string MaskPassword(const std::string& formData,
                         const std::string& password) {
  // With an empty password the key would be a lone "=" and mark the empty values as passwords.
  if (password.empty()) return formData;
  const std::string key = "=" + password;
  std::string out;
  size_t from = 0;
  for (size_t at = formData.find(key); at != std::string::npos;
       at = formData.find(key, at + 1)) {
    const size_t end = at + key.size();
    // The match must fill the whole value: for the password "pw", "a=pw&b=pwx" becomes
    // "a=********&b=pwx".
    if (end != formData.size() && formData[end] != '&') continue;
    out.append(formData, from, at + 1 - from);
    out += "********";
    from = end;
    // The loop adds one, so the search resumes right at end, on the "&" that may follow.
    at = end - 1;
  }
  return out + formData.substr(from);
}

// Unlike MaskPassword, this matches anywhere in the text, not just whole form values.
std::string HidePassword(const std::string& text, const std::string& password) {
  // An empty password would be found at every position without moving from forward, and the loop
  // would not end.
  if (password.empty()) return text;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(password); at != std::string::npos;
       at = text.find(password, from)) {
    out.append(text, from, at - from);
    out += "********";
    from = at + password.size();
  }
  return out + text.substr(from);
}

}  // namespace host
