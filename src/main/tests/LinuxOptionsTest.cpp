// The Linux options of the menu program against its own parameters.
#include <gtest/gtest.h>

#include "machine/Machine.h"
#include "main/LinuxOptions.h"

using zmain::FindLinuxOption;
using zmain::TLinuxOption;

namespace {

struct TOptionCase {
  std::vector<std::string> args;
  TLinuxOption expected;
};

TEST(LinuxOptions, FoundInOrderUpToAUsageRequest) {
  const TOptionCase cases[] = {
      {{}, TLinuxOption::None},
      {{"--help"}, TLinuxOption::Help},
      {{"--version"}, TLinuxOption::Version},
      {{"--he"}, TLinuxOption::Help},                      // a unique abbreviation
      {{"--vers"}, TLinuxOption::Version},
      {{"DUP", "ocd", "--help"}, TLinuxOption::Help},      // the program's parameters pass by
      {{"--version", "--help"}, TLinuxOption::Version},    // the first one counts
      {{"--bogus", "--help"}, TLinuxOption::Help},         // an unknown word is ignored
      {{"/?", "--help"}, TLinuxOption::None},              // the usage request comes first
      {{"/h", "--version"}, TLinuxOption::None},
      {{"A?B", "--help"}, TLinuxOption::None},
      {{"--help", "/?"}, TLinuxOption::Help},
      {{"--hel?"}, TLinuxOption::None},                    // a "?" is always a usage request
      {{"-?"}, TLinuxOption::None},
      {{"--", "--help"}, TLinuxOption::None},
      {{"-h"}, TLinuxOption::None},                        // no short options
      {{"--HELP"}, TLinuxOption::None},                    // options are case-sensitive
      {{"help"}, TLinuxOption::None},
      {{"--help=x"}, TLinuxOption::None},                  // takes no value
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(FindLinuxOption(c.args), c.expected) << shown;
  }
}

TEST(LinuxOptions, TextsNameTheParametersAndTheVersion) {
  std::string help = zmain::LinuxHelpText();
  for (const char* word : {"Usage: zelk2", "  OCD ", "  DUP ", "?, /H", "84", "mdos --demo", "ZELK2.TXT"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  EXPECT_EQ(help.find('\r'), std::string::npos) << "Linux line ends";
  EXPECT_EQ(zmain::LinuxVersionText(), std::string("zelk2 (ZELK2) ") + ZELK_VERSION + "\nmachine state format " +
                                           std::to_string(machine::kStateFormat) + "\n");
}

}  // namespace
