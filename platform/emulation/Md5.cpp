// MD5 through OpenSSL's EVP interface (libcrypto).
//
// Users: platform/fake/ and platform/linux/; the DLL uses cryptdll's
// routines instead (platform/windows/Md5.cpp).
#include <openssl/evp.h>
#include <string.h>

#include "platform/platform.h"

namespace platform {

void Md5Digest(const void* data, uint32_t length, unsigned char digest[Md5DigestSize]) {
  // Where MD5 is not allowed (a FIPS-only OpenSSL), the digest is zeros
  // rather than whatever the buffer held: the server then refuses the
  // password instead of receiving stray memory.
  if (!EVP_Digest(data, length, digest, nullptr, EVP_md5(), nullptr))
    memset(digest, 0, Md5DigestSize);
}

}  // namespace platform
