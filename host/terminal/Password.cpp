// The passwords of signin, check and check-all: from the command line,
// standard input, the terminal, the password command or the system's
// store, and masked wherever the host would print them.
#include "host/terminal/Password.h"

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/terminal/Console.h"
#include "host/terminal/PasswordCommand.h"
#include "host/terminal/PasswordStoreCommand.h"

namespace host {

// The sources are tried in turn: the operand, then for a non-null login the password command or
// the store, then the terminal, then standard input. *error counts only when the result is not
// kYes: a store that failed leaves its text there even when the password is then typed.
Obtained ObtainPassword(const Options& options, const std::string* operand,
                        const std::string* login, Secret* password,
                        std::string* error) {
  if (operand != nullptr) {
    // Refused before any source is touched, so no line is read from standard input and no command
    // runs.
    if (options.passwordStdin || !options.passwordCommand.empty()) {
      *error = Filled(Translated("PASSWORD given both as an operand and with {option}"),
                      {{"option", options.passwordStdin ? "--password-stdin"
                                                        : "--password-command"}});
      return Obtained::kUsageError;
    }
    password->assign(operand->data(), operand->size());
    return Obtained::kYes;
  }
  if (login != nullptr && !options.passwordStdin) {
    SecretStore store;
    switch (PasswordFor(options, &store, *login, password, error)) {
      case SecretStore::Found::kYes:
        return Obtained::kYes;
      case SecretStore::Found::kFailed:
        // Only a store that cannot be used leaves the terminal to ask on.
        if (!options.passwordCommand.empty() || !StdinIsTerminal()) {
          *error = *login + ": " + *error;
          return Obtained::kFailed;
        }
        break;
      case SecretStore::Found::kNo:
        break;
    }
  }
  // A person at a terminal types it unseen, whichever way it was asked for.
  if (StdinIsTerminal()) {
    if (ReadHiddenLine(Translated("Password: "), password)) return Obtained::kYes;
    *error = Translated("no password was typed");
    return Obtained::kUsageError;
  }
  if (!options.passwordStdin) {
    *error = login == nullptr
                 ? Translated("no PASSWORD: give --password-stdin, or run on a terminal to be "
                              "asked")
                 : Filled(Translated("no PASSWORD, and none stored ({command}): give "
                                     "--password-stdin or --password-command, or run on a "
                                     "terminal to be asked"),
                          {{"command", StoreAdvice(*login)}});
    return Obtained::kUsageError;
  }
  if (ReadFirstLine(stdin, password)) return Obtained::kYes;
  *error = Translated("--password-stdin: standard input is empty");
  return Obtained::kUsageError;
}

// A given command replaces the store: its failure is kFailed, never kNo, and nothing falls back to
// a stored password.
SecretStore::Found PasswordFor(const Options& options, SecretStore* store,
                               const std::string& login, Secret* password,
                               std::string* error) {
  if (options.passwordCommand.empty()) return store->Look(login, password, error);
  return RunPasswordCommand(options.passwordCommand, login, password, error)
             ? SecretStore::Found::kYes
             : SecretStore::Found::kFailed;
}

bool ReadFirstLine(FILE* stream, Secret* line) {
  line->clear();
  // Before the stream's first read, so that it never fills a buffer.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  int c = std::getc(stream);
  // A stream that ends at once differs from one that starts with a line break: the latter returns
  // true with an empty line.
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(stream))
    line->push_back(static_cast<char>(c));
  // One CR is dropped, also when the stream ends without LF: "abc\r\n" and "abc\r" both give
  // "abc".
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

// Each "=" outside a masked password starts a candidate value, even one inside another value: with
// the password "secret", "a=b=secret&c=1" does not match at the first "=" and becomes
// "a=b=********&c=1" at the second.
std::string MaskPassword(const std::string& formData, std::string_view password) {
  if (password.empty()) return formData;
  std::string out;
  size_t from = 0;
  for (size_t at = formData.find('='); at != std::string::npos;
       at = formData.find('=', from)) {
    const size_t value = at + 1;
    const size_t rest = formData.size() - value;
    size_t length = 0;
    // The byte after the password is looked at only once the password has matched in full with
    // more text behind it, so the index stays inside the form data.
    if (formData.compare(value, password.size(), password) == 0 &&
        (rest == password.size() || formData[value + password.size()] == '&'))
      length = password.size();
    else if (rest > 0 && rest < password.size() &&
             password.compare(0, rest, std::string_view(formData).substr(value, rest)) == 0)
      length = rest;  // the text was cut inside the password
    out.append(formData, from, value - from);
    from = value;
    if (length == 0) continue;
    out += "********";
    // Skips the whole password, so that a "=" within it starts no new value.
    from += length;
  }
  return out + formData.substr(from);
}

// The empty password is turned away first, since find would match it at the same place without
// end. The asterisks are eight whatever the password's length, so the output does not show that
// length.
std::string HidePassword(const std::string& text, std::string_view password) {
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
