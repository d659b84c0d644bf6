// curl's results as WinINet's error codes, through one table.
//
// The codes are those that Wine's WinINet gives for the same fault against
// the provider simulator (the end-to-end fault table, tests/e2e/
// FaultMatrixE2eTest.cpp, holds the two builds to them), so that a failed
// check shows the same text on both builds.
// Wine's code can depend on whether the response's head was in when the
// fault came, so the table has a column for each. Where Wine says what
// Windows would not, the comment gives Windows' code.
#include <openssl/x509_vfy.h>

#include "platform/linux/InternetHandles.h"

namespace linux_inet {
namespace {

// Winsock's codes, which Wine's WinINet passes on from a failed read of
// the body.
constexpr uint32_t WSAECONNRESET = 10054;
constexpr uint32_t WSAETIMEDOUT = 10060;

struct ErrorRow {
  CURLcode result;
  uint32_t beforeHead;  // while sending, or waiting for the status line
  uint32_t inBody;      // while the body was coming
};

const ErrorRow kErrors[] = {
    {CURLE_COULDNT_RESOLVE_HOST, platform::ERROR_INTERNET_NAME_NOT_RESOLVED, 0},
    {CURLE_COULDNT_RESOLVE_PROXY, platform::ERROR_INTERNET_NAME_NOT_RESOLVED, 0},
    {CURLE_COULDNT_CONNECT, platform::ERROR_INTERNET_CANNOT_CONNECT, 0},
    // The connect time-out (connect and TLS handshake). Wine never times
    // these out; Windows says 12002.
    {CURLE_OPERATION_TIMEDOUT, platform::ERROR_INTERNET_TIMEOUT, platform::ERROR_INTERNET_TIMEOUT},
    // A reset: Wine says 12030 before the head, Winsock's code in the body
    // (Windows: 12031).
    {CURLE_RECV_ERROR, platform::ERROR_INTERNET_CONNECTION_ABORTED, WSAECONNRESET},
    {CURLE_SEND_ERROR, platform::ERROR_INTERNET_CONNECTION_ABORTED,
     platform::ERROR_INTERNET_CONNECTION_ABORTED},
    // The body ended before the length its Content-Length announced: the
    // code that the module gives a body cut short.
    {CURLE_PARTIAL_FILE, platform::ERROR_INTERNET_CONNECTION_RESET,
     platform::ERROR_INTERNET_CONNECTION_RESET},
    // Closed without a byte of answer, or an answer that is not HTTP. Wine
    // lets the send succeed here (status 0, or the first line read as a
    // status of 200); Windows says 12152.
    {CURLE_GOT_NOTHING, platform::ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},
    {CURLE_WEIRD_SERVER_REPLY, platform::ERROR_HTTP_INVALID_SERVER_RESPONSE,
     platform::ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {CURLE_UNSUPPORTED_PROTOCOL, platform::ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},  // HTTP/0.9
    {CURLE_BAD_CONTENT_ENCODING, platform::ERROR_HTTP_INVALID_SERVER_RESPONSE,
     platform::ERROR_HTTP_INVALID_SERVER_RESPONSE},
    // No trust store to verify against: the system has neither its
    // certificate folder nor its bundle. Wine says what it says for an
    // untrusted authority (measured with an empty /etc/ssl).
    {CURLE_SSL_CACERT_BADFILE, platform::ERROR_INTERNET_SEC_CERT_REV_FAILED, 0},
    // A TLS handshake that failed (not a certificate's fault).
    {CURLE_SSL_CONNECT_ERROR, ERROR_INTERNET_SECURITY_CHANNEL_ERROR, 0},
    {CURLE_OUT_OF_MEMORY, platform::ERROR_NOT_ENOUGH_MEMORY, platform::ERROR_NOT_ENOUGH_MEMORY},
    // The body's buffer could not grow.
    {CURLE_WRITE_ERROR, platform::ERROR_NOT_ENOUGH_MEMORY, platform::ERROR_NOT_ENOUGH_MEMORY},
};

// A certificate that failed verification, told apart by the verify result
// that curl passes on from OpenSSL. A chain that verified but names
// another host is refused by curl's own name check, which leaves
// X509_V_ERR_UNSPECIFIED there (measured: curl 7.88, OpenSSL 3.0).
uint32_t CertificateError(CURL* easy) {
  long result = X509_V_OK;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result);
  switch (result) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return platform::ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return platform::ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    default:
      // Not from a trusted authority, or otherwise unusable: Wine says
      // 12057 for an untrusted authority (Windows says 12045).
      return platform::ERROR_INTERNET_SEC_CERT_REV_FAILED;
  }
}

}  // namespace

uint32_t WinInetError(CURL* easy, CURLcode result, bool inBody) {
  if (result == CURLE_PEER_FAILED_VERIFICATION) return CertificateError(easy);
  for (const ErrorRow& row : kErrors)
    if (row.result == result) {
      const uint32_t code = inBody ? row.inBody : row.beforeHead;
      if (code) return code;
    }
  return platform::ERROR_INTERNET_CONNECTION_ABORTED;
}

// A request's receive or send time-out ran out: Wine says 12030 before
// the head and Winsock's code in the body (Windows: 12002 for both).
uint32_t SilenceTimeoutError(bool inBody) {
  return inBody ? WSAETIMEDOUT : platform::ERROR_INTERNET_CONNECTION_ABORTED;
}

}  // namespace linux_inet
