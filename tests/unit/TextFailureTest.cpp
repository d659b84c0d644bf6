// A text that lacks bytes because memory ran out is marked, and the mark
// travels to everything made from it, so that a check can refuse it.
#include <gtest/gtest.h>

#include <stdint.h>

#include "text/SoapEnvelope.h"
#include "text/StringHelpers.h"
#include "text/Text.h"
#include "text/XmlText.h"

namespace {

// A text whose last append could not be made: an append longer than any
// memory fails as a failed allocation does, without touching the bytes.
Text FailedText(const char* start) {
  Text text(start);
  text.Append(start, SIZE_MAX - 1);
  return text;
}

TEST(TextFailure, AFailedAppendKeepsTheTextAndMarksIt) {
  const Text text = FailedText("<a>1</a>");
  EXPECT_TRUE(text.Failed());
  EXPECT_EQ(std::string(text.CStr()), "<a>1</a>");
  EXPECT_FALSE(Text("<a>1</a>").Failed());
}

TEST(TextFailure, TheMarkTravelsToWhatIsMadeOfTheText) {
  const Text failed = FailedText("<a>1</a><b>x</b>");
  Text copy(failed);
  Text assigned;
  assigned = failed;
  Text appended("x");
  appended.Append(failed);
  EXPECT_TRUE(copy.Failed());
  EXPECT_TRUE(assigned.Failed());
  EXPECT_TRUE(appended.Failed());
  EXPECT_TRUE(failed.Substring(0, 3).Failed());
  EXPECT_TRUE(GetTagValue(failed, "a").Failed());
  EXPECT_TRUE(GetTagValue(failed, "missing").Failed());  // might have been cut off
  EXPECT_TRUE(TrimText(failed).Failed());
  EXPECT_TRUE(ReplaceAll(failed, "a", "b").Failed());
  EXPECT_TRUE(ReplaceAll("a", "a", failed).Failed());
  EXPECT_TRUE(FormatText("%s", {failed}).Failed());
  EXPECT_TRUE(DecodeXmlText(failed).Failed());
  EXPECT_TRUE(BuildSoapRequest("Logoff", "ns", {"sessionID"}, {failed}).Failed());
}

TEST(TextFailure, WholeTextsStayUnmarkedAndClearMakesAWholeText) {
  const Text whole("<a>1</a>");
  EXPECT_FALSE(GetTagValue(whole, "a").Failed());
  EXPECT_FALSE(GetTagValue(whole, "missing").Failed());
  EXPECT_FALSE(ReplaceAll(whole, "a", "b").Failed());
  EXPECT_FALSE(BuildSoapRequest("Logoff", "ns", {"sessionID"}, {whole}).Failed());
  Text cleared = FailedText("x");
  cleared.Clear();
  EXPECT_FALSE(cleared.Failed());
}

}  // namespace
