/*
 * Checks that Dos_CreatePrivate leaves a file with host mode 0600 and nothing but the new bytes in
 * it, whether or not the name existed before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <span>

#include "machine/dos/Dos.h"
#include "machine/TestMachine.h"

namespace {

unsigned HostMode(const std::string& path) {
  struct stat st {};
  // Lies outside the 0777 mask, so a failed stat can't pass for a real mode.
  if (::stat(path.c_str(), &st) != 0) return 0xFFFF;
  return st.st_mode & 0777;
}

TEST(DosPrivate, CreatesOrReplacesOwnerOnlyFiles) {
  machine::TTestMachine m;
  // Longer than the three bytes written later, so a tail left behind would show in the size.
  ASSERT_TRUE(m.WriteFile('C', "tmp/aux1.bat", "old content that is longer"));
  ::chmod((m.Drive('C') + "/tmp/aux1.bat").c_str(), 0644);

  for (const char* name : {"C:\\TMP\\AUX1.BAT", "C:\\TMP\\AUX2.BAT"}) {
    std::uint16_t h = 0;
    ASSERT_EQ(machine::Dos_CreatePrivate(name, h), 0) << name;
    const std::array<std::uint8_t, 3> data{'N', 'E', 'W'};
    std::size_t written = 0;
    EXPECT_EQ(machine::Dos_Write(h, std::span<const std::uint8_t>(data), written), 0);
    EXPECT_EQ(machine::Dos_Close(h), 0);
    std::string host;
    ASSERT_EQ(machine::Dos_HostPath(name, host), 0);
    EXPECT_EQ(HostMode(host), 0600u) << name;
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);  // the old content is gone
  }
  std::uint16_t h = 0;
  // A missing parent directory is DOS error 3, path not found.
  EXPECT_EQ(machine::Dos_CreatePrivate("C:\\NODIR\\AUX1.BAT", h), 3);
}

}  // namespace
