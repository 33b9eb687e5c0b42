#pragma once
// The display driver on a real terminal, as its terminfo entry and the
// locale allow (machine::TerminalProfile): the alternate screen where it has
// one, code page 437 as UTF-8 or through the line-drawing set and ASCII, the
// 16 PC colours, 8 with bold, or a monochrome rendering, PC key codes from
// the terminal's key sequences (Esc + digit for F1..F10 where it has no
// function keys or Alt), xterm mouse reporting where it has a mouse, resize,
// and the terminal restored on every way out (normal end, exit(), fatal
// signals).
//
// TScreenEncoder is the part that turns screen buffers into output bytes; it
// has no terminal of its own, so tests drive it directly.
//
//   std::string error;
//   auto driver = toolkit::TTerminalDriver::Open({.colour = mono ? TColour::Monochrome : TColour::Colour,
//                                                 .maxRows = rows}, error);
//   if (!driver) { print error; end }
//   toolkit::TApplication app(*driver);      // ... run it
//   driver->Suspend();                       // the terminal's own screen again (hand-over)
//   driver.reset();                          // or exit(): the terminal is restored either way

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "machine/bios/KeyDecoder.h"
#include "machine/bios/TermProfile.h"
#include "toolkit/Driver.h"

namespace toolkit {

// What the encoder may use of the terminal.
struct TTermCaps {
  bool rep = false;         // CSI n b repeats the last character
  bool bce = false;         // erasing fills with the current background
  bool monochrome = false;  // bold, underline and reverse instead of colours
  bool noLastCell = false;  // writing the bottom-right cell would scroll
  bool cursorShape = false; // the terminal sets the cursor shape (term.cursorBlock / cursorUnderline)
  bool hpa = true, vpa = true;  // CSI n G and CSI n d move to a column and a row
  std::string showCursor = "\x1b[?25h";
  std::string hideCursor = "\x1b[?25l";
  // The terminal's characters, colours and attributes; by default UTF-8
  // and the 16 colours as SGR.
  machine::TTermProfile term = machine::LoadTermProfile(nullptr, "UTF-8");
  // The capabilities of a terminal profile (monochrome when it has no colours).
  static TTermCaps Of(const machine::TTermProfile& profile, bool monochrome);
};

class TScreenEncoder {
 public:
  void Configure(const TTermCaps& caps, int termColumns, int termRows);
  const TTermCaps& Caps() const { return caps_; }
  // The terminal's contents, cursor and attributes are unknown: the next
  // Encode repaints everything.
  void Invalidate();
  // The cursor was moved by other output: forget where it is.
  void ForgetCursor() { state_.cy = -1; }
  // Appends what makes the terminal show `screen`: only cells that differ
  // from what it shows, the cheapest cursor motion and attribute changes,
  // repeats and line erasing where shorter. Returns the cells that changed
  // in the buffer since the last call.
  int Encode(const TScreenBuffer& screen, std::string& out);
  // Where the cursor should be; EncodeCursor appends what puts it there.
  void SetCursor(int x, int y, bool visible, bool insert);
  void EncodeCursor(std::string& out);
  bool CursorPending() const;

 private:
  struct TState {
    int cx = 0, cy = -1;  // cy < 0: position unknown
    bool xKnown = false;
    int fg = -1, bg = -1;  // colour mode; -1 unknown
    int mono = -1;         // monochrome flags; -1 unknown
    int bold = -1;         // colour mode with 8 colours: bold for bright; -1 unknown
    int acs = -1;          // the line-drawing set is on; -1 unknown
  };
  static constexpr std::uint16_t kUnknown = 0xFFFF;
  std::uint16_t Visual(const TScreenCell& c) const;
  void Move(TState& s, int x, int y, std::string& out) const;
  void SetAttr(TState& s, std::uint16_t vis, std::string& out) const;
  void SetColour(TState& s, int fg, int bg, bool blank, std::string& out) const;
  void SetLineDrawing(TState& s, bool on, std::string& out) const;
  void EmitCells(TState& s, int y, int x0, int x1, const std::uint16_t* vis, std::string& out) const;
  void Advance(TState& s, int n) const;
  void EncodeRows(const TScreenBuffer& screen, std::string& out);

  TTermCaps caps_;
  int termCols_ = 80, termRows_ = 25;
  int width_ = 0, height_ = 0;
  bool full_ = true;
  std::vector<std::uint16_t> shadow_;  // what the terminal shows, visual form
  std::vector<TScreenCell> last_;      // the last buffer, to count changes
  std::vector<std::uint16_t> row_;
  TState state_;
  // cursor wanted / shown
  int wantX_ = 0, wantY_ = 0;
  bool wantVisible_ = false, wantInsert_ = false;
  int shownVisible_ = -1;  // -1 unknown
  int shownShape_ = -1;
};

struct TTerminalOptions {
  int inFd = 0;
  int outFd = 1;
  enum class TColour { Auto, Colour, Monochrome };
  TColour colour = TColour::Auto;
  // The screen's height follows the terminal within these limits.
  int minRows = 25;
  int maxRows = 25;
  bool mouse = true;
  // How long a lone ESC waits for the rest of a sequence; < 0: ESCDELAY
  // from the environment, else 40 ms.
  int escapeDelayMs = -1;
  // The terminal's profile; nullptr: the one of TERM and the locale.
  const machine::TTermProfile* profile = nullptr;
};

class TTerminalDriver : public TDisplayDriver {
 public:
  // Takes over the terminal. Returns nullptr and a message in `error` when
  // the descriptors are no terminal or a terminal driver is already active.
  static std::unique_ptr<TTerminalDriver> Open(const TTerminalOptions& options, std::string& error);
  ~TTerminalDriver() override;

  int Columns() const override { return 80; }
  int Rows() const override;
  // The terminal has an alternate screen: leaving shows what it showed before.
  bool HasAlternateScreen() const { return alternateScreen_; }
  // How long a lone Esc waits for the key after it on terminals that take
  // Esc + digit for the function keys.
  static constexpr int kEscapePrefixDelayMs = 1000;
  bool IsMonochrome() const override { return encoder_.Caps().monochrome; }
  void Flush(const TScreenBuffer& screen) override;
  void SetCursor(int x, int y, bool visible, bool insertShape) override;
  bool WaitInput(TRawInput& out, int timeoutMs) override;
  bool InputPending() override;
  std::uint8_t ShiftState() override;
  void Suspend() override;
  void Resume() override;
  void HoldKeyboard() override;
  void Beep() override;
  void SleepTicks(unsigned ticks) override;
  bool InputClosed() const override { return closed_; }

  // Changes the rows the program allows (25..50); a Resize input follows
  // when the screen's height changes.
  void SetRowLimits(int minRows, int maxRows);
  // Sends the whole screen again (the terminal lost it).
  void Repaint();
  bool TooSmall() const;
  int TerminalColumns() const { return termCols_; }
  int TerminalRows() const { return termRows_; }
  // Output statistics (benchmarks).
  std::uint64_t BytesWritten() const { return bytesWritten_; }
  std::size_t LastFlushBytes() const { return lastFlushBytes_; }
  int LastChangedCells() const { return lastChanged_; }

 private:
  explicit TTerminalDriver(const TTerminalOptions& options);
  bool Start(std::string& error);
  void LoadCapabilities();
  void Restore();
  void Write(const std::string& bytes);
  void ReadSize();
  void ShowTooSmall();
  // Waits up to timeoutMs for input and takes it; true when the wait timed out.
  bool ReadInput(int timeoutMs);
  void HandleWake();
  bool DecodeOne(TRawInput& out, bool mayExpire);
  bool TakeQueued(TRawInput& out);
  bool Convert(const machine::TKeyInput& in, TRawInput& out);
  void WriteCursor();
  int PendingDelayMs() const;
  void EnableKittyKeys();

  TTerminalOptions options_;
  TScreenEncoder encoder_;
  machine::TKeyDecoder decoder_;
  TScreenBuffer last_;
  bool haveLast_ = false;
  std::string enter_, leave_;
  int termCols_ = 80, termRows_ = 25;
  int minRows_ = 25, maxRows_ = 25;
  int escapeDelayMs_ = 40;
  bool linuxConsole_ = false;
  bool alternateScreen_ = true;
  bool kittyKeys_ = false;
  bool started_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  bool tooSmallShown_ = false;
  bool pendingResize_ = false;
  std::uint64_t bytesWritten_ = 0;
  std::size_t lastFlushBytes_ = 0;
  int lastChanged_ = 0;
  std::int64_t pendingSinceMs_ = -1;  // when undecided input (a lone ESC) arrived
  std::deque<TRawInput> queue_;        // decoded ahead by InputPending
};

}  // namespace toolkit
