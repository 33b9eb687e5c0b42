#include "shell/MenuApp.h"

#include <gtest/gtest.h>

#include "calc/CalcDialog.h"
#include "shell/TitlePatch.h"
#include "shell/tests/MenuScreen.h"
#include "toolkit/Menus.h"

namespace {

using shell::testing::TFakeHost;
using shell::testing::TMenuScreen;
using namespace toolkit;

// A pause in a script: lets the program finish with the key before it.
void Idle() {}

TFakeHost StandardHost() {
  TFakeHost host;
  shell::testing::StandardCatalogue(host);
  return host;
}

// The frame corners of a window drawn on the screen.
struct TFrameRect {
  int left = -1, top = -1, right = -1, bottom = -1;
};

TFrameRect FindFrame(const TMenuScreen& s) {
  TFrameRect r;
  for (int y = 0; y < 25; ++y) {
    std::string row = s.Row(y);
    auto a = row.find('\xC9');  // top-left double corner
    if (a != std::string::npos && r.top < 0) {
      r.top = y;
      r.left = static_cast<int>(a);
      r.right = static_cast<int>(row.find('\xBB', a));
    }
    if (row.find('\xC8') != std::string::npos) r.bottom = y;
  }
  return r;
}

TEST(MenuScreen, LayoutAfterStart) {
  TFakeHost host = StandardHost();
  host.now = {13, 0, 0};
  host.keys = 0x40;  // Caps Lock
  TMenuScreen s(host);
  s.driver.Call([] {}, 1);
  s.Run();

  // Row 0: the two menus within columns 0-17, the title ending at 78.
  EXPECT_EQ(s.Text(0, 0, 18), " More  Window     ");
  std::string title = std::string(shell::kDefaultTitle) + "1";
  EXPECT_EQ(s.Text(79 - static_cast<int>(title.size()), 0, static_cast<int>(title.size()) + 1), title + " ");
  // Row 1: the PATH line, upper case, one column wider than its text.
  EXPECT_EQ(s.Text(0, 1, 25), " PATH=C:\\OSUTILS;C:\\ZELK ");
  EXPECT_EQ(s.driver.Char(25, 1), 0xB1);  // the desktop behind it

  // The list window: columns 1-78, screen rows 2-22 (desktop rows 1-21).
  TFrameRect f = FindFrame(s);
  EXPECT_EQ(f.left, 1);
  EXPECT_EQ(f.right, 78);
  EXPECT_EQ(f.top, 2);
  EXPECT_EQ(f.bottom, 22);
  EXPECT_NE(s.Row(2).find(" *.BAT commands "), std::string::npos);
  // Path view, list, buttons and their key texts.
  EXPECT_EQ(s.Text(2, 3, 23), " ZELK=C:\\ZELK;D:\\TOOLS ");
  EXPECT_EQ(s.Text(25, 3, 40), std::string(40, '\xF0'));
  EXPECT_EQ(s.Text(70, 3, 5), "[F10]");
  EXPECT_EQ(s.Text(2, 4, 29), "    ALPHA: First in the list ");
  EXPECT_EQ(s.Text(2, 8, 25), "     WORD: Text editor   ");
  EXPECT_EQ(s.Text(2, 9, 22), "     ZULU: Last one   ");
  EXPECT_NE(s.Text(66, 4, 11).find("Execute"), std::string::npos);
  EXPECT_EQ(s.Text(70, 6, 5), "[?]  ");
  EXPECT_NE(s.Text(66, 7, 11).find("/Help"), std::string::npos);
  EXPECT_EQ(s.app->Catalogue().Count(), 6);  // WORD of D:\TOOLS is a duplicate

  // Status line with the key-state and clock views.
  EXPECT_NE(s.Row(24).find("Alt: ZelkF2"), std::string::npos);
  EXPECT_NE(s.Row(24).find("EXIT"), std::string::npos);
  EXPECT_EQ(s.Text(56, 24, 13), "    Caps     ");
  EXPECT_EQ(s.Text(69, 24, 10), " 1:00:00pm");
  EXPECT_FALSE(s.driver.CursorVisible());
}

TEST(MenuScreen, AppendLineMovesTheWindowDown) {
  TFakeHost host = StandardHost();
  host.append = "c:\\data;d:\\texts";
  host.dup = true;
  TMenuScreen s(host);
  EXPECT_EQ(s.Text(0, 1, 25), " PATH=C:\\OSUTILS;C:\\ZELK ");
  EXPECT_EQ(s.Text(0, 2, 25), " APPEND=C:\\DATA;D:\\TEXTS ");
  TFrameRect f = FindFrame(s);
  EXPECT_EQ(f.top, 3);
  EXPECT_EQ(f.bottom, 22);
  EXPECT_EQ(f.left, 1);
  EXPECT_EQ(f.right, 78);
  EXPECT_NE(s.Row(3).find(" *.BAT commands (DUP) "), std::string::npos);
  EXPECT_EQ(s.app->Catalogue().Count(), 7);  // both WORD files
}

TEST(MenuScreen, LongTitleWithThreeCharacterConsoleEndsAtColumn78) {
  TFakeHost host = StandardHost();
  host.console = "123";
  TMenuScreen s(host);
  // The patch area may hold up to 72 characters; the view shows the end of
  // title + console id with its last character at column 78.
  s.app->titleView->text = std::string(72, 'T') + "123";
  s.app->titleView->DrawView();
  s.app->FlushScreen();
  EXPECT_EQ(s.Text(76, 0, 4), "123 ");
  EXPECT_EQ(s.Text(18, 0, 58), std::string(58, 'T'));
  EXPECT_EQ(s.Text(0, 0, 7), " More  ");  // the menu bar is not overwritten

  EXPECT_EQ(shell::TitleLine("ABC", "1", 10), "     ABC1 ");
  EXPECT_EQ(shell::TitleLine(std::string(72, 'x'), "123", 62), std::string(58, 'x') + "123 ");
  EXPECT_EQ(shell::TitleLine("", "", 3), "   ");
}

TEST(MenuScreen, MenusOpen) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  std::vector<std::string> more, window;
  s.driver.Key(kbAltM, 1)
      .Call([&] {
        for (int y = 2; y < 16; ++y) more.push_back(s.driver.Row(y));
      }, 1)
      .Key(kbRight, 1)
      .Call([&] {
        for (int y = 2; y < 13; ++y) window.push_back(s.driver.Row(y));
      }, 1)
      .Key(kbEsc, 1)
      .Key(kbEsc, 1);
  s.Run();
  auto has = [](const std::vector<std::string>& rows, std::string_view item, std::string_view key) {
    for (const auto& r : rows) {
      auto at = r.find(item);
      if (at != std::string::npos) return r.find(key, at + item.size()) != std::string::npos;
    }
    return false;
  };
  struct Case {
    const std::vector<std::string>* rows;
    std::string_view item, key;
  };
  const Case cases[] = {
      {&more, "ZELK2 usage", "[F1]"},
      {&more, "/Help sel. .BAT", "[Alt][F1]"},
      {&more, "Exec selected .BAT", "^[Enter]+[F10]"},
      {&more, "exec Tmp C>", "[F9]"},
      {&more, "exec .CMD .COM .EXE", "^[F9]"},
      {&more, "search Text    (^[L])", "^[F7]"},
      {&more, "line # on/off", "[Alt][F7]"},
      {&more, "close type-Window  ", "[Shft][F7]"},
      {&more, "CD CHDIR", "[Shft][F3]"},
      {&more, "generate @Filelist", "^[F3]"},
      {&window, "Zoom Window", "[Alt][F5]"},
      {&window, "Move\x18\x19/Resize\x12 [\x1ATab]", "^[F5]"},
      {&window, "Next Window", "[F6]"},
      {&window, "Mailbox chat", "^[F4]"},
      {&window, "Mailbox off", "[Alt][F4]"},
      {&window, "Show CRT screen \xDB\xDB\xDB", "[F5]"},
      {&window, "Calendar      on/off", ""},
      {&window, "PC Char table on/off", ""},
  };
  for (const Case& c : cases) EXPECT_TRUE(has(*c.rows, c.item, c.key)) << c.item;
}

TEST(MenuScreen, F3OpensTheMenuBarAndAltXQuits) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  bool boxShown = false;
  s.driver.Key(kbF3, 1)
      .Key(kbEnter, 1)
      .Call([&] { boxShown = s.driver.Contains("ZELK2 usage"); }, 1)
      .Key(kbEsc, 1).Key(kbEsc, 1)
      .Key(kbAltX, 5)
      .Call(Idle, 5)
      .Call(Idle, 5);
  EXPECT_EQ(s.app->Run(), cmQuit);
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(s.driver.ScriptDone());  // Alt+X ended the loop before the script did
}

TEST(MenuScreen, QuickSelectByLetter) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  auto& app = *s.app;
  auto focusedName = [&] { return app.Catalogue().At(app.listBox->focused).name.str(); };
  std::vector<std::string> seen;
  auto look = [&] { seen.push_back(focusedName()); };
  // ALPHA is focused at start: M finds the last M item, ZULU then the first.
  s.driver.Keys("M", 1).Call(look, 5)
      .Keys("M", 1).Call(look, 5)       // the same letter keeps the focus
      .Keys("z", 1).Call(look, 5)
      .Keys("M", 1).Call(look, 5)
      .Keys("Q", 1).Call(look, 5);      // no Q: the key passes, focus stays
  s.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"MOVE", "MOVE", "ZULU", "MAIL", "MAIL"}));
  EXPECT_TRUE(host.execute.started.empty());
}

TEST(MenuScreen, QuickSelectConsumesHAndEAndAsksHelpForSlashQuestionMinus) {
  TFakeHost host;
  host.catalogue.env = {{"ZELK", "C:\\ZELK"}};
  host.catalogue.dirs["C:\\ZELK"] = {{"WORD.BAT", {"REM w"}}, {"ZIP.BAT", {"REM z"}}};
  {
    TMenuScreen s(host);
    // Without quick selection, E and H would press the Execute and Help
    // buttons by their hot keys.
    // (A pause after each key: the list drains keys typed ahead of it.)
    s.driver.Key(kbDown, 1).Call([] {}, 5).Keys("E", 1).Call([] {}, 5).Keys("H", 1).Call([] {}, 5).Keys("e", 1)
        .Call([] {}, 5);
    s.Run();
    EXPECT_TRUE(host.execute.started.empty());
    EXPECT_EQ(s.app->selectedName.view(), "*NONE SELECTED*");
    EXPECT_EQ(s.app->listBox->focused, 1);
    EXPECT_TRUE(host.helpShown.empty());
  }

  for (char c : {'/', '?', '-'}) {
    TFakeHost h2 = host;
    TMenuScreen s2(h2);
    s2.driver.Key(kbDown, 1).Call([] {}, 5).Keys(std::string(1, c), 1).Call([] {}, 5);
    s2.Run();
    EXPECT_EQ(s2.app->selectedName.view(), "ZIP") << c;  // the help command took the selection
    EXPECT_EQ(s2.app->selectedIndex, 1) << c;
    EXPECT_EQ(h2.helpShown, (std::vector<std::string>{"ZIP in C:\\ZELK"})) << c;
    EXPECT_TRUE(h2.execute.started.empty()) << c;
  }
}

TEST(MenuScreen, ExecuteStartsTheFocusedCommandFile) {
  TFakeHost host = StandardHost();
  host.execute.files["C:\\ZELK\\WORD.BAT"] = {"@ECHO OFF", "REM Text editor", "WP"};
  TMenuScreen s(host);
  s.driver.Keys("W", 1).Call(Idle, 5).Key(kbF10, 1).Call(Idle, 5).Keys("A", 1).Call(Idle, 5).Key(kbCtrlEnter, 1)
      .Call(Idle, 5);
  s.Run();
  ASSERT_EQ(host.execute.started.size(), 2u);
  EXPECT_EQ(host.execute.started[0].run.commandFilePath.view(), "C:\\ZELK\\WORD.BAT");
  EXPECT_EQ(host.execute.started[0].echoLine.view(), "C>WORD ");
  EXPECT_EQ(host.execute.started[1].run.commandFilePath.view(), "C:\\ZELK\\ALPHA.BAT");
  EXPECT_EQ(s.app->selectedName.view(), "ALPHA");
  EXPECT_EQ(s.app->selectedIndex, 0);
  // After the start returns the list is focused and the list commands are on.
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
  EXPECT_TRUE(TView::CommandEnabled(shell::cmExecute));
  EXPECT_TRUE(TView::CommandEnabled(shell::cmDirectCommand));
}

TEST(MenuScreen, CommandGroupsFollowTheCurrentWindow) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  std::vector<bool> executeOn;
  auto look = [&] { executeOn.push_back(TView::CommandEnabled(shell::cmExecute)); };
  s.driver.Call(look, 1)
      .Key(kbF8, 1).Call(look, 5)                      // calculator current
      .Key(kbF10, 1).Call(Idle, 5).Key(kbF9, 1).Call(Idle, 5)  // inert
      .Key(kbAltZ, 1).Call(look, 5)                    // back to the list
      .Key(kbF10, 1).Call(Idle, 5);                    // starts ALPHA
  s.Run();
  EXPECT_EQ(executeOn, (std::vector<bool>{true, false, true}));
  ASSERT_NE(s.app->calcWindow, nullptr);
  ASSERT_EQ(host.execute.started.size(), 1u);
  EXPECT_EQ(host.execute.started[0].run.commandFilePath.view(), "C:\\ZELK\\ALPHA.BAT");
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
}

TEST(MenuScreen, EmptyCatalogueDoesNothing) {
  TFakeHost host;
  TMenuScreen s(host);
  s.driver.Keys("W", 1).Call(Idle, 5).Key(kbF10, 1).Call(Idle, 5).Keys("/", 1).Call(Idle, 5);
  s.Run();
  EXPECT_EQ(s.app->Catalogue().Count(), 0);
  EXPECT_EQ(s.app->Dirs().count, 0);
  EXPECT_TRUE(host.execute.started.empty());
  EXPECT_EQ(s.app->selectedName.view(), "*NONE SELECTED*");
  EXPECT_EQ(s.Text(2, 3, 8), " ZELK= \xF0");
}

TEST(MenuScreen, UsageWindow) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  std::vector<std::string> rows;
  s.driver.Key(kbF1, 1)
      .Call([&] {
        for (int y = 1; y < 22; ++y) rows.push_back(s.driver.Row(y));
      }, 1)
      .Key(kbEnter, 1);
  s.Run();
  ASSERT_EQ(rows.size(), 21u);
  // Dialog 74 x 20 at the top left of the desktop: frame on screen rows 1-20.
  EXPECT_EQ(static_cast<unsigned char>(rows[0][0]), 0xC9);
  EXPECT_NE(rows[0].find(" ZELK2 menu usage "), std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(rows[19][0]), 0xC8);
  EXPECT_EQ(static_cast<unsigned char>(rows[19][73]), 0xBC);
  const auto& lines = shell::UsageLines();
  ASSERT_EQ(lines.size(), 15u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 68u) << i;
    EXPECT_EQ(rows[1 + i].substr(2, lines[i].size()), lines[i]) << i;
  }
  EXPECT_NE(rows[17].substr(12, 16).find("OK"), std::string::npos);
  // Closed again: the list window is current.
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
  EXPECT_TRUE(TView::CommandEnabled(shell::cmExecute));
}

TEST(MenuScreen, ClockAndKeyState) {
  TFakeHost host = StandardHost();
  host.now = {0, 0, 0};
  host.mail = ">>Mail<<";
  TMenuScreen s(host);
  std::vector<std::string> clock, keys;
  auto look = [&] {
    clock.push_back(s.driver.Text(69, 24, 10));
    keys.push_back(s.driver.Text(56, 24, 13));
  };
  s.driver.Call(look, 1)
      .Call([&] { host.now = {12, 30, 12}; host.keys = 0x60; }, 1).Call(look, 30)
      .Call([&] { host.now = {12, 30, 13}; host.consoleState = 0x80; }, 1).Call(look, 30)
      .Call([&] { host.now = {13, 0, 14}; host.consoleState = 0; host.keys = 0; }, 1).Call(look, 30);
  s.Run();
  EXPECT_EQ(clock, (std::vector<std::string>{"12:00:00am", "12:30:12pm", ">>Mail<<  ", " 1:00:14pm"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"             ", "    Caps Num ", " ^S Caps Num ", "             "}));
}

TEST(MenuScreen, IdleThrottle) {
  struct Case {
    std::uint16_t counter;
    bool mouse;
    unsigned ticks;
    std::uint16_t next;
  };
  const Case cases[] = {
      {24, true, 3, 25}, {24, false, 5, 25}, {31, true, 3, 32}, {32, true, 4, 34},
      {127, true, 9, 131}, {128, true, 10, 128}, {131, false, 12, 131},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::IdlePauseTicks(c.counter, c.mouse), c.ticks) << c.counter;
    EXPECT_EQ(shell::NextIdleCounter(c.counter), c.next) << c.counter;
  }
  // From 24 the counter stops growing after reaching 128: pauses of 10-12.
  std::uint16_t n = shell::kIdleCounterStart;
  for (int i = 0; i < 200; ++i) n = shell::NextIdleCounter(n);
  EXPECT_GE(n, 128);
  EXPECT_LT(n, 133);

  // In the application: unattended it waits longer and longer, a key brings
  // the short pause back.
  TFakeHost host = StandardHost();
  host.mouse = false;
  TMenuScreen s(host);
  long longWait = 0;
  std::uint16_t afterIdle = 0;
  s.driver.Call([&] { afterIdle = s.app->IdleCounter(); }, 2000)
      .Call([&] { longWait = s.driver.LastWaitTicks(); }, 1)
      .Key(kbDown, 1)
      .Call([&] { EXPECT_LE(s.app->IdleCounter(), shell::kIdleCounterStart + 1); }, 0);
  s.Run();
  EXPECT_GE(afterIdle, 128);
  EXPECT_GE(longWait, 12);
}

}  // namespace

#include "tools/CalendarPanel.h"
#include "ui/DosScreen.h"

namespace {

TEST(MenuScreen, ShowDosScreenLeavesAndTakesBackTheScreen) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  toolkit::THeadlessDriver* d = &s.driver;
  ui::SetDosScreenHooks([d] { d->Suspend(); }, [d] { d->Resume(); });
  std::vector<bool> suspended, held;
  auto look = [&] {
    suspended.push_back(d->Suspended());
    held.push_back(d->KeyboardHeld());
  };
  s.driver.Key(kbF5, 1)
      .Call(look, 100)                         // the DOS screen stays while no key comes
      .Keys("x", 0)                            // any key ends it; the key is discarded
      .Call(look, 1)
      .Call(Idle, 5);
  s.Run();
  ui::SetDosScreenHooks({}, {});
  EXPECT_EQ(suspended, (std::vector<bool>{true, false}));
  // While the DOS screen shows, keys are read one by one and not echoed.
  EXPECT_EQ(held, (std::vector<bool>{true, false}));
  EXPECT_TRUE(host.execute.started.empty());
  // The key that ended it did not reach the list (x is no item's letter
  // anyway) and the list commands are back on.
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
  EXPECT_TRUE(TView::CommandEnabled(shell::cmExecute));
  EXPECT_FALSE(s.app->busy);
}

TEST(MenuScreen, CalendarToggle) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  auto toggle = [&] {
    TEvent e;
    e.what = evCommand;
    e.message.command = shell::cmCalendar;
    s.app->PutEvent(e);
  };
  std::vector<bool> open, current;
  auto look = [&] {
    open.push_back(s.app->calendarWindow != nullptr);
    current.push_back(s.app->calendarWindow && s.app->desktop->Current() == s.app->calendarWindow);
  };
  s.driver.Call(toggle, 1).Call(look, 5)           // opens and is current
      .Key(kbAltZ, 1).Call(look, 5)                // list current, calendar stays
      .Call(toggle, 1).Call(look, 5)               // only selects it
      .Call(toggle, 1).Call(look, 5);              // closes it
  s.Run();
  EXPECT_EQ(open, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(current, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
}

}  // namespace

namespace {

TEST(MenuScreen, HelpKeysShowTheFocusedFilesHelp) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  s.driver.Key(kbAltH, 1).Call(Idle, 5).Keys("Z", 1).Call(Idle, 5).Key(kbAltF1, 1).Call(Idle, 5)
      .Key(kbF8, 1).Call(Idle, 5).Key(kbAltH, 1).Call(Idle, 5);  // inert while the calculator is current
  s.Run();
  EXPECT_EQ(host.helpShown, (std::vector<std::string>{"ALPHA in C:\\ZELK", "ZULU in C:\\ZELK"}));
  EXPECT_EQ(s.app->selectedName.view(), "ZULU");
}

}  // namespace

namespace {

TEST(MenuScreen, ChangeDirRunsTheWorkDirectoryDialogWithTheListCommandsOff) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  s.driver.Key(kbShiftF3, 1).Call(Idle, 5);
  s.Run();
  EXPECT_EQ(host.workDirDialogs, 1);
  EXPECT_FALSE(host.executeOnDuringDialog);
  EXPECT_TRUE(TView::CommandEnabled(shell::cmExecute));
  EXPECT_FALSE(s.app->busy);
}

}  // namespace

namespace {

TEST(MenuScreen, ZoomedListWindowKeepsButtonsAtTheRightEdge) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  std::string before, after;
  s.driver.Call([&] { before = s.driver.Row(4); }, 1).Key(kbAltF5, 1).Call([&] { after = s.driver.Row(3); }, 5);
  s.Run();
  // Zoomed to the whole desktop: the frame spans columns 0-79 from screen
  // row 1; the path view grows, the buttons keep their distance to the edge.
  TFrameRect f = FindFrame(s);
  EXPECT_EQ(f.left, 0);
  EXPECT_EQ(f.right, 79);
  EXPECT_EQ(f.top, 1);
  EXPECT_EQ(f.bottom, 23);
  EXPECT_EQ(before.find("Execute"), 67u);
  EXPECT_EQ(after.find("Execute"), 68u);
  EXPECT_EQ(s.Text(1, 2, 14), " ZELK=C:\\ZELK;");
  EXPECT_EQ(s.Text(71, 2, 5), "[F10]");
}

}  // namespace

namespace {

TEST(MenuScreen, IndicatorsFollowTheLastRowWhenTheScreenGrows) {
  TFakeHost host = StandardHost();
  host.now = {10, 0, 0};
  TMenuScreen s(host);
  std::string clock, status;
  s.driver.ResizeTo(80, 43, 1).Call([&] {
    clock = s.driver.Text(69, 42, 10);
    status = s.driver.Row(42);
  }, 5);
  s.Run();
  EXPECT_EQ(clock, "10:00:00am");
  EXPECT_NE(status.find("EXIT"), std::string::npos);
}

}  // namespace

namespace {

TEST(MenuScreen, DirectCommandAndProgramLaunchOnlyFromTheList) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  s.driver.Key(kbF9, 1).Call(Idle, 5).Key(kbCtrlF9, 1).Call(Idle, 5)
      .Key(kbF8, 1).Call(Idle, 5).Key(kbF9, 1).Call(Idle, 5).Key(kbCtrlF9, 1).Call(Idle, 5)  // inert
      .Key(kbAltZ, 1).Call(Idle, 5).Key(kbF9, 1).Call(Idle, 5);
  s.Run();
  EXPECT_EQ(host.launches,
            (std::vector<std::string>{"direct (list off)", "program (list off)", "direct (list off)"}));
  EXPECT_TRUE(TView::CommandEnabled(shell::cmDirectCommand));
  EXPECT_FALSE(s.app->busy);
}

}  // namespace

namespace {

TEST(MenuScreen, SystatWindowSwitchesTheCommandGroups) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  struct Look {
    bool systatGroup, listGroup;
  };
  std::vector<Look> looks;
  auto look = [&] {
    looks.push_back({TView::CommandEnabled(shell::cmSystatMode) && TView::CommandEnabled(shell::cmSystatHelp),
                     TView::CommandEnabled(shell::cmExecute) && TView::CommandEnabled(shell::cmDirectCommand) &&
                         TView::CommandEnabled(shell::cmRunProgram)});
  };
  int updatesBefore = 0;
  s.driver.Call(look, 1)
      .Key(kbAltS, 1).Call(look, 5)
      .Call([&] { updatesBefore = host.systatUpdates; }, 1)
      .Key(kbF10, 1).Call(Idle, 5).Key(kbF9, 1).Call(Idle, 5)  // inert while Systat is current
      .Key(kbAltZ, 1).Call(look, 5)
      .Key(kbF4, 1).Call(look, 5);                            // brought back, not made twice
  s.Run();
  ASSERT_EQ(looks.size(), 4u);
  EXPECT_FALSE(looks[0].systatGroup);
  EXPECT_TRUE(looks[0].listGroup);
  EXPECT_TRUE(looks[1].systatGroup);
  EXPECT_FALSE(looks[1].listGroup);
  EXPECT_FALSE(looks[2].systatGroup);
  EXPECT_TRUE(looks[2].listGroup);
  EXPECT_TRUE(looks[3].systatGroup);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"systat", "systat"}));
  EXPECT_TRUE(host.launches.empty());
  EXPECT_TRUE(host.execute.started.empty());
  EXPECT_GT(host.systatUpdates, updatesBefore);  // the idle handler keeps it up to date
}

TEST(MenuScreen, ViewerCommandsReachTheViewer) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  s.driver.Key(kbAltT, 1).Call(Idle, 5).Key(kbF7, 1).Call(Idle, 5).Key(kbShiftF7, 1).Call(Idle, 5)
      .Key(kbCtrlF7, 1).Call(Idle, 5).Key(kbAltF7, 1).Call(Idle, 5);
  s.Run();
  // Without a viewer window closing, search and line numbers are off.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"type *.T__", "type *.T__"}));
  EXPECT_FALSE(TView::CommandEnabled(shell::cmCloseTypeWindow));
  EXPECT_FALSE(TView::CommandEnabled(shell::cmSearchText));
  EXPECT_FALSE(TView::CommandEnabled(shell::cmLineNumbers));
}

TEST(MenuScreen, MailChatTakesTheKeysAndIdlePollResetsTheCounter) {
  TFakeHost host = StandardHost();
  TMenuScreen s(host);
  std::uint16_t counterBefore = 0, counterAfter = 0;
  s.driver.Key(kbCtrlF4, 1).Call(Idle, 5)
      .Keys("hi", 1).Call(Idle, 5)
      .Call([&] { counterBefore = s.app->IdleCounter(); }, 400)
      .Call([&] { host.mailArrives = true; }, 0)
      .Call([&] { counterAfter = s.app->IdleCounter(); }, 20)
      .Key(kbAltF4, 1).Call(Idle, 5)   // closes the send window
      .Key(kbAltF4, 1).Call(Idle, 5);  // then the received window
  s.Run();
  EXPECT_EQ(host.mailKeys, "hi");
  EXPECT_GT(host.mailPolls, 0);
  EXPECT_GE(counterBefore, 100);
  EXPECT_LT(counterAfter, counterBefore);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"mail chat", "mail off", "mail off"}));
  EXPECT_EQ(s.app->mailChatWindow, nullptr);
  EXPECT_EQ(s.app->receivedMailWindow, nullptr);
  EXPECT_EQ(s.app->desktop->Current(), s.app->listWindow);
  EXPECT_TRUE(host.execute.started.empty());  // "h" and "i" never reached the list
}

}  // namespace
