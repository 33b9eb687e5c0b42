// The pure rules of the file list: order under each sort key, the owner
// filters, the marks, the name helpers and the text-extension patch area.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/FileList.h"

namespace files {
namespace {

// Checks the rules of the file list on entries built in memory, so no directory is read. File and
// Dir make an entry from a few fields, and Sorted puts a copy of a list through CompareEntries and
// hands back the names, so that an expected order can be written as plain strings. The filter,
// mark, name and extension helpers are called directly from tables of inputs and results. The
// collection takes its order from the global SortMode, which therefore has to be set before
// anything is inserted.
TFileEntry File(const char* name, std::int32_t time = 0, std::int32_t size = 0, mdos::TSecurityRecord sec = {}) {
  TFileEntry e;
  e.name = name;
  e.time = time;
  e.size = size;
  e.security = sec;
  e.attr = kAttrArchive;
  return e;
}

// The attribute is replaced, not added to, so the archive bit set by File is gone. Size and
// security keep File's defaults.
TFileEntry Dir(const char* name, std::int32_t time = 0) {
  TFileEntry e = File(name, time);
  e.attr = kAttrDirectory;
  return e;
}

// The list comes in by value, so each mode starts from the caller's order. std::sort is not
// stable; the lists used here have distinct names, which settle every tie.
std::vector<std::string> Sorted(std::vector<TFileEntry> v, std::uint8_t mode) {
  // Only a negative result counts as less. Equal entries must give false both ways round, since
  // std::sort needs a strict ordering.
  std::sort(v.begin(), v.end(),
            [mode](const TFileEntry& a, const TFileEntry& b) { return CompareEntries(a, b, mode) < 0; });
  std::vector<std::string> names;
  for (const auto& e : v) names.push_back(e.name.str());
  return names;
}

TEST(FileOrder, FilesThenDirectoriesThenParentUnderEveryMode) {
  // Times and sizes run against the names. ZOO is older than ALPHA, so directories sorted by date
  // would swap. A.TXT leads by date (1 before 9) and B.TXT by size, so positions 0 and 1 depend on
  // the mode and are not checked.
  std::vector<TFileEntry> v = {Dir(".."), Dir("ZOO", 5), File("B.TXT", 9, 1), Dir("ALPHA", 9), File("A.TXT", 1, 9)};
  for (std::uint8_t mode : {smName, smType, smDate, smSize, smOwner}) {
    auto names = Sorted(v, mode);
    // Stops here on a wrong count, because the lines below index without a check.
    ASSERT_EQ(names.size(), 5u);
    // The mode is a std::uint8_t, which a stream would print as a character.
    EXPECT_EQ(names[2], "ALPHA") << int(mode);  // directories always by name
    EXPECT_EQ(names[3], "ZOO") << int(mode);
    EXPECT_EQ(names[4], "..") << int(mode);
  }
}

TEST(FileOrder, SortKeysWithNameAsTieBreak) {
  // A record starts with the user and then the group. The owner key has the group in its high
  // byte: user 2 of group 1 gives 0x0102 and precedes user 1 of group 2 with 0x0201.
  const mdos::TSecurityRecord u1g2{1, 2, 0, 0};
  const mdos::TSecurityRecord u2g1{2, 1, 0, 0};
  // A.TXT and B.DOC share a time, A.TXT and C.BAK a size, and the owners come in pairs, so dates,
  // sizes and owners all need the name to break a tie.
  std::vector<TFileEntry> v = {
      File("B.DOC", 0x10000000, 300, u1g2), File("A.TXT", 0x10000000, 100, u2g1), File("README", 0x20000000, 200, u2g1),
      File("C.BAK", -5, 100, u1g2),  // a negative packed time sorts first
  };
  const struct {
    std::uint8_t mode;
    std::vector<std::string> order;
  } cases[] = {
      {smName, {"A.TXT", "B.DOC", "C.BAK", "README"}},
      {smType, {"README", "C.BAK", "B.DOC", "A.TXT"}},   // no extension first
      {smDate, {"C.BAK", "A.TXT", "B.DOC", "README"}},   // equal date-time in name order
      {smSize, {"A.TXT", "C.BAK", "README", "B.DOC"}},
      {smOwner, {"A.TXT", "README", "B.DOC", "C.BAK"}},  // key 0x0102 before 0x0201
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(v, c.mode), c.order) << int(c.mode);
}

TEST(FileOrder, NamesCompareByCodeAndEqualEntriesAreNotKeptTwice) {
  // Where char is signed, 0x80 is negative and would come before Z. The order goes by the unsigned
  // code, 0x5A before 0x80.
  EXPECT_LT(CompareEntries(File("Z.TXT"), File("\x80.TXT"), smName), 0);
  // Different times still compare equal here: under smName the time is no tie-break.
  EXPECT_EQ(CompareEntries(File("A.TXT", 1), File("A.TXT", 2), smName), 0);
  // Insert is given no mode, so a value left by another test would decide the order.
  SortMode = smName;
  TFileEntryCollection c;
  EXPECT_EQ(c.Insert(std::make_unique<TFileEntry>(File("A.TXT"))), toolkit::TCollStatus::ok);
  // A separate object with the same content, so it is the comparison that marks it as a duplicate.
  EXPECT_EQ(c.Insert(std::make_unique<TFileEntry>(File("A.TXT"))), toolkit::TCollStatus::duplicate);
  EXPECT_EQ(c.Count(), 1);
}

TEST(FileFilter, GroupAndUserSwitches) {
  // The group filter looks at the group alone, so 7/1 passes for user 5 of group 1. The user
  // filter needs both numbers: 5/2 fails although the user matches. The sort modes let 7/2
  // through. User number 255 is enough to switch filtering off, as the last row shows with a real
  // group number.
  const struct {
    mdos::TSecurityRecord sec;
    std::uint8_t mode;
    std::uint8_t user;
    std::uint8_t group;
    bool passes;
  } cases[] = {
      {{5, 1, 0, 0}, smGroupFilter, 5, 1, true},  {{7, 1, 0, 0}, smGroupFilter, 5, 1, true},
      {{5, 2, 0, 0}, smGroupFilter, 5, 1, false}, {{5, 1, 0, 0}, smUserFilter, 5, 1, true},
      {{7, 1, 0, 0}, smUserFilter, 5, 1, false},  {{5, 2, 0, 0}, smUserFilter, 5, 1, false},
      {{7, 2, 0, 0}, smName, 5, 1, true},         {{7, 2, 0, 0}, smOwner, 5, 1, true},
      {{7, 2, 0, 0}, smDate, 5, 1, true},
      // Without security nothing is filtered.
      {{7, 2, 0, 0}, smUserFilter, 255, 255, true}, {{7, 2, 0, 0}, smGroupFilter, 255, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PassesFilter(c.sec, c.mode, c.user, c.group), c.passes)
        << int(c.sec.user) << "/" << int(c.sec.group) << " mode " << int(c.mode);
  }
}

TEST(FileMarks, OwnerAndPasswordMarks) {
  const std::uint16_t kDefault = 0x1234;
  // User 255 gives a blank before anything else is considered. Next, if passwords count, a
  // password gives '*', except that the default password on someone else's entry is passed over.
  // What is left gets the owner's mark: 7/1 with 0x1234 shows \x04, with 0x9999 it shows '*'.
  const struct {
    mdos::TSecurityRecord sec;
    std::uint8_t user;
    bool usePassword;
    char mark;
  } cases[] = {
      {{5, 1, 0, 0}, 5, true, ' '},           // own entry
      {{0, 0, 0, 0}, 5, true, '\xC4'},        // superuser's
      {{7, 1, 0, 0}, 5, true, '\x04'},        // another user's
      {{5, 1, 0, 0x9999}, 5, true, '*'},      // own, protected
      {{5, 1, 0, kDefault}, 5, true, '*'},    // own, even with the default password
      {{7, 1, 0, 0x9999}, 5, true, '*'},      // another's, other password
      {{7, 1, 0, kDefault}, 5, true, '\x04'}, // another's, opens with the default password
      {{0, 0, 0, kDefault}, 5, true, '\xC4'},
      {{0, 0, 0, 0x9999}, 5, true, '*'},
      {{7, 1, 0, 0x9999}, 5, false, '\x04'},  // the detail pane's mark ignores passwords
      {{7, 1, 0, 0x9999}, 255, true, ' '},    // no security: no marks
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryMark(c.sec, c.user, 1, kDefault, c.usePassword), c.mark)
        << int(c.sec.user) << "/" << int(c.sec.group) << " pw " << c.sec.password;
  }
  TFileEntry d = Dir("SUB");
  d.security = {7, 1, 0, 0};
  EXPECT_EQ(EntryTextOf(d, 5, 1, 0), "\x04SUB\\");
  // Without security the mark is blank but its column stays.
  EXPECT_EQ(EntryTextOf(File("A.TXT"), 255, 255, 0), " A.TXT");
}

TEST(FileNames, SplitPath) {
  // The three parts joined give the path again: dir keeps its last backslash or colon and ext
  // keeps its dot. A dot before the last separator belongs to dir, as in C:\A.B\NAME. A trailing
  // dot gives the extension ".", which differs from having none.
  const struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\DIR\\NAME.EXT", "C:\\DIR\\", "NAME", ".EXT"},
      {"C:\\*.T__", "C:\\", "*", ".T__"},
      {"D:README", "D:", "README", ""},
      {"NAME.", "", "NAME", "."},
      {"C:\\A.B\\NAME", "C:\\A.B\\", "NAME", ""},
      {"C:\\DIR\\", "C:\\DIR\\", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    TPathParts p = SplitPath(c.path);
    EXPECT_EQ(p.dir, c.dir) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.ext, c.ext) << c.path;
  }
}

TEST(FileNames, WildNamesPasswordsAndRelativeNames) {
  // A wild character counts anywhere in the path, so C:\*\F.DOC is wild by its directory. An
  // ending such as .t__ is wild in either case; one underscore, as in A.T_, is not enough.
  for (const char* wild : {"*.TXT", "A?.DOC", "*.*/D", "X.t__", "PROG.C__", "C:\\*\\F.DOC"}) EXPECT_TRUE(IsWildName(wild)) << wild;
  for (const char* plain : {"README", "C:\\DIR\\A.TXT", "A.T_", "A;PW", ""}) EXPECT_FALSE(IsWildName(plain)) << plain;
  EXPECT_EQ(StripWildChars("*.TX?"), ".TX");

  // The mask has eight asterisks for any password length, even none, and stops at the next
  // backslash. The result can be longer than the input: "C:\A.TXT;" grows from 9 to 17 characters.
  const struct {
    const char* in;
    const char* out;
  } masks[] = {
      {"C:\\DIR;SECRET\\A.TXT", "C:\\DIR;********\\A.TXT"},
      {"C:\\A.TXT;PW", "C:\\A.TXT;********"},
      {"C:\\A.TXT;", "C:\\A.TXT;********"},
      {"C:\\A;P1\\B;P2", "C:\\A;********\\B;P2"},  // only the first
      {"C:\\A.TXT", "C:\\A.TXT"},
  };
  for (const auto& m : masks) EXPECT_EQ(MaskPassword(m.in), m.out) << m.in;

  const struct {
    const char* in;
    const char* trimmed;
    bool relative;
  } rel[] = {
      {"  A.TXT ", "A.TXT", true}, {"   ", "", true}, {" \\DIR", "\\DIR", false},
      {"C:X", "C:X", false},       {"SUB\\X", "SUB\\X", true},
  };
  for (const auto& r : rel) {
    // The function trims its argument in place, so it needs a variable, which is compared after
    // the call. Trimming comes first: " \DIR" is judged by its backslash, not its blank.
    machine::PathStr t = r.in;
    EXPECT_EQ(IsRelativeName(t), r.relative) << r.in;
    EXPECT_EQ(t, r.trimmed) << r.in;
  }
}

TEST(FileNames, ForbiddenCharacters) {
  // The semicolon is allowed because it introduces a password.
  EXPECT_TRUE(NameCharsValid("C:\\DIR\\", "NAME;PW"));
  for (char c : std::string(",=+<>|\"[] \\")) {
    EXPECT_FALSE(NameCharsValid("", std::string("A") + c + "B")) << c;
    // A backslash is wrong inside a name but separates directories, so it is left out for the
    // directory part.
    if (c != '\\') {
      EXPECT_FALSE(NameCharsValid(std::string("C:\\D") + c + "\\", "A")) << c;
    }
  }
}

TEST(TextExtensions, PatchAreaLayoutAndScanLists) {
  auto area = TextExtPatchArea();
  ASSERT_EQ(area.size(), kTextExtAreaSize);
  std::string text(area.begin(), area.end());
  // This prefix is 11 characters long, so the slots start at offset 11. Each takes four bytes: a
  // dot and the extension padded with blanks.
  EXPECT_EQ(text.find(" \"*.T__\"==>.   .ME .MAP"), 0u);
  auto end = text.find("-->", 11);
  // 24 slots of 4 bytes make 96.
  ASSERT_EQ(end, 11u + 96u);
  EXPECT_EQ(text.substr(11 + 80, 16), ".???.???.???.???");
  EXPECT_EQ(static_cast<unsigned char>(text[end + 3]), 20);
  EXPECT_EQ(text.substr(end + 4), "<--PATCH # ");

  auto exts = TextExtensions();
  ASSERT_EQ(exts.size(), 20u);
  EXPECT_EQ(exts.front(), ".   ");
  EXPECT_EQ(exts[5], ".H  ");
  EXPECT_EQ(exts.back(), ".TXT");

  // A patched count takes more slots, never more than there are.
  std::vector<std::uint8_t> patched(area.begin(), area.end());
  // The count byte follows the three characters of the arrow, at 11 + 96 + 3 = 110. With 22, two
  // spare slots are read as well.
  patched[end + 3] = 22;
  EXPECT_EQ(TextExtensionsOf(patched).size(), 22u);
  EXPECT_EQ(TextExtensionsOf(patched).back(), ".???");
  // 200 slots would need 800 bytes, far beyond the 96 of the table, so the count is capped at 24.
  patched[end + 3] = 200;
  EXPECT_EQ(TextExtensionsOf(patched).size(), 24u);

  EXPECT_EQ(ScanExtensions(".C__"), (std::vector<std::string>{".CMD", ".COM", ".EXE"}));
  EXPECT_EQ(ScanExtensions(".t__").size(), 20u);
  EXPECT_EQ(ScanExtensions(".T__").front(), ".TXT");  // last in use first
  // An ordinary extension gives a list of itself. An empty one gives one empty string and not an
  // empty list, so a loop over the result still runs once.
  EXPECT_EQ(ScanExtensions(".DOC"), (std::vector<std::string>{".DOC"}));
  EXPECT_EQ(ScanExtensions(""), (std::vector<std::string>{""}));
  // Kilobytes are rounded up, so a single byte counts as one and 1025 bytes as two, while an empty
  // file stays at 0.
  EXPECT_EQ(KBytesOf(0), 0u);
  EXPECT_EQ(KBytesOf(1), 1u);
  EXPECT_EQ(KBytesOf(1024), 1u);
  EXPECT_EQ(KBytesOf(1025), 2u);
}

}  // namespace
}  // namespace files
