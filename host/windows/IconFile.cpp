// Saves the module's icon handle as an .ico file.
#include "host/windows/IconFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output/Translation.h"
#include "host/output/Wording.h"
#include "host/windows/SystemError.h"
#include "host/windows/Wide.h"

namespace host {
namespace {

// Turns an icon handle into an .ico file with one 32-bit image. The colour and mask bitmaps are
// read as DIBs, the whole file is built in memory with the little-endian writers, and only then is
// the path opened, so an icon that can't be read leaves an existing file untouched. The summary is
// filled last, once the file has closed without error.
void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 40 becomes the bytes 40, 0, 0, 0.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// The rows of `bitmap` as a bottom-up DIB of `bits` bits per pixel.
bool ReadBits(HDC dc, HBITMAP bitmap, int width, int height, WORD bits,
              std::vector<uint8_t>* pixels) {
  // GetDIBits writes a colour table behind the header for a 1-bit image; without room for its two
  // entries it would write past the struct.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = height;  // positive: bottom-up, as .ico wants
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = BI_RGB;
  // DIB rows are padded to 4 bytes: a width of 20 takes (20 + 31) / 32 * 4 = 4 bytes at 1 bit, and
  // 80 at 32 bits.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  pixels->assign(stride * static_cast<size_t>(height), 0);
  // GetDIBits returns the number of rows it copied, so a partial read counts as failure too.
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels->data(),
                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) ==
         height;
}

}  // namespace

bool SaveIconFile(HICON icon, const std::string& path, IconSummary* summary,
                  std::string* error) {
  ICONINFO iconInfo = {};
  if (!GetIconInfo(icon, &iconInfo)) {
    *error = Filled(Translated("GetIconInfo failed: {reason}"),
                    {{"reason", SystemErrorText(GetLastError())}});
    return false;
  }
  // GetIconInfo makes new bitmaps that the caller must delete; this destructor does so on every
  // return below. It refers to iconInfo, which is declared earlier and so outlives it.
  struct Bitmaps {
    ICONINFO& info;
    ~Bitmaps() {
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
  } release{iconInfo};
  // A monochrome icon keeps both its masks in hbmMask, at double height, which the code below does
  // not handle.
  if (iconInfo.hbmColor == nullptr) {
    *error = Translated("the icon is monochrome (it has no colour image)");
    return false;
  }
  BITMAP bitmap = {};
  if (!GetObjectW(iconInfo.hbmColor, sizeof bitmap, &bitmap) ||
      bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0 || bitmap.bmWidth > 256 ||
      bitmap.bmHeight > 256) {
    *error = Translated("cannot read the icon's colour bitmap");
    return false;
  }
  const int width = bitmap.bmWidth;
  const int height = bitmap.bmHeight;

  std::vector<uint8_t> colour, mask;
  // The DC only serves GetDIBits and is deleted before the result is tested, so a failed read does
  // not leak it.
  HDC dc = CreateCompatibleDC(nullptr);
  const bool read = dc && ReadBits(dc, iconInfo.hbmColor, width, height, 32, &colour) &&
                    ReadBits(dc, iconInfo.hbmMask, width, height, 1, &mask);
  if (dc) DeleteDC(dc);
  if (!read) {
    *error = Translated("GetDIBits could not read the icon's bitmaps");
    return false;
  }
  // Pixels are blue, green, red, alpha, and 32-bit rows have no padding, so every fourth byte from
  // 3 is an alpha. The result goes only to the summary; the pixels are written unchanged either
  // way.
  bool alpha = false;
  for (size_t i = 3; i < colour.size(); i += 4) alpha = alpha || colour[i] != 0;

  // ICONDIR, one ICONDIRENTRY, then the image: header, colour, mask.
  const uint32_t imageBytes =
      static_cast<uint32_t>(40 + colour.size() + mask.size());
  std::vector<uint8_t> file;
  Put16(&file, 0);  // reserved
  Put16(&file, 1);  // type: icon
  Put16(&file, 1);  // one image
  // The directory has one byte for each dimension, and the format writes 256 as 0.
  file.push_back(static_cast<uint8_t>(width == 256 ? 0 : width));
  file.push_back(static_cast<uint8_t>(height == 256 ? 0 : height));
  file.push_back(0);  // no palette
  file.push_back(0);  // reserved
  Put16(&file, 1);    // planes
  Put16(&file, 32);   // bits per pixel
  // For 32 by 32: 40 + 4096 + 128 = 4264 bytes, the mask having 4 bytes a row.
  Put32(&file, imageBytes);
  Put32(&file, 6 + 16);  // offset of the image
  Put32(&file, 40);      // BITMAPINFOHEADER
  Put32(&file, static_cast<uint32_t>(width));
  // The header counts the rows of both images, so 32 becomes 64, while the directory entry keeps
  // the plain height.
  Put32(&file, static_cast<uint32_t>(height * 2));  // colour and mask
  Put16(&file, 1);
  Put16(&file, 32);
  Put32(&file, BI_RGB);
  Put32(&file, static_cast<uint32_t>(colour.size() + mask.size()));
  Put32(&file, 0);
  Put32(&file, 0);
  Put32(&file, 0);
  Put32(&file, 0);
  file.insert(file.end(), colour.begin(), colour.end());
  file.insert(file.end(), mask.begin(), mask.end());

  FILE* out = _wfopen(Utf8ToWide(path).c_str(), L"wb");
  if (out == nullptr) {
    *error = Filled(Translated("cannot create {file}: {reason}"),
                    {{"file", path}, {"reason", std::strerror(errno)}});
    return false;
  }
  const bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
  // Closing flushes what is still buffered, so a full disk may show only here; it runs even after
  // a short write, to release the file.
  const bool closed = fclose(out) == 0;
  if (!written || !closed) {
    *error = Filled(Translated("cannot write {file}"), {{"file", path}});
    return false;
  }
  summary->width = width;
  summary->height = height;
  summary->alpha = alpha;
  summary->fileBytes = file.size();
  return true;
}

}  // namespace host
