// Reading whole responses and turning them into text.
#include <gtest/gtest.h>

#include "http/HttpExchange.h"
#include "platform/fake/FakePlatform.h"

namespace {

// An open request on which one response has been sent.
platform::InetHandle SentRequest(const fake::Response& response) {
  fake::Reset();
  fake::Script().responses.push_back(response);
  platform::InetHandle session = OpenSession();
  platform::InetHandle connection = OpenConnection(session, "h", 80);
  platform::InetHandle request = OpenRequest(connection, "/", 0);
  EXPECT_TRUE(SendRequest(request, "body"));
  return request;
}

std::string Bytes(const TByteArr& array) {
  return std::string(reinterpret_cast<const char*>(array.Data()), array.Length());
}

TEST(ReadResponse, ReadsALongBodyInPiecesOfTheFirstAvailableCount) {
  fake::Response response;
  response.body = std::string(35, 'a') + "end";
  response.firstAvailable = 10;
  platform::InetHandle request = SentRequest(response);
  TByteArr body;
  EXPECT_TRUE(ReadResponse(request, body));
  EXPECT_EQ(Bytes(body), response.body);
  const auto reads = fake::CallsStartingWith("InternetReadFile");
  ASSERT_EQ(reads.size(), 5u);  // 10 + 10 + 10 + 8, then the end
  for (const std::string& read : reads)
    EXPECT_NE(read.find("(request3, 10)"), std::string::npos) << read;
}

TEST(ReadResponse, AFailedReadKeepsTheBytesBeforeIt) {
  fake::Response response;
  response.body = "0123456789abcdef";
  response.firstAvailable = 4;
  response.failReadAt = 2;
  platform::InetHandle request = SentRequest(response);
  TByteArr body;
  EXPECT_TRUE(ReadResponse(request, body));
  EXPECT_EQ(Bytes(body), "01234567");
}

TEST(ReadResponse, StatusOtherThan200ReadsNothing) {
  fake::Response response;
  response.status = 404;
  response.body = "not found";
  platform::InetHandle request = SentRequest(response);
  TByteArr body;
  EXPECT_FALSE(ReadResponse(request, body));
  EXPECT_EQ(body.Length(), 0u);
  EXPECT_TRUE(fake::CallsStartingWith("InternetQueryDataAvailable").empty());
  EXPECT_TRUE(fake::CallsStartingWith("InternetReadFile").empty());
}

TEST(AddRequestHeaders, AnEmptyBodyAnnouncesAndSendsZeroBytes) {
  fake::Reset();
  fake::Script().responses.push_back(fake::Response());
  platform::InetHandle connection = OpenConnection(OpenSession(), "h", 80);
  platform::InetHandle request = OpenRequest(connection, "/", 0);
  AddRequestHeaders(request, "h", "", FormContentType, HeaderModeAdd);
  SendRequest(request, "");
  ASSERT_EQ(fake::Sent().size(), 1u);
  EXPECT_EQ(fake::Sent()[0].headers.back(), "Content-Length: 0");
  EXPECT_EQ(fake::Sent()[0].body, "");
  EXPECT_FALSE(fake::CallsStartingWith("HttpSendRequestA(request3, null, 0, body, 0)").empty());
}

struct TextCase {
  const char* name;
  std::string body;
  std::string text;  // in code page 1251
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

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
}

INSTANTIATE_TEST_SUITE_P(Bodies, ResponseText, ::testing::ValuesIn(TextCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
