// MD5 through OpenSSL's EVP interface (libcrypto).
//
// Users: platform/fake/ and platform/linux/; the DLL uses cryptdll's
// routines instead (platform/windows/Md5.cpp).
#include <openssl/err.h>
#include <openssl/evp.h>
#include <string.h>

#include "platform/platform.h"

namespace platform {

// Where OpenSSL offers no MD5 (a configuration that loads only its base
// provider, or a FIPS-only one), EVP_Digest fails: the digest is then
// zeros, never stray memory, and the failure is reported, so that no
// request goes out with a digest that is not the password's. The failed
// fetch's entries are taken off the thread's error queue, where a later
// TLS connection on this thread would find them.
bool Md5Digest(const void* data, uint32_t length, unsigned char digest[Md5DigestSize]) {
  if (EVP_Digest(data, length, digest, nullptr, EVP_md5(), nullptr)) return true;
  ERR_clear_error();
  memset(digest, 0, Md5DigestSize);
  return false;
}

}  // namespace platform
