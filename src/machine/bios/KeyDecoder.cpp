/*
 * Turns the bytes a terminal sends into key and mouse events, with keys as PC keyboard codes: the
 * character in the low byte, or a zero there and a scan code in the high byte. The reader polls a
 * descriptor and feeds the decoder's buffer; each decoding step yields an event, drops bytes or
 * asks for more without consuming what it has. Because a lone Esc looks like the start of a
 * sequence, the reader runs a delay and then calls Expire, which settles the leftover bytes. Paste
 * mode, held mouse buttons and lock keys carry over from one event to the next.
 */
#include "machine/bios/KeyDecoder.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "machine/Cp437.h"

namespace machine {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// A sequence longer than this without its final byte is garbage.
constexpr std::size_t kMaxSequence = 64;
// An unfinished sequence is given up when it grows beyond this.
constexpr std::size_t kMaxPending = 1024;
constexpr std::string_view kPasteEnd = "\x1b[201~";

std::uint16_t Ext(int scan) { return static_cast<std::uint16_t>(scan << 8); }

// xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t ModifierFlags(int param) {
  // Parameters 0 and 1 both mean no modifier. For example 6 gives the bits 5, that is Shift and
  // Ctrl; Meta counts as Alt.
  if (param < 2) return 0;
  const int m = param - 1;
  std::uint8_t f = 0;
  if (m & 1) f |= kShiftLeft;
  if (m & 2) f |= kShiftAlt;
  if (m & 4) f |= kShiftCtrl;
  if (m & 8) f |= kShiftAlt;
  return f;
}

// Scan codes of one key alone, with Ctrl and with Alt. A zero for Alt means there is no such code,
// and CursorKeyCode then falls back to the other two.
struct TCursorRow {
  std::uint8_t plain, ctrl, alt;
};
constexpr std::array<TCursorRow, 11> kCursorKeys{{
    {0x47, 0x77, 0x97},  // Home
    {0x48, 0x8D, 0x98},  // Up
    {0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x73, 0x9B},  // Left
    {0x4C, 0x8F, 0x00},  // keypad centre
    {0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x75, 0x9F},  // End
    {0x50, 0x91, 0xA0},  // Down
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
}};

// The unshifted key of a US keyboard that gives a shifted symbol.
std::uint8_t UnshiftedKey(std::uint8_t ch) {
  // Both strings are matched by position and must stay equally long: "!" at 0 gives "1", "?" at 20
  // gives "/".
  constexpr std::string_view shifted = "!@#$%^&*()_+{}:\"~|<>?";
  constexpr std::string_view plain = "1234567890-=[];'`\\,./";
  const auto i = shifted.find(static_cast<char>(ch));
  return i == std::string_view::npos ? ch : static_cast<std::uint8_t>(plain[i]);
}

}  // namespace

std::uint16_t FunctionKeyCode(int n, std::uint8_t shift) {
  if (n >= 1 && n <= 10) {
    // Alt wins over Ctrl, and Ctrl over Shift. Each block holds ten consecutive codes: Ctrl F3 is
    // 5Eh + 2 = 60h, so the result is 6000h.
    const int base = (shift & kShiftAlt) ? 0x68 : (shift & kShiftCtrl) ? 0x5E : (shift & (kShiftLeft | kShiftRight)) ? 0x54 : 0x3B;
    return Ext(base + n - 1);
  }
  // F11 and F12 lie outside those blocks, in pairs of their own: Shift F12 is 87h + 1 = 88h.
  if (n == 11 || n == 12) {
    const int base = (shift & kShiftAlt) ? 0x8B : (shift & kShiftCtrl) ? 0x89 : (shift & (kShiftLeft | kShiftRight)) ? 0x87 : 0x85;
    return Ext(base + n - 11);
  }
  return 0;
}

std::uint16_t CursorKeyCode(std::uint16_t plain, std::uint8_t shift) {
  const int scan = plain >> 8;
  for (const TCursorRow& r : kCursorKeys) {
    if (r.plain != scan) continue;
    // Shift alone changes nothing here; callers learn of it from the event's shift flags. Ctrl
    // with Left (4Bh) gives 7300h.
    if ((shift & kShiftAlt) && r.alt) return Ext(r.alt);
    if (shift & kShiftCtrl) return Ext(r.ctrl);
    return plain;
  }
  return plain;
}

// The key that a sequence's final letter names where SS3 and CSI forms
// agree: the cursor keys (A-D, H, F, E) and F1-F4 (P-S); 0 for others.
std::uint16_t FinalLetterKeyCode(std::uint8_t f, std::uint8_t shift) {
  switch (f) {
    // The four letters are consecutive, so "R" gives 3, which is F3.
    case 'P': case 'Q': case 'R': case 'S': return FunctionKeyCode(f - 'P' + 1, shift);
    case 'A': return CursorKeyCode(kKeyUp, shift);
    case 'B': return CursorKeyCode(kKeyDown, shift);
    case 'C': return CursorKeyCode(kKeyRight, shift);
    case 'D': return CursorKeyCode(kKeyLeft, shift);
    case 'H': return CursorKeyCode(kKeyHome, shift);
    case 'F': return CursorKeyCode(kKeyEnd, shift);
    case 'E': return CursorKeyCode(kKeyCenter, shift);
    default: return 0;
  }
}

std::uint16_t AltCharCode(std::uint8_t ch) {
  // An Alt code names the key, not the symbol, so "Q" and "q", or "!" and "1", must end up the
  // same.
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
  ch = UnshiftedKey(ch);
  constexpr std::string_view row1 = "qwertyuiop[]";   // 10h..1Bh
  constexpr std::string_view row2 = "asdfghjkl;'`";   // 1Eh..29h
  constexpr std::string_view row3 = "\\zxcvbnm,./";   // 2Bh..35h
  const char c = static_cast<char>(ch);
  // The position in the row is added to the scan code of its first key: "s" is at 1 in the second
  // row, so 1Eh + 1 gives 1F00h.
  if (auto i = row1.find(c); i != std::string_view::npos) return Ext(0x10 + static_cast<int>(i));
  if (auto i = row2.find(c); i != std::string_view::npos) return Ext(0x1E + static_cast<int>(i));
  if (auto i = row3.find(c); i != std::string_view::npos) return Ext(0x2B + static_cast<int>(i));
  // The digits have codes in a block of their own: "1" is 78h, "9" is 80h, and "0" follows at 81h.
  if (ch >= '1' && ch <= '9') return Ext(0x78 + ch - '1');
  if (ch == '0') return Ext(0x81);
  if (ch == '-') return Ext(0x82);
  if (ch == '=') return Ext(0x83);
  return 0;
}

std::uint16_t CharKeyCode(std::uint8_t ch, std::uint8_t shift) {
  // Alt is tested before Ctrl, so with both held the Alt code is returned.
  if (shift & kShiftAlt) {
    switch (ch) {
      case 0x1B: return kKeyAltEsc;
      case 0x0D: case 0x0A: return kKeyAltEnter;
      case 0x08: case 0x7F: return kKeyAltBack;
      case 0x09: return kKeyAltTab;
      default: break;
    }
    // A control code is taken back to its letter: 03h becomes "c" and gives 2E00h. Enter,
    // Backspace and Tab share this range and must be sorted out above.
    if (ch >= 0x01 && ch <= 0x1A) return AltCharCode(static_cast<std::uint8_t>('a' + ch - 1));
    if (const std::uint16_t code = AltCharCode(ch)) return code;
    // A character without an Alt code, such as the blank, is returned as itself; the caller sees
    // Alt only in the shift flags.
    return ch == 0 ? static_cast<std::uint16_t>(kKeyCtrlAt) : std::uint16_t{ch};
  }
  if (shift & kShiftCtrl) {
    switch (ch) {
      case 0x0D: case 0x0A: return kKeyCtrlEnter;
      case 0x08: case 0x7F: return kKeyCtrlBack;
      case 0x09: return kKeyCtrlTab;
      // The digits 2 and 6 and the minus sign are the unshifted keys of "@", "^" and "_", so they
      // give the same control codes.
      case '@': case '2': case ' ': case 0: return kKeyCtrlAt;
      case '[': return 0x1B;
      case '\\': return 0x1C;
      case ']': return 0x1D;
      case '^': case '6': return 0x1E;
      case '_': case '-': return 0x1F;
      default: break;
    }
    // Upper and lower case give the same code: "c" and "C" both become 3.
    if (ch >= 'a' && ch <= 'z') return static_cast<std::uint16_t>(ch - 'a' + 1);
    if (ch >= 'A' && ch <= 'Z') return static_cast<std::uint16_t>(ch - 'A' + 1);
    return ch;
  }
  // Tab is the only character Shift alters here, because other shifted characters arrive already
  // shifted.
  if ((shift & (kShiftLeft | kShiftRight)) && ch == 0x09) return kKeyShiftTab;
  if (ch == 0x7F) return kKeyBack;
  // A zero means "no key" in the functions above, so the NUL character gets a code of its own.
  if (ch == 0) return kKeyCtrlAt;
  return ch;
}

// Adds modifiers to a code already built without them. A nonzero low byte marks a character;
// otherwise the scan code decides the group. Codes outside the plain ranges, for instance 5400h
// for Shift F1, come back unchanged.
std::uint16_t ApplyShift(std::uint16_t keyCode, std::uint8_t shift) {
  if (shift == 0) return keyCode;
  if ((keyCode & 0xFF) != 0) return CharKeyCode(static_cast<std::uint8_t>(keyCode), shift);
  const int scan = keyCode >> 8;
  if (scan >= 0x3B && scan <= 0x44) return FunctionKeyCode(scan - 0x3A, shift);
  if (scan == 0x85 || scan == 0x86) return FunctionKeyCode(scan - 0x85 + 11, shift);
  if (scan >= 0x47 && scan <= 0x53) return CursorKeyCode(keyCode, shift);
  if (keyCode == kKeyShiftTab && (shift & kShiftCtrl)) return kKeyCtrlTab;
  return keyCode;
}

// ---------------------------------------------------------------------------

void TKeyDecoder::AddSequence(std::string_view seq, std::uint16_t keyCode, std::uint8_t shift) {
  // An empty sequence would match at any position and consume nothing, so decoding would not move
  // on.
  if (seq.empty() || seq.size() > kMaxSequence) return;
  // A sequence occurs once in the table; adding it again replaces its key.
  for (TEntry& e : table_) {
    if (e.seq == seq) {
      e.keyCode = keyCode;
      e.shift = shift;
      return;
    }
  }
  table_.push_back({std::string(seq), keyCode, shift});
}

void TKeyDecoder::Feed(std::string_view bytes) {
  // Bytes already decoded are removed only when nothing else is left or more than 4096 have piled
  // up, which spares moving the buffer on each call.
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > 4096) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(bytes);
}

// Added sequences, held mouse buttons and lock keys stay; only unread input and paste mode go.
void TKeyDecoder::Clear() {
  buf_.clear();
  pos_ = 0;
  inPaste_ = false;
}

void TKeyDecoder::Consume(std::size_t n) {
  pos_ += std::min(n, Avail());
  if (pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
}

// Dropped steps are skipped here, so `out` holds a key or mouse event only when the result is
// Event. On NeedMore the bytes stay buffered and are decoded again from their start once more have
// come.
TKeyDecoder::TResult TKeyDecoder::Next(TKeyInput& out) {
  while (HasPending()) {
    switch (Decode(out, false)) {
      case TStep::Event: return TResult::Event;
      case TStep::NeedMore: return TResult::NeedMore;
      case TStep::Dropped: break;
    }
  }
  return TResult::Empty;
}

bool TKeyDecoder::Expire(TKeyInput& out) {
  if (!HasPending()) return false;
  out = TKeyInput{};
  if (!inPaste_ && At(0) == kEsc) {
    // What a person typed: Esc alone, Esc twice, or Alt with "[" or "O"
    // (which also begin sequences, so they wait for the time-out).
    if (Avail() == 1 || At(1) == kEsc) {
      // Only the first Esc is taken. A second one stays in the buffer and is judged afresh.
      Consume(1);
      out.kind = TKeyInput::Key;
      out.keyCode = kKeyEsc;
      return true;
    }
    if (Avail() == 2 && (At(1) == '[' || At(1) == 'O')) {
      const bool bracket = At(1) == '[';
      Consume(2);
      out.kind = TKeyInput::Key;
      // The code is that of the key: Alt "[" gives 1A00h, and Alt "O" is looked up as "o" and
      // gives 1800h.
      out.keyCode = AltCharCode(bracket ? '[' : 'o');
      out.shift = kShiftAlt;
      return true;
    }
  }
  // With `final` set, a broken sequence is dropped instead of waited for. False means that nothing
  // usable was left.
  while (HasPending()) {
    const TStep step = Decode(out, true);
    if (step == TStep::Event) return true;
    if (step == TStep::NeedMore) return false;  // not reached with final
  }
  return false;
}

// Returns the index of the longest entry found whole at the start of the input, or -1. `partial`
// is set when the input so far is the beginning of a longer entry; `used` is written only on a
// hit.
int TKeyDecoder::MatchTable(std::size_t& used, bool& partial) const {
  int best = -1;
  partial = false;
  const std::string_view pending(buf_.data() + pos_, Avail());
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const std::string& s = table_[i].seq;
    if (pending.size() >= s.size()) {
      if (pending.substr(0, s.size()) == s && (best < 0 || s.size() > table_[static_cast<std::size_t>(best)].seq.size()))
        best = static_cast<int>(i);
    } else if (s.compare(0, pending.size(), pending) == 0) {
      partial = true;
    }
  }
  if (best >= 0) used = table_[static_cast<std::size_t>(best)].seq.size();
  return best;
}

TKeyDecoder::TStep TKeyDecoder::Decode(TKeyInput& out, bool final) {
  out = TKeyInput{};
  // Paste mode comes first, so that pasted text cannot match a key sequence.
  if (inPaste_) return DecodePaste(out, final);
  if (!table_.empty()) {
    std::size_t used = 0;
    bool partial = false;
    const int hit = MatchTable(used, partial);
    // A longer entry may still arrive, even if a shorter one already fits. With "ab" and "abc" in
    // the table, "ab" waits for the next byte and counts as "ab" only after the time-out.
    if (partial && !final) return TStep::NeedMore;
    if (hit >= 0) {
      const TEntry& e = table_[static_cast<std::size_t>(hit)];
      Consume(used);
      out.kind = TKeyInput::Key;
      out.keyCode = e.keyCode;
      out.shift = e.shift;
      return TStep::Event;
    }
  }
  if (At(0) == kEsc) return DecodeEscape(out, final);
  std::size_t used = 0;
  const TStep step = DecodeChar(0, out, used, final);
  if (step == TStep::NeedMore) return step;
  Consume(used);
  return step;
}

TKeyDecoder::TStep TKeyDecoder::DecodeEscape(TKeyInput& out, bool final) {
  if (Avail() < 2) {
    if (!final) return TStep::NeedMore;
    Consume(1);
    out.kind = TKeyInput::Key;
    out.keyCode = kKeyEsc;
    return TStep::Event;
  }
  const std::uint8_t next = At(1);
  std::size_t used = 0;
  TStep step;
  if (next == '[' || next == 'O') {
    step = next == '[' ? DecodeCsi(0, out, used, final) : DecodeSs3(0, out, used, final);
    // Nothing has been consumed yet, so the whole sequence is parsed again with the bytes that
    // follow.
    if (step == TStep::NeedMore) return step;
    Consume(used);
    return step;
  }
  if (next == kEsc && options_.escapePrefix) {
    Consume(2);  // Esc twice: Esc, without waiting
    out.kind = TKeyInput::Key;
    out.keyCode = kKeyEsc;
    return TStep::Event;
  }
  // With this option Esc and a digit stand for a function key, "0" for F10; without it they fall
  // through to Alt with the digit.
  if (next >= '0' && next <= '9' && options_.escapePrefix) {
    Consume(2);
    out.kind = TKeyInput::Key;
    out.keyCode = FunctionKeyCode(next == '0' ? 10 : next - '0', 0);
    return TStep::Event;
  }
  if (next == kEsc) {
    // ESC ESC "[" ... : Alt with a cursor or function key (rxvt and others).
    if (Avail() < 3) {
      if (!final) return TStep::NeedMore;
    } else if (At(2) == '[' || At(2) == 'O') {
      step = At(2) == '[' ? DecodeCsi(1, out, used, final) : DecodeSs3(1, out, used, final);
      if (step == TStep::NeedMore) return step;
      // `used` counts from the second Esc, so the first one is added. ESC ESC "[" "A" uses 3 + 1
      // bytes; Up is 4800h and with Alt becomes 9800h.
      Consume(used + 1);
      if (step == TStep::Event && out.kind == TKeyInput::Key) {
        out.shift |= kShiftAlt;
        out.keyCode = ApplyShift(out.keyCode, out.shift);
      }
      return step;
    }
    // No sequence follows: the first Esc is a key, the second begins the next step.
    Consume(1);
    out.kind = TKeyInput::Key;
    out.keyCode = kKeyEsc;
    return TStep::Event;
  }
  // ESC + key: the key with Alt.
  step = DecodeChar(1, out, used, final);
  if (step == TStep::NeedMore) return step;
  Consume(used + 1);
  if (step != TStep::Event) return step;
  // DecodeChar has already translated DEL and NUL to key codes, but CharKeyCode expects the
  // character, so both are put back. An ordinary ESC "x" then gives 2D00h.
  const std::uint8_t ch = next == 0x7F ? 0x7F : static_cast<std::uint8_t>(out.keyCode == kKeyCtrlAt ? 0 : out.keyCode);
  out.shift |= kShiftAlt;
  out.keyCode = CharKeyCode(ch, out.shift);
  return TStep::Event;
}

// Decodes one character at offset `at` and sets `used` to its length from there. It consumes
// nothing itself, as the caller may have an Esc before it to count.
TKeyDecoder::TStep TKeyDecoder::DecodeChar(std::size_t at, TKeyInput& out, std::size_t& used, bool final) {
  const std::uint8_t b = At(at);
  used = 1;
  std::uint8_t ch = b;
  std::uint8_t shift = 0;
  if (b >= 0x80) {
    if (!options_.utf8) {
      // Without UTF-8 the high bit means Alt: E1h is "a" with Alt, 1E00h.
      ch = static_cast<std::uint8_t>(b & 0x7F);
      shift = kShiftAlt;
    } else {
      std::size_t len = 0;
      char32_t u = 0;
      // The lead byte gives the length and its first bits. Stray continuation bytes, C0h, C1h and
      // F5h upwards cannot begin a character and are dropped singly.
      if (b >= 0xC2 && b <= 0xDF) { len = 2; u = b & 0x1F; }
      else if (b >= 0xE0 && b <= 0xEF) { len = 3; u = b & 0x0F; }
      else if (b >= 0xF0 && b <= 0xF4) { len = 4; u = b & 0x07; }
      else return TStep::Dropped;
      for (std::size_t k = 1; k < len; ++k) {
        if (at + k >= Avail()) {
          // The character may have been split between two reads; after the time-out its fragment
          // is dropped.
          if (!final) return TStep::NeedMore;
          used = Avail() - at;
          return TStep::Dropped;
        }
        const std::uint8_t c = At(at + k);
        if ((c & 0xC0) != 0x80) return TStep::Dropped;  // drop the lead byte only
        // Each further byte adds six bits: C3h A9h gives 3 * 64 + 29h = E9h, an e with acute
        // accent, which is 82h in code page 437.
        u = (u << 6) | (c & 0x3F);
      }
      used = len;
      const std::uint8_t cp = UnicodeToCp437(u, 0);
      if (cp < 0x80) return TStep::Dropped;  // not in the set (or an overlong form)
      ch = cp;
    }
  }
  out.kind = TKeyInput::Key;
  if (shift & kShiftAlt) {
    out.shift = kShiftAlt;
    out.keyCode = CharKeyCode(ch, kShiftAlt);
    return TStep::Event;
  }
  out.keyCode = CharKeyCode(ch, 0);
  // Control characters are reported as typed with Ctrl, except Backspace, Tab, Enter and Esc,
  // which have keys of their own.
  if ((ch >= 0x01 && ch <= 0x1A && ch != 0x08 && ch != 0x09 && ch != 0x0D) || ch == 0 || (ch >= 0x1C && ch <= 0x1F))
    out.shift = kShiftCtrl;
  return TStep::Event;
}

TKeyDecoder::TStep TKeyDecoder::DecodeSs3(std::size_t at, TKeyInput& out, std::size_t& used, bool final) {
  std::size_t i = at + 2;
  int mod = 0;
  while (i < Avail() && ((At(i) >= '0' && At(i) <= '9') || At(i) == ';')) {
    // Some terminals put the modifier before the final letter: ESC "O" "5" "A" is Ctrl with Up,
    // 8D00h. The limit keeps a long run of digits from overflowing.
    if (At(i) != ';') mod = std::min(mod * 10 + (At(i) - '0'), 99);
    ++i;
  }
  if (i >= Avail()) {
    if (!final) return TStep::NeedMore;
    used = Avail() - at;
    return TStep::Dropped;
  }
  used = i + 1 - at;
  const std::uint8_t f = At(i);
  const std::uint8_t shift = ModifierFlags(mod);
  out.kind = TKeyInput::Key;
  out.shift = shift;
  // The shared letters are tried first; zero leaves the letter to the cases below.
  if (std::uint16_t code = FinalLetterKeyCode(f, shift)) {
    out.keyCode = code;
    return TStep::Event;
  }
  switch (f) {
    case 'M': out.keyCode = CharKeyCode(0x0D, shift); return TStep::Event;
    case 'I': out.keyCode = CharKeyCode(0x09, shift); return TStep::Event;
    default: break;
  }
  // The numeric keypad in application mode: ESC O j..y, ESC O X.
  constexpr std::string_view keypadKeys = "jklmnopqrstuvwxyX";
  // The strings match by position: "p" is at 6 and gives "0".
  constexpr std::string_view keypadChars = "*+,-./0123456789=";
  if (auto k = keypadKeys.find(static_cast<char>(f)); k != std::string_view::npos) {
    out.keyCode = static_cast<std::uint8_t>(keypadChars[k]);
    // The keypad characters are returned plain, so a modifier in the sequence is not reported
    // either.
    out.shift = 0;
    return TStep::Event;
  }
  out = TKeyInput{};
  return TStep::Dropped;
}

TKeyDecoder::TStep TKeyDecoder::DecodeCsi(std::size_t at, TKeyInput& out, std::size_t& used, bool final) {
  std::size_t i = at + 2;
  auto needMore = [&]() {
    // Until the time-out the sequence is left in place; after it, all the bytes from the Esc on
    // are dropped together.
    if (!final) return TStep::NeedMore;
    used = Avail() - at;
    return TStep::Dropped;
  };
  if (i >= Avail()) return needMore();
  // Linux console F1..F5: ESC [ [ A..E.
  if (At(i) == '[') {
    if (i + 1 >= Avail()) return needMore();
    used = i + 2 - at;
    const std::uint8_t f = At(i + 1);
    if (f < 'A' || f > 'E') return TStep::Dropped;
    out.kind = TKeyInput::Key;
    out.keyCode = FunctionKeyCode(f - 'A' + 1, 0);
    return TStep::Event;
  }
  // X10 mouse report: ESC [ M b x y, each byte offset by 32.
  if (At(i) == 'M') {
    if (i + 3 >= Avail()) return needMore();
    used = i + 4 - at;
    const int cb = At(i + 1) - 32, x = At(i + 2) - 32, y = At(i + 3) - 32;
    // Subtracting 32 must leave a valid button and positions from 1 up. The bytes 20h 21h 21h are
    // the left button pressed in the top left cell.
    if (cb < 0 || x < 1 || y < 1) return TStep::Dropped;
    // Button bits 3 mean a release here, unless the wheel or motion bit gives them another
    // meaning.
    return DecodeMouse(cb, x, y, (cb & 3) == 3 && !(cb & 64) && !(cb & 32), out);
  }
  std::uint8_t prefix = 0;
  // One of "<", "=", ">" and "?" right after the bracket marks a private sequence and is kept
  // apart from the parameters.
  if (At(i) >= 0x3C && At(i) <= 0x3F) prefix = At(i++);
  std::array<int, 4> p{0, 0, 0, 0};
  std::size_t np = 0;
  bool sub = false, any = false;
  while (i < Avail() && At(i) >= 0x30 && At(i) <= 0x3F) {
    const std::uint8_t c = At(i++);
    if (c >= '0' && c <= '9') {
      // Digits beyond the fourth parameter are read but not stored, and the limit keeps the number
      // from overflowing.
      if (!sub && np < p.size()) p[np] = std::min(p[np] * 10 + (c - '0'), 100000);
      any = true;
    } else if (c == ';') {
      ++np;
      sub = false;
    } else if (c == ':') {
      sub = true;  // sub-parameters: only the first one of each counts
    } else {
      prefix = 0xFF;  // a private byte inside the parameters: not a key
    }
  }
  // Without digits or separators the count is 0; "1;5" gives 2, and so does ";5", with the first
  // parameter 0.
  const std::size_t count = any || np > 0 ? std::min(np + 1, p.size()) : 0;
  while (i < Avail() && At(i) >= 0x20 && At(i) <= 0x2F) ++i;  // intermediate bytes
  if (i >= Avail()) {
    // Input that goes on without a final byte must not hold up the keys behind it without limit.
    if (Avail() - at > kMaxPending) {
      used = Avail() - at;
      return TStep::Dropped;
    }
    return needMore();
  }
  const std::uint8_t f = At(i);
  if (f < 0x40 || f > 0x7E) {
    used = i - at;  // broken sequence: drop it, decode the stray byte afresh
    return TStep::Dropped;
  }
  used = i + 1 - at;
  // A complete but overlong sequence is still consumed as a whole, so that its tail does not turn
  // into typed characters.
  if (used > kMaxSequence) return TStep::Dropped;
  if (prefix == '<') {
    // Here the final letter tells press ("M") from release ("m"), and numbers have no offset:
    // "<0;10;5M" is the left button pressed at column 9, row 4, counted from 0.
    if ((f != 'M' && f != 'm') || count < 3) return TStep::Dropped;
    return DecodeMouse(p[0], p[1], p[2], f == 'm', out);
  }
  if (prefix == '?' && f == 'u') {
    kitty_ = true;  // the answer to the keyboard protocol query
    return TStep::Dropped;
  }
  if (prefix != 0) return TStep::Dropped;
  // The lock bits count only after the terminal has answered the protocol query. A modifier
  // parameter of 65 leaves 64, Caps Lock alone. Reports without that parameter leave the last
  // known state.
  if (kitty_ && count >= 2 && p[1] >= 1) {
    // The kitty protocol adds Caps Lock (64) and Num Lock (128) to the modifiers.
    const int m = p[1] - 1;
    locks_ = ((m & 64) ? kLockCaps : 0) | ((m & 128) ? kLockNum : 0);
  }
  // Only the button number carries the offset of 32 in this form. Motion with no button also has
  // the bits 3, but DecodeMouse tests for motion before release.
  if (f == 'M' && count >= 3) return DecodeMouse(p[0] - 32, p[1], p[2], ((p[0] - 32) & 3) == 3, out);  // urxvt
  out.kind = TKeyInput::Key;
  // The modifier is the second parameter: ESC "[1;5A" is Ctrl with Up.
  std::uint8_t shift = ModifierFlags(count >= 2 ? p[1] : 0);
  out.shift = shift;
  if (std::uint16_t code = FinalLetterKeyCode(f, shift)) {
    out.keyCode = code;
    return TStep::Event;
  }
  switch (f) {
    case 'G': out.keyCode = CursorKeyCode(kKeyCenter, shift); return TStep::Event;
    case 'Z':
      // The letter itself means Tab with Shift, so Shift is reported even without a modifier
      // parameter.
      out.shift = shift | kShiftLeft;
      out.keyCode = (shift & kShiftCtrl) ? kKeyCtrlTab : kKeyShiftTab;
      return TStep::Event;
    case 'u': {  // CSI code ; modifiers u
      // The range is checked before the conversion. "97;5u" is "a" with Ctrl and gives 1; a
      // character that maps to 0 is dropped.
      if (count < 1 || p[0] <= 0 || p[0] > 0x10FFFF) return TStep::Dropped;
      const std::uint8_t ch = p[0] < 0x80 ? static_cast<std::uint8_t>(p[0]) : UnicodeToCp437(static_cast<char32_t>(p[0]), 0);
      if (ch == 0) return TStep::Dropped;
      out.keyCode = CharKeyCode(ch, shift);
      return TStep::Event;
    }
    case '~': break;
    default: out = TKeyInput{}; return TStep::Dropped;  // focus reports and other answers
  }
  const int code = count >= 1 ? p[0] : 0;
  switch (code) {
    case 1: case 7: out.keyCode = CursorKeyCode(kKeyHome, shift); return TStep::Event;
    case 2: out.keyCode = CursorKeyCode(kKeyIns, shift); return TStep::Event;
    case 3: out.keyCode = CursorKeyCode(kKeyDel, shift); return TStep::Event;
    case 4: case 8: out.keyCode = CursorKeyCode(kKeyEnd, shift); return TStep::Event;
    case 5: out.keyCode = CursorKeyCode(kKeyPgUp, shift); return TStep::Event;
    case 6: out.keyCode = CursorKeyCode(kKeyPgDn, shift); return TStep::Event;
    case 11: case 12: case 13: case 14: case 15: out.keyCode = FunctionKeyCode(code - 10, shift); return TStep::Event;
    // The numbers skip 16 and 22, hence the different offsets: 15 is F5, 17 is F6, 21 is F10 and
    // 23 is F11.
    case 17: case 18: case 19: case 20: case 21: out.keyCode = FunctionKeyCode(code - 11, shift); return TStep::Event;
    case 23: case 24: out.keyCode = FunctionKeyCode(code - 12, shift); return TStep::Event;
    // Shifted F3..F10 of the Linux console and rxvt (VT220 F13..F20).
    case 25: case 26: out.shift = shift | kShiftLeft; out.keyCode = FunctionKeyCode(code - 22, out.shift); return TStep::Event;
    // Shift is implied by the number and has to be set before the lookup: 28 is Shift F5, 5800h.
    case 28: case 29: out.shift = shift | kShiftLeft; out.keyCode = FunctionKeyCode(code - 23, out.shift); return TStep::Event;
    case 31: case 32: case 33: case 34: out.shift = shift | kShiftLeft; out.keyCode = FunctionKeyCode(code - 24, out.shift); return TStep::Event;
    case 27: {  // xterm modifyOtherKeys: CSI 27 ; modifiers ; code ~
      // Leaving the switch drops the sequence, as the code behind it does for unknown numbers.
      if (count < 3 || p[2] <= 0 || p[2] > 0x10FFFF) break;
      const std::uint8_t ch = p[2] < 0x80 ? static_cast<std::uint8_t>(p[2]) : UnicodeToCp437(static_cast<char32_t>(p[2]), 0);
      if (ch == 0) break;
      out.keyCode = CharKeyCode(ch, shift);
      return TStep::Event;
    }
    // The marker itself is no event, but from the next step on DecodePaste handles the input until
    // the end marker.
    case 200: inPaste_ = true; break;
    default: break;
  }
  out = TKeyInput{};
  return TStep::Dropped;
}

TKeyDecoder::TStep TKeyDecoder::DecodeMouse(int cb, int x, int y, bool release, TKeyInput& out) {
  out = TKeyInput{};
  if (cb < 0 || (cb & 128)) return TStep::Dropped;
  // The button number also carries flags: 4 Shift, 8 Alt, 16 Ctrl, 32 motion and 64 wheel. The low
  // two bits name the button, 3 meaning none.
  if (cb & 4) out.shift |= kShiftLeft;
  if (cb & 8) out.shift |= kShiftAlt;
  if (cb & 16) out.shift |= kShiftCtrl;
  // Terminals count cells from 1, the events from 0.
  out.x = std::clamp(x - 1, 0, 32767);
  out.y = std::clamp(y - 1, 0, 32767);
  const int b = cb & 3;
  if (cb & 64) {
    // A wheel step has no release and no held button of its own; only up and down are reported.
    if (b > 1 || release) return TStep::Dropped;
    out.kind = b == 0 ? TKeyInput::WheelUp : TKeyInput::WheelDown;
    out.buttons = held_;
    return TStep::Event;
  }
  const std::uint8_t bit = b == 0 ? kMouseLeft : b == 1 ? kMouseMiddle : b == 2 ? kMouseRight : 0;
  if (cb & 32) {
    out.kind = TKeyInput::MouseMove;
    // Motion with a button also marks it as held, which makes up for a press that was not seen.
    if (bit) held_ |= bit;
  } else if (release) {
    out.kind = TKeyInput::MouseUp;
    // A release that names no button clears them all, since it does not tell which one went up.
    held_ = bit ? static_cast<std::uint8_t>(held_ & ~bit) : 0;
  } else {
    if (!bit) return TStep::Dropped;
    out.kind = TKeyInput::MouseDown;
    held_ |= bit;
  }
  // The state after the change is reported, so a released button is already missing from its own
  // MouseUp.
  out.buttons = held_;
  return TStep::Event;
}

TKeyDecoder::TStep TKeyDecoder::DecodePaste(TKeyInput& out, bool final) {
  const std::uint8_t b = At(0);
  if (b == kEsc) {
    // At most the length of the end marker is compared, as more pasted or typed bytes may follow
    // it.
    const std::string_view pending(buf_.data() + pos_, std::min(Avail(), kPasteEnd.size()));
    if (pending == kPasteEnd) {
      Consume(kPasteEnd.size());
      inPaste_ = false;
      return TStep::Dropped;
    }
    if (kPasteEnd.substr(0, pending.size()) == pending && pending.size() < kPasteEnd.size()) {
      // The end marker may be split between two reads. When the time-out drops such a fragment,
      // paste mode stays on.
      if (!final) return TStep::NeedMore;
      Consume(pending.size());
      return TStep::Dropped;
    }
    Consume(1);  // an escape inside pasted text is not a key
    return TStep::Dropped;
  }
  if (b == 0x0D || b == 0x0A) {
    // A pasted line end is one Enter, whether CR, LF or CR LF.
    if (b == 0x0D && Avail() == 1 && !final) return TStep::NeedMore;
    Consume(b == 0x0D && Avail() >= 2 && At(1) == 0x0A ? 2 : 1);
    out.kind = TKeyInput::Key;
    out.keyCode = kKeyEnter;
    return TStep::Event;
  }
  if ((b < 0x20 && b != 0x09) || b == 0x7F) {
    Consume(1);  // other control characters in pasted text would act as commands
    return TStep::Dropped;
  }
  std::size_t used = 0;
  const TStep step = DecodeChar(0, out, used, final);
  if (step == TStep::NeedMore) return step;
  Consume(used);
  // Modifier flags deduced from a character do not apply to pasted text.
  out.shift = 0;
  return step;
}

// ---------------------------------------------------------------------------

namespace {
std::int64_t NowMs() {
  using namespace std::chrono;
  // The steady clock keeps the waits correct when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool TTerminalKeyReader::Fill(int timeoutMs) {
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  const int r = ::poll(&p, 1, timeoutMs);
  // A time-out and an interrupted poll both return false without ending the input.
  if (r <= 0) return false;
  char buf[1024];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
  }
  // End of file or a real error ends the input for good; an interrupted read or one without data
  // may be tried again.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
  return false;
}

bool TTerminalKeyReader::Take(TKeyInput& out) {
  // The event Pending put aside is older than anything in the decoder and must come out first.
  if (havePeeked_) {
    out = peeked_;
    havePeeked_ = false;
    return true;
  }
  return decoder_.Next(out) == TKeyDecoder::TResult::Event;
}

// Waits up to `timeoutMs` for an event, without limit when it is negative. A sequence already
// begun is finished or expired first, so the call may last longer by the escape delay.
bool TTerminalKeyReader::Read(TKeyInput& out, int timeoutMs) {
  const std::int64_t start = NowMs();
  std::int64_t undecidedSince = -1;
  for (;;) {
    if (Take(out)) return true;
    const std::int64_t now = NowMs();
    if (decoder_.HasPending()) {
      // Bytes that may begin a sequence: more must follow within the delay.
      if (undecidedSince < 0) undecidedSince = now;
      // Once the input has ended nothing can complete the sequence, so the delay is skipped.
      if (ended_ || now - undecidedSince >= escapeDelayMs_) {
        undecidedSince = -1;
        if (decoder_.Expire(out)) return true;
        continue;
      }
      // Only the rest of the delay is waited: it runs from when the bytes were first found
      // undecided, not from the latest one.
      Fill(static_cast<int>(escapeDelayMs_ - (now - undecidedSince)));
      continue;
    }
    if (ended_) return false;
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = timeoutMs - (now - start);
      if (left <= 0) {
        // Even with no time left the descriptor is looked at once, so a time-out of 0 still
        // returns a key that is already there.
        if (!Fill(0)) return false;
        continue;
      }
      wait = static_cast<int>(left);
    }
    Fill(wait);
    // Bytes that came at the last moment keep the loop going, so that they are decoded before the
    // call gives up.
    if (timeoutMs >= 0 && NowMs() - start >= timeoutMs && !decoder_.HasPending()) return Take(out);
  }
}

bool TTerminalKeyReader::Pending() {
  if (havePeeked_) return true;
  while (Fill(0)) {
  }
  // An unfinished sequence does not count as pending; its bytes stay in the decoder for a later
  // call. A finished event is kept in `peeked_`, because decoding has consumed it.
  if (decoder_.Next(peeked_) == TKeyDecoder::TResult::Event) {
    havePeeked_ = true;
    return true;
  }
  return false;
}

void TTerminalKeyReader::Flush() {
  // What the terminal still holds is read first; clearing the decoder alone would let those keys
  // through afterwards.
  while (Fill(0)) {
  }
  decoder_.Clear();
  havePeeked_ = false;
}

}  // namespace machine
