// The module's string table, the formatter and MD5 of the fake platform.
#include <openssl/evp.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "module/resources/texts.h"
#include "platform/fake/FakeText.h"
#include "platform/platform.h"

namespace {

// Per thread, as all scripted state of the fake.
thread_local bool formatterFillsWholeBuffer = false;

// Entry `id` of string-table block 1 as Windows stores it: UTF-16. Ids 0
// to 5 hold the module's texts, 6 to 15 are empty, others do not exist.
std::u16string StringTableEntry(uint32_t id) {
  static const char* const kTexts[] = {VORN_TEXT_0, VORN_TEXT_1, VORN_TEXT_2,
                                       VORN_TEXT_3, VORN_TEXT_4, VORN_TEXT_5};
  if (id >= sizeof(kTexts) / sizeof(kTexts[0])) return std::u16string();
  int count = platform::MultiByteToWideChar(platform::CP_UTF8, 0, kTexts[id],
                                            static_cast<int>(strlen(kTexts[id])), nullptr, 0);
  std::u16string wide(static_cast<size_t>(count), u'\0');
  platform::MultiByteToWideChar(platform::CP_UTF8, 0, kTexts[id],
                                static_cast<int>(strlen(kTexts[id])), &wide[0], count);
  return wide;
}

// Appends one conversion at format[i] ("%s", "%d" or "%%"), reading a slot
// where it needs one; returns the index after it. Any other conversion is
// copied as it stands and reads no slot, so that a test sees it.
size_t AppendConversion(const char* format, size_t i, const platform::FormatSlot* slots,
                        size_t* slot, std::string& out) {
  const size_t kSlotCount = 16;  // what the core passes
  char type = format[i + 1];
  platform::FormatSlot value = 0;
  if ((type == 's' || type == 'd') && *slot < kSlotCount) value = slots[(*slot)++];
  switch (type) {
    case 's': {
      const char* text = reinterpret_cast<const char*>(value);
      out += text ? text : "(null)";
      return i + 2;
    }
    case 'd':
      out += std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
      return i + 2;
    case '%':
      out += '%';
      return i + 2;
    case '\0':
      out += '%';
      return i + 1;
    default:
      out.append(format + i, 2);
      return i + 2;
  }
}

}  // namespace

namespace platform {

int LoadStringA(ModuleInstance, uint32_t id, char* buffer, int bufferMax) {
  if (!buffer || bufferMax <= 0) return 0;
  std::u16string wide = StringTableEntry(id);
  std::string ansi;
  if (!wide.empty()) {
    int count = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
    ansi.assign(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0],
                        count, nullptr, nullptr);
  }
  // At most bufferMax - 1 characters and a terminating zero.
  size_t copied = ansi.size() < size_t(bufferMax) ? ansi.size() : size_t(bufferMax) - 1;
  memcpy(buffer, ansi.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

int wvsprintfA(char* buffer, const char* format, const FormatSlot* slots) {
  std::string out;
  size_t slot = 0;
  for (size_t i = 0; format[i] != '\0';) {
    if (format[i] == '%') {
      i = AppendConversion(format, i, slots, &slot, out);
    } else {
      out += format[i++];
    }
  }
  // Windows' limit: 1024 bytes, terminating zero included.
  if (formatterFillsWholeBuffer && out.size() >= FormatBufferSize) {
    memcpy(buffer, out.data(), FormatBufferSize);
    return static_cast<int>(FormatBufferSize);
  }
  if (out.size() > FormatBufferSize - 1) out.resize(FormatBufferSize - 1);
  memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = '\0';
  return static_cast<int>(out.size());
}

void Md5Digest(const void* data, uint32_t length, unsigned char digest[Md5DigestSize]) {
  EVP_Digest(data, length, digest, nullptr, EVP_md5(), nullptr);
}

}  // namespace platform

namespace fake {

void SetFormatterFillsWholeBuffer(bool fills) { formatterFillsWholeBuffer = fills; }

}  // namespace fake
