// Reading whole responses within the size limit and the check's time
// limit, and turning them into text.
#include <gtest/gtest.h>
#include <stdint.h>

#include "http/HttpExchange.h"
#include "platform/fake/FakePlatform.h"
#include "tests/unit/QuerySupport.h"

using support::Announcing;
using support::Ok;

namespace {

// An open request on a fresh fake whose server will answer with the
// response.
platform::InetHandle OpenedRequest(const fake::Response& response) {
  // The reset also restarts the numbering of handles: session, connection and request become 1, 2
  // and 3, which is why the tests look for "request3" in the recorded calls.
  fake::Reset();
  fake::Script().responses.push_back(response);
  platform::InetHandle connection = OpenConnection(OpenSession(), "h", 80);
  return OpenRequest(connection, "/", 0);
}

// An open request on which one response has been sent.
platform::InetHandle SentRequest(const fake::Response& response) {
  platform::InetHandle request = OpenedRequest(response);
  // ASSERT_TRUE cannot be used here, because it needs a function that returns void.
  EXPECT_TRUE(SendRequest(request, "body", StartDeadline()));
  return request;
}

// Copies by length, so zero bytes in the body are kept.
std::string Bytes(const TByteArr& array) {
  return std::string(reinterpret_cast<const char*>(array.Data()), array.Length());
}

// A body that arrives in pieces of `piece` bytes.
fake::Response InPieces(const std::string& body, uint32_t piece) {
  fake::Response response = Ok(body);
  response.firstAvailable = piece;
  return response;
}

// The read number counts from 0. The 16 bytes come in pieces of 4, so reads 0 to 3 deliver them
// and read 4 is the one that would have found the end.
fake::Response ReadFailsAt(int read, uint32_t error) {
  return support::ReadFails("0123456789abcdef", 4, read, error);
}

// Has to stand before ReadCases, which copies it: objects in one source file are initialised in
// the order of their definitions.
const std::string Limit(MaxResponseBytes, 'x');

struct ReadCase {
  const char* name;
  fake::Response response;
  bool read;         // what ReadResponse gives
  // For a bad HTTP status the expected code is 0, since no platform call has failed.
  uint32_t code;     // the last error when it gives false
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const ReadCase ReadCases[] = {
    {"wholeBodyWithoutLength", Ok("<code>0</code>"), true, 0},
    {"wholeBodyAsAnnounced", Announcing("<code>0</code>", 14), true, 0},
    {"failedReadMidway", ReadFailsAt(2, 12030), false, 12030},
    {"failedReadAtTheEnd", ReadFailsAt(4, 10054), false, 10054},
    {"shorterThanAnnounced", Announcing("<code>0</code>", 15), false, 12031},
    // An empty body is read as one; the dialogues refuse it as an answer.
    {"emptyWithoutLength", Ok(""), true, 0},
    {"emptyAsAnnounced", Announcing("", 0), true, 0},
    {"nothingOfTheAnnouncedLength", Announcing("", 14), false, 12031},
    {"announcedBeyondTheLimit", Announcing("x", int64_t{MaxResponseBytes} + 1), false, 12152},
    {"exactlyTheLimit", InPieces(Limit, 65536), true, 0},
    {"exactlyTheLimitAnnounced", Announcing(Limit, MaxResponseBytes), true, 0},
    {"oneByteBeyondTheLimit", InPieces(Limit + "x", 65536), false, 12152},
    {"oneByteBeyondInOneRead", Ok(Limit + "x"), false, 12152},
    {"status404", support::Status(404, "not found"), false, 0},
};

class ReadResponseCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadResponseCase, ReadsTheWholeBodyOrFailsWithItsCode) {
  platform::InetHandle request = SentRequest(GetParam().response);
  TByteArr body;
  EXPECT_EQ(ReadResponse(request, body, StartDeadline()), GetParam().read);
  if (GetParam().read) {
    EXPECT_EQ(Bytes(body), GetParam().response.body);
  } else {
    // The test makes no platform call between ReadResponse and this line that could replace the
    // last error.
    EXPECT_EQ(platform::GetLastError(), GetParam().code);
  }
  // Holds for failed reads too: a body that is too long must not grow the array beyond the limit.
  EXPECT_LE(body.Length(), MaxResponseBytes);
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Bodies, ReadResponseCase, ::testing::ValuesIn(ReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadResponse, ReadsInPiecesOfTheFirstCountAskingNoMoreThanHasArrived) {
  // 38 bytes in all. The first count, 10, stays the piece size; only the fourth read asks for
  // less, because 8 bytes are left.
  const fake::Response response = InPieces(std::string(35, 'a') + "end", 10);
  platform::InetHandle request = SentRequest(response);
  TByteArr body;
  EXPECT_TRUE(ReadResponse(request, body, StartDeadline()));
  EXPECT_EQ(Bytes(body), response.body);
  // 10 + 10 + 10 + the 8 that are there, then the end.
  const std::vector<std::string> reads = {
      "InternetReadFile(request3, 10) -> 10", "InternetReadFile(request3, 10) -> 10",
      "InternetReadFile(request3, 10) -> 10", "InternetReadFile(request3, 8) -> 8",
      "InternetReadFile(request3, 10) -> 0",
  };
  EXPECT_EQ(fake::CallsStartingWith("InternetReadFile"), reads);
}

TEST(ReadResponse, ABodyAnnouncedBeyondTheLimitIsNotRead) {
  // Announces 67108864 bytes while the body has one, so only the announcement can cause the
  // refusal.
  platform::InetHandle request = SentRequest(Announcing("x", 64 << 20));
  TByteArr body;
  EXPECT_FALSE(ReadResponse(request, body, StartDeadline()));
  EXPECT_TRUE(fake::CallsStartingWith("InternetQueryDataAvailable").empty());
  EXPECT_TRUE(fake::CallsStartingWith("InternetReadFile").empty());
}

TEST(ReadResponse, StopsReadingAtTheLimitWhenTheServerAnnouncedNoLength) {
  // The body is far larger than the limit, so a reader that checked the size only at the end would
  // show up in the number of reads.
  platform::InetHandle request = SentRequest(InPieces(std::string(64 << 20, 'x'), 65536));
  TByteArr body;
  EXPECT_FALSE(ReadResponse(request, body, StartDeadline()));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
  // 64 pieces fill the limit; the 65th is the last read.
  EXPECT_EQ(fake::CallsStartingWith("InternetReadFile").size(), 65u);
}

// ---- The check's time limit, on the fake's clock --------------------------

// A body of `size` bytes that arrives one byte per read, each read taking
// `readMs`.
fake::Response Trickle(size_t size, uint32_t readMs) {
  fake::Response response = InPieces(std::string(size, 'b'), 1);
  // The fake charges this time to the availability query as well as to the read, so at 400 ms each
  // byte costs 800 ms, and 75 bytes cost 60000 ms.
  response.readMs = readMs;
  return response;
}

// The receive time-outs set on the request, in order.
std::vector<uint32_t> ReceiveTimeouts() {
  std::vector<uint32_t> values;
  // The prefix is 32 characters long, so substr(32) starts at the number, and stoul stops at the
  // closing bracket. Option 6 is the receive time-out.
  for (const std::string& call : fake::CallsStartingWith("InternetSetOptionA(request3, 6, "))
    values.push_back(static_cast<uint32_t>(std::stoul(call.substr(32))));
  return values;
}

TEST(CheckDeadline, ATrickleGivesUpOnceTheTimeIsUpWithTheTimeOutCode) {
  platform::InetHandle request = OpenedRequest(Trickle(250, 400));  // 100 s in all
  fake::Script().tickCount = 0xFFFF0000u;  // the tick count wraps during the read
  const TDeadline deadline = StartDeadline();
  ASSERT_TRUE(SendRequest(request, "body", deadline));
  TByteArr body;
  EXPECT_FALSE(ReadResponse(request, body, deadline));
  // 75 reads and the availability queries before each take the 60 s: the
  // last read ends as the time is up, and only the time-out's code comes
  // after it.
  const std::vector<std::string> calls = fake::Calls();
  EXPECT_EQ(fake::Script().tickCount - deadline.StartTick, 60000u);
  EXPECT_EQ(fake::CallsStartingWith("InternetReadFile").size(), 75u);
  // Guards the index below: with fewer than two calls, size() - 2 would wrap round to a huge
  // number.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2].substr(0, 16), "InternetReadFile");
  EXPECT_EQ(calls.back(), "SetLastError(12002)");
}

TEST(CheckDeadline, EveryWaitIsBoundedByWhatRemains) {
  // Reads take no time here, so the clock moves only where the test moves it.
  platform::InetHandle request = OpenedRequest(Trickle(3, 0));
  const TDeadline deadline = StartDeadline();
  fake::Script().tickCount += 57500;  // earlier steps took 57.5 s
  ASSERT_TRUE(SendRequest(request, "body", deadline));
  // Options 2 and 5 are the connect and send time-outs. Each is set once, to the 60000 - 57500 =
  // 2500 ms that remain.
  for (const char* option : {"2", "5"}) {
    const auto set = fake::CallsStartingWith(std::string("InternetSetOptionA(request3, ") + option);
    ASSERT_EQ(set.size(), 1u) << option;
    EXPECT_NE(set[0].find(", 2500)"), std::string::npos) << set[0];
  }
  // Leaves 1500 ms, the value expected before every later wait.
  fake::Script().tickCount += 1000;
  TByteArr body;
  EXPECT_TRUE(ReadResponse(request, body, deadline));
  // Before the send, then before each of the four availability queries and
  // the four reads.
  const std::vector<uint32_t> expected = {2500, 1500, 1500, 1500, 1500,
                                          1500, 1500, 1500, 1500};
  EXPECT_EQ(ReceiveTimeouts(), expected);
}

TEST(CheckDeadline, FarFromTheLimitTheStepTimeOutHolds) {
  platform::InetHandle request = SentRequest(Ok("<code>0</code>"));
  TByteArr body;
  EXPECT_TRUE(ReadResponse(request, body, StartDeadline()));
  // The wait is the step's own time-out unless less time than that remains, and here nearly the
  // whole limit is left.
  for (uint32_t timeout : ReceiveTimeouts()) EXPECT_EQ(timeout, SessionTimeoutMs);
}

TEST(CheckDeadline, NothingIsSentOnceTheTimeIsUp) {
  platform::InetHandle request = OpenedRequest(Ok("x"));
  const TDeadline deadline = StartDeadline();
  // Exactly the limit has passed, which already counts as the time being up.
  fake::Script().tickCount += CheckTimeLimitMs;
  EXPECT_FALSE(SendRequest(request, "body", deadline));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INTERNET_TIMEOUT);
  EXPECT_TRUE(fake::CallsStartingWith("HttpSendRequestA").empty());
  // The time is checked before any time-out is set on the request, so not even those calls appear.
  EXPECT_TRUE(fake::CallsStartingWith("InternetSetOptionA(request3").empty());
}

TEST(CheckDeadline, AFailureOnceTheTimeIsUpCarriesTheTimeOutCode) {
  fake::Response response = ReadFailsAt(0, 10060);  // the platform's own time-out
  response.readMs = 1000;
  platform::InetHandle request = OpenedRequest(response);
  const TDeadline deadline = StartDeadline();
  ASSERT_TRUE(SendRequest(request, "body", deadline));
  // The availability query takes 1000 ms and ends at 59500. The read then ends at 60500, past the
  // limit, so its own code 10060 gives way to the time-out's 12002.
  fake::Script().tickCount += 58500;  // the read starts with 0.5 s left
  TByteArr body;
  EXPECT_FALSE(ReadResponse(request, body, deadline));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INTERNET_TIMEOUT);
}

TEST(SendRequest, ABodyThatLacksBytesForWantOfMemoryIsNotSent) {
  platform::InetHandle request = OpenedRequest(Ok("x"));
  Text body("Login=");
  // The source has a single character, so the append must fail on the length alone, before it
  // copies anything.
  body.Append("x", SIZE_MAX - 1);  // an append that no memory could hold
  // If the append had not failed, the rest of the test would prove nothing, hence ASSERT.
  ASSERT_TRUE(body.Failed());
  EXPECT_FALSE(SendRequest(request, body, StartDeadline()));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(fake::CallsStartingWith("HttpSendRequestA").empty());
}

TEST(AddRequestHeaders, AnEmptyBodyAnnouncesAndSendsZeroBytes) {
  platform::InetHandle request = OpenedRequest(fake::Response());
  AddRequestHeaders(request, "h", "", FormContentType, HeaderModeAdd);
  SendRequest(request, "", StartDeadline());
  // ASSERT, because the lines below read the first element.
  ASSERT_EQ(fake::Sent().size(), 1u);
  EXPECT_EQ(fake::Sent()[0].headers.back(), "Content-Length: 0");
  EXPECT_EQ(fake::Sent()[0].body, "");
  // The length handed to the platform has to agree with the announced one; both are 0.
  EXPECT_FALSE(fake::CallsStartingWith("HttpSendRequestA(request3, null, 0, body, 0)").empty());
}

struct TextCase {
  const char* name;
  std::string body;
  std::string text;  // in code page 1251
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Sequences of up to three bytes are decoded. A four-byte or broken sequence empties the whole
// text, even the good characters before it, whereas a valid character that code page 1251 lacks
// becomes '?'. Some literals are split because a hex escape takes in every hex digit that follows:
// "\x94b" would be one escape.
const TextCase TextCases[] = {
    {"ascii", "<a>1</a>", "<a>1</a>"},
    {"cyrillicTwoByte", "\xD0\x94\xD0\xB0 \xD1\x8F", "\xC4\xE0 \xFF"},
    {"emDashThreeBytes", "a\xE2\x80\x94" "b", "a\x97" "b"},
    {"zeroBytesKept", std::string("a\0b", 3), std::string("a\0b", 3)},
    {"cutInsideTwoBytes", "ab\xD0", ""},
    {"cutInsideThreeBytes", "ab\xE2\x80", ""},
    {"fourByteSequence", "a\xF0\x9F\x98\x80" "b", ""},
    {"missingContinuation", "\xD0" "a", ""},
    {"loneContinuation", "\x80" "a", ""},
    {"notIn1251", "\xE2\x82\xAC\xE4\xB8\xAD", "\x88?"},
};

class ResponseText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResponseText, DecodesByTheModulesUtf8Rules) {
  TByteArr body;
  body.Append(GetParam().body.data(), GetParam().body.size());
  const Text text = ResponseToText(body);
  EXPECT_EQ(std::string(text.CStr(), text.Length()), GetParam().text);
  // An emptied text does not count as failed, so Failed() cannot be used to detect malformed
  // UTF-8.
  EXPECT_FALSE(text.Failed());
}

INSTANTIATE_TEST_SUITE_P(Bodies, ResponseText, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
