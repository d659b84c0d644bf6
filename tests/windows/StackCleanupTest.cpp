// Every export removes exactly its own arguments from the stack, as
// stdcall requires: a host pushes 4 bytes per argument and relies on the
// callee to take them all back, no more and no fewer.
#include <string>
#include <vector>

#include "StdcallProbe.h"
#include "VornLibrary.h"

namespace {

uint32_t Arg(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Storage that the arguments point into, large enough for any output.
struct Scratch {
  char text[4][1024] = {};
  double amounts[4] = {};
  int32_t days[2] = {};
  const char login[10] = "123456789";
  const char password[9] = "password";
};

struct StackCase {
  const char* name;
  // One valid argument list for the export, as many entries as it takes.
  std::vector<uint32_t> (*arguments)(Scratch& s);
};

const StackCase kCases[] = {
    {"GetModuleIcon", [](Scratch&) { return std::vector<uint32_t>{}; }},
    {"GetModuleMenu", [](Scratch&) { return std::vector<uint32_t>{}; }},
    {"ProcessContextMenuCommand",
     [](Scratch&) { return std::vector<uint32_t>{0, 0, 0, 0}; }},  // opens nothing
    {"GetModuleInfo",
     [](Scratch& s) {
       return std::vector<uint32_t>{Arg(s.text[0]), 1024, Arg(s.text[1]), 1024,
                                    Arg(s.text[2]), 1024};
     }},
    {"GetModuleHints",
     [](Scratch& s) {
       return std::vector<uint32_t>{Arg(s.text[0]), 1024, Arg(s.text[1]), 1024,
                                    Arg(s.text[2]), 1024};
     }},
    {"GetAccountState",
     [](Scratch& s) {
       return std::vector<uint32_t>{
           Arg(s.login),      Arg(s.password),    Arg(&s.amounts[0]),
           Arg(&s.amounts[1]), Arg(&s.amounts[2]), Arg(&s.amounts[3]),
           Arg(s.text[0]),    1024,               Arg(&s.days[0]),
           Arg(&s.days[1]),   Arg(s.text[1]),     1024,
           0};
     }},
    {"GetAccountURLAndPostData",
     [](Scratch& s) {
       return std::vector<uint32_t>{Arg(s.login), Arg(s.password), Arg(s.text[0]),
                                    1024,         Arg(s.text[1]),  1024};
     }},
    {"InitModule", [](Scratch&) { return std::vector<uint32_t>{0}; }},
    {"UnloadModule", [](Scratch&) { return std::vector<uint32_t>{}; }},
};

class StackCleanup : public VornTest,
                     public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackCleanup, CalleeRemovesFourBytesPerArgument) {
  Scratch scratch;
  std::vector<uint32_t> arguments = GetParam().arguments(scratch);
  ProbeResult probe =
      CallAndMeasureStack(VornExportAddress(GetParam().name), arguments);
  EXPECT_EQ(probe.bytesPopped, 4 * arguments.size())
      << GetParam().name << " takes " << probe.bytesPopped / 4.0
      << " arguments, not " << arguments.size();

  // The handles are the caller's to destroy.
  const std::string name = GetParam().name;
  if (name == "GetModuleIcon") DestroyIcon(reinterpret_cast<HICON>(probe.result));
  if (name == "GetModuleMenu") DestroyMenu(reinterpret_cast<HMENU>(probe.result));
}

INSTANTIATE_TEST_SUITE_P(Exports, StackCleanup, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
