#pragma once
// The status window's live part without the screen: the list modes, the
// update step that writes the list, the activity indicator and the drive
// lines into a small cell canvas, the click rules and the help texts. The
// window in SystatWindow.h draws the canvas and answers the events.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Objects.h"

namespace session {

// Command codes of the status window (the application's command table).
inline constexpr toolkit::TCommand cmSystat = 202;
inline constexpr toolkit::TCommand cmSystatMode = 220;
inline constexpr toolkit::TCommand cmSystatHelp = 223;

// List modes, in the order the mode button cycles them.
inline constexpr std::uint8_t kSystatApplic = 0;
inline constexpr std::uint8_t kSystatAll = 1;
inline constexpr std::uint8_t kSystatPrinters = 2;
inline constexpr std::uint8_t kSystatAux = 3;
// The previous mode after a full redraw: differs from every mode.
inline constexpr std::uint8_t kSystatNoMode = 0xFF;

inline constexpr int kSystatWidth = 76;
inline constexpr int kSystatHeight = 17;
inline constexpr int kSystatListRows = 8;
inline constexpr int kSystatLineWidth = 72;
inline constexpr std::size_t kSystatHeaderWidth = 55;

// Palette entries of the dialog that the live texts use.
inline constexpr std::uint8_t kSystatPalHeader = 1;   // headers, blank rows, indicator
inline constexpr std::uint8_t kSystatPalCells = 4;    // printer and aux rows, drive texts
inline constexpr std::uint8_t kSystatPalProcess = 5;  // process lines

struct TSystatState {
  std::uint8_t mode = kSystatApplic;
  std::uint8_t prevMode = kSystatNoMode;
  std::uint16_t slowCount = 1000;
};

// The next mode: applic. -> all -> PRN-list -> AUX-list -> applic.
std::uint8_t NextSystatMode(std::uint8_t mode);

// Where the program runs: what the window lists and which clicks it takes.
struct TSystatPlace {
  std::uint8_t stationNo = 0;
  std::uint8_t ownVC = 0;
  std::uint8_t firstVC = 0;
  std::uint8_t lastVC = 0;
  std::uint8_t userNo = 255;  // 255: no file security
  bool MainConsole() const { return stationNo == 0; }
};

// What the status window reads and does on the system. The machine's
// source is MachineSystatSource(); tests give their own.
class TSystatSource {
 public:
  virtual ~TSystatSource() = default;
  // Called at the start of every update, so that one update reads one
  // snapshot of the system data. `refresh` is set on the updates that also
  // write the drive lines: the system is then read afresh, while the others
  // may answer from what was read last.
  virtual void BeginUpdate(bool refresh) { (void)refresh; }
  virtual TSystatPlace Place() = 0;
  virtual std::string ProcessLine(unsigned vc, bool showAll) = 0;
  virtual std::string PrinterCell(unsigned n) = 0;
  virtual std::string AuxCell(unsigned n) = 0;
  virtual std::string OpenFileDrivesText() = 0;
  // Also refreshes the login vector.
  virtual std::string LoggedDrivesText() = 0;
  virtual std::uint16_t LoginVector() = 0;
  // 0 removable, 1 fixed, 15 otherwise.
  virtual std::uint8_t DriveKind(char letter) = 0;
  virtual void ResetDrives(std::uint16_t mask) = 0;
  virtual void SwitchScreen(std::uint8_t vc) = 0;
  virtual void Pause(unsigned ticks) = 0;
  // The fixed lines under the list.
  virtual std::string StationLine() = 0;
  virtual std::string ConsoleFlagsLine() = 0;
  virtual std::string UserLine() = 0;  // empty without file security
  virtual std::string PrintMapLine() = 0;
  // The BIOS time-of-day tick count and whether a mouse is present.
  virtual std::uint32_t TimeOfDayTicks() = 0;
  virtual bool MousePresent() = 0;
  // Discards the keystrokes typed ahead.
  virtual void DiscardKeys();
  // Asks a yes/no question (the program's message box, kind Confirm);
  // returns the command of the answer.
  virtual toolkit::TCommand Confirm(std::string_view question);
};

// The source on the running machine (one instance).
TSystatSource& MachineSystatSource();

// The cells the live part has written, over the window's area. A cell with
// palette entry 0 was never written and shows the dialog beneath it.
class TSystatCanvas {
 public:
  struct TCell {
    char ch = ' ';
    std::uint8_t pal = 0;
  };
  void Put(int x, int y, std::string_view text, std::uint8_t pal);
  const TCell& At(int x, int y) const;
  // The characters of row y from x, w cells ("" beyond the canvas).
  std::string Text(int x, int y, int w) const;
  // Cells written since the last ResetCount (whether or not they changed).
  unsigned Written() const { return written_; }
  bool Changed() const { return changed_; }
  void ResetCount() {
    written_ = 0;
    changed_ = false;
  }

 private:
  std::array<TCell, static_cast<std::size_t>(kSystatWidth * kSystatHeight)> cells_{};
  unsigned written_ = 0;
  bool changed_ = false;
};

// The list header of a mode (55 characters).
std::string SystatHeader(std::uint8_t mode);
// A printer (fill B2h) or aux port (fill B1h) row r of the cell lists:
// five cells, blocks r, r+8, ... r+32, between fill characters.
std::string CellRow(const std::vector<std::string>& cells, char fill);
// The activity indicator for a slow count: a turning bar.
char ActivityChar(std::uint16_t slowCount);

// One update of the live part: the list rows, the indicator on the main
// console and, at the first update after a mode change and every 12th
// after that, the drive lines.
void UpdateSystat(TSystatState& state, TSystatSource& source, TSystatCanvas& canvas);

// Clicks (window coordinates). The console a click in the list hits, or -1.
int ProcessClickVC(const TSystatPlace& place, toolkit::TPoint local);
// The drive letter a click in the logged-drives line hits, or 0.
char DriveClickLetter(toolkit::TPoint local);

// The questions of the clicks.
std::string SwitchQuestion(unsigned vc);
std::string ResetQuestion(char letter);

// "Station=..  Console=..  machine": the first line under the list.
std::string StationLineText(std::string_view station, std::string_view consoleId, std::string_view machineName);

// The help window's rows 1-14 (index 0 = row 1; an empty text leaves the
// row empty), chosen by the time of day, the console and the mouse.
bool RestSuggestionTime(std::uint32_t timeOfDayTicks);
std::vector<std::string> SystatHelpRows(std::uint32_t timeOfDayTicks, bool mainConsole, bool mousePresent,
                                        std::uint8_t userNo);

}  // namespace session
