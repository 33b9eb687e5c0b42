// Name rules of the DOS services: 8.3 form, wildcards, aliases, path
// expansion and the packed date and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "machine/DosError.h"
#include "machine/dos/DosNames.h"

using namespace machine;

namespace {

struct TWildCase {
  const char* pattern;
  const char* name;
  bool match;
};

class WildMatchTest : public ::testing::TestWithParam<TWildCase> {};

// Name and extension are compared separately, each as if padded with blanks to 8 and 3 characters.
TEST_P(WildMatchTest, MatchesLikeDos) {
  const auto& c = GetParam();
  EXPECT_EQ(WildMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WildMatchTest,
    ::testing::Values(
        TWildCase{"*.T?T", "README.TXT", true}, TWildCase{"*.T?T", "A.TAT", true},
        TWildCase{"*.T?T", "A.TX", false},      // "?" matches the padding, the last T does not
        TWildCase{"*.T?T", "A.T", false}, TWildCase{"*.T?T", "TXT", false},
        TWildCase{"A*.*", "ABC.DEF", true}, TWildCase{"A*.*", "A", true}, TWildCase{"A*.*", "BA.X", false},
        TWildCase{"*.", "MAKEFILE", true}, TWildCase{"*.", "MAKE.BAT", false},  // names without extension
        TWildCase{"*", "MAKEFILE", true}, TWildCase{"*", "MAKE.BAT", false},
        TWildCase{"????????.???", "ABCDEFGH.IJK", true}, TWildCase{"????????.???", "A", true},
        TWildCase{"????????.???", "A.B", true}, TWildCase{"???.*", "ABCD.X", false},
        TWildCase{"*.*", "NOEXT", true}, TWildCase{"*.*", "..", true},
        TWildCase{"*.H  ", "STDIO.H", true}, TWildCase{"*.H  ", "STDIO.HPP", false},  // trailing blanks pad
        TWildCase{"*.   ", "NOEXT", true}, TWildCase{"*.   ", "NOEXT.C", false},
        TWildCase{"readme.txt", "README.TXT", true},                                // case-insensitive
        TWildCase{"AB*CD.TXT", "ABXYZ.TXT", true},                                  // "*" ends the part
        TWildCase{"WORD.BAT", "WORD.BAK", false}, TWildCase{"W?RD.BAT", "WARD.BAT", true}));

// The result is 11 characters without the dot: 8 for the name, 3 for the extension. A star becomes
// question marks up to the end of its part, and longer parts are cut, so LONGNAMES.EXTRA gives
// LONGNAME and EXT. The entry ".." is not split at its dots.
TEST(DosNames, FcbFormPadsAndExpandsStars) {
  const std::pair<const char*, const char*> cases[] = {
      {"A.B", "A       B  "},   {"*.*", "???????????"}, {"AB*.C*", "AB??????C??"},
      {"..", "..         "},   {"LONGNAMES.EXTRA", "LONGNAMEEXT"}, {"x.t?t", "X       T?T"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(ToFcbForm(in), want) << in;
}

// Lower case and code page letters such as 8E are accepted, but a trailing dot, a second dot, a
// leading dot and an empty name are not.
TEST(DosNames, Dos83Rule) {
  const std::pair<const char*, bool> cases[] = {
      {"README.TXT", true}, {"readme.txt", true}, {"A", true},          {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI", false}, {"A.BCDE", false},    {"A.B.C", false},     {".PROFILE", false},
      {"A B.TXT", false},   {"A+B", false},       {"ABC.", false},      {"", false},
      {"\x8E" "BC.TXT", true}, {"A;B", false},
  };
  for (auto [in, want] : cases) EXPECT_EQ(IsDos83(in), want) << in;
}

// The accented letters have no common distance between cases (84 to 8E is 10, 94 to 99 is 5, 81 to
// 9A is 25), so the ASCII step of 32 does not work for them.
TEST(DosNames, UpperCaseKnowsCodePageLetters) {
  EXPECT_EQ(DosUpperText("abc\x84\x94\x81"), "ABC\x8E\x99\x9A");
  EXPECT_EQ(DosLowerText("ABC\x8E\x99\x9A"), "abc\x84\x94\x81");
  EXPECT_EQ(DosUpperText("1-_~"), "1-_~");
}

// The two flags of an entry are executable and directory, in this order.
std::vector<std::string> Names(std::initializer_list<THostEntry> e) { return AssignDosNames(std::vector<THostEntry>(e)); }

// An alias keeps up to six characters of the name without blanks, then "~" and a number, and three
// characters of the extension. Only the last dot starts an extension, so archive.tar.gz ends in
// GZ; the leading dot of .bashrc is dropped. Results stay at the index of their entry, whatever
// order the numbers were given in.
TEST(DosNames, AliasTable) {
  // host entries -> DOS names, in the order given
  auto n = Names({{"readme.txt", false, false},
                  {"Long File Name.text", false, false},
                  {"longfilexyz.text", false, false},
                  {"zelk2", true, false},
                  {"notes", false, false},
                  {"archive.tar.gz", false, false},
                  {".bashrc", false, false},
                  {"src", false, true},
                  {"m\xC3\xBC" "ll.txt", false, false}});  // UTF-8 u-umlaut
  EXPECT_EQ(n[0], "README.TXT");
  EXPECT_EQ(n[1], "LONGFI~1.TEX");  // "L" sorts before "l"
  EXPECT_EQ(n[2], "LONGFI~2.TEX");
  EXPECT_EQ(n[3], "ZELK2.EXE");     // extensionless executable
  EXPECT_EQ(n[4], "NOTES");         // not executable: as it is
  EXPECT_EQ(n[5], "ARCHIV~1.GZ");
  EXPECT_EQ(n[6], "BASHRC~1");
  EXPECT_EQ(n[7], "SRC");
  EXPECT_EQ(n[8], "M\x9ALL.TXT");   // code page 437 upper-case u-umlaut
}

// Upper case sorts before lower case (R is 52 hex, r is 72), so README.TXT wins the plain name
// although it is listed second.
TEST(DosNames, CaseTwinsAndTakenAliasesStayDistinct) {
  auto n = Names({{"readme.txt", false, false}, {"README.TXT", false, false}, {"LONGNA~1.TXT", false, false},
                  {"longname-one.txt", false, false}});
  EXPECT_EQ(n[1], "README.TXT");  // first in host order keeps the plain name
  EXPECT_EQ(n[0], "README~1.TXT");
  EXPECT_EQ(n[2], "LONGNA~1.TXT");  // a real name is never taken by an alias
  EXPECT_EQ(n[3], "LONGNA~2.TXT");
}

TEST(DosNames, AliasesAreStableAndUniqueInBigDirectories) {
  std::vector<THostEntry> many;
  // All names begin alike and one digit after "REPORT~" cannot tell 3000 files apart, so the
  // aliases must find more room and still fit the 8.3 form.
  for (int i = 0; i < 3000; ++i) many.push_back({"report-of-month-" + std::to_string(i) + ".text", false, false});
  auto a = AssignDosNames(many);
  std::set<std::string> uniq(a.begin(), a.end());
  EXPECT_EQ(uniq.size(), many.size());
  for (const auto& s : a) EXPECT_TRUE(IsDos83(s)) << s;
  // The same directory listed in another order gives the same names.
  std::vector<THostEntry> rev(many.rbegin(), many.rend());
  auto b = AssignDosNames(rev);
  // Turning the result round again puts each name back at the index its file has in the first
  // list.
  std::reverse(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

// curDirC is the current directory of C: only; the test gives the other drives the root. The field
// full counts only when rc is kErrNone.
struct TExpandCase {
  const char* path;
  char curDrive;
  const char* curDirC;
  std::uint16_t rc;
  const char* full;
};

// In \WORK\SUB, "..\X" drops SUB and gives C:\WORK\X. Going above the root is an error and does
// not stop at the root. A trailing backslash is removed except from the root itself, and "C:"
// alone means that drive's current directory.
TEST(DosNames, PathExpansionTable) {
  const TExpandCase cases[] = {
      {"FILE.TXT", 'C', "\\", kErrNone, "C:\\FILE.TXT"},
      {"file.txt", 'C', "\\WORK", kErrNone, "C:\\WORK\\FILE.TXT"},
      {"..\\X", 'C', "\\WORK\\SUB", kErrNone, "C:\\WORK\\X"},
      {".\\X\\.\\Y", 'C', "\\WORK", kErrNone, "C:\\WORK\\X\\Y"},
      {"\\A\\B\\..\\C", 'C', "\\WORK", kErrNone, "C:\\A\\C"},
      {"D:NAME", 'C', "\\WORK", kErrNone, "D:\\NAME"},  // D: has its own current directory (root here)
      {"c:/unix/style", 'D', "\\", kErrNone, "C:\\UNIX\\STYLE"},
      {"C:\\", 'D', "\\", kErrNone, "C:\\"},
      {"C:", 'D', "\\WORK", kErrNone, "C:\\WORK"},
      {"C:\\DIR\\", 'C', "\\", kErrNone, "C:\\DIR"},
      {"..", 'C', "\\", kErrPathNotFound, ""},
      {"\\A\\\\B", 'C', "\\", kErrPathNotFound, ""},
      {"...", 'C', "\\", kErrPathNotFound, ""},
      {"1:\\X", 'C', "\\", kErrInvalidDrive, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    std::uint16_t rc = ExpandDosPath(c.path, c.curDrive, [&](char d) { return d == 'C' ? c.curDirC : "\\"; }, out);
    EXPECT_EQ(rc, c.rc) << c.path;
    if (rc == kErrNone) {
      EXPECT_EQ(out, c.full) << c.path;
    }
  }
}

TEST(DosNames, SplitPathAndPassword) {
  TDosPath p = SplitDosPath("C:\\DIR\\SUB\\*.BAT");
  EXPECT_EQ(p.drive, 'C');
  EXPECT_EQ(p.dir, "\\DIR\\SUB");
  EXPECT_EQ(p.name, "*.BAT");
  p = SplitDosPath("\\X");
  // A file in the root keeps "\" as its directory, so the result is not empty.
  EXPECT_EQ(p.dir, "\\");
  EXPECT_EQ(p.name, "X");
  std::string name, pw;
  // Only the first semicolon separates; later ones belong to the password.
  SplitPassword("SECRET.TXT;open;sesame", name, pw);
  EXPECT_EQ(name, "SECRET.TXT");
  EXPECT_EQ(pw, "open;sesame");
  SplitPassword("PLAIN", name, pw);
  // The password of the call before must not remain in the output string.
  EXPECT_EQ(pw, "");
}

// A date holds the years since 1980 from bit 9, the month from bit 5 and the day below; a time
// holds hours from bit 11, minutes from bit 5 and seconds halved. 1 January 1980 is (1 << 5) | 1 =
// 0x21, and 2107 is 1980 + 127, the last year that fits in seven bits.
TEST(DosNames, DateTimePacking) {
  struct {
    int y, mo, d, h, mi, s;
    std::uint16_t date, time;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
      {2000, 1, 1, 12, 30, 58, static_cast<std::uint16_t>((20 << 9) | (1 << 5) | 1),
       static_cast<std::uint16_t>((12 << 11) | (30 << 5) | 29)},
      {1996, 2, 29, 23, 59, 59, static_cast<std::uint16_t>((16 << 9) | (2 << 5) | 29),
       static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)},  // odd seconds round down
      {2107, 12, 31, 0, 0, 2, static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackDosDate(c.y, c.mo, c.d), c.date) << c.y;
    EXPECT_EQ(PackDosTime(c.h, c.mi, c.s), c.time) << c.y;
    int y, mo, d, h, mi, s;
    UnpackDosDate(c.date, y, mo, d);
    UnpackDosTime(c.time, h, mi, s);
    // Joining the parts into one decimal number, such as 19960229, lets a single comparison cover
    // all three.
    EXPECT_EQ(y * 10000 + mo * 100 + d, c.y * 10000 + c.mo * 100 + c.d);
    // The lowest bit of the seconds is lost in packing, so 59 comes back as 58.
    EXPECT_EQ(h * 10000 + mi * 100 + s, c.h * 10000 + c.mi * 100 + (c.s & ~1));
  }
}

TEST(DosNames, HostTimesPackInLocalTimeAndClampToTheDosRange) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  // tm_mon counts from 0, so 6 is July, the month 7 given to PackDosDate below.
  tm.tm_mon = 6;
  tm.tm_mday = 15;
  tm.tm_hour = 8;
  tm.tm_min = 5;
  tm.tm_sec = 10;
  // With -1, mktime itself works out whether summer time applies, so the test holds in any time
  // zone.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // The date fills the upper 16 bits and the time the lower, so packed values compare in order of
  // time.
  EXPECT_EQ(PackDosDateTime(t), (std::uint32_t(PackDosDate(2024, 7, 15)) << 16) | PackDosTime(8, 5, 10));
  EXPECT_EQ(PackDosDateTime(0), 0x00210000u);  // 1970 is before DOS time began
}

}  // namespace
