// The password of signin and check: where it comes from, and how it is kept
// out of what the host prints.
#pragma once

#include <cstdio>
#include <string>

#include "host/cli/Args.h"

namespace host {

// The password, UTF-8: the PASSWORD operand when `operand` is not null; the
// first line of standard input with --password-stdin; or, when standard
// input is a terminal, asked for there without echo (with --password-stdin
// too). False, with *error set, on a usage error: the password both as an
// operand and on standard input, or none to be had.
bool ObtainPassword(const Options& options, const std::string* operand,
                    std::string* password, std::string* error);

// The first line of `stream`, without its line end (LF or CR LF). False when
// the stream ends before its first byte.
bool ReadFirstLine(FILE* stream, std::string* line);

// Form data (name=value&...) with every value that is exactly `password`
// replaced by asterisks; a value is what follows a "=" up to the next "&"
// or the end, so a password that holds "&" is found too. A last value that
// is the start of the password (form data cut at its buffer) is masked too,
// so that no part of a password ever shows.
std::string MaskPassword(const std::string& formData,
                         const std::string& password);

// `text` with every occurrence of `password` (not empty) replaced by
// asterisks: for texts from a server, which might quote it.
std::string HidePassword(const std::string& text, const std::string& password);

}  // namespace host
