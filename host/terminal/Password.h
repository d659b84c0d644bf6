// The passwords of signin, check and check-all: where one comes from, and
// how it is kept out of what the host prints.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "host/cli/Args.h"
#include "host/terminal/Secret.h"
#include "host/terminal/SecretStore.h"

namespace host {

enum class Obtained { kYes, kUsageError, kFailed };

// The password, UTF-8: the PASSWORD operand when `operand` is not null; the
// first line of standard input with --password-stdin; for check (`login`
// not null) the one that --password-command prints, else the one stored
// for LOGIN; or, when standard input is a terminal, asked for there
// without echo (with --password-stdin too, and when the store has none or
// cannot be used). kUsageError, with *error: the password given twice over,
// or none to be had; kFailed, with *error: the password command failed, or
// the store could not be used and there is no terminal to ask on.
Obtained ObtainPassword(const Options& options, const std::string* operand,
                        const std::string* login, Secret* password,
                        std::string* error);

// The password of a login that has none of its own: the one that
// --password-command prints when that is given, else the one stored.
// kNo: none is stored; kFailed, with *error (not naming the login): the
// command failed, or the store could not be used.
SecretStore::Found PasswordFor(const Options& options, SecretStore* store,
                               const std::string& login, Secret* password,
                               std::string* error);

// The first line of `stream`, without its line end (LF or CR LF), read
// without a buffer of the stream's, so that no copy stays behind there (and
// nothing after the line is taken). False when the stream ends before its
// first byte.
bool ReadFirstLine(FILE* stream, Secret* line);

// Form data (name=value&...) with every value that is exactly `password`
// replaced by asterisks; a value is what follows a "=" up to the next "&"
// or the end, so a password that holds "&" is found too. A last value that
// is the start of the password (form data cut at its buffer) is masked too,
// so that no part of a password ever shows.
std::string MaskPassword(const std::string& formData, std::string_view password);

// `text` with every occurrence of `password` (not empty) replaced by
// asterisks: for texts from a server, which might quote it.
std::string HidePassword(const std::string& text, std::string_view password);

}  // namespace host
