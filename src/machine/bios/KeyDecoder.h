#pragma once
// Turns the bytes a terminal sends into PC key codes and mouse events.
//
// Key codes are those a program gets from the DOS console functions: an
// ordinary key is its code-page-437 character with scan code 0 (Enter 000Dh,
// Ctrl+Enter 000Ah, Backspace 0008h, Esc 001Bh); an extended key is its
// extended code in the high byte (F1 3B00h, Shift+F7 5A00h, Alt+X 2D00h).
//
// The decoder is incremental: bytes may arrive in pieces, a sequence split
// between two reads is still understood. A lone ESC stays pending until the
// caller's escape time-out has passed; Expire() then decides it (Esc).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// Shift flags as the BIOS keeps them (40:17h).
enum : std::uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kShiftCtrl = 0x04,
  kShiftAlt = 0x08,
};

// Lock keys as the BIOS keeps them.
enum : std::uint8_t { kLockNum = 0x20, kLockCaps = 0x40 };

// Mouse buttons.
enum : std::uint8_t { kMouseLeft = 0x01, kMouseRight = 0x02, kMouseMiddle = 0x04 };

// Extended key codes used by the decoder and its callers.
enum : std::uint16_t {
  kKeyEsc = 0x001B,
  kKeyEnter = 0x000D,
  kKeyCtrlEnter = 0x000A,
  kKeyBack = 0x0008,
  kKeyTab = 0x0009,
  kKeyShiftTab = 0x0F00,
  kKeyCtrlTab = 0x9400,
  kKeyAltTab = 0xA500,
  kKeyAltEsc = 0x0100,
  kKeyAltBack = 0x0E00,
  kKeyAltEnter = 0x1C00,
  kKeyCtrlBack = 0x007F,
  kKeyCtrlAt = 0x0300,
  kKeyHome = 0x4700,
  kKeyUp = 0x4800,
  kKeyPgUp = 0x4900,
  kKeyLeft = 0x4B00,
  kKeyCenter = 0x4C00,
  kKeyRight = 0x4D00,
  kKeyEnd = 0x4F00,
  kKeyDown = 0x5000,
  kKeyPgDn = 0x5100,
  kKeyIns = 0x5200,
  kKeyDel = 0x5300,
  kKeyF1 = 0x3B00,
  kKeyF10 = 0x4400,
  kKeyF11 = 0x8500,
  kKeyF12 = 0x8600,
};

struct TKeyInput {
  enum Kind : std::uint8_t { None, Key, MouseDown, MouseUp, MouseMove, WheelUp, WheelDown };
  Kind kind = None;
  std::uint16_t keyCode = 0;
  std::uint8_t shift = 0;  // kShift... flags known from the sequence
  int x = 0;               // mouse column and row, 0-based
  int y = 0;
  std::uint8_t buttons = 0;  // mouse buttons held after the event
  friend bool operator==(const TKeyInput&, const TKeyInput&) = default;
};

// ---- key-code rules (pure) ----

// F1..F12 (n = 1..12) with the shift flags: Alt wins over Ctrl over Shift.
std::uint16_t FunctionKeyCode(int n, std::uint8_t shift);
// One of the cursor and editing keys (kKeyHome .. kKeyDel) with the shift
// flags: Ctrl and Alt have their own codes, Shift keeps the plain code.
std::uint16_t CursorKeyCode(std::uint16_t plain, std::uint8_t shift);
// Alt with an ordinary character: letters, digits, "-", "=" and the
// punctuation keys have extended codes; 0 when the character has none.
std::uint16_t AltCharCode(std::uint8_t ch);
// An ordinary character (code page 437) or control key with the shift
// flags: Ctrl+letter 01h..1Ah, Ctrl+Enter 000Ah, Shift+Tab 0F00h, Alt+...
std::uint16_t CharKeyCode(std::uint8_t ch, std::uint8_t shift);
// Adds modifiers that arrived apart from the key (the Linux console reports
// them only through its shift state) to a plain key code.
std::uint16_t ApplyShift(std::uint16_t keyCode, std::uint8_t shift);

class TKeyDecoder {
 public:
  struct TOptions {
    // Bytes 80h..FFh are UTF-8; otherwise a byte with the top bit set is
    // Alt + the byte without it (a terminal that sends meta as bit 7).
    bool utf8 = true;
    // A terminal without function keys or Alt: Esc followed by a digit is
    // F1..F10 (0: F10), Esc followed by a letter Alt with it, and Esc twice
    // is Esc at once. The caller waits longer for the key after a lone Esc.
    bool escapePrefix = false;
  };
  enum class TResult { Event, NeedMore, Empty };

  TKeyDecoder() = default;
  explicit TKeyDecoder(TOptions options) : options_(options) {}
  void SetOptions(TOptions options) { options_ = options; }
  const TOptions& Options() const { return options_; }

  // A terminal-specific sequence (from terminfo) that the built-in rules do
  // not decode the same way; it is matched before them.
  void AddSequence(std::string_view seq, std::uint16_t keyCode, std::uint8_t shift = 0);

  void Feed(std::string_view bytes);
  // Decodes the next input: Event fills `out`; NeedMore means the pending
  // bytes begin a sequence that is not complete yet; Empty, nothing pending.
  // Bytes that mean nothing (unknown sequences, focus reports) are dropped.
  TResult Next(TKeyInput& out);
  // The escape time-out has passed: decides pending bytes as they stand
  // (a lone ESC is Esc, ESC "[" is Alt+[, a cut-off sequence is dropped).
  // Returns true with an event in `out`; call Next() again afterwards.
  bool Expire(TKeyInput& out);
  bool HasPending() const { return pos_ < buf_.size(); }
  // Only a lone ESC is pending (the key after it may still come).
  bool PendingLoneEscape() const { return !inPaste_ && Avail() == 1 && At(0) == 0x1B; }
  // Lock keys the terminal reported with a key (kitty keyboard protocol):
  // kLockCaps | kLockNum, or -1 while none was reported.
  int ReportedLocks() const { return locks_; }
  // The terminal answered the kitty keyboard protocol query.
  bool KittyProtocol() const { return kitty_; }
  // Forgets pending bytes (keyboard flush).
  void Clear();

 private:
  enum class TStep { Event, NeedMore, Dropped };
  TStep Decode(TKeyInput& out, bool final);
  TStep DecodeEscape(TKeyInput& out, bool final);
  TStep DecodeCsi(std::size_t at, TKeyInput& out, std::size_t& used, bool final);
  TStep DecodeSs3(std::size_t at, TKeyInput& out, std::size_t& used, bool final);
  TStep DecodeChar(std::size_t at, TKeyInput& out, std::size_t& used, bool final);
  TStep DecodePaste(TKeyInput& out, bool final);
  TStep DecodeMouse(int cb, int x, int y, bool release, TKeyInput& out);
  int MatchTable(std::size_t& used, bool& partial) const;
  std::size_t Avail() const { return buf_.size() - pos_; }
  std::uint8_t At(std::size_t i) const { return static_cast<std::uint8_t>(buf_[pos_ + i]); }
  void Consume(std::size_t n);

  struct TEntry {
    std::string seq;
    std::uint16_t keyCode = 0;
    std::uint8_t shift = 0;
  };
  TOptions options_;
  std::vector<TEntry> table_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool inPaste_ = false;
  std::uint8_t held_ = 0;  // mouse buttons held
  int locks_ = -1;
  bool kitty_ = false;
};

// Keys from a terminal's file descriptor (raw mode is the caller's): waits
// blocking up to the time-out, decides a lone ESC after the escape delay.
class TTerminalKeyReader {
 public:
  explicit TTerminalKeyReader(int fd, int escapeDelayMs = 40, TKeyDecoder::TOptions options = {})
      : fd_(fd), escapeDelayMs_(escapeDelayMs), decoder_(options) {}
  TKeyDecoder& Decoder() { return decoder_; }
  // The next key or mouse event within timeoutMs (-1: no limit, 0: only
  // look); false when none arrived or the input ended.
  bool Read(TKeyInput& out, int timeoutMs);
  // True when an event can be read at once.
  bool Pending();
  // Discards everything typed ahead.
  void Flush();
  // The descriptor reached its end (a closed terminal, an exhausted pipe).
  bool Ended() const { return ended_; }

 private:
  bool Fill(int timeoutMs);
  bool Take(TKeyInput& out);

  int fd_;
  int escapeDelayMs_;
  TKeyDecoder decoder_;
  bool ended_ = false;
  bool havePeeked_ = false;
  TKeyInput peeked_;
};

}  // namespace machine
