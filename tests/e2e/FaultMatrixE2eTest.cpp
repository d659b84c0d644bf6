// The module against servers that misbehave: one table of faults, each
// with the result it must give, what it may write, and how long it may take,
// for each build. The two builds are held to the same unless a row says
// otherwise, and then it says why.
#include <stdio.h>

#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/Footprint.h"

namespace e2e {
namespace {

enum class Outcome { Success, ConnectionFailure, InvalidAnswer, ServerMessage };

// What one build must give: the outcome, the code in the connection-failure
// text, the time the check may take, and the requests that all servers
// together may see (-1: not counted).
struct Expect {
  Outcome outcome;
  long long code;
  double minSeconds, maxSeconds;
  long long requests = -1;

  constexpr Expect Requests(long long n) const {
    Expect e = *this;
    e.requests = n;
    return e;
  }
};

constexpr Expect Fails(long long code, double maxSeconds, double minSeconds = 0) {
  return {Outcome::ConnectionFailure, code, minSeconds, maxSeconds};
}
constexpr Expect Succeeds(double maxSeconds) { return {Outcome::Success, 0, 0, maxSeconds}; }
constexpr Expect Invalid(double maxSeconds) { return {Outcome::InvalidAnswer, 0, 0, maxSeconds}; }
constexpr Expect Message(double maxSeconds) { return {Outcome::ServerMessage, 0, 0, maxSeconds}; }

struct PerBuild {
  Expect wine, native;
};
constexpr PerBuild Both(Expect e) { return {e, e}; }

// Where a row runs: with the quick ones, or in a ctest group of its own
// because it waits long (tests/CMakeLists.txt).
enum class Runs { Quickly, IntoTheLimit, Long };

struct Fault {
  const char* name;
  const char* setup[2];  // control calls made first, in order (null: none)
  const char* login;
  const char* password;
  PerBuild expect;
  double money = 0;              // Success: the balance
  const char* tariff = nullptr;  // Success: the tariff (UTF-8), or null: not compared
  Runs runs = Runs::Quickly;
  uint32_t errorCapacity = 1024;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// The tariffs of the card accounts whose values are XML text.
const char* const FamilyTariff =
    u8"\u0421\u0435\u043c\u044c\u044f & \u0434\u0440\u0443\u0437\u044c\u044f <VIP> "
    u8"\u042f\u042f \"'";
const char* const CallsTariff = u8"\u0417\u0432\u043e\u043d\u043a\u0438 & SMS \u21161";

const Fault Faults[] = {
    // First: Wine's WinINet keeps a resolved address for about a minute, so
    // the name must not have been looked up before in this process.
    {"hostDoesNotResolve", {"/hosts?name=billing.vorn.example&addr=none"}, "load0001", "pw0001",
     Both(Fails(12007, 3))},
    {"connectionRefused", {"/listen?port=80&on=0"}, "load0001", "pw0001", Both(Fails(12029, 3))},
    // The waits that only the 60-second limit ends under Wine, whose WinINet
    // bounds none of them: the vorn.dll gives up on the check at the limit
    // (its last second is the margin: the limit runs from the call, on the
    // tick count, and the host's thread must be scheduled again) and leaves
    // the blocked call to end alone. libvorn.so ends each sooner, with its
    // own time-outs.
    //
    // A port whose accept queue is full: the connect is never answered.
    // libvorn.so gives up after its 10-second connect time-out. Wine's
    // WinINet sets no time-out on a connect and would wait until the kernel
    // gives up its retries, after about 130 s.
    {"connectNeverAnswered", {"/listen?port=80&on=full"}, "load0001", "pw0001",
     {Fails(12002, 61, 59).Requests(0), Fails(12002, 12, 9).Requests(0)}, 0, nullptr,
     Runs::Long},
    // Name servers that never answer (a machine without a network): the
    // name is not in the hosts file, and the resolver's lookup would last
    // 150 s. libvorn.so counts the lookup into its connect time-out and
    // does not wait for curl's lookup thread once that has run out.
    {"nameServersNeverAnswer", {"/hosts?name=billing.vorn.example&addr=none", "/dns?answer=never"},
     "load0001", "pw0001", {Fails(12002, 61, 59).Requests(0), Fails(12002, 12, 9).Requests(0)}, 0,
     nullptr, Runs::Long},
    // A status line, then a header line every 0.5 s for 150 s: Wine's
    // WinINet reads the head for as long as it comes. libvorn.so gives the
    // whole head its 10-second receive time-out, and fails with the code
    // that Wine gives a receive time-out before the head (12030).
    {"headTrickledForEver", {"/hang?ms=150000"}, "trickle_head", "x",
     {Fails(12002, 61, 59).Requests(1), Fails(12030, 12, 9).Requests(1)}, 0, nullptr,
     Runs::Long},
    // A TLS port that accepts and says nothing. libvorn.so counts the
    // handshake into its connect time-out; Wine sets none on a handshake and
    // waits until the server lets go (after the 20 s set here), then tries
    // once more on a new connection and waits again, and fails the send
    // with 12157.
    {"tlsHandshakeNeverAnswered", {"/tls?port=9001&cert=silent", "/hang?ms=20000"}, "5550000002",
     "demo", {Fails(12157, 45, 39).Requests(0), Fails(12002, 12, 9).Requests(0)}, 0, nullptr,
     Runs::Long},
    // A TLS port that answers the client's hello in plain HTTP.
    {"plainHttpOnTheTlsPort", {"/tls?port=9001&cert=plain"}, "5550000002", "demo",
     Both(Fails(12157, 3).Requests(0))},
    // A server that accepts and never answers ends in a failure within the
    // time-out of the step, never a hang.
    {"hangBeforeStatusLine", {}, "hang_status", "x", Both(Fails(12030, 15, 9))},
    {"resetAfterTheRequest", {}, "reset", "x", Both(Fails(12030, 3))},
    // A server that closes without a byte, or answers a line that is no
    // status line. libvorn.so fails the send: no valid response (12152).
    // Wine's WinINet lets the send succeed: with status 0, which fails the
    // check with the code the status query leaves (0); or with the line read
    // as a reply whose head it makes up ("HTTP/1.0 200 OK" and no header
    // line), which the Windows layer refuses (12152).
    {"closedWithoutAnAnswer", {}, "close_unanswered", "x", {Fails(0, 3), Fails(12152, 3)}},
    {"answerThatIsNotHttp", {}, "not_http", "x", Both(Fails(12152, 3))},
    // A body that ends before its Content-Length is a failure, however it
    // ends: with the code of the read that failed, a receive time-out
    // (10060) or a reset (10054), or 12031 for a body cut by a close.
    {"hangHalfwayThroughBody", {}, "hang_body", "x", Both(Fails(10060, 15, 9))},
    {"closeHalfwayThroughBody", {}, "close_mid", "x", Both(Fails(12031, 3))},
    {"cutAfterTheCodeByClose", {}, "cut_code_close", "x", Both(Fails(12031, 3))},
    {"cutAfterTheCodeByReset", {}, "cut_code_reset", "x", Both(Fails(10054, 3))},
    {"cutInsideAValue", {}, "cut_in_value", "x", Both(Fails(12031, 3))},
    // The card information cut mid-way: no sign-off follows.
    {"cardReplyCutMidway", {}, "5556000001", "x", Both(Fails(12031, 3).Requests(3))},
    // A status other than 200 fails with the code the status query leaves:
    // none. Neither build follows a redirect: one request, and the 301 is
    // the status.
    // Only a whole answer counts: a head that is not one fails (12152)
    // before its body is read, on both builds.
    {"twoDifferingContentLengths", {}, "wire_two_lengths", "x", Both(Fails(12152, 3))},
    {"contentLengthWithLetters", {}, "wire_length_12abc", "x", Both(Fails(12152, 3))},
    {"contentLengthBeyond32BitsCut", {}, "wire_length_33bits", "x", Both(Fails(12152, 3))},
    {"contentLengthBeyond64BitsCut", {}, "wire_length_65bits", "x", Both(Fails(12152, 3))},
    {"firstLineNoStatusLine", {}, "wire_not_a_status_line", "x", Both(Fails(12152, 3))},
    // A blank before a Content-Length's colon is malformed. Wine's WinINet
    // drops a space there: its raw head holds "Content-Length: N", and its
    // own number query reads N (the simulator's probe), so vorn.dll cannot
    // see the blank and reads the body of that length. A tab it keeps as it
    // came, and both builds refuse the head.
    {"contentLengthBlankBeforeColon", {}, "wire_length_blank_before_colon", "x",
     {Succeeds(3), Fails(12152, 3)}, 31.5, "wire"},
    {"contentLengthTabBeforeColon", {}, "wire_length_tab_before_colon", "x",
     Both(Fails(12152, 3))},
    // Bytes past the announced length in the same write are never read:
    // the tariff that follows the reply is not shown.
    {"bytesPastTheLength", {}, "wire_past_length", "x", Both(Succeeds(3)), 31.5, ""},
    // Chunks: libcurl refuses a chunked body without its last chunk
    // (12031, a body cut short) and a chunk size beyond 64 bits (10054, the
    // code of a failed read in the body). Wine's WinINet shows
    // neither: the first reads as a body that ended, the second as a chunk
    // of the size's low 32 bits, here the reply's own length. So under Wine
    // the web form reads the reply (docs/reliability.md).
    {"chunkedWithoutItsLastChunk", {}, "wire_chunked_no_last", "x",
     {Succeeds(3), Fails(12031, 3)}, 31.5, "wire"},
    {"chunkSizeOf72Bits", {}, "wire_chunk_72bits", "x", {Succeeds(3), Fails(10054, 3)}, 31.5,
     "wire"},
    // Legal, if unusual, answers are read.
    {"bareLineFeedsInTheHead", {}, "wire_bare_lf", "x", Both(Succeeds(3)), 31.5, "wire"},
    {"emptyReasonPhrase", {}, "wire_empty_reason", "x", Both(Succeeds(3)), 31.5, "wire"},
    {"interim100Continue", {}, "wire_interim_100", "x", Both(Succeeds(3)), 31.5, "wire"},
    {"chunkedWithATrailer", {}, "wire_chunked_trailer", "x", Both(Succeeds(3)), 31.5, "wire"},
    {"chunkedBesideContentLength", {}, "wire_chunked_and_length", "x", Both(Succeeds(3)), 31.5,
     "wire"},
    // A status line alone, the body to the close. Wine's WinINet gives a
    // reply that is no HTTP as this very head, "HTTP/1.0 200 OK" and no
    // header line, so vorn.dll cannot take that one for a server's and
    // refuses it (12152); libvorn.so has each head as it came.
    {"statusLineAloneAsWineMakesItUp", {}, "wire_no_header_lines", "x",
     {Fails(12152, 3), Succeeds(3)}, 31.5, "wire"},
    {"statusLineAlone", {}, "wire_no_header_lines_11", "x", Both(Succeeds(3)), 31.5, "wire"},
    // A card answer counts only as a whole SOAP answer to its operation: a
    // reply cut where only its text can tell (no Content-Length, a close
    // without TLS close_notify), a page that is not SOAP, or bytes that do
    // not read as text fail with 12152, and no sign-off follows.
    {"cardCutAfterMoneyWithoutCloseNotify", {}, "5557000001", "x",
     Both(Fails(12152, 3).Requests(3))},
    {"cardMaintenancePage", {}, "5557000002", "x", Both(Fails(12152, 3).Requests(3))},
    {"cardGzipped", {}, "5557000003", "x", Both(Fails(12152, 3).Requests(3))},
    {"cardChunkedCutWithoutLastChunk", {}, "5557000004", "x",
     {Fails(12152, 3).Requests(3), Fails(12031, 3).Requests(3)}},
    {"cardBytesPastTheLength", {}, "5557000005", "x", Both(Succeeds(3)), 61.5, ""},
    // An empty card information, and a whole one whose response element
    // holds none of its values: no balance of 0, no sign-off.
    {"cardEmptyBody", {}, "5557000006", "x", Both(Fails(12152, 3).Requests(3))},
    {"cardEmptyResponseElement", {}, "5557000007", "x", Both(Fails(12152, 3).Requests(3))},
    {"status301", {}, "status301", "x", Both(Fails(0, 3).Requests(1))},
    {"status404", {}, "status404", "x", Both(Fails(0, 3))},
    {"status500", {}, "status500", "x", Both(Fails(0, 3))},
    // An empty body (Content-Length: 0) is an answer without values.
    {"status200EmptyBody", {}, "empty200", "x", Both(Invalid(3))},
    {"oneMebibyteBody", {}, "big1m", "x", Both(Succeeds(10)), 1048.576},
    {"fourMebibyteBody", {}, "big4m", "x", Both(Succeeds(10)), 4194.304, "4 MiB"},
    // Longer bodies are not collected: announced, they are not read at all,
    // but Wine's WinINet drains the unread body of a kept-alive reply when
    // the request is closed. That drain is Wine's copying of 64 MiB, whose
    // time grows with the machine's load (3.5 s idle, 8.9 s and 12.0 s with
    // the whole test suite running), so Wine's bound only tells a drain from
    // a hang.
    {"body64MiBAnnounced", {}, "big64m", "x", {Fails(12152, 30), Fails(12152, 10)}},
    {"body64MiBUnannounced", {}, "big64m_open", "x", Both(Fails(12152, 5))},
    {"fourByteUtf8Sequence", {}, "utf8_4", "x", Both(Invalid(3))},
    {"bodyCutInsideTwoByteSequence", {}, "utf8_cut2", "x", Both(Invalid(3))},
    {"codeWithoutEndTag", {}, "code_open", "x", Both(Succeeds(3)), 21.5},
    {"message64KiBIntoCapacity16", {}, "msg64k", "x", Both(Message(3)), 0, nullptr,
     Runs::Quickly, 16},
    {"message64KiBIntoCapacity1024", {}, "msg64k", "x", Both(Message(3))},
    // XML text in card values is decoded; the web form's text stands as sent.
    {"cardValuesAsXmlText", {}, "5554000001", "x", Both(Succeeds(3)), 12.5, FamilyTariff},
    {"phoneTariffAsXmlText", {}, "5554000003", "x", Both(Succeeds(3)), 33.5, CallsTariff},
    {"webFormTextNotDecoded", {}, "amp_web", "x", Both(Succeeds(3)), 3, "A &amp; B &lt; &#1071;"},
    // Bad certificates fail before a request, so no password is sent. An
    // untrusted authority gives the code that Wine gives (12057, where
    // Windows says 12045); libvorn.so gives the same.
    {"expiredCertificate", {"/tls?port=9001&cert=expired"}, "5550000002", "demo",
     Both(Fails(12037, 3).Requests(0))},
    {"certificateForAnotherName", {"/tls?port=9001&cert=wrongname"}, "5550000002", "demo",
     Both(Fails(12038, 3).Requests(0))},
    {"certificateOfAnUntrustedCa", {"/tls?port=9001&cert=untrusted"}, "5550000002", "demo",
     Both(Fails(12057, 3).Requests(0))},
    // The 60-second limit of a whole check. Wine's WinINet keeps the receive
    // time-out that was in force at the send for every read of the reply, so
    // a byte every 9 s may carry a read up to that time-out past the limit:
    // vorn.dll gives the check up at the limit and leaves that read to end
    // alone. libvorn.so shortens each wait to what is left of the limit.
    {"trickleOfABytePer400ms", {}, "trickle", "x", Both(Fails(12002, 61, 59)), 0, nullptr,
     Runs::IntoTheLimit},
    {"trickleOfABytePer9s", {}, "trickle9s", "x", Both(Fails(12002, 61, 59)), 0, nullptr,
     Runs::IntoTheLimit},
    // 100 bytes at once, then a trickle: no read may wait for more than came.
    {"burstThenTrickle", {}, "burst_trickle", "x", Both(Fails(12002, 61, 59)), 0, nullptr,
     Runs::IntoTheLimit},
    {"slowSignOffAfterASlowDialogue", {}, "5556000002", "x", Both(Fails(12002, 61, 59)), 0,
     nullptr, Runs::IntoTheLimit},
};

// What the check gave, for the record in the test log.
void Report(const Fault& f, const CheckResult& r, const sim::PortCounts& seen) {
  const std::string outcome =
      r.result ? "success, money " + std::to_string(r.money) + ", tariff " + r.tariff
               : r.error.substr(0, 200);
  printf("[ result ] %s (%s): %.2f s, %s; %lld connections, %lld requests; peak memory %lu KiB\n",
         f.name, BuildName(), r.seconds, outcome.c_str(), seen.connections, seen.requests,
         (unsigned long)(footprint::Measure().peak / 1024));
}

class FaultMatrix : public SimulatorTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultMatrix, EndsAsItMustWritingOnlyTheRightOutputs) {
  const Fault& f = GetParam();
  const Expect& e = ForBuild(f.expect.wine, f.expect.native);
  for (const char* setup : f.setup)
    if (setup) {
      ASSERT_FALSE(sim::Post(setup).is_null()) << setup;
    }
  const CheckResult r = Check(f.login, f.password, 1024, f.errorCapacity);
  const sim::PortCounts seen = sim::TotalCounts({80, 9001, 9002});
  Report(f, r, seen);
  EXPECT_GE(r.seconds, e.minSeconds);
  EXPECT_LT(r.seconds, e.maxSeconds);
  switch (e.outcome) {
    case Outcome::Success:
      ExpectSuccessOnly(r);
      EXPECT_EQ(r.money, f.money);
      if (f.tariff) {
        EXPECT_EQ(r.tariff, f.tariff);
      }
      break;
    case Outcome::ConnectionFailure:
      ExpectFailureOnly(r);
      EXPECT_EQ(r.error, ConnectionFailureText(e.code));
      break;
    case Outcome::InvalidAnswer:
      ExpectFailureOnly(r);
      EXPECT_EQ(r.error, InvalidAnswer());
      break;
    case Outcome::ServerMessage: {
      ExpectFailureOnly(r);
      const std::string message = sim::WebValue(f.login, "msg");
      EXPECT_EQ(r.error, message.substr(0, f.errorCapacity - 1));
      break;
    }
  }
  if (e.requests >= 0) {
    EXPECT_EQ(seen.requests, e.requests);
  }
}

// The rows that run one way, so that ctest can run the long ones side by
// side with the rest, each apart.
std::vector<Fault> Rows(Runs runs) {
  std::vector<Fault> rows;
  for (const Fault& f : Faults)
    if (f.runs == runs) rows.push_back(f);
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Rows(Runs::Quickly)), RowName);
INSTANTIATE_TEST_SUITE_P(Deadline, FaultMatrix, ::testing::ValuesIn(Rows(Runs::IntoTheLimit)),
                         RowName);
INSTANTIATE_TEST_SUITE_P(Long, FaultMatrix, ::testing::ValuesIn(Rows(Runs::Long)), RowName);

}  // namespace
}  // namespace e2e
