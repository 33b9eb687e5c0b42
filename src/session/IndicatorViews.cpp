/*
 * Connects the indicator texts to the screen. Each view's Update reads its sources and hands the
 * values to its text object, which decides whether anything changed; only then is the view
 * redrawn. Draw paints the stored text and reads no source, so a repaint at another moment shows
 * the same content. The functions at the end supply the real machine's values.
 */
#include "session/IndicatorViews.h"

#include <array>

#include "machine/bios/Clock.h"
#include "machine/bios/Console.h"
#include "machine/system/Sysdat.h"
#include "machine/system/SysdatLayout.h"
#include "mdos/OsState.h"

namespace session {

namespace {

// The whole row is blanked before the text goes in, so a shorter text leaves nothing of a longer
// one behind.
void DrawText(toolkit::TView& v, std::string_view text) {
  std::uint8_t color = v.GetColor(toolkit::crMenuNormal);
  toolkit::TDrawBuffer b;
  b.MoveChar(0, ' ', color, v.size.x);
  b.MoveStr(0, text, color);
  v.WriteLine(0, 0, v.size.x, 1, b);
}

}  // namespace

TClockView::TClockView(const toolkit::TRect& bounds, TTimeSource time, TMailSource mail)
    : TView(bounds), time_(std::move(time)), mail_(std::move(mail)) {}

void TClockView::Draw() { DrawText(*this, text_.Text()); }

machine::BString<12> TClockView::FormatTime(unsigned hour, unsigned minute, unsigned second) const {
  // The qualifier is needed: a plain FormatTime would find this method first and call itself
  // without end.
  return session::FormatTime(hour, minute, second);
}

void TClockView::Update() {
  // Without a time source the clock reads 0:00:00. The mail source is passed on unchecked because
  // TClockText tests it before calling.
  TWallTime t = time_ ? time_() : TWallTime{};
  if (text_.Update(t.hour, t.minute, t.second, mail_)) DrawViewInPlace();
}

TKeyStateView::TKeyStateView(const toolkit::TRect& bounds, TKeysSource keys, TConsoleStateSource consoleState)
    : TView(bounds), keys_(std::move(keys)), consoleState_(std::move(consoleState)) {}

void TKeyStateView::Draw() { DrawText(*this, text_.Text()); }

machine::BString<13> TKeyStateView::FormatKeys(std::uint8_t keys, std::uint16_t consoleState) const {
  return session::FormatKeys(keys, consoleState);
}

void TKeyStateView::Update() {
  std::uint8_t keys = keys_ ? keys_() : 0;
  std::uint16_t console = consoleState_ ? consoleState_() : 0;
  if (text_.Update(keys, console)) DrawViewInPlace();
}

TWallTime LocalWallTime() {
  machine::TLocalTime now = machine::Dos_GetDateTime();
  return {static_cast<unsigned>(now.hour), static_cast<unsigned>(now.minute), static_cast<unsigned>(now.second)};
}

std::uint8_t BiosKeyboardFlags() { return machine::Bios_KeyboardFlags(); }

std::uint16_t OwnConsoleState() { return machine::S_ConsoleState(mdos::Os().OwnVC); }

}  // namespace session
