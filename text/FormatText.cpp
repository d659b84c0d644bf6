// printf-style formatting through the platform formatter.
#include "text/StringHelpers.h"

Text FormatText(const Text& format, std::initializer_list<FormatArg> arguments) {
  const size_t kMaxArguments = 16;
  platform::FormatSlot slots[kMaxArguments] = {};
  size_t count = 0;
  bool failed = format.Failed();
  for (const FormatArg& argument : arguments) {
    if (count == kMaxArguments) break;
    slots[count++] = argument.slot;
    failed = failed || argument.failed;
  }

  char buffer[platform::FormatBufferSize];
  buffer[0] = '\0';
  platform::wvsprintfA(buffer, format.CStr(), slots);
  // The formatter may fill the whole buffer; the result is never longer
  // than 1023 characters.
  buffer[platform::FormatBufferSize - 1] = '\0';
  Text result(buffer);
  if (failed) result.MarkFailed();
  return result;
}
