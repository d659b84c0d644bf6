// MD5 through cryptdll's routines, on a context that the caller owns.
#include "platform/platform.h"

#include <string.h>
#include <windows.h>

namespace {

struct MD5_CTX {
  ULONG Count[2];  // bits hashed
  ULONG State[4];
  unsigned char Buffer[64];
  unsigned char Digest[16];
};

}  // namespace

extern "C" {
void WINAPI MD5Init(MD5_CTX* context);
void WINAPI MD5Update(MD5_CTX* context, const unsigned char* input,
                      unsigned int length);
void WINAPI MD5Final(MD5_CTX* context);
}

namespace platform {

// cryptdll's routines always give a digest.
bool Md5Digest(const void* data, uint32_t length,
               unsigned char digest[Md5DigestSize]) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, static_cast<const unsigned char*>(data), length);
  MD5Final(&context);
  memcpy(digest, context.Digest, Md5DigestSize);
  return true;
}

}  // namespace platform
