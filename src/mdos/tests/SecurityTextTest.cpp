/*
 * Checks the reading of user-file text and the texts built from its result, all on data in memory.
 * Line builds entries in fixed columns, and ParseUserFile turns them into a fault or into names
 * kept in a TOsState. The owner and user-line texts then draw on that same state. The own group
 * and user must therefore be set before parsing, because they decide which entry is compared with,
 * or copied to, the environment names.
 */
#include <gtest/gtest.h>

#include "mdos/Security.h"

namespace mdos {
namespace {

// A user-file line: group and user digits, a blank, names padded to 13.
std::string Line(const std::string& digits, const std::string& user, const std::string& group) {
  // resize also cuts names longer than 13, so with four digits the user name starts at offset 5
  // and the group name at offset 18.
  std::string u = user;
  u.resize(13, ' ');
  std::string g = group;
  g.resize(13, ' ');
  return digits + " " + u + g;
}

TEST(HexValue, UpperCaseHexDigitsOnly) {
  const struct {
    const char* text;
    bool ok;
    std::uint16_t value;
  } cases[] = {
      {"", true, 0}, {"00", true, 0}, {"0A", true, 10}, {"3F", true, 63},
      {"FF", true, 255}, {"10", true, 16}, {"0a", false, 0}, {"0G", false, 0},
      {" 1", false, 0}, {"1-", false, 0},
  };
  for (const auto& c : cases) {
    // A start value that no case expects, so a call that reports success without storing a result
    // is noticed. After a refusal the value is not checked.
    std::uint16_t v = 999;
    EXPECT_EQ(HexValue(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// Each group of three letters comes from four bits, lowest first: 8 denies r, 4 denies w and 1
// denies d. In 0x0DD0 the lowest digit 0 gives rwd, and each D, 8+4+1, gives ---. The top four
// bits show nothing.
TEST(RightsText, DashPerDeniedRight) {
  const struct {
    std::uint16_t w;
    const char* text;
  } cases[] = {
      {0x0000, " rwd rwd rwd"}, {0x0DD0, " rwd --- ---"}, {0x0001, " rw- rwd rwd"},
      {0x0002, " rwd rwd rwd"},  // bit 1 is not shown
      {0x0008, " -wd rwd rwd"}, {0x0040, " rwd r-d rwd"}, {0x0F00, " rwd rwd ---"},
      {0xFFFF, " --- --- ---"},
  };
  for (const auto& c : cases) EXPECT_EQ(RightsText(c.w), c.text) << std::hex << c.w;
}

// One user file as lines without their ends, the two environment names, and the expected fault;
// exit code 0 with empty output means the file was accepted.
struct TParseCase {
  const char* title;
  std::vector<std::string> lines;
  const char* envUser;
  const char* envGroup;
  int exitCode;
  const char* output;
};

// The digits are hex, so "1040" is group 16 and user 64, each one past its limit. A duplicate is
// reported with the names of the entry read first, ANNA and not OTTO. Names are compared with
// case, so "clerk" does not match CLERK.
TEST(ParseUserFile, FaultsAndTheirMessages) {
  const TParseCase cases[] = {
      {"good file", {"header", Line("0005", "CLERK", "SALES"), Line("0100", "BOSS", "ADMIN")}, "", "", 0, ""},
      {"lower-case digit", {"header", Line("000a", "CLERK", "SALES")}, "", "", 56, "Error in USER.INF\r\n"},
      {"group 16",
       {"header", Line("1040", "X", "Y")},
       "",
       "",
       55,
       "Error reading InfFile. Max Group=15, Max User=63\r\nGroup=16  User=64\r\n"
       "Write to programmer if your demand is higher.\r\n"},
      {"user 64",
       {"header", Line("0040", "X", "Y")},
       "",
       "",
       55,
       "Error reading InfFile. Max Group=15, Max User=63\r\nGroup=0  User=64\r\n"
       "Write to programmer if your demand is higher.\r\n"},
      {"duplicate pair",
       {"header", Line("0203", "ANNA", "TEAM"), Line("0203", "OTTO", "TEAM")},
       "",
       "",
       54,
       "Error: duplicate Group/User Group:2 User:3\r\nANNA         TEAM         \r\n"},
      {"user name differs",
       {"header", Line("0005", "CLERK", "SALES")},
       "clerk",
       "",
       214,
       "Environment Error:\r\nSET USERNAME=\"clerk\"   correct:\"CLERK\"\r\n"},
      {"group name differs",
       {"header", Line("0005", "CLERK", "SALES")},
       "CLERK",
       "OTHERS",
       215,
       "Environment Error:\r\nSET GROUPNAME=\"OTHERS\"  correct:\"SALES\"\r\n"},
      {"header is never read", {"zz not a user line", Line("0005", "CLERK", "SALES")}, "", "", 0, ""},
      {"other users' names are not checked", {"h", Line("0105", "OTTO", "X")}, "CLERK", "SALES", 0, ""},
      {"blank lines describe nobody", {"h", "", Line("0000", "SUPER", "ROOT"), "   ", ""}, "", "", 0, ""},
  };
  for (const auto& c : cases) {
    TOsState os;
    // The own pair is 0/5, so only "0005" lines are held against the environment names; "0105" has
    // the same user number in another group and is passed over.
    os.GroupNo = 0;
    os.UserNo = 5;
    os.EnvUserName = c.envUser;
    os.EnvGroupName = c.envGroup;
    std::string text;
    for (const auto& l : c.lines) text += l + "\r\n";
    TFault f = ParseUserFile(text, os);
    EXPECT_EQ(f.exitCode, c.exitCode) << c.title;
    EXPECT_EQ(f.output, c.output) << c.title;
  }
}

TEST(ParseUserFile, FillsEmptyEnvironmentNamesAndTheTable) {
  TOsState os;
  os.GroupNo = 0;
  os.UserNo = 5;
  // Bare line feeds end these lines, and the last has no end at all. An entry is 4 + 1 + 13 + 13 =
  // 31 characters, so the text after SALES and its blanks lies beyond the columns read. "0F3F" is
  // 15/63, the highest pair accepted.
  std::string text = "header\n" + Line("0005", "CLERK", "SALES") + "trailing text ignored\n" + Line("0F3F", "LAST", "G15");
  ASSERT_FALSE(ParseUserFile(text, os));
  EXPECT_EQ(os.EnvUserName, "CLERK");
  EXPECT_EQ(os.EnvGroupName, "SALES");
  ASSERT_NE(os.UserNames.Find(0, 5), nullptr);
  // The table keeps both names in their padded columns, 26 characters in all, while the
  // environment names above have lost their blanks.
  EXPECT_EQ(*os.UserNames.Find(0, 5), "CLERK        SALES        ");
  ASSERT_NE(os.UserNames.Find(15, 63), nullptr);
  EXPECT_EQ(*os.UserNames.Find(15, 63), "LAST         G15          ");
  EXPECT_EQ(os.UserNames.Find(0, 6), nullptr);
}

TEST(ParseUserFile, FileWithoutFinalLineEndAndCtrlZ) {
  TOsState os;
  os.GroupNo = 1;
  os.UserNo = 2;
  // "\x1A" stands in a literal of its own because a hex escape takes in every hex digit that
  // follows, and the zeros and the 2 would become part of it.
  ASSERT_FALSE(ParseUserFile("h\r\n" + Line("0102", "ME", "US") + "\x1A" + "0002 garbage", os));
  EXPECT_EQ(os.EnvUserName, "ME");
  EXPECT_EQ(os.UserNames.Find(0, 2), nullptr);
}

// Holds a parsed state in which the own user is CLERK, with one user of another group and user 0
// of group 0 beside it.
class OwnerTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os.GroupNo = 0;
    os.UserNo = 5;
    std::string text = "h\n" + Line("0005", "CLERK", "SALES") + "\n" + Line("0102", "OTTO", "PRINT SHOP") + "\n" +
                       Line("0000", "SUPER", "ROOT");
    ASSERT_FALSE(ParseUserFile(text, os));
  }
  TOsState os;
};

// Records list user, group, rights and password. The arrow appears only for an own file whose
// password equals the global one; OTTO's file has equal passwords and shows none. User 0 of group
// 0 gets \xC4 where OTTO gets \x04. The empty record gives no text although 0/0 is a known pair,
// so it must stay distinct from {0, 0, 0, 0}.
TEST_F(OwnerTextTest, Cases) {
  const struct {
    const char* title;
    TSecurityRecord sec;
    std::uint16_t globalPassword;
    const char* text;
  } cases[] = {
      {"own file, no password", {5, 0, 0x0000, 0}, 0, ""},
      {"own file with own global password", {5, 0, 0x0040, 0x1234}, 0x1234, "*Passw\x18 rwd r-d rwd"},
      {"own file, other password", {5, 0, 0x0000, 0x1234}, 0x9999, "*Passw rwd rwd rwd"},
      {"other known user", {2, 1, 0x0DD0, 0}, 0, "\x04Owner=OTTO PRINT SHOP rwd --- ---"},
      {"other user with password", {2, 1, 0, 7}, 7, "\x04Owner=OTTO PRINT SHOP *Passw rwd rwd rwd"},
      {"user 0 of group 0", {0, 0, 0, 0}, 0, "\xC4Owner=SUPER ROOT rwd rwd rwd"},
      {"unknown pair, no password", {9, 3, 0, 0}, 0, ""},
      {"unknown pair with password", {9, 3, 0, 5}, 0, "*Passw rwd rwd rwd"},
      {"no security record", {}, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnerTextOf(c.sec, os, c.globalPassword), c.text) << c.title;
}

TEST_F(OwnerTextTest, UserLineOnlyWithSecurity) {
  os.DefaultRights = 0x0DD0;
  EXPECT_EQ(UserLineText(os), "CLERK  SALES  /F= rwd --- ---");
  // Losing the group alone is enough to empty the line; the user number is still 5.
  os.GroupNo = kNoSecurity;
  EXPECT_EQ(UserLineText(os), "");
}

TEST(SecurityOfEntry, NameComparisonRules) {
  // Builds a 32-byte entry: the name padded with blanks to eight, then words with the low byte
  // first, so 0x34, 0x12 is password 0x1234 and 0xD0, 0x0D is rights 0x0DD0. User 7 and group 2
  // take one byte each.
  auto entry = [](std::string name8) {
    std::vector<std::uint8_t> e(32, 0);
    for (std::size_t i = 0; i < 8; ++i) e[i] = static_cast<std::uint8_t>(i < name8.size() ? name8[i] : ' ');
    e[0x0E] = 0x34;
    e[0x0F] = 0x12;
    e[0x12] = 7;
    e[0x13] = 2;
    e[0x14] = 0xD0;
    e[0x15] = 0x0D;
    return e;
  };
  const TSecurityRecord found{7, 2, 0x0DD0, 0x1234};
  const TSecurityRecord none{};
  // The stored name, up to its first blank, must begin the file's name: REP fits REPORT, but
  // REPORTS and AB are longer than the names they meet and give an empty record.
  const struct {
    const char* stored;
    const char* name;
    TSecurityRecord want;
  } cases[] = {
      {"REPORT", "REPORT.TXT", found}, {"REPORTS", "REPORT.TXT", none}, {"ABCDEFGH", "ABCDEFGH.TXT", found},
      {"OTHER", "REPORT.TXT", none},   {"REP", "REPORT.TXT", found},     {"AB", "A.TXT", none},
  };
  for (const auto& c : cases) EXPECT_EQ(SecurityOfEntry(entry(c.stored), c.name), c.want) << c.stored << " " << c.name;
}

}  // namespace
}  // namespace mdos

namespace mdos {
namespace {

TEST(OwnerText, AnotherUsersFileShowsTheNamesWithSingleBlanks) {
  TOsState os;
  os.GroupNo = 1;
  os.UserNo = 2;
  ASSERT_FALSE(ParseUserFile("h\r\n" + Line("0005", "CLERK", "SALES") + "\r\n" + Line("0102", "ME", "US"), os));
  // The record is user 5 of group 0 while the program runs as 1/2, so the owner is shown, with the
  // padding between CLERK and SALES reduced to one blank.
  EXPECT_EQ(OwnerTextOf({5, 0, 0x0DD0, 0}, os, 0), "\x04Owner=CLERK SALES rwd --- ---");
}

}  // namespace
}  // namespace mdos
