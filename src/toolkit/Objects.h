#pragma once
// Basic value types of the toolkit: points, rectangles, events, key codes,
// command codes and command sets.

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/Driver.h"

namespace toolkit {

class TView;

// The root of the toolkit's object types.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
  TPoint& operator+=(const TPoint& o) { x += o.x; y += o.y; return *this; }
  TPoint& operator-=(const TPoint& o) { x -= o.x; y -= o.y; return *this; }
  friend TPoint operator+(TPoint a, const TPoint& b) { return a += b; }
  friend TPoint operator-(TPoint a, const TPoint& b) { return a -= b; }
};

// A rectangle from corner a (inclusive) to corner b (exclusive).
struct TRect {
  TPoint a;
  TPoint b;
  TRect() = default;
  TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  TRect(TPoint pa, TPoint pb) : a(pa), b(pb) {}
  friend bool operator==(const TRect&, const TRect&) = default;

  int Width() const { return b.x - a.x; }
  int Height() const { return b.y - a.y; }
  bool IsEmpty() const { return a.x >= b.x || a.y >= b.y; }
  bool Contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  TRect& Move(int dx, int dy) { a.x += dx; a.y += dy; b.x += dx; b.y += dy; return *this; }
  TRect& Grow(int dx, int dy) { a.x -= dx; a.y -= dy; b.x += dx; b.y += dy; return *this; }
  TRect& Intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x); a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x); b.y = std::min(b.y, r.b.y);
    return *this;
  }
  TRect& Union(const TRect& r) {
    a.x = std::min(a.x, r.a.x); a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x); b.y = std::max(b.y, r.b.y);
    return *this;
  }
};

// ---- Events -------------------------------------------------------------

enum : std::uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseAuto = 0x0008,
  evKeyDown = 0x0010,
  evMouseWheel = 0x0020,  // positional; mouse.wheel -1 up, +1 down
  evCommand = 0x0100,
  evBroadcast = 0x0200,
  evMouse = 0x000F,
  evKeyboard = 0x0010,
  evMessage = 0xFF00,
};

struct TMouseEvent {
  TPoint where;  // screen position, 0-based
  std::uint8_t buttons = 0;
  bool doubleClick = false;
  int wheel = 0;
};

struct TKeyDownEvent {
  TKeyCode keyCode = 0;
  std::uint8_t shiftState = 0;
  char CharCode() const { return static_cast<char>(keyCode & 0xFF); }
  std::uint8_t ScanCode() const { return static_cast<std::uint8_t>(keyCode >> 8); }
};

struct TMessageEvent {
  std::uint16_t command = 0;
  void* infoPtr = nullptr;
  long infoLong = 0;
};

struct TEvent {
  std::uint16_t what = evNothing;
  TMouseEvent mouse;
  TKeyDownEvent keyDown;
  TMessageEvent message;
};

// ---- Key codes (character in the low byte, or extended code in the high) --

enum : TKeyCode {
  kbNoKey = 0x0000,
  kbCtrlA = 0x0001, kbCtrlC = 0x0003, kbCtrlL = 0x000C, kbCtrlY = 0x0019,
  kbBack = 0x0008, kbTab = 0x0009, kbCtrlEnter = 0x000A, kbEnter = 0x000D, kbEsc = 0x001B,
  kbShiftTab = 0x0F00,
  kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
  kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
  kbShiftF1 = 0x5400, kbShiftF2 = 0x5500, kbShiftF3 = 0x5600, kbShiftF4 = 0x5700, kbShiftF5 = 0x5800,
  kbShiftF6 = 0x5900, kbShiftF7 = 0x5A00, kbShiftF8 = 0x5B00, kbShiftF9 = 0x5C00, kbShiftF10 = 0x5D00,
  kbCtrlF1 = 0x5E00, kbCtrlF2 = 0x5F00, kbCtrlF3 = 0x6000, kbCtrlF4 = 0x6100, kbCtrlF5 = 0x6200,
  kbCtrlF6 = 0x6300, kbCtrlF7 = 0x6400, kbCtrlF8 = 0x6500, kbCtrlF9 = 0x6600, kbCtrlF10 = 0x6700,
  kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00, kbAltF5 = 0x6C00,
  kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00, kbAltF9 = 0x7000, kbAltF10 = 0x7100,
  kbHome = 0x4700, kbUp = 0x4800, kbPgUp = 0x4900, kbLeft = 0x4B00, kbRight = 0x4D00,
  kbEnd = 0x4F00, kbDown = 0x5000, kbPgDn = 0x5100, kbIns = 0x5200, kbDel = 0x5300,
  kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlEnd = 0x7500, kbCtrlPgDn = 0x7600,
  kbCtrlHome = 0x7700, kbCtrlPgUp = 0x8400,
  kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00,
  kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100,
  kbAltQ = 0x1000, kbAltW = 0x1100, kbAltE = 0x1200, kbAltR = 0x1300, kbAltT = 0x1400,
  kbAltY = 0x1500, kbAltU = 0x1600, kbAltI = 0x1700, kbAltO = 0x1800, kbAltP = 0x1900,
  kbAltA = 0x1E00, kbAltS = 0x1F00, kbAltD = 0x2000, kbAltF = 0x2100, kbAltG = 0x2200,
  kbAltH = 0x2300, kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600,
  kbAltZ = 0x2C00, kbAltX = 0x2D00, kbAltC = 0x2E00, kbAltV = 0x2F00, kbAltB = 0x3000,
  kbAltN = 0x3100, kbAltM = 0x3200,
};

// The Alt key code of a letter or digit (0 when there is none), and back.
TKeyCode AltCodeOf(char c);
char AltCharOf(TKeyCode code);
// Upper case of a code-page-437 character (ASCII letters and the accented
// letters that have a capital in the set).
char UpCase437(char c);

// ---- Commands -----------------------------------------------------------

using TCommand = std::uint16_t;

enum : TCommand {
  cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5, cmResize = 6,
  cmNext = 7, cmPrev = 8, cmHelp = 9, cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13,
  cmDefault = 14,
  // Broadcasts between views.
  cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
  cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
  cmListItemSelected = 56, cmRecordHistory = 60, cmGrabDefault = 61, cmReleaseDefault = 62,
  // A modal view's loop ends with this when the driver will deliver no more input.
  cmInputEnded = 0xFFFE,
};

// The set of enabled commands. Commands from kCommandSetSize up are always
// enabled.
class TCommandSet {
 public:
  static constexpr std::size_t kCommandSetSize = 1024;
  TCommandSet() = default;
  static TCommandSet All() { TCommandSet s; s.bits_.set(); return s; }
  bool Has(TCommand c) const { return c >= kCommandSetSize || bits_.test(c); }
  void Enable(TCommand c) { if (c < kCommandSetSize) bits_.set(c); }
  void Disable(TCommand c) { if (c < kCommandSetSize) bits_.reset(c); }
  void Enable(const TCommandSet& s) { bits_ |= s.bits_; }
  void Disable(const TCommandSet& s) { bits_ &= ~s.bits_; }
  bool IsEmpty() const { return bits_.none(); }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

 private:
  std::bitset<kCommandSetSize> bits_;
};

// ---- Help contexts --------------------------------------------------------
using THelpCtx = std::uint16_t;
enum : THelpCtx { hcNoContext = 0 };

// Length of a text without its "~" highlight markers.
int CStrLen(std::string_view s);
// The highlighted (hot) character of a "~X~" text, upper case; 0 when none.
char HotKeyOf(std::string_view s);

}  // namespace toolkit
