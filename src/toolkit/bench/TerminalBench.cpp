// Figures of the terminal driver.
//
//   bench_toolkit_TerminalBench bytes FILE      (inside a terminal, e.g. tmux 80 x 25)
//       bytes of a full repaint of an application screen, and bytes per
//       changed cell when the focus of a list moves by one item;
//   bench_toolkit_TerminalBench idle SECONDS FILE
//       CPU time of an idle application (blocked in the driver) over SECONDS;
//   bench_toolkit_TerminalBench dump main|window COLUMNS
//       the bytes of a full repaint, written to standard output;
//   bench_toolkit_TerminalBench [benchmark options]
//       CPU cost of encoding those screens (Google Benchmark).
// terminal_bench.sh runs the first two in tmux and prints the figures.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Dialog.h"
#include "toolkit/HeadlessDriver.h"
#include "toolkit/Lists.h"
#include "toolkit/Menus.h"
#include "toolkit/Program.h"
#include "toolkit/TerminalDriver.h"
#include "toolkit/Window.h"

namespace {

using namespace toolkit;

// Two application screens: "main", laid out like the menu program's main
// screen (a path line on the desktop, a dialog-style list window over most of
// it with a path line, a list box, its scroll bar and two buttons), and
// "window", a smaller blue window that leaves much of the desktop pattern
// visible. `columns` is the list's column count.
class TBenchApp : public TApplication {
 public:
  TBenchApp(TDisplayDriver& driver, bool mainScreen, int columns) : TApplication(driver) {
    InitViews();
    std::vector<std::string> items;
    const char* names[] = {"WORD", "CALC", "MAIL", "BACKUP", "PRINT", "EDIT", "DBASE", "CHESS"};
    const char* texts[] = {"Word processor for letters", "Spreadsheet", "Mail to the stations",
                           "Backup of drive D: to tape", "Print queue", "Text editor", "Data base", "A game of chess"};
    for (int i = 0; i < 40; ++i) {
      std::string name = names[i % 8];
      name.resize(9, ' ');
      items.push_back(columns == 1 ? name + texts[i % 8] : name + std::to_string(i));
    }
    if (mainScreen) {
      desktop->Add(std::make_unique<TStaticText>(TRect(0, 0, 40, 1), " PATH=C:\\OSUTILS;C:\\DOS;C:\\BIN"));
      auto win = std::make_unique<TDialog>(TRect(1, 1, 79, 22), "*.BAT commands");
      win->Add(std::make_unique<TStaticText>(TRect(1, 1, 65, 2), " ZELK=C:\\CMD;D:\\CMD " + std::string(44, '\xF0')));
      win->Add(std::make_unique<TStaticText>(TRect(69, 1, 75, 2), "[F10]"));
      auto* bar = win->Add(std::make_unique<TScrollBar>(TRect(64, 2, 65, 20)));
      list = win->Add(std::make_unique<TListBox>(TRect(1, 2, 64, 20), columns, bar));
      win->Add(std::make_unique<TButton>(TRect(65, 2, 75, 4), "~E~xecute", 200, bfNormal));
      win->Add(std::make_unique<TStaticText>(TRect(69, 4, 75, 5), "[?]"));
      win->Add(std::make_unique<TButton>(TRect(65, 5, 75, 7), "~/H~elp", 201, bfNormal));
      list->NewList(items);
      list->Select();
      InsertWindow(std::move(win));
    } else {
      auto win = std::make_unique<TWindow>(TRect(2, 1, 66, 21), "Command list", 1);
      auto* bar = win->Add(std::make_unique<TScrollBar>(TRect(63, 1, 64, 19)));
      list = win->Add(std::make_unique<TListBox>(TRect(1, 1, 63, 19), columns, bar));
      list->NewList(items);
      InsertWindow(std::move(win));
    }
  }
  std::unique_ptr<TMenuBar> InitMenuBar(const TRect& r) override {
    auto m = std::make_unique<TMenu>();
    m->Item("~Z~elk", "", kbNoKey, 100).Item("~F~iles", "", kbNoKey, 101).Item("~T~ools", "", kbNoKey, 102);
    m->Item("~W~indows", "", kbNoKey, 103).Item("~M~ail", "", kbNoKey, 104);
    return std::make_unique<TMenuBar>(r, std::move(m));
  }
  std::unique_ptr<TStatusLine> InitStatusLine(const TRect& r) override {
    TStatusDef d;
    d.items = {{"~Alt: Z~elk~F2~", kbAltZ, 203}, {"~S~ystat~F4~", kbAltS, 202}, {"~T~ype~F7~", kbAltT, 206},
               {"~C~alc~F8~", kbAltC, 204}, {"E~X~IT", kbAltX, cmQuit}};
    return std::make_unique<TStatusLine>(r, std::vector<TStatusDef>{std::move(d)});
  }
  void Idle() override {
    TApplication::Idle();
    if (idleSeconds <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!idleStarted) {
      idleStarted = true;
      idleStart = now;
      getrusage(RUSAGE_SELF, &usageStart);
      // One wake-up when the time is over; nothing in between.
      WakeAfter(static_cast<unsigned>(idleSeconds * static_cast<double>(machine::TicksPerSecond())) + 1);
      return;
    }
    if (now - idleStart >= std::chrono::duration<double>(idleSeconds)) {
      TEvent quit;
      quit.what = evCommand;
      quit.message.command = cmQuit;
      PutEvent(quit);
    } else {
      const double left = idleSeconds - std::chrono::duration<double>(now - idleStart).count();
      WakeAfter(static_cast<unsigned>(left * static_cast<double>(machine::TicksPerSecond())) + 1);
    }
  }
  TListBox* list = nullptr;
  double idleSeconds = 0;
  bool idleStarted = false;
  std::chrono::steady_clock::time_point idleStart;
  rusage usageStart{};
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

int MeasureBytes(const char* file) {
  std::string error;
  auto driver = TTerminalDriver::Open(TTerminalOptions{}, error);
  if (!driver) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::string report;
  struct Layout {
    const char* name;
    bool main;
    int columns;
  } layouts[] = {{"main screen, 1-column list", true, 1}, {"main screen, 2-column list", true, 2},
                 {"window screen, 1-column list", false, 1}};
  for (const Layout& l : layouts) {
    TBenchApp app(*driver, l.main, l.columns);
    app.FlushScreen();
    const std::uint64_t before = driver->BytesWritten();
    driver->Repaint();
    const std::uint64_t full = driver->BytesWritten() - before;
    std::uint64_t bytes = 0;
    long cells = 0;
    const int moves = 12;
    for (int i = 1; i <= moves; ++i) {
      app.list->FocusItem(i);
      app.FlushScreen();
      bytes += driver->LastFlushBytes();
      cells += driver->LastChangedCells();
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: full 80x25 repaint %llu bytes; focus move %.1f bytes for %.1f changed cells "
                  "= %.2f bytes per changed cell\n",
                  l.name, static_cast<unsigned long long>(full), static_cast<double>(bytes) / moves,
                  static_cast<double>(cells) / moves, cells ? static_cast<double>(bytes) / static_cast<double>(cells) : 0.0);
    report += line;
  }
  driver.reset();
  FILE* f = std::fopen(file, "w");
  if (!f) return 2;
  std::fputs(report.c_str(), f);
  std::fclose(f);
  return 0;
}

int MeasureIdle(double seconds, const char* file) {
  std::string error;
  auto driver = TTerminalDriver::Open(TTerminalOptions{}, error);
  if (!driver) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  double cpu = 0, wall = 0;
  {
    TBenchApp app(*driver, true, 1);
    app.idleSeconds = seconds;
    app.Run();
    rusage end{};
    getrusage(RUSAGE_SELF, &end);
    cpu = Seconds(end.ru_utime) - Seconds(app.usageStart.ru_utime) + Seconds(end.ru_stime) -
          Seconds(app.usageStart.ru_stime);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - app.idleStart).count();
  }
  driver.reset();
  FILE* f = std::fopen(file, "w");
  if (!f) return 2;
  std::fprintf(f, "idle application: %.3f s CPU in %.1f s = %.4f %%\n", cpu, wall, wall > 0 ? 100.0 * cpu / wall : 0.0);
  std::fclose(f);
  return 0;
}

// ---- encoding cost, without a terminal ----

TTermCaps XtermCaps() {
  TTermCaps caps;
  caps.rep = caps.bce = true;
  return caps;
}

void BM_EncodeFullRepaint(benchmark::State& state) {
  THeadlessDriver headless(80, 25);
  TBenchApp app(headless, true, 1);
  app.FlushScreen();
  TScreenEncoder enc;
  enc.Configure(XtermCaps(), 80, 25);
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    enc.Invalidate();
    out.clear();
    enc.Encode(headless.Screen(), out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullRepaint);

void BM_EncodeFocusMove(benchmark::State& state) {
  THeadlessDriver headless(80, 25);
  TBenchApp app(headless, true, static_cast<int>(state.range(0)));
  app.FlushScreen();
  TScreenBuffer a = headless.Screen();
  app.list->FocusItem(1);
  app.FlushScreen();
  TScreenBuffer b = headless.Screen();
  TScreenEncoder enc;
  enc.Configure(XtermCaps(), 80, 25);
  std::string out;
  enc.Encode(a, out);
  double bytes = 0, cells = 0;
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    cells = enc.Encode(flip ? a : b, out);
    bytes = static_cast<double>(out.size());
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = bytes;
  state.counters["bytes_per_cell"] = cells > 0 ? bytes / cells : 0;
}
BENCHMARK(BM_EncodeFocusMove)->Arg(1)->Arg(2);

}  // namespace

// The bytes of a full repaint, for a look at where they go.
int DumpRepaint(bool mainScreen, int columns) {
  THeadlessDriver headless(80, 25);
  TBenchApp app(headless, mainScreen, columns);
  app.FlushScreen();
  TScreenEncoder enc;
  enc.Configure(XtermCaps(), 80, 25);
  std::string out;
  enc.Encode(headless.Screen(), out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "dump") == 0) return DumpRepaint(std::strcmp(argv[2], "main") == 0, std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "bytes") == 0) return MeasureBytes(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "idle") == 0) return MeasureIdle(std::atof(argv[2]), argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
