// The mail terminal with a full 8 KB buffer: appending a received line
// (dropping the oldest) and redrawing a window of 20 rows.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "session/MailTerminal.h"
#include "toolkit/View.h"
#include "toolkit/Window.h"

namespace {

// Each message has 50 characters plus the digits of i, including a tab and a line end.
std::string Message(int i) { return " 5 message number " + std::to_string(i) + " with a\ttab and some more text\r\n"; }

void BM_AppendToFullBuffer(benchmark::State& state) {
  session::TTerminalBuffer buffer(session::kMailTerminalBuffer);
  // The 400 messages come to 21090 characters, well over 8 KB, so the timed appends start with a
  // full buffer.
  for (int i = 0; i < 400; ++i) buffer.Append(Message(i));
  int i = 0;
  for (auto _ : state) {
    buffer.Append(Message(i++));
    benchmark::DoNotOptimize(buffer.Used());
  }
}
BENCHMARK(BM_AppendToFullBuffer);

void BM_DrawFullWindow(benchmark::State& state) {
  toolkit::TWindow window(toolkit::TRect(0, 0, 80, 22), "Received Mail", 1);
  auto* bar = window.StandardScrollBar(true, false);
  toolkit::TRect inner = window.GetExtent();
  // Leaves out the frame: 80 by 22 becomes 78 by 20, the 20 rows to be drawn.
  inner.Grow(-1, -1);
  auto* terminal = window.Add(std::make_unique<session::TMailTerminal>(inner, bar, session::kMailTerminalBuffer));
  for (int i = 0; i < 400; ++i) terminal->WriteChunk(Message(i));
  // The text is filled in beforehand and stays the same, so only rendering is timed.
  for (auto _ : state) {
    toolkit::TScreenBuffer screen = toolkit::RenderView(window);
    benchmark::DoNotOptimize(screen.Cells().data());
  }
}
BENCHMARK(BM_DrawFullWindow);

}  // namespace

BENCHMARK_MAIN();
