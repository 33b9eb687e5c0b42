/*
 * Checks how the shell builds its catalogue of batch commands: ZELK or PATH becomes a directory
 * list, the directories are scanned for .BAT files, and the sorted result feeds menu texts and
 * quick selection. The scan runs against an in-memory source whose environment and directory maps
 * a test fills beforehand, and which logs the patterns searched and the files opened. FindFirst,
 * FindNext and ReadLines share one search position. Helpers flatten a collection into plain
 * strings or structs that a failed comparison can print.
 */
#include "shell/Catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using shell::TCommandCollection;
using shell::TCommandDirs;
using shell::TCommandItem;

// Expands like DOS with C:\CUR current on C: and D:\ current on D:.
machine::PathStr FakeFullPath(std::string_view d) {
  std::string s(d);
  if (s.empty()) return "C:\\CUR";
  if (s.size() >= 2 && s[1] == ':') {
    if (s.size() >= 3 && s[2] == '\\') return s;
    // Drive-relative names take that drive's current directory: "D:TOOLS" becomes D:\TOOLS, and a
    // bare "D:" becomes "D:\", which the list is expected to hold as "D:". Drives other than D are
    // treated as C.
    std::string cur = (s[0] == 'D') ? "D:\\" : "C:\\CUR\\";
    return cur + s.substr(2);
  }
  if (s[0] == '\\') return "C:" + s;
  return "C:\\CUR\\" + s;
}

std::vector<std::string> DirList(const TCommandDirs& dirs) {
  std::vector<std::string> out;
  // Directory numbers run from 1 to count, the same numbering as an item's dirIndex.
  for (int j = 1; j <= dirs.count; ++j) out.push_back(dirs[j].str());
  return out;
}

TEST(CommandDirs, ListRules) {
  std::string eleven;
  // C:\D0 to C:\D10 with ten separators make 66 characters. That stays under 79, so the limit of
  // ten entries is what drops C:\D10, not the column limit.
  for (int i = 0; i < 11; ++i) eleven += std::string(i ? ";" : "") + "C:\\D" + std::to_string(i);
  std::string path200 = "C:\\FIRST;";
  while (path200.size() < 200) path200 += "C:\\LONGDIR" + std::to_string(path200.size()) + ";";

  struct Case {
    const char* what;
    std::string zelk, path;
    std::vector<std::string> expect;
  };
  // Roots are expected without their backslash, so that adding "\*.BAT" works the same for roots
  // and subdirectories. An empty entry before or between others stands for the current directory,
  // while a separator at the end adds no entry.
  const Case cases[] = {
      {"root and trailing backslash", "C:\\ZELK\\;D:\\TOOLS", "", {"C:\\ZELK", "D:\\TOOLS"}},
      {"root alone", "C:\\", "", {"C:"}},
      {"empty ZELK takes PATH", "", "C:\\DOS;C:\\BIN", {"C:\\DOS", "C:\\BIN"}},
      {"ZELK wins over PATH", "C:\\MENU", "C:\\DOS", {"C:\\MENU"}},
      {"empty entry is the current directory", "C:\\A;;C:\\B", "", {"C:\\A", "C:\\CUR", "C:\\B"}},
      {"leading empty entry", ";C:\\A", "", {"C:\\CUR", "C:\\A"}},
      {"trailing separator adds nothing", "C:\\A;", "", {"C:\\A"}},
      {"relative names", "MENU;D:TOOLS", "", {"C:\\CUR\\MENU", "D:\\TOOLS"}},
      {"current directory of a root drive", "D:", "", {"D:"}},
      {"nothing set", "", "", {}},
      {"eleven entries: ten kept", eleven, "",
       {"C:\\D0", "C:\\D1", "C:\\D2", "C:\\D3", "C:\\D4", "C:\\D5", "C:\\D6", "C:\\D7", "C:\\D8", "C:\\D9"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirList(shell::BuildCommandDirs(c.zelk, c.path, FakeFullPath)), c.expect) << c.what;
  }

  // Only the first 79 characters of a long PATH count: the entry that
  // crosses column 79 is cut, later ones are not searched.
  auto dirs = shell::BuildCommandDirs("", path200, FakeFullPath);
  // The cut falls inside the entry that starts at offset 73 and leaves "C:\LON" of it. A cut right
  // after a separator would add no entry, hence the 78-character alternative below.
  std::string first79 = path200.substr(0, 79);
  std::string joined;
  for (const auto& d : DirList(dirs)) joined += (joined.empty() ? "" : ";") + d;
  EXPECT_EQ(joined, first79.back() == ';' ? first79.substr(0, 78) : first79);
  EXPECT_LT(dirs.count, 10);
}

TEST(CommandCatalogue, ExclusionRules) {
  struct Case {
    std::string_view name;
    bool excluded;
  };
  // The rows pair hits with near misses: START and three more characters is excluded, digits or
  // not, while STARTUP with two stays. AUX needs exactly one digit, so AUX1 goes but AUXX and
  // AUX12 stay.
  const Case cases[] = {
      {"AUTOEXEC", true}, {"MENU", true},     {"MENUE", false},   {"STARTUP", false},
      {"START001", true}, {"STARTXYZ", true}, {"START", false},   {"AUX1", true},
      {"AUX0", true},     {"AUX9", true},     {"AUXX", false},    {"AUX12", false},
      {"AUX", false},     {"WORD", false},    {"AUTOEXE", false}, {"XMENU", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::IsExcludedName(c.name), c.excluded) << c.name;
}

std::unique_ptr<TCommandItem> Item(std::string_view name, int dir) {
  auto item = std::make_unique<TCommandItem>();
  item->name = name;
  item->dirIndex = static_cast<std::uint8_t>(dir);
  return item;
}

std::vector<std::string> Order(const TCommandCollection& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back(c.At(i).name.str() + "/" + std::to_string(c.At(i).dirIndex));
  return out;
}

TEST(CommandCatalogue, DupOrdering) {
  for (bool dup : {false, true}) {
    TCommandCollection c(dup);
    EXPECT_TRUE(c.Insert(Item("WORD", 2)));
    EXPECT_TRUE(c.Insert(Item("CALC", 3)));
    // Without dup the first arrival wins, not the lowest directory: WORD/2 is already in, so WORD
    // from directory 1 is refused. With dup both stay, WORD/1 sorted before WORD/2.
    EXPECT_EQ(c.Insert(Item("WORD", 1)), dup);
    EXPECT_FALSE(c.Insert(Item("WORD", 2)));  // same name and directory: equal in both modes
    EXPECT_TRUE(c.Insert(Item("WORDS", 1)));
    // Bytes have to compare as unsigned: as a signed char 8Eh is -114 and would come before A.
    EXPECT_TRUE(c.Insert(Item("\x8E" "PFEL", 1)));  // A umlaut (8Eh) sorts after ASCII
    EXPECT_TRUE(c.Insert(Item("A", 4)));
    if (dup) {
      EXPECT_EQ(Order(c), (std::vector<std::string>{"A/4", "CALC/3", "WORD/1", "WORD/2", "WORDS/1", "\x8EPFEL/1"}));
    } else {
      EXPECT_EQ(Order(c), (std::vector<std::string>{"A/4", "CALC/3", "WORD/2", "WORDS/1", "\x8EPFEL/1"}));
    }
  }
}

// A directory tree of command files for ScanCommandDirs.
struct FakeFile {
  std::string name;
  std::vector<std::string> lines;
  mdos::TSecurityRecord security{};
  // When false, ReadLines fails although the search still finds the file; the scan is expected to
  // leave it out, as with LOCKED.BAT.
  bool openable = true;
};

class FakeSource : public shell::TCatalogueSource {
 public:
  std::map<std::string, std::string, std::less<>> env;
  // Keys have no trailing backslash, so the root of C: is "C:".
  std::map<std::string, std::vector<FakeFile>> dirs;
  std::vector<std::string> patterns;  // every pattern searched
  std::vector<std::string> opened;    // every file read

  std::string GetEnv(std::string_view name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  machine::PathStr FullPath(std::string_view d) override { return FakeFullPath(d); }
  bool FindFirst(std::string_view pattern, shell::TFoundFile& found) override {
    patterns.emplace_back(pattern);
    // Cuts "D:\TOOLS\*.BAT" down to the key "D:\TOOLS". The wildcard itself is not applied, so a
    // test has to store just files that match it.
    std::string dir(pattern.substr(0, pattern.rfind('\\')));
    // An unknown directory is created empty here, so its search ends at once. The pointer survives
    // later lookups that add directories, because std::map does not move its elements on
    // insertion.
    current_ = &dirs[dir];
    pos_ = 0;
    return FindNext(found);
  }
  bool FindNext(shell::TFoundFile& found) override {
    if (!current_ || pos_ >= current_->size()) return false;
    // pos_ moves past the file handed out, so that file sits at pos_ - 1 until the next call;
    // ReadLines uses this.
    const FakeFile& f = (*current_)[pos_++];
    found.name = f.name;
    found.security = f.security;
    return true;
  }
  bool ReadLines(std::string_view path, const std::function<bool(std::string_view)>& line) override {
    std::string p(path);
    std::string dir = p.substr(0, p.rfind('\\'));
    std::string name = p.substr(p.rfind('\\') + 1);
    auto& files = dirs[dir];
    // The file just found is the usual one; look there first.
    std::size_t start = (current_ == &files && pos_ > 0) ? pos_ - 1 : 0;
    // The index wraps round, so the whole directory is covered from whatever start. Starting at
    // the found file spares the very large directory of FullCatalogueStopsTheScan a search from
    // the front for each file.
    for (std::size_t k = 0; k < files.size(); ++k) {
      const FakeFile& f = files[(start + k) % files.size()];
      if (f.name != name) continue;
      if (!f.openable) return false;
      opened.push_back(p);
      // The callback returns false once it has seen enough; stopping early still counts as a
      // successful read.
      for (const auto& l : f.lines)
        if (!line(l)) break;
      return true;
    }
    return false;
  }

 private:
  std::vector<FakeFile>* current_ = nullptr;
  std::size_t pos_ = 0;
};

struct Listed {
  std::string name;
  int dir;
  std::string description;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> Listing(const TCommandCollection& c) {
  std::vector<Listed> out;
  for (int i = 0; i < c.Count(); ++i) out.push_back({c.At(i).name.str(), c.At(i).dirIndex, c.At(i).description.str()});
  return out;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Listed.
void PrintTo(const Listed& l, std::ostream* os) { *os << l.name << "/" << l.dir << " '" << l.description << "'"; }

TEST(CommandCatalogue, ScanFindsDescriptionsAndLeavesOutExcludedFiles) {
  FakeSource src;
  src.env = {{"ZELK", "C:\\ZELK\\;D:\\TOOLS"}, {"USERNAME", "ANNA"}};
  // Up to two spaces after REM are dropped: "REM  Text editor" gives "Text editor", and three
  // spaces leave one, as in " Editor for ANNA". The first remark is used, and a file without one
  // stays listed with empty text. LONG.BAT has 75 letters, of which 60 are kept.
  src.dirs["C:\\ZELK"] = {
      {"WORD.BAT", {"@ECHO OFF", "ECHO Starting", "REM  Text editor", "REM second comment"}},
      {"EDIT.BAT", {"@echo off", "rem   Editor for %USERNAME%"}},
      {"PLAIN.BAT", {"@ECHO OFF", "WP %1"}},
      {"LONG.BAT", {"; " + std::string(75, 'd')}},
      {"AUTOEXEC.BAT", {"REM system"}},
      {"MENU.BAT", {"REM menu loop"}},
      {"START001.BAT", {"REM start"}},
      {"STARTUP.BAT", {"REM start up"}},
      {"AUX1.BAT", {"REM aux"}},
      {"AUXX.BAT", {"REM auxx"}},
      {"LOCKED.BAT", {"REM cannot read"}, {}, false},
  };
  src.dirs["D:\\TOOLS"] = {{"WORD.BAT", {"REM Other word"}}, {"ZIP.BAT", {";Packer"}}};

  for (bool dup : {false, true}) {
    TCommandDirs dirs;
    TCommandCollection cat(dup);
    // One source serves both rounds, so the log of opened files is emptied. The pattern log keeps
    // growing, which is why its last element is the one checked.
    src.opened.clear();
    shell::ScanCommandDirs(src, dirs, cat);
    std::vector<Listed> expect = {
        {"AUXX", 1, "auxx"},
        {"EDIT", 1, " Editor for ANNA"},
        {"LONG", 1, std::string(60, 'd')},
        {"PLAIN", 1, ""},
        {"STARTUP", 1, "start up"},
        {"WORD", 1, "Text editor"},
    };
    if (dup) expect.push_back({"WORD", 2, "Other word"});
    expect.push_back({"ZIP", 2, "Packer"});
    EXPECT_EQ(Listing(cat), expect) << "dup " << dup;
    EXPECT_EQ(src.patterns.back(), "D:\\TOOLS\\*.BAT");
    // The duplicate is read even when it is then dropped; excluded names are not read.
    EXPECT_NE(std::find(src.opened.begin(), src.opened.end(), "D:\\TOOLS\\WORD.BAT"), src.opened.end());
    EXPECT_EQ(std::find(src.opened.begin(), src.opened.end(), "C:\\ZELK\\MENU.BAT"), src.opened.end());
  }
}

TEST(CommandCatalogue, RootDirectoryAndEleventhDirectory) {
  FakeSource src;
  // The root plus C:\D1 to C:\D10 are eleven entries in 64 characters, so C:\D10 falls to the
  // entry limit and LATE.BAT is not reached.
  std::string zelk = "C:\\";
  for (int i = 1; i < 11; ++i) zelk += ";C:\\D" + std::to_string(i);
  src.env = {{"PATH", "C:\\IGNORED"}, {"ZELK", zelk}};
  src.dirs["C:"] = {{"ROOT.BAT", {"REM at the root"}}};
  src.dirs["C:\\D10"] = {{"LATE.BAT", {"REM never seen"}}};
  TCommandDirs dirs;
  TCommandCollection cat;
  shell::ScanCommandDirs(src, dirs, cat);
  EXPECT_EQ(dirs.count, 10);
  EXPECT_EQ(src.patterns.front(), "C:\\*.BAT");
  EXPECT_EQ(src.patterns.size(), 10u);
  EXPECT_EQ(src.opened, (std::vector<std::string>{"C:\\ROOT.BAT"}));
  EXPECT_EQ(Listing(cat), (std::vector<Listed>{{"ROOT", 1, "at the root"}}));
}

TEST(CommandCatalogue, OwnerMarkers) {
  struct Case {
    const char* what;
    mdos::TSecurityRecord sec;
    std::uint8_t userNo, groupNo;
    std::string_view marker;
  };
  // With user and group 255 the password alone decides. Otherwise the owner is looked at first: a
  // password shows as a star on one's own file, but a superuser's or another owner's file keeps
  // its own mark even with password 7.
  const Case cases[] = {
      {"no security", {}, 255, 255, ": "},
      {"password, no security", {255, 255, 0xFFFF, 0x1234}, 255, 255, ":*"},
      {"own file", {5, 1, 0, 0}, 5, 1, ": "},
      {"own file with password", {5, 1, 0, 7}, 5, 1, ":*"},
      {"superuser's file", {0, 0, 0, 0}, 5, 1, ":\xC4"},
      {"superuser's file with password", {0, 0, 0, 7}, 5, 1, ":\xC4"},
      {"other user, same group", {6, 1, 0, 0}, 5, 1, ":\x04"},
      {"same user number, other group", {5, 2, 0, 7}, 5, 1, ":\x04"},
      {"file without owner under security", {255, 255, 0xFFFF, 0}, 5, 1, ":\x04"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::OwnerMarker(c.sec, c.userNo, c.groupNo).view(), c.marker) << c.what;
}

TEST(CommandCatalogue, ListTexts) {
  TCommandCollection cat;
  auto word = Item("WORD", 1);
  word->description = "Text editor";
  cat.Insert(std::move(word));
  auto locked = Item("SECRET", 1);
  locked->security.password = 9;
  cat.Insert(std::move(locked));
  // SECRET was inserted second but sorts first, so it is item 0 and WORD is item 1. Names are
  // right-aligned in eight columns.
  EXPECT_EQ(shell::CommandListText(cat, 1, 70, 255, 255), "    WORD: Text editor");
  EXPECT_EQ(shell::CommandListText(cat, 0, 70, 255, 255), "  SECRET:*");
  // Twelve columns hold 8 for the name, 2 for ": " and 2 letters of the description.
  EXPECT_EQ(shell::CommandListText(cat, 1, 12, 255, 255), "    WORD: Te");
  EXPECT_EQ(shell::CommandListText(cat, 2, 70, 255, 255), "");
  EXPECT_EQ(shell::CommandListText(cat, -1, 70, 255, 255), "");
}

TEST(CommandCatalogue, PathAndInfoTexts) {
  TCommandDirs dirs;
  dirs.dirs[0] = "C:\\ZELK";
  dirs.dirs[1] = "D:";
  dirs.count = 2;
  // The closing run is 62 characters long whatever the directories before it take up.
  EXPECT_EQ(shell::CommandPathText(dirs), " ZELK=C:\\ZELK;D: " + std::string(62, '\xF0'));
  EXPECT_EQ(shell::CommandPathText(TCommandDirs{}), " ZELK= " + std::string(62, '\xF0'));
  EXPECT_EQ(shell::InfoLineText(" PATH=", "c:\\dos;c:\\b\x81ro"), " PATH=C:\\DOS;C:\\B\x9ARO");
  // 8 characters of label and 100 of value make 108, cut to 80.
  EXPECT_EQ(shell::InfoLineText(" append=", std::string(100, 'x')).size(), 80u);
}

TEST(CommandCatalogue, QuickSelect) {
  TCommandCollection cat;
  for (auto n : {"ALPHA", "EDIT", "MAIL", "MAKE", "MOVE", "WORD", "ZULU", "7ZIP"}) cat.Insert(Item(n, 1));
  // Order: 7ZIP ALPHA EDIT MAIL MAKE MOVE WORD ZULU
  auto index = [&](std::string_view n) {
    for (int i = 0; i < cat.Count(); ++i)
      if (cat.At(i).name == n) return i;
    return -1;
  };
  using A = shell::TQuickSelect;
  struct Case {
    const char* focusedOn;
    char typed;
    A::Action action;
    const char* target;
  };
  // ALPHA at index 1 lies before the M names, so the search starts at the end and meets MOVE at 5;
  // from ZULU at 7 it starts at the front and meets MAIL at 3.
  const Case cases[] = {
      {"ALPHA", 'M', A::Focus, "MOVE"},   // searching backwards finds the last M
      {"ALPHA", 'm', A::Focus, "MOVE"},   // lower case counts as upper
      {"ZULU", 'M', A::Focus, "MAIL"},    // searching forwards finds the first M
      {"MAKE", 'M', A::Focus, "MAKE"},    // same letter: focus stays
      {"ALPHA", '7', A::Focus, "7ZIP"},
      {"ALPHA", 'H', A::Consume, ""},     // no H: consumed, never presses ~/H~elp
      {"ALPHA", 'e', A::Focus, "EDIT"},
      {"ALPHA", 'Q', A::Pass, ""},        // other letters pass on
      {"ALPHA", '/', A::Help, ""},
      {"ALPHA", '?', A::Help, ""},
      {"ALPHA", '-', A::Help, ""},
      {"ALPHA", ' ', A::Pass, ""},
      {"ALPHA", '\x84', A::Pass, ""},     // umlauts are not quick-select letters
  };
  for (const Case& c : cases) {
    auto r = shell::QuickSelect(cat, index(c.focusedOn), c.typed);
    EXPECT_EQ(r.action, c.action) << c.focusedOn << " " << c.typed;
    if (c.action == A::Focus) {
      EXPECT_EQ(r.index, index(c.target)) << c.focusedOn << " " << c.typed;
    }
  }

  TCommandCollection noE;
  noE.Insert(Item("WORD", 1));
  EXPECT_EQ(shell::QuickSelect(noE, 0, 'E').action, A::Consume);
  // An empty catalogue passes the key on, even '?', which asks for help when there are items.
  EXPECT_EQ(shell::QuickSelect(TCommandCollection{}, 0, 'W').action, A::Pass);
  EXPECT_EQ(shell::QuickSelect(TCommandCollection{}, 0, '?').action, A::Pass);
}

}  // namespace

namespace {

TEST(CommandCatalogue, FullCatalogueStopsTheScan) {
  FakeSource src;
  src.env = {{"ZELK", "C:\\A;C:\\B"}};
  auto& a = src.dirs["C:\\A"];
  for (std::size_t i = 0; i < TCommandCollection::kMaxItems + 5; ++i) {
    char name[16];
    // Zero-padded numbers make the order of finding also the sorted order, and F with seven digits
    // fills the eight characters of a DOS name.
    std::snprintf(name, sizeof name, "F%07zu.BAT", i);
    a.push_back({name, {}});
  }
  src.dirs["C:\\B"] = {{"LATE.BAT", {"REM never"}}};
  TCommandDirs dirs;
  TCommandCollection cat;
  EXPECT_FALSE(shell::ScanCommandDirs(src, dirs, cat));
  EXPECT_EQ(static_cast<std::size_t>(cat.Count()), TCommandCollection::kMaxItems);
  EXPECT_EQ(src.patterns.size(), 1u);  // the second directory is not searched

  // Three files in C:\A and one in C:\B now fit, so the scan reaches the second directory and
  // reports true with 4 items.
  src.dirs["C:\\A"].resize(3);
  TCommandCollection small;
  EXPECT_TRUE(shell::ScanCommandDirs(src, dirs, small));
  EXPECT_EQ(small.Count(), 4);
}

}  // namespace
