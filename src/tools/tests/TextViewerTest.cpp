// The text viewer on a test machine and a headless screen: reading files
// into lines, the window and its rows, the commands and the search.

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolScreen.h"
#include "machine/system/Security.h"
#include "machine/TestMachine.h"
#include "toolkit/History.h"
#include "toolkit/Memory.h"
#include "toolkit/Window.h"
#include "tools/TextViewer.h"
#include "tools/ViewerCommands.h"
#include "tools/ViewerText.h"

namespace {

using namespace toolkit;
using namespace tools;
using tools::testing::TToolScreen;

// Copies the collection into plain strings so that a whole file can be compared at once. Text()
// gives an empty string for an empty line, where At() gives a null pointer.
std::vector<std::string> LinesOf(const TLineCollection& lines) {
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.emplace_back(lines.Text(i));
  return out;
}

// Builds a file of count lines, each ended by CR LF. Keys in special are line numbers from 1 and
// replace the whole line, so {30, "target"} ends up at index 29 of the loaded lines.
std::string NumberedLines(int count, const std::map<int, std::string>& special = {}) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    auto it = special.find(i);
    text += (it != special.end() ? it->second : "line " + std::to_string(i)) + "\r\n";
  }
  return text;
}

TEST(TextViewerLoad, LineEndsEndOfFileMarkAndLongLines) {
  machine::TTestMachine m;
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // CR, LF and CR LF each end a line, and an end at the very end of the file adds no empty line.
  // The byte 0x1A ends the text even when more follows. A tab fills up to the next multiple of 8,
  // so "a" is followed by 7 spaces. Of 300 characters 255 are kept and the rest is dropped, not
  // wrapped. The literal after \x1A is split because the b would otherwise be read as another hex
  // digit.
  const std::vector<Case> cases = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
      {"x\r\n\r\n", {"x", ""}},
      {"a\r\n\x1A" "b\r\n", {"a"}},
      {"a\x1A", {"a"}},
      {"", {}},
      {"a\tb\r\n", {"a       b"}},
      {std::string(300, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m.WriteFile('C', "t.txt", c.content));
    TLineCollection lines;
    // The file is written as t.txt and opened under its DOS name; a null pause callback is
    // allowed.
    TLoadResult r = LoadTextLines("C:\\T.TXT", lines, nullptr);
    EXPECT_EQ(r.openError, 0);
    EXPECT_FALSE(r.tooBig);
    EXPECT_EQ(LinesOf(lines), c.lines) << c.content.substr(0, 20);
    EXPECT_EQ(r.count, static_cast<long>(c.lines.size()));
  }
}

TEST(TextViewerLoad, EmptyLinesHoldNoStringAndWidthFollowsTheLongestLine) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "t.txt", "ab\r\n\r\n" + std::string(40, 'y') + "\r\n"));
  TLineCollection lines;
  TLoadResult r = LoadTextLines("C:\\T.TXT", lines, nullptr);
  // The empty second line is stored as a null pointer, so code that reads At() directly has to
  // check for it.
  EXPECT_EQ(lines.At(1), nullptr);
  ASSERT_NE(lines.At(0), nullptr);
  // The longest line has 40 characters, and 5 columns are added for the four-digit number and the
  // mark beside it.
  EXPECT_EQ(r.width, 45);
  ASSERT_TRUE(m.WriteFile('C', "t.txt", "0123456789\r\n"));
  TLineCollection shortLines;
  // 10 + 5 = 15 columns would do here, but the width does not drop below 36.
  EXPECT_EQ(LoadTextLines("C:\\T.TXT", shortLines, nullptr).width, 36);
}

TEST(TextViewerLoad, PausesAfterEvery128Lines) {
  machine::TTestMachine m;
  ASSERT_TRUE(m.WriteFile('C', "t.txt", NumberedLines(300)));
  TLineCollection lines;
  std::vector<unsigned> pauses;
  LoadTextLines("C:\\T.TXT", lines, [&](unsigned t) { pauses.push_back(t); });
  // 300 lines pass the marks at 128 and 256, which makes two pauses; the 44 lines left over cause
  // none.
  EXPECT_EQ(pauses, (std::vector<unsigned>{4, 4}));
  EXPECT_EQ(lines.Count(), 300);
}

TEST(TextViewerLoad, MissingFileGivesItsDosCode) {
  machine::TTestMachine m;
  TLineCollection lines;
  // These are the DOS error codes: 2 for a file not found, 3 for a path not found. The second name
  // fails at its directory already.
  EXPECT_EQ(LoadTextLines("C:\\NONE.TXT", lines, nullptr).openError, 2);
  EXPECT_EQ(LoadTextLines("C:\\NODIR\\NONE.TXT", lines, nullptr).openError, 3);
}

// A headless desktop over a test machine with the services recorded.
struct TViewerScreen : TToolScreen {
  machine::TTestMachine m;
  TViewerState state;
  // Starts from the real services; the constructor then replaces those that would ask, wait, make
  // a sound or read the environment.
  TViewerServices services = DefaultViewerServices();
  std::map<std::string, std::string> env;
  std::string append;
  std::string answer;  // the file the question gives ("" = cancelled)
  std::vector<std::string> asked;  // wildcard | title
  std::vector<std::string> messages;
  std::vector<std::string> waits;
  int bells = 0;
  // Taken before any viewer opens, so tests can count windows relative to it and notice one that
  // was left behind.
  std::size_t baseViews = app.desktop->Children().size();  // the background

  TViewerScreen() {
    // The set of enabled commands is static in TView and outlives a screen. It is reset here, and
    // the three viewer commands are switched off, so that each test starts as if no viewer were
    // open, whatever ran before.
    TView::SetCommands(TView::DefaultCommands());
    for (TCommand c : {cmCloseTypeWindow, cmSearchText, cmLineNumbers}) TView::DisableCommand(c);
    // The replaced services capture this, so a screen must stay where it was built; a copy would
    // still record into the original.
    services.askFile = [this](std::string_view wildcard, std::string_view title, std::string& name) {
      asked.push_back(std::string(wildcard) + "|" + std::string(title));
      name = answer;
      return !answer.empty();
    };
    // Records the text but still returns the real window, which lets tests check that it is taken
    // off the desktop again.
    services.makeWait = [this](std::string_view text) {
      waits.emplace_back(text);
      return MakeViewerWaitWindow(text);
    };
    services.flushKeyboard = [] {};
    // A variable that is not in the map gives nullopt, which keeps "not set" apart from "set to
    // empty".
    services.env = [this](std::string_view name) -> std::optional<std::string> {
      auto it = env.find(std::string(name));
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    services.appendPath = [this] { return append; };
    services.bell = [this] { ++bells; };
    services.hooks.message = [this](std::string_view text, std::uint16_t) { messages.emplace_back(text); };
    // Pausing does nothing here, so long files load without delay.
    services.hooks.pause = [](unsigned) {};
  }
  // Runs the command with the file question already answered. If the command does not ask, file
  // goes unused and the result is the viewer that was there; an empty name stands for a cancelled
  // question.
  TTextViewerWindow* Open(const std::string& file) {
    answer = file;
    return ShowTextFile(*app.desktop, state, "*.T__", services);
  }
  // Needs an open viewer: state.window is null after a close, a cancelled question or a failed
  // open.
  TTextViewer& Viewer() { return *state.window->viewer; }
  // The viewer's rows on the screen: the window's interior starts at
  // screen (1,3).
  std::string ViewRow(int r, int width = 76) {
    // Draws first, so the row reflects what the test has just changed. The default width of 76 is
    // the 78 columns of the new window less its two frame columns.
    Show();
    return driver.Text(1, 3 + r, width);
  }
  // This check and its counterpart below each ask for all three commands, so a half-switched state
  // fails both. Neither can be replaced by negating the other.
  static bool ViewerCommandsEnabled() {
    return TView::CommandEnabled(cmCloseTypeWindow) && TView::CommandEnabled(cmSearchText) &&
           TView::CommandEnabled(cmLineNumbers);
  }
  static bool ViewerCommandsDisabled() {
    return !TView::CommandEnabled(cmCloseTypeWindow) && !TView::CommandEnabled(cmSearchText) &&
           !TView::CommandEnabled(cmLineNumbers);
  }
};

// Fills with spaces up to the width, and also cuts a longer string down to it.
std::string Padded(std::string s, std::size_t width = 76) {
  s.resize(width, ' ');
  return s;
}

TEST(TextViewerScreen, OpensTheChosenFileWithLineNumbers) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "docs/a.txt", "first line\r\n\tsecond\r\n\r\nlast\r\n"));
  ASSERT_NE(s.Open("C:\\DOCS\\A.TXT"), nullptr);
  EXPECT_EQ(s.asked, (std::vector<std::string>{"*.T__|Textfile to display"}));
  EXPECT_EQ(s.waits, (std::vector<std::string>{"   reading textfile ... "}));
  EXPECT_EQ(s.state.lastTextFile, "C:\\DOCS\\A.TXT");
  TTextViewerWindow& w = *s.state.window;
  EXPECT_EQ(w.GetBounds(), TRect(0, 1, 78, 20));
  EXPECT_EQ(w.title, "C:\\DOCS\\A.TXT");
  EXPECT_EQ(w.flags, wfMove | wfGrow | wfZoom);
  EXPECT_EQ(w.number, wnNoNumber);
  EXPECT_TRUE(s.app.desktop->Contains(&w));
  EXPECT_TRUE(TViewerScreen::ViewerCommandsEnabled());
  // The limit's y is the number of lines; its x is the width of the longest line with its number,
  // here the minimum, plus 1.
  EXPECT_EQ(s.Viewer().limit, (TPoint{37, 4}));  // minimum width 36, plus 1
  EXPECT_EQ(s.ViewRow(0), Padded("   1 first line"));
  // Four digits, the mark column and then the eight spaces of the expanded tab.
  EXPECT_EQ(s.ViewRow(1), Padded("   2         second"));
  EXPECT_EQ(s.ViewRow(2), Padded("   3"));
  EXPECT_EQ(s.ViewRow(3), Padded("   4 last"));
  EXPECT_EQ(s.ViewRow(4), Padded(""));  // below the last line: no number
  // Screen columns 1 to 4 hold the number in its own colour, and the text area starts at column 5.
  // Row 7 lies below the fourth line and shows no number colour.
  EXPECT_EQ(s.driver.Attr(1, 3), 0x70);
  EXPECT_EQ(s.driver.Attr(4, 3), 0x70);
  EXPECT_NE(s.driver.Attr(5, 3), 0x70);
  EXPECT_NE(s.driver.Attr(1, 7), 0x70);
  EXPECT_TRUE(s.messages.empty());
  // The waiting window is gone again.
  EXPECT_FALSE(s.driver.Contains("reading textfile"));
}

// The column before the text is a space at offset 0 and turns into the byte 0x1D once text is
// hidden on the left. It stays when the numbers are switched off, so the text then starts in the
// second column.
TEST(TextViewerScreen, LineNumbersOffAndTheScrolledMark) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", "first line\r\n\r\n" + std::string(300, 'w') + "\r\n"));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  EXPECT_EQ(s.Viewer().lines.Text(2).size(), 255u);
  EXPECT_EQ(s.Viewer().limit.x, 261);  // 255 + 5, plus 1
  ToggleLineNumbers(*s.app.desktop, s.state);
  EXPECT_EQ(s.ViewRow(0), Padded(" first line"));
  s.Viewer().ScrollTo(2, 0);
  // An offset of 2 hides "fi" of "first line".
  EXPECT_EQ(s.ViewRow(0), Padded("\x1Drst line"));
  EXPECT_EQ(s.ViewRow(1), Padded(""));  // an empty line shows no mark
  ToggleLineNumbers(*s.app.desktop, s.state);
  EXPECT_EQ(s.ViewRow(0), Padded("   1\x1Drst line"));
  // 4 digits, the mark and 71 characters fill the 76 columns.
  EXPECT_EQ(s.ViewRow(2), "   3\x1D" + std::string(71, 'w'));
}

TEST(TextViewerScreen, LineNumbersShowTheirLastFourDigits) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(12350)));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  FindText("###12345", s.Viewer(), s.services);
  EXPECT_EQ(s.ViewRow(0, 16), "2345 line 12345 ");
  EXPECT_EQ(s.ViewRow(1, 16), "2346 line 12346 ");
}

TEST(TextViewerScreen, CloseForgetsTheWindowAndDisablesItsCommands) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", "x\r\n"));
  TTextViewerWindow* w = s.Open("C:\\A.TXT");
  ASSERT_NE(w, nullptr);
  CloseTextViewer(*s.app.desktop, s.state);
  EXPECT_EQ(s.state.window, nullptr);
  // The window is gone by now, so w serves as an address to look up and must not be dereferenced.
  EXPECT_FALSE(s.app.desktop->Contains(w));
  EXPECT_TRUE(TViewerScreen::ViewerCommandsDisabled());
  // Closing again and the other commands without a window do nothing.
  CloseTextViewer(*s.app.desktop, s.state);
  // With state.window null these commands return at once; the dialog is not opened, and no keys
  // are queued for one.
  ToggleLineNumbers(*s.app.desktop, s.state);
  SearchTextDialog(*s.app.desktop, s.state, s.services);
  EXPECT_EQ(s.state.window, nullptr);
}

TEST(TextViewerScreen, SecondCommandReplacesTheActiveViewerOrSelectsIt) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "docs/a.txt", "alpha\r\n"));
  ASSERT_TRUE(s.m.WriteFile('C', "docs/b.txt", "beta\r\n"));
  ASSERT_NE(s.Open("C:\\DOCS\\A.TXT"), nullptr);
  // Active: disposed, and a new file is asked in the last file's directory.
  TTextViewerWindow* b = s.Open("C:\\DOCS\\B.TXT");
  ASSERT_NE(b, nullptr);
  // The mask now carries the directory of the last file. The title also differs: replacing an
  // active viewer asks for a "Text file", opening without one for a "Textfile".
  EXPECT_EQ(s.asked.back(), "C:\\DOCS\\*.T__|Text file to display");
  // One window above the base count: the first viewer was removed, not just covered.
  EXPECT_EQ(s.app.desktop->Children().size(), s.baseViews + 1);
  EXPECT_EQ(s.ViewRow(0, 10), "   1 beta ");
  // Another window active: the viewer is only brought to the front.
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(10, 5, 40, 15), "Other", wnNoNumber));
  other->Select();
  ASSERT_FALSE(b->GetState(sfSelected));
  const std::size_t askedBefore = s.asked.size();
  // The answer names A.TXT, but the question is not asked, so the viewer of B.TXT comes back
  // unchanged.
  EXPECT_EQ(s.Open("C:\\DOCS\\A.TXT"), b);
  EXPECT_EQ(s.asked.size(), askedBefore);
  EXPECT_EQ(s.app.desktop->Current(), b);
  // Active again and the new question cancelled: no viewer remains.
  EXPECT_EQ(s.Open(""), nullptr);
  EXPECT_EQ(s.state.window, nullptr);
  EXPECT_FALSE(s.app.desktop->Contains(b));
  EXPECT_TRUE(TViewerScreen::ViewerCommandsDisabled());
}

TEST(TextViewerScreen, MaskFromTheEnvironmentInTheLastDirectory) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "logs/a.log", "entry\r\n"));
  // F7WILD takes the place of the "*.T__" that Open passes in.
  s.env["F7WILD"] = "*.LOG";
  ASSERT_NE(s.Open("C:\\LOGS\\A.LOG"), nullptr);
  EXPECT_EQ(s.asked.back(), "*.LOG|Textfile to display");
  CloseTextViewer(*s.app.desktop, s.state);
  s.Open("");
  // The last directory survives closing the viewer and is put in front of the mask from the
  // environment.
  EXPECT_EQ(s.asked.back(), "C:\\LOGS\\*.LOG|Textfile to display");
}

TEST(TextViewerScreen, FileThatCannotBeOpened) {
  TViewerScreen s;
  // What follows the semicolon is the password. The message shows asterisks in its place, while
  // lastTextFile keeps the name as it was typed.
  EXPECT_EQ(s.Open("C:\\DOCS\\NONE.TXT;SECRET"), nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Cannot open file C:\\DOCS\\NONE.TXT;********."}));
  EXPECT_EQ(s.state.window, nullptr);
  EXPECT_EQ(s.state.lastTextFile, "C:\\DOCS\\NONE.TXT;SECRET");
  EXPECT_TRUE(TViewerScreen::ViewerCommandsDisabled());
  EXPECT_EQ(s.app.desktop->Children().size(), s.baseViews);  // no window, no wait window left
}

TEST(TextViewerScreen, FileTooBigKeepsWhatWasReadWithAMarker) {
  TViewerScreen s;
  // Five lines more than the collection takes, so reading has to stop early.
  ASSERT_TRUE(s.m.WriteFile('C', "big.txt", NumberedLines(kMaxCollectionSize + 5)));
  ASSERT_NE(s.Open("C:\\BIG.TXT"), nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"File too big. 16380 lines read."}));
  TTextViewer& v = s.Viewer();
  ASSERT_EQ(v.lines.Count(), kMaxCollectionSize + 1);
  EXPECT_EQ(v.lines.Text(kMaxCollectionSize - 1), "line 16380");
  EXPECT_EQ(v.lines.Text(kMaxCollectionSize), TooBigMarkerLine(16380));
  EXPECT_EQ(v.limit.y, kMaxCollectionSize + 1);
}

TEST(TextViewerScreen, LowMemoryStopsReading) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(10)));
  SimulateAvailableMemory(1024);
  TTextViewerWindow* w = s.Open("C:\\A.TXT");
  // The simulated amount is not tied to the screen, so it is lifted before the first ASSERT, which
  // could leave the test and pass the shortage on to later ones.
  SimulateAvailableMemory(std::nullopt);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"File too big. 0 lines read."}));
  // Even with no line read the window opens, holding just the marker.
  EXPECT_EQ(LinesOf(s.Viewer().lines), (std::vector<std::string>{TooBigMarkerLine(0)}));
}

TEST(TextViewerScreen, FileFoundThroughAppend) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "lib/x.txt", "from lib\r\n"));
  // The first directory does not have the file and the second does. The search uses the bare name
  // X.TXT and drops the C:\DOCS that was asked for.
  s.append = "C:\\NOWHERE;C:\\LIB";
  ASSERT_NE(s.Open("C:\\DOCS\\X.TXT"), nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{std::string(kAppendNotice)}));
  EXPECT_EQ(s.state.window->title, "{append} C:\\LIB\\X.TXT");
  // The path that was found is remembered, without the {append} prefix of the title.
  EXPECT_EQ(s.state.lastTextFile, "C:\\LIB\\X.TXT");
  EXPECT_EQ(s.ViewRow(0, 14), "   1 from lib ");
  // Without APPEND the same name fails.
  CloseTextViewer(*s.app.desktop, s.state);
  s.append.clear();
  s.messages.clear();
  EXPECT_EQ(s.Open("C:\\DOCS\\X.TXT"), nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Cannot open file C:\\DOCS\\X.TXT."}));
}

TEST(TextViewerSearch, GoToLine) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(50, {{2, std::string(120, '-')}})));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  TTextViewer& v = s.Viewer();
  v.ScrollTo(3, 0);
  struct Case {
    std::string text;
    int top;
    int bells;
  };
  // Line n goes to the top as index n - 1, so 25 gives 24, and text after a semicolon is ignored.
  // 0 is taken as the first line without a bell, while 99999 stops at the last line, index 49, and
  // rings once.
  const std::vector<Case> cases = {
      {"###25;CHECK HERE", 24, 0}, {"###0", 0, 0}, {"###50", 49, 0}, {"###1", 0, 0}, {"###99999", 49, 1},
  };
  for (const auto& c : cases) {
    s.bells = 0;
    FindText(c.text, v, s.services);
    EXPECT_EQ(v.delta.y, c.top) << c.text;
    EXPECT_EQ(v.delta.x, 3) << c.text;  // the horizontal offset stays
    EXPECT_EQ(s.bells, c.bells) << c.text;
  }
  EXPECT_EQ(s.ViewRow(0, 12), "  50\x1D" "e 50   ");
  // The last line stands alone at the top: a jump may go further down than the scroll bar would,
  // which stops with the last line at the bottom.
  EXPECT_EQ(s.ViewRow(1, 12), std::string(12, ' '));
  EXPECT_TRUE(s.messages.empty());
  // "###X" is no line number: it is searched as text.
  FindText("###X", v, s.services);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Search string \"###X\" not found (any more)."}));
  // A failed search leaves the view where it was.
  EXPECT_EQ(v.delta.y, 49);
}

// Each search continues below the line at the top of the view, so a hit has to be scrolled to the
// top or the next search would find it again. The case of the letters does not matter.
TEST(TextViewerSearch, RepeatedSearchWalksDownAndMovesOnlyLeft) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt",
                            NumberedLines(60, {{2, std::string(120, '-')}, {30, "xx Target"}, {40, std::string(20, '.') + "TARGET"}, {59, "tarGET"}})));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  TTextViewer& v = s.Viewer();
  v.ScrollTo(10, 0);
  FindText("TARGET", v, s.services);
  EXPECT_EQ(v.delta, (TPoint{3, 29}));  // the match lies left of the view: moved to it
  FindText("TARGET", v, s.services);
  EXPECT_EQ(v.delta, (TPoint{3, 39}));  // right of the view: the offset stays
  // The last match stands near the end, at the top even where the scroll
  // bar cannot follow, so the next search continues below it.
  FindText("TARGET", v, s.services);
  EXPECT_EQ(v.delta, (TPoint{0, 58}));
  EXPECT_TRUE(s.messages.empty());
  FindText("TARGET", v, s.services);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Search string \"TARGET\" not found (any more)."}));
  EXPECT_EQ(v.delta, (TPoint{0, 58}));
}

TEST(TextViewerSearch, WaitWindowFromAThousandLinesBelowTheTop) {
  struct Case {
    int lines;
    bool wait;
  };
  // Both searches start at the top line and find nothing, so they run through the whole file; the
  // wait window depends on how many lines lie ahead.
  for (const Case c : {Case{1001, true}, Case{1000, false}}) {
    TViewerScreen s;
    ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(c.lines)));
    ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
    // Opening the file has already recorded its own wait text.
    s.waits.clear();
    FindText("NOT THERE", s.Viewer(), s.services);
    EXPECT_EQ(s.waits, c.wait ? std::vector<std::string>{"             searching..."} : std::vector<std::string>{})
        << c.lines;
    EXPECT_EQ(s.app.desktop->Children().size(), s.baseViews + 1);  // removed again
  }
}

TEST(TextViewerSearch, DialogTakesTheTextAndCtrlLContinues) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(60, {{30, "target"}, {40, "Target"}})));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  bool shown = false;
  bool placed = false;
  // These steps are only queued here. They play while SearchTextDialog runs its dialog below, so
  // the results are kept in flags and checked afterwards.
  s.driver.Keys("target")
      .Call([&] {
        shown = s.driver.Contains("Textfile string search") && s.driver.Contains("Search string or ###linenumber") &&
                s.driver.Contains("Continue search: ^[L]") &&
                s.driver.Contains("Special: '###nnn{;COMMENT}' -> goto line # nnn.  {opt}") &&
                s.driver.Contains("Searching from top of screen to bottom, case insensitive.");
        // 68 x 12 centred on the 23 desktop rows: the dialog starts at screen (6,6).
        int x = 0;
        int y = 0;
        placed = s.driver.Find("Continue search: ^[L]", x, y) && x == 6 + 34 && y == 6 + 9 &&
                 s.driver.Find("Searching from top", x, y) && x == 6 + 4 && y == 6 + 8 &&
                 s.driver.Find(" Textfile string search ", x, y) && y == 6;
      })
      .Key(kbEnter);
  SearchTextDialog(*s.app.desktop, s.state, s.services);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(placed);
  EXPECT_EQ(s.state.searchText, "target");
  EXPECT_EQ(s.Viewer().delta.y, 29);
  TEvent e;
  e.what = evKeyDown;
  e.keyDown.keyCode = kbCtrlL;
  EXPECT_TRUE(ContinueSearch(*s.app.desktop, s.state, e, s.services));
  // A key that was used is cleared, so that nothing else handles it again.
  EXPECT_EQ(e.what, evNothing);
  EXPECT_EQ(s.Viewer().delta.y, 39);
  // Esc leaves the text and the view as they were; the input is preset.
  bool preset = false;
  s.driver.Call([&] { preset = s.driver.Contains("target"); }).Key(kbEsc);
  SearchTextDialog(*s.app.desktop, s.state, s.services);
  EXPECT_TRUE(preset);
  EXPECT_EQ(s.state.searchText, "target");
  EXPECT_EQ(s.Viewer().delta.y, 39);
}

TEST(TextViewerSearch, CtrlLNeedsATextAndTheEnabledCommand) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(60, {{30, "target"}})));
  TEvent e;
  // Builds a new event for each try, because a key that was taken leaves the event cleared.
  auto ctrlL = [&] {
    e = TEvent();
    e.what = evKeyDown;
    e.keyDown.keyCode = kbCtrlL;
    return ContinueSearch(*s.app.desktop, s.state, e, s.services);
  };
  // No viewer (its commands are off), even with a text.
  s.state.searchText = "target";
  // The text alone is not enough while the commands are disabled. The event stays a key press,
  // free for others to handle.
  EXPECT_FALSE(ctrlL());
  EXPECT_EQ(e.what, evKeyDown);
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  // An empty text does nothing.
  s.state.searchText.clear();
  EXPECT_FALSE(ctrlL());
  // Another key is not taken.
  s.state.searchText = "target";
  e = TEvent();
  e.what = evKeyDown;
  e.keyDown.keyCode = kbCtrlA;
  EXPECT_FALSE(ContinueSearch(*s.app.desktop, s.state, e, s.services));
  // The viewer not active: the key is taken but nothing moves.
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(10, 5, 40, 15), "Other", wnNoNumber));
  other->Select();
  // The command is still enabled, so the key counts as used although another window is active.
  EXPECT_TRUE(ctrlL());
  EXPECT_EQ(s.Viewer().delta.y, 0);
  s.state.window->Select();
  EXPECT_TRUE(ctrlL());
  EXPECT_EQ(s.Viewer().delta.y, 29);
}

TEST(TextViewerFileQuestion, FileSelectionDialogOffersTheTextFiles) {
  TToolScreen screen;
  machine::TTestMachine m;
  // Inputs remembered from earlier dialogs are dropped, so they cannot turn up in this one.
  ClearHistory();
  ASSERT_TRUE(m.WriteFile('C', "docs/a.txt", "a\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "docs/b.txt", "b\r\n"));
  ASSERT_TRUE(m.WriteFile('C', "docs/c.exe", "c"));
  std::string name;
  bool listed = false;
  // Typed and looked at once the dialog runs: the first call passes while
  // the scan's please-wait window closes.
  screen.driver.Call([] {})
      .Keys("C:\\DOCS\\B.TXT")
      .Call([&] {
        listed = screen.driver.Contains("Textfile to display") && screen.driver.Contains("A.TXT") &&
                 screen.driver.Contains("B.TXT") && !screen.driver.Contains("C.EXE");
      })
      .Key(kbEnter);
  // Runs the dialog and, with it, the steps queued above; it returns true once Enter accepts the
  // typed name.
  EXPECT_TRUE(AskViewerFile("C:\\DOCS\\*.T__", "Textfile to display", name));
  EXPECT_TRUE(listed);
  EXPECT_EQ(name, "C:\\DOCS\\B.TXT");
  // Esc: no file.
  screen.driver.Key(kbEsc);
  // Emptied because it still holds the first answer, and the check below has to show that Esc
  // writes nothing into it.
  name.clear();
  EXPECT_FALSE(AskViewerFile("C:\\DOCS\\*.T__", "Text file to display", name));
  EXPECT_TRUE(name.empty());
}

}  // namespace

namespace {

// Protected files on a machine with file security: a missing password and
// a read right the user lacks give their own messages.
TEST(TextViewerSecurity, PasswordAndAccessRightMessages) {
  TViewerScreen s;
  // The machine's user list gets the account that runs the test, so its name is looked up at run
  // time; it is empty if the account has no entry.
  const passwd* pw = getpwuid(geteuid());
  s.m.cfg.security = true;
  s.m.cfg.securityArea = 0x0330;
  s.m.cfg.users = {machine::TUserConfig{pw ? pw->pw_name : "", 5, 1, 0x0000}};
  // The settings have to be complete before Apply, which puts them into effect.
  ASSERT_TRUE(s.m.Apply()) << s.m.LastError();
  ASSERT_TRUE(s.m.WriteFile('C', "locked.txt", "secret text\r\n"));
  ASSERT_TRUE(s.m.WriteFile('C', "closed.txt", "closed text\r\n"));
  // The security data is attached to the host files under the directory of drive C, so both files
  // must exist first. One gets a password and the other gets none.
  ASSERT_EQ(machine::WriteFileSecurity(s.m.Drive('C') + "/locked.txt", {2, 2, 0, machine::PasswordWord("KEY")}), 0);
  ASSERT_EQ(machine::WriteFileSecurity(s.m.Drive('C') + "/closed.txt", {2, 2, 0x8888, 0}), 0);
  EXPECT_EQ(s.Open("C:\\LOCKED.TXT"), nullptr);
  EXPECT_EQ(s.Open("C:\\CLOSED.TXT"), nullptr);
  EXPECT_EQ(s.messages, (std::vector<std::string>{"Password problem on C:\\LOCKED.TXT.",
                                                  "Access right problem on C:\\CLOSED.TXT."}));
  // With its password the file opens; the title hides the password.
  s.messages.clear();
  // The same file that failed above, now with its password after the semicolon.
  ASSERT_NE(s.Open("C:\\LOCKED.TXT;KEY"), nullptr);
  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(s.state.window->title, "C:\\LOCKED.TXT;********");
  EXPECT_EQ(s.ViewRow(0, 16), "   1 secret text");
}

}  // namespace

namespace {

TEST(TextViewerScreen, KeysScrollTheViewThroughItsScrollBars) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(100, {{3, std::string(120, '=')}})));
  ASSERT_NE(s.Open("C:\\A.TXT"), nullptr);
  s.driver.Key(kbDown).Key(kbPgDn).Key(kbRight).Key(kbRight);
  s.Run();
  // Down moves 1 line and PgDn 16, one less than the 17 visible rows, which makes 17. The two
  // Right keys give the 2, which needs the long third line to have room.
  EXPECT_EQ(s.Viewer().delta, (TPoint{2, 17}));
  EXPECT_EQ(s.ViewRow(0, 12), "  18\x1Dne 18  ");
  s.driver.Key(kbCtrlPgDn);
  s.Run();
  EXPECT_EQ(s.Viewer().delta.y, 100 - 17);  // the scroll bar's end: the last line at the bottom
  EXPECT_EQ(s.ViewRow(16, 12), " 100\x1Dne 100 ");
}

}  // namespace

namespace {

TEST(TextViewerScreen, ViewerGrowsWithItsWindowAndComesToTheFront) {
  TViewerScreen s;
  ASSERT_TRUE(s.m.WriteFile('C', "a.txt", NumberedLines(40)));
  TTextViewerWindow* w = s.Open("C:\\A.TXT");
  ASSERT_NE(w, nullptr);
  // The window of 78 by 19 less its frame on each side.
  EXPECT_EQ(s.Viewer().size, (TPoint{76, 17}));
  w->Zoom();
  EXPECT_EQ(s.Viewer().size, (TPoint{w->size.x - 2, w->size.y - 2}));
  EXPECT_GT(s.Viewer().size.y, 17);
  // The last row of the zoomed view (the desktop starts on screen row 1).
  s.Show();
  // The desktop adds 1 and the window's top frame takes a row, so before zooming this would be 1 +
  // 1 + 17 = 19.
  const int lastRow = 1 + w->origin.y + s.Viewer().size.y;
  // Nothing is scrolled, so the last row shows the line whose number equals the height. The two
  // spaces before it assume a height of two digits, and the file's 40 lines have to reach that
  // far.
  EXPECT_EQ(s.driver.Text(w->origin.x + 1, lastRow, 9), "  " + std::to_string(s.Viewer().size.y) + " line");
  // A window in front of it: the command brings the viewer back to the front.
  auto* other = s.app.desktop->Add(std::make_unique<TWindow>(TRect(10, 5, 40, 15), "Other", wnNoNumber));
  other->Select();
  ASSERT_EQ(s.app.desktop->Children().back(), other);
  // An empty answer would have closed the viewer had the question been asked, so getting w back
  // shows that it was not.
  EXPECT_EQ(s.Open(""), w);
  EXPECT_EQ(s.app.desktop->Children().back(), w);
}

}  // namespace
