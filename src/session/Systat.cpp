/*
 * Turns the system's state into text cells and mouse positions back into consoles and drives,
 * without touching the screen. An update asks the source for one snapshot, writes the list for the
 * current mode into the canvas, then the indicator and, when their turn comes, the drive lines.
 * The canvas notes whether a cell really changed, so its owner can skip drawing. The click
 * functions use the same row and column layout as the update, so the two must be changed together.
 */
#include "session/Systat.h"

#include "toolkit/Program.h"
#include "ui/MessageBox.h"

namespace session {

namespace {

// A text cut or padded with blanks to exactly n characters.
std::string Fit(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  return t;
}

constexpr int kListX = 2;
constexpr int kHeaderY = 2;
constexpr int kFirstRowY = 3;
constexpr int kIndicatorX = 72;
constexpr int kIndicatorY = 15;
constexpr int kDrivesX = 56;
constexpr int kOpenFilesY = 12;
constexpr int kLoggedY = 13;
constexpr int kCellColumns = 5;

}  // namespace

std::uint8_t NextSystatMode(std::uint8_t mode) {
  // Values above the last mode, such as kSystatNoMode, also wrap to applic., so the result is a
  // valid mode for input of any value.
  return mode >= kSystatAux ? kSystatApplic : static_cast<std::uint8_t>(mode + 1);
}

void TSystatSource::DiscardKeys() {
  if (toolkit::TProgram::application != nullptr) toolkit::TProgram::application->DrainKeys();
}

toolkit::TCommand TSystatSource::Confirm(std::string_view question) {
  return ui::MessageBox(question, ui::mfConfirmation | ui::mfYesButton | ui::mfNoButton);
}

void TSystatCanvas::Put(int x, int y, std::string_view text, std::uint8_t pal) {
  // Text is clipped, not wrapped: a row outside the canvas writes nothing, and columns left of 0
  // are skipped while the rest still appears.
  if (y < 0 || y >= kSystatHeight) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cx = x + static_cast<int>(i);
    if (cx < 0) continue;
    if (cx >= kSystatWidth) break;
    TCell& c = cells_[static_cast<std::size_t>(y * kSystatWidth + cx)];
    // Compare before storing; rewriting equal text leaves changed_ alone, yet still counts in
    // written_.
    if (c.ch != text[i] || c.pal != pal) changed_ = true;
    c.ch = text[i];
    c.pal = pal;
    ++written_;
  }
}

const TSystatCanvas::TCell& TSystatCanvas::At(int x, int y) const {
  static const TCell none{};
  // Positions outside give a shared blank cell with palette 0, so the reference stays valid and
  // the cell counts as never written.
  if (x < 0 || y < 0 || x >= kSystatWidth || y >= kSystatHeight) return none;
  return cells_[static_cast<std::size_t>(y * kSystatWidth + x)];
}

std::string TSystatCanvas::Text(int x, int y, int w) const {
  std::string s;
  for (int i = 0; i < w && x + i < kSystatWidth; ++i) s += At(x + i, y).ch;
  return s;
}

std::string SystatHeader(std::uint8_t mode) {
  // Put replaces only as many cells as the text has, so the headers need equal width to cover the
  // previous one fully.
  switch (mode) {
    case kSystatPrinters:
      return "PRN Printer   LCB list          \xCD = parallel ports     ";  // CDh: double bar
    case kSystatAux:
      return "AUX Port      ACB list                                 ";
    default:
      return "  VC  Processes                           kB PRN ^P AUX";
  }
}

std::string CellRow(const std::vector<std::string>& cells, char fill) {
  std::string row(kSystatLineWidth, fill);
  for (std::size_t c = 0; c < cells.size() && c < kCellColumns; ++c) {
    // Cells start at columns 2, 16, 30, 44 and 58, with two fill characters between them. Fit
    // makes each exactly 12 long, so replace never changes the row's length.
    row.replace(c * 14 + 2, 12, Fit(cells[c], 12));
  }
  return row;
}

char ActivityChar(std::uint16_t slowCount) {
  static constexpr char kBar[4] = {'\x7C', '\x2F', '\xC4', '\x5C'};  // | / - backslash
  // The count runs from 0 to 11, three full turns of four shapes, so the bar goes on smoothly when
  // it restarts at 0.
  return kBar[slowCount % 4];
}

void UpdateSystat(TSystatState& state, TSystatSource& source, TSystatCanvas& canvas) {
  const bool changed = state.prevMode != state.mode;
  // The drive lines' turn (step 5 below) is also when the system is read afresh.
  source.BeginUpdate(changed || state.slowCount >= 11);
  const TSystatPlace place = source.Place();
  if (changed) canvas.Put(kListX, kHeaderY, SystatHeader(state.mode), kSystatPalHeader);

  if (state.mode == kSystatApplic || state.mode == kSystatAll) {
    int row = 0;
    // An unsigned counter lets the loop end when lastVC is 255, where an 8-bit one would wrap to
    // 0.
    for (unsigned v = place.firstVC; v <= place.lastVC && row < kSystatListRows; ++v, ++row) {
      canvas.Put(kListX, kFirstRowY + row, Fit(source.ProcessLine(v, state.mode == kSystatAll), kSystatLineWidth),
                 kSystatPalProcess);
    }
    if (changed) {
      // After a mode change the rows below the last console may still hold the previous list, so
      // they are blanked once.
      for (; row < kSystatListRows; ++row) {
        canvas.Put(kListX, kFirstRowY + row, std::string(kSystatLineWidth, ' '), kSystatPalHeader);
      }
    }
  } else {
    const bool printers = state.mode == kSystatPrinters;
    for (unsigned r = 0; r < kSystatListRows; ++r) {
      std::vector<std::string> cells;
      for (unsigned c = 0; c < kCellColumns; ++c) {
        // Numbers run down the columns: row 3 shows 3, 11, 19, 27 and 35.
        const unsigned n = c * kSystatListRows + r;
        cells.push_back(printers ? source.PrinterCell(n) : source.AuxCell(n));
      }
      canvas.Put(kListX, kFirstRowY + static_cast<int>(r), CellRow(cells, printers ? '\xB2' : '\xB1'),
                 kSystatPalCells);
    }
  }

  if (place.MainConsole()) {
    canvas.Put(kIndicatorX, kIndicatorY, std::string(1, ActivityChar(state.slowCount)), kSystatPalHeader);
  }

  // Forces the drive lines on a mode change; any value from 11 up would do. The indicator above
  // has already used the old count.
  if (changed) state.slowCount = 2000;
  if (state.slowCount < 11) {
    ++state.slowCount;
  } else {
    canvas.Put(kDrivesX, kOpenFilesY, source.OpenFileDrivesText(), kSystatPalCells);
    canvas.Put(kDrivesX, kLoggedY, source.LoggedDrivesText(), kSystatPalCells);
    state.slowCount = 0;
  }
  // Stored last, because the whole update relies on the comparison made at its start.
  state.prevMode = state.mode;
}

int ProcessClickVC(const TSystatPlace& place, toolkit::TPoint local) {
  if (local.x < 2 || local.x > 14) return -1;
  if (local.y < kFirstRowY || local.y >= kFirstRowY + kSystatListRows) return -1;
  // With firstVC 8, a click on row 5 gives 8 + (5 - 3) = 10. Rows below the last console give -1.
  const int v = place.firstVC + (local.y - kFirstRowY);
  if (v > place.lastVC) return -1;
  return v;
}

char DriveClickLetter(toolkit::TPoint local) {
  if (local.y != kLoggedY || local.x < 57 || local.x > 72) return 0;
  // Columns 57 to 72 stand for A to P, so column 59 gives C, whether or not a letter is shown
  // there.
  return static_cast<char>('A' + (local.x - 57));
}

std::string SwitchQuestion(unsigned vc) { return "Switch to screen VC " + std::to_string(vc) + " ?"; }

std::string ResetQuestion(char letter) { return std::string("Sure to reset drive ") + letter + ": ?"; }

std::string StationLineText(std::string_view station, std::string_view consoleId, std::string_view machineName) {
  std::string s(station);
  s += "  Console=";
  s += consoleId;
  s += "  ";
  s += machineName;
  return s;
}

// At the BIOS rate of about 18.2 ticks a second the limits lie just before 4:00 and 20:00, so this
// holds at night, and then for one tick in four.
bool RestSuggestionTime(std::uint32_t t) { return (t < 0x3FF70 || t > 0x13FEC0) && t % 4 == 0; }

std::vector<std::string> SystatHelpRows(std::uint32_t timeOfDayTicks, bool mainConsole, bool mousePresent,
                                        std::uint8_t userNo) {
  std::vector<std::string> rows = {
      "The SYSTAT screen will help you to manage the multitasking sessions",
      "on your terminal. The most important informations are displayed in",
      "realtime.            VC=virtual console # (0...255)",
      "   kB: \xAFmemsize\xAE TPA memory, not including LIM/EMS.",
      "  PRN: \xAFprintmap\xAE LPT1. Not implied, that it is actually in use.",
      "   ^P: PRNx number of mimicking printer. ^S+^O: see MuDOS manual.",
      "  AUX: \xAFprintmap\xAE COM1. Not implied, that it is actually in use.",
      "Gpass: \xAFpassword\xAE /G is set.        Susp: \xAFSUSPEND=ON\xAE",
      "   OF: drives with open files.        LD: logged drives.",
      userNo != 255 ? "   /F: \xAFxattrib\xAE /F. Default access rights for new files." : "",
      "\x11\xC4\xD9  toggle PROCESS-list applic. / all / PRN-list / AUX-list.",
  };
  if (RestSuggestionTime(timeOfDayTicks)) {
    rows.push_back("\xB0\xB0\xB0\xB0 I strongly suggest to stop computing now and do something for");
    rows.push_back("your mental health. What about a candlelight dinner and a Orlani");
    rows.push_back("piano concerto on the record player?");
  } else if (mainConsole && mousePresent) {
    rows.push_back("--> You can click on a process name with the mouse and switch to the");
    rows.push_back(" particular screen. You can reset a diskette drive, clicking on it's");
    rows.push_back(" name in the LD: line.");
  } else {
    // Blank rows keep the total at 14, as in the other two cases.
    rows.insert(rows.end(), 3, std::string());
  }
  return rows;
}

}  // namespace session
