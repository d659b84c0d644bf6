// Whole answers only: the head of a response decides whether its body is
// read, and how far.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "http/HttpExchange.h"
#include "http/ResponseHead.h"
#include "platform/fake/FakePlatform.h"
#include "tests/unit/QuerySupport.h"

namespace {

// The heads below announce 33, and the last test 34, so a change to this text means changing those
// numbers too: 14 bytes of code element and 19 of money.
const std::string Reply = "<code>0</code><money>12.5</money>";  // 33 bytes

// The defaults describe a reply that is accepted and read whole, so a legal row needs just a name
// and a head. A refused row gives read as false, and its expected body is then never looked at.
struct HeadCase {
  const char* name;
  std::string head;
  std::string body = Reply;
  bool read = true;             // what ReadResponse gives
  std::string expected = Reply; // the body it holds then
};

// GoogleTest finds this by the argument's type. Without it a failure would print the raw bytes of
// the struct instead of the case's name.
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

// Adds the blank line that ends a head, so the lines passed in must each bring their own CR LF.
std::string Head(const std::string& lines) { return lines + "\r\n"; }
std::string Head200(const std::string& headers) { return Head("HTTP/1.1 200 OK\r\n" + headers); }

// The two oversized lengths are chosen to wrap: 4294967329 is 2^32 + 33 and 18446744073709551649
// is 2^64 + 33, so a parser that dropped the high bits would see a fitting 33 and accept them. In
// emptyReason, offset 13 is just past "HTTP/1.1 200 ", so the reason goes and the space before it
// stays.
const HeadCase HeadCases[] = {
    // Legal, if unusual.
    {"lengthAsSent", Head200("Content-Length: 33\r\n")},
    {"noLength", Head200("Connection: close\r\n")},
    {"bareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 33\n\n"},
    {"emptyReason", Head200("Content-Length: 33\r\n").replace(13, 2, "")},
    {"noReasonAtAll", "HTTP/1.1 200\r\nContent-Length: 33\r\n\r\n"},
    {"http10", Head("HTTP/1.0 200 OK\r\nContent-Length: 33\r\n")},
    {"blanksAroundTheLength", Head200("content-length: \t33 \r\n")},
    {"leadingZeros", Head200("Content-Length: 00033\r\n")},
    // A status line alone: the body ends with the connection. (The Windows
    // layer refuses the one such head that WinINet makes up.)
    {"statusLineAlone", Head("HTTP/1.0 200 OK\r\n")},
    {"statusLineAloneBareLineFeeds", "HTTP/1.1 200 OK\n\n"},
    // The transport took the chunks apart; a length beside them means nothing.
    {"chunked", Head200("Transfer-Encoding: chunked\r\n")},
    {"chunkedWithALength", Head200("Transfer-Encoding: chunked\r\nContent-Length: 3\r\n")},
    {"chunkedWithAFalseLength", Head200("Content-Length: 12abc\r\nTransfer-Encoding: chunked\r\n")},
    {"chunkedWithABlankBeforeTheLengthsColon",
     Head200("Transfer-Encoding: chunked\r\nContent-Length : 3\r\n")},
    // Bytes past the announced length never reach the module.
    {"bytesPastTheLength", Head200("Content-Length: 33\r\n"), Reply + "<tarif>EVIL</tarif>"},
    {"bytesPastALengthOfZero", Head200("Content-Length: 0\r\n"), Reply, true, ""},
    {"lengthOfTheLimit", Head200("Content-Length: 4194304\r\n"), std::string(MaxResponseBytes, 'x'),
     true, std::string(MaxResponseBytes, 'x')},
    // Refused: the body is not read.
    {"twoDifferingLengths", Head200("Content-Length: 33\r\nContent-Length: 12\r\n"), Reply, false},
    {"twoEqualLengths", Head200("Content-Length: 33\r\nContent-Length: 33\r\n"), Reply, false},
    {"lengthWithLetters", Head200("Content-Length: 12abc\r\n"), Reply, false},
    {"lengthAsAList", Head200("Content-Length: 33, 33\r\n"), Reply, false},
    {"negativeLength", Head200("Content-Length: -1\r\n"), Reply, false},
    {"signedLength", Head200("Content-Length: +33\r\n"), Reply, false},
    {"emptyLength", Head200("Content-Length:\r\n"), Reply, false},
    {"blankBeforeTheColon", Head200("Content-Length : 33\r\n"), Reply, false},
    {"tabBeforeTheColon", Head200("content-length\t: 33\r\n"), Reply, false},
    {"lengthBeyondTheLimit", Head200("Content-Length: 4194305\r\n"), Reply, false},
    {"lengthBeyond32Bits", Head200("Content-Length: 4294967329\r\n"), Reply, false},
    {"lengthBeyond64Bits", Head200("Content-Length: 18446744073709551649\r\n"), Reply, false},
    {"notAStatusLine", Head("XYZZY 2OO Garbage\r\nContent-Length: 5\r\n"), Reply, false},
    {"otherVersion", Head("HTTP/2 200 OK\r\nContent-Length: 33\r\n"), Reply, false},
    {"fourDigitStatus", Head("HTTP/1.1 2000 OK\r\nContent-Length: 33\r\n"), Reply, false},
    {"statusWithLetters", Head("HTTP/1.1 2OO OK\r\nContent-Length: 33\r\n"), Reply, false},
    {"noSpaceAfterStatus", Head("HTTP/1.1 200OK\r\nContent-Length: 33\r\n"), Reply, false},
    {"emptyHead", "\r\n", Reply, false},
    {"headBeyondItsLimit", Head200("X-Filler: " + std::string(MaxResponseHeadBytes, 'f') + "\r\n"),
     Reply, false},
};

// ReadResponse of a reply with this head and body, on a fresh fake.
bool ReadWithHead(const std::string& head, const std::string& sent, TByteArr& body) {
  // Forgets the calls and replies of the case before; the check for absent InternetReadFile calls
  // depends on it.
  fake::Reset();
  fake::Response response = support::Ok(sent);
  response.head = head;
  fake::Script().responses.push_back(response);
  platform::InetHandle request = OpenRequest(OpenConnection(OpenSession(), "h", 80), "/", 0);
  // EXPECT, because ASSERT cannot be used in a function that returns a value. A failure here shows
  // that a false result did not come from reading the head.
  EXPECT_TRUE(SendRequest(request, "body", StartDeadline()));
  return ReadResponse(request, body, StartDeadline());
}

class WholeHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(WholeHead, DecidesWhetherAndHowFarTheBodyIsRead) {
  const HeadCase& c = GetParam();
  TByteArr body;
  // Fatal on a mismatch, since both branches below rely on ReadResponse having answered as the row
  // says.
  ASSERT_EQ(ReadWithHead(c.head, c.body, body), c.read);
  if (c.read) {
    // Built with the explicit length, so a surplus byte or an embedded zero would show up in the
    // comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.Data()), body.Length()), c.expected);
  } else {
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
    // No read was even tried: the refusal rests on the head alone.
    EXPECT_TRUE(fake::CallsStartingWith("InternetReadFile").empty());
  }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Heads, WholeHead, ::testing::ValuesIn(HeadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeHead, ABodyShorterThanItsLengthIsStillCut) {
  TByteArr body;
  // The head is legal, so the body is read; it ends after 33 of 34 bytes, which is reported as a
  // lost connection and not as an invalid response.
  EXPECT_FALSE(ReadWithHead(Head200("Content-Length: 34\r\n"), Reply, body));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_INTERNET_CONNECTION_RESET);
}

}  // namespace
