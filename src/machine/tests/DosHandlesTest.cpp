#include <gtest/gtest.h>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

// Reading each file while a search walks the directory, right after the
// machine was opened: the first open must not end the search.
TEST(DosHandles, OpeningFilesKeepsASearchGoing) {
  machine::TTestMachine m;
  for (const char* name : {"a.bat", "b.bat", "c.bat"}) ASSERT_TRUE(m.WriteFile('C', name, "REM x\r\n"));
  machine::TSearchRec rec;
  int found = 0;
  for (auto rc = machine::Dos_FindFirst("C:\\*.BAT", 0, rec); rc == 0; rc = machine::Dos_FindNext(rec)) {
    ++found;
    std::uint16_t h = 0;
    ASSERT_EQ(machine::Dos_Open(std::string("C:\\") + std::string(rec.Name()), machine::kOpenRead, h), 0);
    EXPECT_EQ(machine::Dos_Close(h), 0);
  }
  EXPECT_EQ(found, 3);
}

}  // namespace
