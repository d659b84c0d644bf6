// The system's trust store that a session's secure requests verify
// against, as libcurl was built to find it: its hashed folder (on Debian
// /etc/ssl/certs) where that folder holds certificates under hashed names,
// and otherwise its CA bundle (on Debian ca-certificates.crt in that
// folder, the same certificates); never both.
//
// With a bundle set, OpenSSL 3.0 parses the whole of it once per session,
// that is once per check, since the module keeps nothing between calls,
// and its threads meet on one process-wide lock for each of the bundle's
// certificates; with the folder alone OpenSSL reads, for a connection,
// only the files named by the hash of its issuer (measured:
// docs/performance-findings.md).
// A folder without hashed names (missing, or never rehashed) would trust
// nothing, so there the bundle stays; curl then keeps it parsed in the
// session's multi handle for the session's later connections, which it
// does only when no folder is set. The folder is looked at once per
// session (its listing costs about 0.1 ms), and only for a secure request.
// Both come from libcurl's defaults alone: libcurl reads no setting of the
// environment for them (SSL_CERT_FILE, SSL_CERT_DIR and CURL_CA_BUNDLE are
// the curl command's; measured with libcurl 7.88.1), and neither does the
// module.
#include <dirent.h>
#include <sys/stat.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

bool IsHashedName(const char* name) {  // "5ed36f99.0": 8 lower-case hex digits, '.', a number
  for (int i = 0; i < 8; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  if (name[8] != '.' || name[9] == '\0') return false;
  for (const char* digit = name + 9; *digit; ++digit)
    if (*digit < '0' || *digit > '9') return false;
  return true;
}

// Whether the folder holds a file under a hashed name (a link, as a rule).
bool HoldsHashedCertificates(const char* folder) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  bool found = false;
  for (const dirent* entry; !found && (entry = readdir(dir)) != nullptr;) {
    struct stat target;
    found = IsHashedName(entry->d_name) && fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 &&
            S_ISREG(target.st_mode);
  }
  closedir(dir);
  return found;
}

// On a fresh easy handle, which holds libcurl's defaults.
TrustStore ChooseTrustStore(CURL* easy) {
  char* folder = nullptr;
  return curl_easy_getinfo(easy, CURLINFO_CAPATH, &folder) == CURLE_OK && folder &&
                 HoldsHashedCertificates(folder)
             ? TrustStore::Folder
             : TrustStore::Bundle;
}

}  // namespace

bool TrustSystemStore(Session* session, CURL* easy) {
  if (session->trust == TrustStore::Unchosen) session->trust = ChooseTrustStore(easy);
  return curl_easy_setopt(easy,
                          session->trust == TrustStore::Folder ? CURLOPT_CAINFO : CURLOPT_CAPATH,
                          nullptr) == CURLE_OK;
}

}  // namespace linux_inet
