/*
 * Feeds terminal byte sequences to TKeyDecoder and checks the key codes, modifier flags and mouse
 * events that come out. Bytes enter through Feed; Next then returns an event, asks for more or
 * reports that nothing is left, and Expire settles an unfinished rest once the time-out has
 * passed. Many tests take this path through DecodeAll, often both in one piece and byte by byte,
 * as the result must not depend on how the bytes arrive. Further tests cover ApplyShift on
 * finished key codes and TTerminalKeyReader on a real pipe.
 */
#include "machine/bios/KeyDecoder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using machine::TKeyDecoder;
using machine::TKeyInput;

// Everything the bytes decode to, with the escape time-out passing at the end.
// `split` feeds one byte at a time, as a slow line delivers them.
std::vector<TKeyInput> DecodeAll(std::string_view bytes, bool split, TKeyDecoder decoder = TKeyDecoder()) {
  // The decoder parameter is a copy, so a caller can set up one decoder and use it for several
  // runs without leftover bytes passing between them.
  std::vector<TKeyInput> out;
  TKeyInput ev;
  auto drain = [&] {
    while (decoder.Next(ev) == TKeyDecoder::TResult::Event) out.push_back(ev);
  };
  if (split) {
    for (char c : bytes) {
      decoder.Feed(std::string_view(&c, 1));
      // Next is asked after each single byte, so it has to answer NeedMore for an unfinished
      // sequence and keep its bytes.
      drain();
    }
  } else {
    decoder.Feed(bytes);
    drain();
  }
  // Expire returns false when it drops a cut-off sequence without an event, and bytes behind it
  // may then decode normally, hence the second drain. The loop ends only if each Expire uses up
  // something: two lone Esc bytes, for example, come out as two events.
  while (decoder.HasPending()) {
    if (decoder.Expire(ev)) out.push_back(ev);
    drain();
  }
  return out;
}

std::vector<std::uint16_t> Codes(const std::vector<TKeyInput>& events) {
  std::vector<std::uint16_t> codes;
  // Mouse events get a marker instead of being left out, so an unexpected one still makes the
  // comparison fail.
  for (const TKeyInput& e : events) codes.push_back(e.kind == TKeyInput::Key ? e.keyCode : 0xFFFF);
  return codes;
}

struct TKeyCase {
  const char* name;
  std::string bytes;
  std::uint16_t code;
};

// Codes follow the PC BIOS: the character in the low byte, or a scan code in the high byte for
// keys without one, such as 0x3B00 for F1. A modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl
// 4. In "\x1b[1;7R" that is 7 - 1 = 6, Ctrl and Alt together, and Alt decides the code. UTF-8
// characters turn into their code page 437 byte.
TEST(KeyDecoder, SequencesGiveTheirPcKeyCodes) {
  // Some literals are split, as in "\x1b" "1", because a hex escape takes in all hex digits that
  // follow. Ctrl+Space needs the counted constructor, since a zero byte in a plain literal would
  // end the string at once.
  const TKeyCase cases[] = {
      // ordinary keys: the character, scan code 0
      {"letter", "a", 'a'},
      {"Enter", "\r", 0x000D},
      {"Ctrl+Enter as LF", "\n", 0x000A},
      {"Backspace DEL", "\x7f", 0x0008},
      {"Backspace ^H", "\x08", 0x0008},
      {"Tab", "\t", 0x0009},
      {"Ctrl+A", "\x01", 0x0001},
      {"Ctrl+Space", std::string(1, '\0'), 0x0300},
      {"a-umlaut UTF-8", "\xC3\xA4", 0x0084},
      {"box char UTF-8", "\xE2\x94\x80", 0x00C4},
      // Alt + character
      {"Alt+x", "\x1bx", 0x2D00},
      {"Alt+X", "\x1bX", 0x2D00},
      {"Alt+q", "\x1bq", 0x1000},
      {"Alt+m", "\x1bm", 0x3200},
      {"Alt+1", "\x1b" "1", 0x7800},
      {"Alt+0", "\x1b" "0", 0x8100},
      {"Alt+=", "\x1b=", 0x8300},
      {"Alt+Enter", "\x1b\r", 0x1C00},
      {"Alt+Backspace", "\x1b\x7f", 0x0E00},
      {"Alt+Tab", "\x1b\t", 0xA500},
      {"Ctrl+Alt+A", "\x1b\x01", 0x1E00},
      {"Alt+a-umlaut keeps char", "\x1b\xC3\xA4", 0x0084},
      // function keys
      {"F1 SS3", "\x1bOP", 0x3B00},
      {"F4 SS3", "\x1bOS", 0x3E00},
      {"F1 linux", "\x1b[[A", 0x3B00},
      {"F5 linux", "\x1b[[E", 0x3F00},
      {"F5", "\x1b[15~", 0x3F00},
      {"F6", "\x1b[17~", 0x4000},
      {"F10", "\x1b[21~", 0x4400},
      {"F11", "\x1b[23~", 0x8500},
      {"F12", "\x1b[24~", 0x8600},
      {"Shift+F1", "\x1b[1;2P", 0x5400},
      {"Shift+F7", "\x1b[18;2~", 0x5A00},
      {"Shift+F7 rxvt", "\x1b[31~", 0x5A00},
      {"Shift+F3 rxvt", "\x1b[25~", 0x5600},
      {"Shift+F10 rxvt", "\x1b[34~", 0x5D00},
      {"Ctrl+F1", "\x1b[1;5P", 0x5E00},
      {"Ctrl+F9", "\x1b[20;5~", 0x6600},
      {"Alt+F4", "\x1b[1;3S", 0x6B00},
      {"Alt+F10", "\x1b[21;3~", 0x7100},
      {"Alt+F4 via ESC ESC", "\x1b\x1bOS", 0x6B00},
      {"Shift+F11", "\x1b[23;2~", 0x8700},
      {"Ctrl+F12", "\x1b[24;5~", 0x8A00},
      {"Alt+F12", "\x1b[24;3~", 0x8C00},
      {"Ctrl+Alt+F3 is Alt", "\x1b[1;7R", 0x6A00},
      {"Shift+F2 SS3 modifier", "\x1bO2Q", 0x5500},
      // cursor and editing keys
      {"Up CSI", "\x1b[A", 0x4800},
      {"Up SS3", "\x1bOA", 0x4800},
      {"Left", "\x1b[D", 0x4B00},
      {"Home CSI H", "\x1b[H", 0x4700},
      {"Home 1~", "\x1b[1~", 0x4700},
      {"End F", "\x1b[F", 0x4F00},
      {"End 4~", "\x1b[4~", 0x4F00},
      {"Ins", "\x1b[2~", 0x5200},
      {"Del", "\x1b[3~", 0x5300},
      {"PgUp", "\x1b[5~", 0x4900},
      {"PgDn", "\x1b[6~", 0x5100},
      {"Shift+Del keeps code", "\x1b[3;2~", 0x5300},
      {"Ctrl+Left", "\x1b[1;5D", 0x7300},
      {"Ctrl+Right", "\x1b[1;5C", 0x7400},
      {"Ctrl+Home", "\x1b[1;5H", 0x7700},
      {"Ctrl+End", "\x1b[1;5F", 0x7500},
      {"Ctrl+PgUp", "\x1b[5;5~", 0x8400},
      {"Ctrl+PgDn", "\x1b[6;5~", 0x7600},
      {"Ctrl+Ins", "\x1b[2;5~", 0x9200},
      {"Alt+Up", "\x1b[1;3A", 0x9800},
      {"Alt+Up rxvt", "\x1b\x1b[A", 0x9800},
      {"Alt+Del", "\x1b[3;3~", 0xA300},
      {"Shift+Tab", "\x1b[Z", 0x0F00},
      {"keypad Enter", "\x1bOM", 0x000D},
      {"keypad 7", "\x1bOw", '7'},
      // other keyboard protocols
      {"Ctrl+Enter modifyOtherKeys", "\x1b[27;5;13~", 0x000A},
      {"Ctrl+Enter CSI u", "\x1b[13;5u", 0x000A},
      {"Alt+a CSI u", "\x1b[97;3u", 0x1E00},
      {"Shift+Tab modifyOtherKeys", "\x1b[27;2;9~", 0x0F00},
  };
  for (const TKeyCase& c : cases) {
    for (bool split : {false, true}) {
      const auto events = DecodeAll(c.bytes, split);
      // Exactly one event is asked for, so no byte of a sequence may leak out as text. It must be
      // an assert because events[0] is read next.
      ASSERT_EQ(events.size(), 1u) << c.name << (split ? " (split)" : "");
      EXPECT_EQ(events[0].kind, TKeyInput::Key) << c.name;
      EXPECT_EQ(events[0].keyCode, c.code) << c.name << (split ? " (split)" : "") << std::hex << " got " << events[0].keyCode;
    }
  }
}

// The flags come from the parameter less one: 6 gives 5, Shift 1 plus Ctrl 4. Terminals don't tell
// the two Shift keys apart, so Shift is reported as the left one. For a bare control byte such as
// 0x03, Ctrl follows from the character itself.
TEST(KeyDecoder, ModifierFlagsTravelWithTheKey) {
  struct Case {
    std::string bytes;
    std::uint8_t shift;
  } cases[] = {
      {"\x1b[1;2A", machine::kShiftLeft},
      {"\x1b[1;5A", machine::kShiftCtrl},
      {"\x1b[1;3A", machine::kShiftAlt},
      {"\x1b[1;6A", machine::kShiftLeft | machine::kShiftCtrl},
      {"\x1bx", machine::kShiftAlt},
      {"\x03", machine::kShiftCtrl},
      {"x", 0},
  };
  for (const Case& c : cases) {
    const auto ev = DecodeAll(c.bytes, false);
    ASSERT_EQ(ev.size(), 1u);
    // Skips the first byte, mostly an Esc that would disturb the terminal showing the message.
    // substr(1) throws on an empty string, so each row needs at least one byte.
    EXPECT_EQ(ev[0].shift, c.shift) << c.bytes.substr(1);
  }
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  TKeyDecoder d;
  TKeyInput ev;
  d.Feed("\x1b");
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::NeedMore);
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::NeedMore);  // still undecided, nothing consumed
  // The test calls Expire itself in place of a clock, which makes the time-out exact and the test
  // quick.
  ASSERT_TRUE(d.Expire(ev));
  EXPECT_EQ(ev.keyCode, 0x001B);
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::Empty);

  // A sequence completed before the time-out is one key, not Esc + text.
  d.Feed("\x1b[");
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::NeedMore);
  d.Feed("1;5");
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::NeedMore);
  d.Feed("C");
  ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event);
  EXPECT_EQ(ev.keyCode, 0x7400);
}

// Each row ends where more bytes could still follow, so the time-out has to decide. ESC ESC [
// becomes Esc and Alt+[ here, while the same bytes followed by A are Alt+Up in the table above.
TEST(KeyDecoder, TimeoutDecidesWhatWasTyped) {
  struct Case {
    std::string bytes;
    std::vector<std::uint16_t> codes;
  } cases[] = {
      {"\x1b", {0x001B}},
      {"\x1b\x1b", {0x001B, 0x001B}},
      {"\x1b[", {0x1A00}},        // Alt+[
      {"\x1bO", {0x1800}},        // Alt+O
      {"\x1b[1;5", {}},           // a cut-off sequence is dropped
      {"\x1b\x1b[", {0x001B, 0x1A00}},
      {"a\xC3", {'a'}},           // cut-off UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(DecodeAll(c.bytes, false)), c.codes) << c.bytes.substr(1);
}

// A bad sequence may cost its own bytes but not the key after it. In "\x1b[1\x01" the control byte
// breaks off the sequence and still arrives as Ctrl+A; in "\xC3z" the z can't continue the
// character, so only the lead byte is lost.
TEST(KeyDecoder, StreamsOfKeysAndGarbage) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> codes;
  } cases[] = {
      {"keys back to back", "ab\x1b[A\x1bOPc", {'a', 'b', 0x4800, 0x3B00, 'c'}},
      {"Alt+letters in a row", "\x1b" "a\x1b" "b", {0x1E00, 0x3000}},
      {"unknown CSI dropped", "\x1b[99~x", {'x'}},
      {"focus report dropped", "\x1b[Ix\x1b[O", {'x'}},
      {"broken CSI keeps next key", "\x1b[1\x01", {0x0001}},
      {"stray continuation byte", "\x80z", {'z'}},
      {"invalid lead keeps next", "\xC3z", {'z'}},
      {"unmapped char dropped", "\xE2\x82\xACz", {'z'}},  // euro sign
      {"long garbage dropped", "\x1b[" + std::string(200, '1') + "~q", {'q'}},
      {"private answer dropped", "\x1b[?1;2cq", {'q'}},
  };
  for (const Case& c : cases) {
    for (bool split : {false, true}) EXPECT_EQ(Codes(DecodeAll(c.bytes, split)), c.codes) << c.name << split;
  }
}

// SGR reports hold button, column and row, counted from 1, and end in M for a press or m for a
// release. Events count from 0, so 10;5 becomes x 9, y 4. The button number also carries flags: 16
// for Ctrl, 32 for motion and 64 for the wheel.
TEST(KeyDecoder, SgrMouseReports) {
  const auto ev = DecodeAll(
      "\x1b[<0;10;5M"     // left press at column 9, row 4
      "\x1b[<32;11;5M"    // drag
      "\x1b[<0;11;5m"     // release
      "\x1b[<2;1;1M"      // right press
      "\x1b[<2;1;1m"
      "\x1b[<64;3;4M"     // wheel up
      "\x1b[<65;3;4M"     // wheel down
      "\x1b[<35;7;8M"     // move without button
      "\x1b[<16;2;2M",    // Ctrl+left press
      true);
  ASSERT_EQ(ev.size(), 9u);
  // Whole events are compared, so fields not named here, such as shift, must hold their defaults
  // as well.
  EXPECT_EQ(ev[0], (TKeyInput{.kind = TKeyInput::MouseDown, .x = 9, .y = 4, .buttons = machine::kMouseLeft}));
  EXPECT_EQ(ev[1], (TKeyInput{.kind = TKeyInput::MouseMove, .x = 10, .y = 4, .buttons = machine::kMouseLeft}));
  // buttons tells what is held after the event, so a release of the only button leaves 0.
  EXPECT_EQ(ev[2], (TKeyInput{.kind = TKeyInput::MouseUp, .x = 10, .y = 4, .buttons = 0}));
  EXPECT_EQ(ev[3], (TKeyInput{.kind = TKeyInput::MouseDown, .x = 0, .y = 0, .buttons = machine::kMouseRight}));
  EXPECT_EQ(ev[4].kind, TKeyInput::MouseUp);
  EXPECT_EQ(ev[4].buttons, 0);
  EXPECT_EQ(ev[5], (TKeyInput{.kind = TKeyInput::WheelUp, .x = 2, .y = 3}));
  EXPECT_EQ(ev[6], (TKeyInput{.kind = TKeyInput::WheelDown, .x = 2, .y = 3}));
  // 35 is motion, 32, plus 3 for no button, hence a move with an empty button set.
  EXPECT_EQ(ev[7], (TKeyInput{.kind = TKeyInput::MouseMove, .x = 6, .y = 7, .buttons = 0}));
  // 16 is the Ctrl flag plus button 0, so Ctrl goes into shift and the left button remains.
  EXPECT_EQ(ev[8], (TKeyInput{.kind = TKeyInput::MouseDown, .shift = machine::kShiftCtrl, .x = 1, .y = 1,
                              .buttons = machine::kMouseLeft}));
}

TEST(KeyDecoder, LegacyMouseReports) {
  // X10 encoding: ESC [ M, then button, column and row each plus 32.
  const auto ev = DecodeAll("\x1b[M !!\x1b[M#!!\x1b[32;5;6M\x1b[35;5;6M", true);
  ASSERT_EQ(ev.size(), 4u);
  // The blank is 32, so button 0, and "!" is 33, so column and row 1, which count as 0 in the
  // event.
  EXPECT_EQ(ev[0], (TKeyInput{.kind = TKeyInput::MouseDown, .x = 0, .y = 0, .buttons = machine::kMouseLeft}));
  // "#" is 35, and 35 - 32 = 3 means a release. This format doesn't say which button it was.
  EXPECT_EQ(ev[1], (TKeyInput{.kind = TKeyInput::MouseUp, .x = 0, .y = 0, .buttons = 0}));
  // Decimal numbers this time, with 32 added to the button alone: 32;5;6 is button 0 at column 5,
  // row 6, so x 4, y 5.
  EXPECT_EQ(ev[2], (TKeyInput{.kind = TKeyInput::MouseDown, .x = 4, .y = 5, .buttons = machine::kMouseLeft}));  // urxvt
  EXPECT_EQ(ev[3].kind, TKeyInput::MouseUp);
}

TEST(KeyDecoder, BracketedPasteIsTextOnly) {
  // Inside a paste, escapes and control characters do not act as keys; line
  // ends become Enter.
  const auto codes = Codes(DecodeAll("\x1b[200~ab\x1b[A\x03\r\nc\xC3\xA4\x1b[201~\x1b[A", false));
  // Of the pasted ESC [ A only "[" and "A" remain, the 0x03 vanishes, and CR LF together make one
  // Enter. The last ESC [ A comes after the end mark and is the Up key again.
  const std::vector<std::uint16_t> want{'a', 'b', '[', 'A', 0x000D, 'c', 0x0084, 0x4800};
  EXPECT_EQ(codes, want);
  EXPECT_EQ(Codes(DecodeAll("\x1b[200~ab\x1b[A\x03\r\nc\xC3\xA4\x1b[201~\x1b[A", true)), want);
}

TEST(KeyDecoder, TerminalTableWinsOverBuiltInRules) {
  // A terminal whose Up key is ESC A (which is otherwise Alt+A).
  TKeyDecoder d;
  // The literal is split because A is a hex digit. ESC B isn't added and must stay Alt+B, 0x3000,
  // so the table may override single sequences but not the rule behind them.
  d.AddSequence("\x1b" "A", machine::kKeyUp);
  // The third argument gives the modifier flags that go with the key. The code is the 0x5E00 that
  // Ctrl+F1 has in the large table.
  d.AddSequence("\x1b[11^", machine::FunctionKeyCode(1, machine::kShiftCtrl), machine::kShiftCtrl);
  EXPECT_EQ(Codes(DecodeAll("\x1b" "A\x1b" "B\x1b[11^", false, d)),
            (std::vector<std::uint16_t>{0x4800, 0x3000, 0x5E00}));
  EXPECT_EQ(Codes(DecodeAll("\x1b" "A\x1b" "B\x1b[11^", true, d)),
            (std::vector<std::uint16_t>{0x4800, 0x3000, 0x5E00}));
}

TEST(KeyDecoder, EightBitMetaTerminals) {
  // With UTF-8 off, a set top bit means Alt: 0xE1 less 0x80 is 0x61, the letter a, so the result
  // is Alt+A, 0x1E00. With UTF-8 on, the same byte would start a multi-byte character.
  TKeyDecoder d(TKeyDecoder::TOptions{.utf8 = false});
  EXPECT_EQ(Codes(DecodeAll("\xE1\xF8y", false, d)), (std::vector<std::uint16_t>{0x1E00, 0x2D00, 'y'}));
}

TEST(KeyCodes, ModifiersAddedAfterwards) {
  // The Linux console reports Shift and Ctrl apart from the bytes.
  struct Case {
    std::uint16_t plain;
    std::uint8_t shift;
    std::uint16_t want;
  } cases[] = {
      {0x3B00, machine::kShiftLeft, 0x5400}, {0x4400, machine::kShiftCtrl, 0x6700},
      {0x3E00, machine::kShiftAlt, 0x6B00},  {0x8500, machine::kShiftRight, 0x8700},
      {0x4B00, machine::kShiftCtrl, 0x7300}, {0x4800, machine::kShiftLeft, 0x4800},
      {0x000D, machine::kShiftCtrl, 0x000A}, {0x0009, machine::kShiftLeft, 0x0F00},
      {'x', machine::kShiftAlt, 0x2D00},     {0x2D00, machine::kShiftCtrl, 0x2D00},
      {0x5300, machine::kShiftAlt, 0xA300},  {0x0F00, machine::kShiftCtrl, 0x9400},
  };
  // Takes a finished code and moves it to the one for the key with its modifier, as F10 with Ctrl
  // goes from 0x4400 to 0x6700. Codes without such a variant stay as they are: Up with Shift
  // remains 0x4800, and 0x2D00, already Alt+X, ignores Ctrl.
  for (const Case& c : cases) EXPECT_EQ(machine::ApplyShift(c.plain, c.shift), c.want) << std::hex << c.plain;
}

TEST(KeyDecoder, ClearForgetsTypedAhead) {
  TKeyDecoder d;
  TKeyInput ev;
  d.Feed("abc\x1b[");
  ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event);
  // At this point "bc" and an open ESC [ are still waiting. Both must go: if the open sequence
  // survived, the z fed below would be taken as its end and not as a key.
  d.Clear();
  EXPECT_FALSE(d.HasPending());
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::Empty);
  d.Feed("z");
  ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event);
  EXPECT_EQ(ev.keyCode, 'z');
}

}  // namespace

namespace {

// The reader on a pipe: keys as they are written, Esc after the delay, a
// flush discarding what was typed ahead, and the end of input.
TEST(TerminalKeyReader, ReadsWaitsAndFlushes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The reader gets the read end of the pipe, while the test plays the terminal at the write end.
  machine::TTerminalKeyReader reader(fds[0], 10);
  machine::TKeyInput ev;
  EXPECT_FALSE(reader.Read(ev, 0)) << "nothing typed";
  EXPECT_FALSE(reader.Pending());

  // Eight bytes for three keys: the letter, six bytes for Ctrl+Left, and an Esc that nothing
  // follows.
  ASSERT_EQ(write(fds[1], "a\x1b[1;5D\x1b", 8), 8);
  ASSERT_TRUE(reader.Pending());
  ASSERT_TRUE(reader.Read(ev, 1000));
  EXPECT_EQ(ev.keyCode, 'a');
  ASSERT_TRUE(reader.Read(ev, 1000));
  EXPECT_EQ(ev.keyCode, 0x7300);
  ASSERT_TRUE(reader.Read(ev, 1000));  // the lone ESC, once its delay passed
  EXPECT_EQ(ev.keyCode, 0x001B);

  ASSERT_EQ(write(fds[1], "xyz\x1b[2", 7), 7);
  // Has to discard the letters and the unfinished sequence alike, or the q written next would not
  // come out as the first key.
  reader.Flush();
  EXPECT_FALSE(reader.Pending());
  EXPECT_FALSE(reader.Read(ev, 0));
  ASSERT_EQ(write(fds[1], "q", 1), 1);
  ASSERT_TRUE(reader.Read(ev, 1000));
  EXPECT_EQ(ev.keyCode, 'q');

  // Closing the only write end makes the pipe report end of file. Read then returns false just as
  // for a time-out, and Ended tells the two apart.
  close(fds[1]);
  EXPECT_FALSE(reader.Read(ev, 1000));
  EXPECT_TRUE(reader.Ended());
  close(fds[0]);
}

}  // namespace

namespace {

TEST(KeyDecoder, EscapePrefixOnTerminalsWithoutFunctionKeysOrAlt) {
  // Passed to DecodeAll by copy, so one const decoder serves all rows.
  const TKeyDecoder prefix(TKeyDecoder::TOptions{.utf8 = false, .escapePrefix = true});
  struct TCase {
    const char* name;
    std::string bytes;
    std::vector<std::uint16_t> withPrefix, without;
  };
  // With the prefix, Esc and a digit make a function key, where 0 counts as 10, and a double Esc
  // is settled as one Esc. So ESC ESC 5 is Esc and a plain 5, but without the prefix it is Esc and
  // Alt+5, 0x7C00.
  const TCase cases[] = {
      {"Esc 1 is F1", "\x1b" "1", {0x3B00}, {0x7800}},
      {"Esc 5 is F5", "\x1b" "5", {0x3F00}, {0x7C00}},
      {"Esc 9 is F9", "\x1b" "9", {0x4300}, {0x8000}},
      {"Esc 0 is F10", "\x1b" "0", {0x4400}, {0x8100}},
      {"Esc letter is Alt with it", "\x1b" "x", {0x2D00}, {0x2D00}},
      {"Esc twice is Esc once", "\x1b\x1b", {0x001B}, {0x001B, 0x001B}},
      {"Esc twice then a digit", "\x1b\x1b" "5", {0x001B, '5'}, {0x001B, 0x7C00}},
      {"a lone Esc is Esc", "\x1b", {0x001B}, {0x001B}},
      {"cursor keys still work", "\x1bOA\x1b[B", {0x4800, 0x5000}, {0x4800, 0x5000}},
      {"digits alone are digits", "50", {'5', '0'}, {'5', '0'}},
  };
  for (const TCase& c : cases) {
    for (bool split : {false, true}) {
      EXPECT_EQ(Codes(DecodeAll(c.bytes, split, prefix)), c.withPrefix) << c.name << " split " << split;
      EXPECT_EQ(Codes(DecodeAll(c.bytes, split)), c.without) << c.name << " (no prefix) split " << split;
    }
  }
}

TEST(KeyDecoder, EscapePrefixKeepsALoneEscUndecided) {
  TKeyDecoder d(TKeyDecoder::TOptions{.utf8 = true, .escapePrefix = true});
  TKeyInput ev;
  d.Feed("\x1b");
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::NeedMore);
  // Tells a single waiting Esc from other unfinished input, for which Next gives the same
  // NeedMore.
  EXPECT_TRUE(d.PendingLoneEscape());
  d.Feed("\x1b");
  // Without the prefix option this pair would have to wait, as it can still grow into Alt with a
  // cursor or function key, such as ESC ESC [ A.
  ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event) << "Esc twice needs no time-out";
  EXPECT_EQ(ev.keyCode, 0x001B);
  EXPECT_FALSE(d.PendingLoneEscape());
}

TEST(KeyDecoder, KittyProtocolReportsLockKeys) {
  TKeyDecoder d;
  TKeyInput ev;
  // Before the terminal answered the query, lock bits are not read.
  d.Feed("\x1b[1;65A");
  ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event);
  // -1 means that no lock state is known, unlike 0, which says that no lock is on.
  EXPECT_EQ(d.ReportedLocks(), -1);
  EXPECT_FALSE(d.KittyProtocol());
  d.Feed("\x1b[?1u");
  EXPECT_EQ(d.Next(ev), TKeyDecoder::TResult::Empty) << "the answer is no key";
  EXPECT_TRUE(d.KittyProtocol());
  // Lock bits sit above the modifiers in the same parameter: 64 for Caps Lock and 128 for Num
  // Lock. 197 - 1 = 196 is 128 + 64 + 4, both locks and Ctrl, and only Ctrl changes the key code.
  // The rows share one decoder, so the F5 row also shows that the locks of the row before are
  // cleared.
  const struct {
    std::string bytes;
    std::uint16_t code;
    int locks;
  } cases[] = {
      {"\x1b[1;65A", 0x4800, machine::kLockCaps},                     // Up with Caps Lock
      {"\x1b[1;129B", 0x5000, machine::kLockNum},                     // Down with Num Lock
      {"\x1b[1;197D", 0x7300, machine::kLockCaps | machine::kLockNum},  // Ctrl+Left, both locks
      {"\x1b[15;1~", 0x3F00, 0},                                      // F5, no lock
      {"\x1b[97;65u", 'a', machine::kLockCaps},
  };
  for (const auto& c : cases) {
    d.Feed(c.bytes);
    ASSERT_EQ(d.Next(ev), TKeyDecoder::TResult::Event) << c.bytes.substr(1);
    EXPECT_EQ(ev.keyCode, c.code) << c.bytes.substr(1);
    EXPECT_EQ(d.ReportedLocks(), c.locks) << c.bytes.substr(1);
  }
}

}  // namespace
