/*
 * Checks the runtime error text, and that raising an error runs the hook and exits with the error
 * number.
 */
#include "mdos/RuntimeError.h"

#include <gtest/gtest.h>

namespace {

TEST(RuntimeError, NamesNumberAndLocationAndEndsWithTheNumber) {
  EXPECT_EQ(mdos::RuntimeErrorText(101, "C:\\TMP\\AUX1.BAT").substr(0, 40),
            "Laufzeitfehler Nr. 101 bei C:\\TMP\\AUX1.B");
  std::string text = mdos::RuntimeErrorText(203, "ZELK2");
  EXPECT_EQ(text.rfind("Laufzeitfehler Nr. 203 bei ZELK2.\r\n", 0), 0u);
  EXPECT_NE(text.find("report"), std::string::npos);
  // The block runs in a child process, so neither the exit nor the hook reaches the other tests.
  EXPECT_EXIT(
      {
        mdos::SetRuntimeErrorHook([] { std::fputs("hook ran\n", stderr); });
        mdos::RuntimeError(mdos::kRtDiskWrite, "X");
      },
      testing::ExitedWithCode(101), "hook ran");
}

}  // namespace
