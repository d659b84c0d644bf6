// Every output buffer of GetModuleInfo, GetModuleHints and
// GetAccountURLAndPostData takes at most its capacity: the text cut to
// capacity - 1 bytes, one zero, and not a byte after it.
#include <string>
#include <tuple>
#include <vector>

#include "CapacityCases.h"
#include "Cp1251.h"
#include "SentinelBuffer.h"
#include "VornLibrary.h"
#include "module/FixedAddresses.h"
#include "module/resources/texts.h"

namespace {

// Cut by the module's text formatter, whatever the buffer.
constexpr size_t kFormattedLimit = 1023;

const std::string kLongLogin(1500, 'L');  // kind 0, post data over the limit

// An export that writes three texts (or two), each into a buffer of its own.
struct TextExport {
  const char* name;
  size_t outputs;
  std::vector<std::string> (*expected)();
  int32_t (*call)(SentinelBuffer* out);
};

const TextExport kExports[] = {
    {"GetModuleInfo", 3,
     [] {
       std::string name = Cp1251(VORN_TEXT_0);
       return std::vector<std::string>{
           name, "{7A06F969-D238-4F16-9F7F-72B180868DE5}",
           WithArgument(Cp1251(VORN_TEXT_1), name)};
     },
     [](SentinelBuffer* out) {
       return Vorn().GetModuleInfo(out[0].Data(), out[0].Capacity(), out[1].Data(),
                                   out[1].Capacity(), out[2].Data(), out[2].Capacity());
     }},
    {"GetModuleHints", 3,
     [] {
       return std::vector<std::string>{
           Cp1251(VORN_TEXT_2), Cp1251(VORN_TEXT_3),
           "https://" VORN_ACCOUNT_HOST "/login/Restore.aspx"};
     },
     [](SentinelBuffer* out) {
       return Vorn().GetModuleHints(out[0].Data(), out[0].Capacity(), out[1].Data(),
                                    out[1].Capacity(), out[2].Data(), out[2].Capacity());
     }},
    {"GetAccountURLAndPostData", 2,
     [] {
       return std::vector<std::string>{
           "https://" VORN_ACCOUNT_HOST "/login/default.aspx",
           "Login=0123456789&Password=pass"};
     },
     [](SentinelBuffer* out) {
       return Vorn().GetAccountURLAndPostData("0123456789", "pass", out[0].Data(),
                                              out[0].Capacity(), out[1].Data(),
                                              out[1].Capacity());
     }},
    {"GetAccountURLAndPostDataLongLogin", 2,
     [] {
       std::string postData = "Login=" + kLongLogin + "&Password=pass&B1=.";
       return std::vector<std::string>{"http://" VORN_BILLING_HOST "/v2/detect.asp",
                                       postData.substr(0, kFormattedLimit)};
     },
     [](SentinelBuffer* out) {
       return Vorn().GetAccountURLAndPostData(kLongLogin.c_str(), "pass",
                                              out[0].Data(), out[0].Capacity(),
                                              out[1].Data(), out[1].Capacity());
     }},
};

using OutputCase = std::tuple<const TextExport*, size_t, CapacityCase>;

std::vector<OutputCase> AllOutputCases() {
  std::vector<OutputCase> cases;
  for (const TextExport& e : kExports)
    for (size_t output = 0; output < e.outputs; ++output)
      for (CapacityCase capacity : kCapacityCases) cases.emplace_back(&e, output, capacity);
  return cases;
}

class OutputBuffer : public VornTextTest,
                     public ::testing::WithParamInterface<OutputCase> {};

// One buffer gets the capacity under test; the others have room to spare
// and must still receive their whole texts.
TEST_P(OutputBuffer, TakesNoMoreThanItsCapacity) {
  const auto [e, tested, capacityCase] = GetParam();
  const std::vector<std::string> expected = e->expected();
  ASSERT_EQ(expected.size(), e->outputs);

  std::vector<SentinelBuffer> out;
  for (size_t i = 0; i < e->outputs; ++i) {
    out.emplace_back(i == tested ? CapacityFor(capacityCase, expected[i].size())
                                 : kAssumedCapacity);
  }
  EXPECT_EQ(e->call(out.data()), VORN_TRUE);
  for (size_t i = 0; i < e->outputs; ++i) {
    EXPECT_TRUE(out[i].Holds(expected[i])) << e->name << " output " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exports, OutputBuffer, ::testing::ValuesIn(AllOutputCases()),
    [](const ::testing::TestParamInfo<OutputCase>& info) {
      return std::string(std::get<0>(info.param)->name) + "_" +
             std::to_string(std::get<1>(info.param) + 1) + "_" +
             CapacityName(std::get<2>(info.param));
    });

}  // namespace
