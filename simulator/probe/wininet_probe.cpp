// A small WinINet client for checking Wine against the simulator, made the
// way the module uses WinINet: a session with three
// 10-second time-outs, POST with HTTP/1.0, flags 0x84400000 (| SECURE).
//
// Build:  i686-w64-mingw32-g++ -O2 -static -o probe.exe wininet_probe.cpp -lwininet
// Run:    scripts/netns-run scripts/wine-run probe.exe MODE ...
//
//   post HOST PORT PATH SECURE CTYPE BODY [N]
//        N times (default 1), each in its own InternetOpen session: one POST
//        of BODY (C escapes \r \n \\ understood); prints status and body.
//   post1 HOST PORT PATH SECURE CTYPE BODY N
//        N POSTs in ONE session, each on a new connection and request.
//   card CARD PASSWORD
//        the card dialogue: GetRealmIdByCard, LoginByRealmID2 and
//        GetCardInfo on one request handle, then GetPhoneActiveServices
//        (realm 3) and Logoff on connections of their own.
//
// PROBE_RECEIVE_AFTER_SEND_MS=N sets the request's receive time-out to N
// after the send, then reads the reply as the module does (each read asks
// for what InternetQueryDataAvailable says has arrived) and prints how long
// each wait took, for at most PROBE_READS reads (default all).
// PROBE_CLOSE_UNREAD=1 reads no body and prints how long closing the
// request took. PROBE_HEAD=1 prints the head as WinINet gives it
// (HTTP_QUERY_RAW_HEADERS_CRLF) and what its number query makes of the
// Content-Length, e.g. against the simulator's wire_* accounts.
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DWORD kBaseFlags = 0x84400000;

std::string Unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '\\' && s[1]) {
      ++s;
      out += *s == 'r' ? '\r' : *s == 'n' ? '\n' : *s;
    } else {
      out += *s;
    }
  }
  return out;
}

HINTERNET OpenSession() {
  HINTERNET s = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (s) {
    DWORD t = 10000;
    BOOL a = InternetSetOptionA(s, INTERNET_OPTION_CONNECT_TIMEOUT, &t, 4);
    BOOL b = InternetSetOptionA(s, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, &t, 4);
    BOOL c = InternetSetOptionA(s, INTERNET_OPTION_CONTROL_SEND_TIMEOUT, &t, 4);
    if (std::getenv("PROBE_VERBOSE"))
      std::printf("session time-outs set: %d %d %d\n", a, b, c);
  }
  return s;
}

// PROBE_REQUEST_TIMEOUT=1: also set the receive and send time-outs on the
// request handle. PROBE_VERBOSE=1: show the time-outs the request holds.
void RequestTimeouts(HINTERNET r) {
  if (std::getenv("PROBE_REQUEST_TIMEOUT")) {
    DWORD t = 10000;
    InternetSetOptionA(r, INTERNET_OPTION_RECEIVE_TIMEOUT, &t, 4);
    InternetSetOptionA(r, INTERNET_OPTION_SEND_TIMEOUT, &t, 4);
  }
  if (std::getenv("PROBE_VERBOSE")) {
    const DWORD options[] = {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                             INTERNET_OPTION_RECEIVE_TIMEOUT};
    for (DWORD o : options) {
      DWORD v = 0, len = sizeof v;
      BOOL ok = InternetQueryOptionA(r, o, &v, &len);
      std::printf("request option %lu: %s %lu\n", o, ok ? "ok" : "failed", v);
    }
  }
}

void PrintHead(HINTERNET req) {
  char head[65536];
  DWORD len = sizeof head - 1;
  if (HttpQueryInfoA(req, HTTP_QUERY_RAW_HEADERS_CRLF, head, &len, nullptr))
    std::printf("head (%lu bytes):\n%.*s", len, static_cast<int>(len), head);
  else
    std::printf("head query failed, error %lu\n", GetLastError());
  DWORD length = 0;
  len = sizeof length;
  if (HttpQueryInfoA(req, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &len,
                     nullptr))
    std::printf("Content-Length as a number: %lu\n", length);
  else
    std::printf("Content-Length as a number: failed, error %lu\n", GetLastError());
}

void AddHeader(HINTERNET req, const std::string& line, DWORD mode) {
  std::string l = line + "\r\n";
  HttpAddRequestHeadersA(req, l.c_str(), static_cast<DWORD>(l.size()), mode);
}

// One exchange on an open request; fills body, returns the status (0 on a
// failed send or status query). first: add Host and Content-Type too.
DWORD Exchange(HINTERNET req, const char* host, const char* ctype, const std::string& body,
               bool first, std::string* reply, bool read = true) {
  if (first) {
    AddHeader(req, std::string("Host: ") + host, HTTP_ADDREQ_FLAG_ADD);
    AddHeader(req, std::string("Content-Type: ") + ctype, HTTP_ADDREQ_FLAG_ADD);
  }
  AddHeader(req, "Content-Length: " + std::to_string(body.size()),
            first ? HTTP_ADDREQ_FLAG_ADD : HTTP_ADDREQ_FLAG_REPLACE);
  if (!HttpSendRequestA(req, nullptr, 0, const_cast<char*>(body.data()),
                        static_cast<DWORD>(body.size()))) {
    std::printf("send failed, error %lu\n", GetLastError());
    return 0;
  }
  DWORD status = 0, len = sizeof status;
  if (!HttpQueryInfoA(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len,
                      nullptr)) {
    std::printf("status query failed, error %lu\n", GetLastError());
    return 0;
  }
  if (std::getenv("PROBE_HEAD")) PrintHead(req);
  if (std::getenv("PROBE_VERBOSE")) {
    DWORD avail = 0;
    BOOL ok = InternetQueryDataAvailable(req, &avail, 0, 0);
    std::printf("sent; status %lu; data available: %s %lu (error %lu)\n", status,
                ok ? "ok" : "failed", avail, ok ? 0 : GetLastError());
  }
  reply->clear();
  if (!read || std::getenv("PROBE_CLOSE_UNREAD")) return status;
  if (const char* after = std::getenv("PROBE_RECEIVE_AFTER_SEND_MS")) {
    DWORD t = static_cast<DWORD>(std::atoi(after));
    InternetSetOptionA(req, INTERNET_OPTION_RECEIVE_TIMEOUT, &t, 4);
  }
  const bool timed = std::getenv("PROBE_RECEIVE_AFTER_SEND_MS") != nullptr;
  const char* limit = std::getenv("PROBE_READS");
  char buf[65536];
  DWORD got = 0;
  for (int n = 0; !limit || n < std::atoi(limit); ++n) {
    const DWORD t0 = GetTickCount();
    DWORD wanted = sizeof buf, available = 0;
    BOOL ok = TRUE;
    if (timed) {
      ok = InternetQueryDataAvailable(req, &available, 0, 0);
      if (ok && available && available < wanted) wanted = available;
    }
    if (ok) ok = InternetReadFile(req, buf, wanted, &got);
    if (timed)
      std::printf("read %d: %s, %lu bytes, error %lu, after %lu ms\n", n, ok ? "ok" : "failed",
                  ok ? got : 0, ok ? 0 : GetLastError(), GetTickCount() - t0);
    if (!ok || got == 0) break;
    reply->append(buf, got);
  }
  return status;
}

int Post(int argc, char** argv, bool one_session) {
  if (argc < 8) return 2;
  const char* host = argv[2];
  INTERNET_PORT port = static_cast<INTERNET_PORT>(std::atoi(argv[3]));
  const char* path = argv[4];
  DWORD flags = kBaseFlags | (std::atoi(argv[5]) ? INTERNET_FLAG_SECURE : 0);
  const char* ctype = argv[6];
  std::string body = Unescape(argv[7]);
  int n = argc > 8 ? std::atoi(argv[8]) : 1;
  int ok = 0;
  HINTERNET shared = one_session ? OpenSession() : nullptr;
  DWORD t0 = GetTickCount();
  const char* pause = std::getenv("PROBE_SLEEP_MS");  // between the posts
  for (int i = 0; i < n; ++i) {
    if (i && pause) Sleep(static_cast<DWORD>(std::atoi(pause)));
    HINTERNET s = one_session ? shared : OpenSession();
    HINTERNET c = s ? InternetConnectA(s, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)
                    : nullptr;
    HINTERNET r = c ? HttpOpenRequestA(c, "POST", path, "HTTP/1.0", nullptr, nullptr, flags, 0)
                    : nullptr;
    if (!r) {
      std::printf("open failed, error %lu\n", GetLastError());
    } else {
      RequestTimeouts(r);
      std::string reply;
      DWORD status = Exchange(r, host, ctype, body, true, &reply);
      if (status == 200) ++ok;
      if (n == 1 || status != 200) {
        std::printf("status %lu, %u bytes\n%s\n", status, static_cast<unsigned>(reply.size()),
                    reply.substr(0, 2000).c_str());
      }
    }
    const DWORD closing = GetTickCount();
    if (r) InternetCloseHandle(r);
    if (std::getenv("PROBE_CLOSE_UNREAD"))
      std::printf("closing the request took %lu ms\n", GetTickCount() - closing);
    if (c) InternetCloseHandle(c);
    if (!one_session && s) InternetCloseHandle(s);
  }
  if (shared) InternetCloseHandle(shared);
  std::printf("%d of %d with status 200 in %lu ms\n", ok, n, GetTickCount() - t0);
  return ok == n ? 0 : 1;
}

std::string Tag(const std::string& text, const std::string& name) {
  std::string open = "<" + name + ">", close = "</" + name + ">";
  size_t a = text.find(open);
  if (a == std::string::npos) return "";
  a += open.size();
  size_t b = text.find(close, a);
  return b == std::string::npos ? "" : text.substr(a, b - a);
}

std::string Envelope(const std::string& op, const std::string& ns,
                     const std::vector<std::pair<std::string, std::string>>& args) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<soap12:Envelope "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\r\n  <soap12:Body>\r\n    <" +
      op + " xmlns=\"" + ns + "\">\r\n";
  for (auto& a : args) out += "      <" + a.first + ">" + a.second + "</" + a.first + ">\r\n";
  return out + "    </" + op + ">\r\n  </soap12:Body>\r\n</soap12:Envelope>";
}

const char kSoap[] = "application/soap+xml; charset=utf-8";
const char kCards[] = "cards.vorn.example";
const char kPhones[] = "phones.vorn.example";
const char kCardNs[] = "VORN-CARDS-USER-SERVICE";
const char kPhoneNs[] = "http://billing.vorn.example";

int Card(int argc, char** argv) {
  if (argc < 4) return 2;
  std::string card = argv[2], password = argv[3];
  DWORD flags = kBaseFlags | INTERNET_FLAG_SECURE;
  HINTERNET s = OpenSession();
  HINTERNET c = InternetConnectA(s, kCards, 9001, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET r = HttpOpenRequestA(c, "POST", "/service.asmx", "HTTP/1.0", nullptr, nullptr, flags, 0);
  RequestTimeouts(r);
  std::string reply;
  DWORD st = Exchange(r, kCards, kSoap, Envelope("GetRealmIdByCard", kCardNs, {{"CardName", card}}),
                      true, &reply);
  std::string realm = Tag(reply, "GetRealmIdByCardResult");
  std::printf("GetRealmIdByCard: status %lu realm '%s'\n", st, realm.c_str());
  if (st != 200) return 1;
  st = Exchange(r, kCards, kSoap,
                Envelope("LoginByRealmID2", kCardNs,
                         {{"realmID", realm.empty() ? "0" : realm}, {"login", card},
                          {"password", password}, {"userIP", "127.0.0.1"}}),
                false, &reply);
  std::string sid = Tag(reply, "sessionID"), ip = Tag(reply, "userIP");
  std::printf("LoginByRealmID2: status %lu session '%s' userIP '%s'\n", st, sid.c_str(), ip.c_str());
  if (st != 200) return 1;
  st = Exchange(r, kCards, kSoap, Envelope("GetCardInfo", kCardNs, {{"sessionID", sid}, {"userIP", ip}}),
                false, &reply);
  std::printf("GetCardInfo: status %lu\n%s\n", st, reply.c_str());
  if (st != 200) return 1;
  InternetCloseHandle(r);
  InternetCloseHandle(c);
  if (realm == "3") {
    c = InternetConnectA(s, kPhones, 9002, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    r = HttpOpenRequestA(c, "POST", "/service.asmx", "HTTP/1.0", nullptr, nullptr, flags, 0);
    st = Exchange(r, kPhones, kSoap,
                  Envelope("GetPhoneActiveServices", kPhoneNs,
                           {{"sessionID", sid}, {"userIP", ip}, {"startLevel", "2"}}),
                  true, &reply);
    std::printf("GetPhoneActiveServices: status %lu tariff '%s'\n", st,
                Tag(reply, "TARIF_PLAN_NAME").c_str());
    InternetCloseHandle(r);
    InternetCloseHandle(c);
  }
  c = InternetConnectA(s, kCards, 9001, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  r = HttpOpenRequestA(c, "POST", "/service.asmx", "HTTP/1.0", nullptr, nullptr, flags, 0);
  RequestTimeouts(r);
  DWORD t0 = GetTickCount();
  st = Exchange(r, kCards, kSoap, Envelope("Logoff", kCardNs, {{"sessionID", sid}, {"userIP", ip}}),
                true, &reply, false);
  std::printf("Logoff: status %lu after %lu ms\n", st, GetTickCount() - t0);
  InternetCloseHandle(r);
  InternetCloseHandle(c);
  InternetCloseHandle(s);
  return st == 200 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && !std::strcmp(argv[1], "post")) return Post(argc, argv, false);
  if (argc >= 2 && !std::strcmp(argv[1], "post1")) return Post(argc, argv, true);
  if (argc >= 2 && !std::strcmp(argv[1], "card")) return Card(argc, argv);
  std::fprintf(stderr, "usage: probe post|post1|card ... (see the source)\n");
  return 2;
}
