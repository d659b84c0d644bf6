// The password of signin and check: from the command line, standard input
// or the terminal, and masked wherever the host would print it.
#include "host/terminal/Password.h"

#include "host/terminal/Console.h"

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
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(stream))
    line->push_back(static_cast<char>(c));
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

std::string MaskPassword(const std::string& formData,
                         const std::string& password) {
  if (password.empty()) return formData;
  std::string out;
  size_t from = 0;
  for (size_t at = formData.find('='); at != std::string::npos;
       at = formData.find('=', from)) {
    const size_t value = at + 1;
    const size_t rest = formData.size() - value;
    size_t length = 0;
    if (formData.compare(value, password.size(), password) == 0 &&
        (rest == password.size() || formData[value + password.size()] == '&'))
      length = password.size();
    else if (rest > 0 && rest < password.size() &&
             password.compare(0, rest, formData, value, rest) == 0)
      length = rest;  // the text was cut inside the password
    out.append(formData, from, value - from);
    from = value;
    if (length == 0) continue;
    out += "********";
    from += length;
  }
  return out + formData.substr(from);
}

std::string HidePassword(const std::string& text, const std::string& password) {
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
