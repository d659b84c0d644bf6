// GetAccountURLAndPostData: a 10-character login signs in on the
// personal-account pages, any other on the billing web form; login and
// password go into the form data unchanged.
#include <string>

#include "SentinelBuffer.h"
#include "VornLibrary.h"
#include "module/FixedAddresses.h"

namespace {

constexpr char kCardPage[] = "https://" VORN_ACCOUNT_HOST "/login/default.aspx";
constexpr char kFormPage[] = "http://" VORN_BILLING_HOST "/v2/detect.asp";

struct SignInCase {
  const char* name;
  const char* login;
  const char* password;
  const char* url;
  const char* postData;
};

const SignInCase kCases[] = {
    {"NineCharacters", "123456789", "secret", kFormPage,
     "Login=123456789&Password=secret&B1=."},
    {"TenCharacters", "1234567890", "secret", kCardPage,
     "Login=1234567890&Password=secret"},
    {"ElevenCharacters", "12345678901", "secret", kFormPage,
     "Login=12345678901&Password=secret&B1=."},
    {"EmptyLogin", "", "secret", kFormPage, "Login=&Password=secret&B1=."},
    {"EmptyPassword", "1234567890", "", kCardPage, "Login=1234567890&Password="},
    // Form syntax and format conversions are inserted as they are.
    {"SpecialCharacters", "a&b=c%s", "%d&x=%%", kFormPage,
     "Login=a&b=c%s&Password=%d&x=%%&B1=."},
    {"SpecialCharactersTen", "%s&=%d=&%%", "p=&%", kCardPage,
     "Login=%s&=%d=&%%&Password=p=&%"},
};

class SignIn : public VornTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignIn, GivesThePageForTheLoginsKindAndTheFormData) {
  const SignInCase& c = GetParam();
  SentinelBuffer url, postData;
  EXPECT_EQ(Vorn().GetAccountURLAndPostData(c.login, c.password, url.Data(),
                                            url.Capacity(), postData.Data(),
                                            postData.Capacity()),
            VORN_TRUE);
  EXPECT_TRUE(url.Holds(c.url));
  EXPECT_TRUE(postData.Holds(c.postData));
}

INSTANTIATE_TEST_SUITE_P(Logins, SignIn, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SignInCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
