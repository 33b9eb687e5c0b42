/*
 * Builds the message for a device error, shows it on the bottom row and turns Enter or Esc into an
 * answer. Callers enter through CallCriticalErrorHandler, which uses an installed replacement if
 * there is one and SystemError otherwise. SystemError draws on a copy of the application's screen
 * and reads the display driver directly, so the question is answered before control returns to the
 * caller.
 */
#include "toolkit/CriticalError.h"

#include "toolkit/Format.h"
#include "toolkit/Palette.h"
#include "toolkit/Program.h"

namespace toolkit {
namespace {
TCriticalErrorHandler gHandler;
}

std::string CriticalErrorText(int code, int drive) {
  // A drive outside 0 to 25 falls back to A, so the result is always a letter; drive 2 gives C.
  char d = static_cast<char>('A' + (drive >= 0 && drive < 26 ? drive : 0));
  // Stays in force for codes without a case below, such as ceUnknownUnit or ceBadRequest.
  const char* f = "Critical disk error on drive %c";
  switch (code) {
    case ceWriteProtect: f = "Disk is write-protected in drive %c"; break;
    case ceNotReady: f = "Disk is not ready in drive %c"; break;
    case ceDataError: f = "Data integrity error on drive %c"; break;
    case ceSeekError: f = "Seek error on drive %c"; break;
    case ceUnknownMedia: f = "Unknown media type in drive %c"; break;
    case ceSectorNotFound: f = "Sector not found on drive %c"; break;
    case ceOutOfPaper: f = "Printer out of paper"; break;
    case ceWriteFault: f = "Write fault on drive %c"; break;
    case ceReadFault: f = "Read fault on drive %c"; break;
    case ceGeneralFailure: f = "Hardware failure on drive %c"; break;
    case ceBadFatImage: f = "Bad memory image of FAT detected"; break;
    case ceDeviceAccess: f = "Device access error"; break;
    case ceInsertDisk: f = "Insert diskette in drive %c"; break;
    default: break;
  }
  // Texts without %c, such as the printer one, simply leave the argument unused.
  return FormatStr(f, {d});
}

int SystemError(int code, int drive) {
  TProgram* app = TProgram::application;
  if (app == nullptr) return ceCancel;
  TDisplayDriver& drv = app->Driver();
  app->FlushScreen();
  // Paint the question over the bottom row of the current screen.
  TScreenBuffer screen = app->Screen();
  int y = screen.Height() - 1;
  std::uint8_t attr = PaletteColor(wpNone, crMenuNormal, drv.IsMonochrome());
  std::uint8_t hot = PaletteColor(wpNone, crMenuShortcut, drv.IsMonochrome());
  std::string text = " " + CriticalErrorText(code, drive);
  std::string keys = "  Enter Retry  Esc Cancel";
  for (int x = 0; x < screen.Width(); ++x) screen.At(x, y) = TScreenCell{' ', attr};
  int x = 0;
  for (char c : text) {
    if (x < screen.Width()) screen.At(x++, y) = TScreenCell{static_cast<std::uint8_t>(c), attr};
  }
  for (std::size_t i = 0; i < keys.size() && x < screen.Width(); ++i, ++x) {
    bool isKey = (i >= 2 && i < 7) || (i >= 14 && i < 17);
    screen.At(x, y) = TScreenCell{static_cast<std::uint8_t>(keys[i]), isKey ? hot : attr};
  }
  drv.Flush(screen);
  int answer = ceCancel;
  for (;;) {
    TRawInput raw;
    // Even a wait without limit may return false with no input, as the headless driver does after
    // a callback. Only closed input ends the loop, with ceCancel still in place.
    if (!drv.WaitInput(raw, -1)) {
      if (drv.InputClosed()) break;
      continue;
    }
    if (raw.kind != TRawInput::Key) continue;
    if (raw.keyCode == 0x000D) {
      answer = ceRetry;
      break;
    }
    if (raw.keyCode == 0x001B) break;
  }
  // Put the application's own screen back.
  drv.Flush(app->Screen());
  return answer;
}

void SetCriticalErrorHandler(TCriticalErrorHandler handler) { gHandler = std::move(handler); }

// An empty gHandler selects SystemError, so installing an empty function restores the default.
int CallCriticalErrorHandler(int code, int drive) { return gHandler ? gHandler(code, drive) : SystemError(code, drive); }

}  // namespace toolkit
