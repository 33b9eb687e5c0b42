/*
 * Builds each text by starting from a blank string of fixed width and stamping fields into it at
 * fixed columns. A console, printer or aux number is first turned into a block offset through a
 * table, and the offsets found in that block lead on to the owning process and its memory chain.
 * The overloads that take a TSysdat draw a whole row from one image, so its fields agree with each
 * other. The short overloads at the end take a new snapshot per call and add the shared Os()
 * state.
 */
#include "mdos/Status.h"

#include <array>

#include "mdos/SysCalls.h"
#include "mdos/Text.h"

namespace mdos {

namespace {

// Whether console vc belongs to the own terminal (the main console sees all).
bool IsOwnTerminal(const TOsState& os, unsigned vc) {
  // Both ends of the range count: with StationFirstVC 4 and StationLastVC 7, consoles 4 to 7 pass
  // and 8 does not.
  return os.StationNo == 0 || (vc >= os.StationFirstVC && vc <= os.StationLastVC);
}

std::string OtherStationText(const TSysdat& sys, unsigned vc) {
  Ccb ccb(sys, sys.CcbOffset(vc));
  return "(PC " + RightNum(ccb.Station(), 2) + ")";
}

// Step 2 of the holder: the owner word of a printer or aux block.
void PutOwner(std::string& cell, const TSysdat& sys, const TOsState& os, std::uint16_t owner) {
  // Words above FF00h are markers, not PD offsets, so they must be sorted out before a Pd is built
  // from the word.
  if (owner > 0xFF00) {
    PutAt(cell, 5, owner == 0xFFFE ? "---" : "***");
    return;
  }
  // These two values leave the cell with its number alone.
  if (owner == 0 || owner == 0xFF00) return;
  Pd pd(sys, owner);
  if (IsOwnTerminal(os, pd.Console())) {
    // The 8-byte name starting at column 4 ends exactly at the last column of the 12-character
    // cell.
    PutAt(cell, 4, pd.Name());
  } else {
    PutAt(cell, 4, OtherStationText(sys, pd.Console()));
  }
}

}  // namespace

std::string ProcessStateName(std::uint8_t state) {
  // The position in the table is the state number, so the order must not change; ProcessLine also
  // tests states 2, 6, 7 and 8 by number.
  static constexpr std::array<const char*, 10> kNames = {
      "ready to run", "polling device", "delay",    "swap",     "terminating",
      "sleep",        "rd_queue",       "wr_queue", "flagwait", "CIOwt=^[S]uspended"};
  return state < kNames.size() ? kNames[state] : "ERROR";
}

unsigned ProcessMemoryKB(const TSysdat& sys, std::uint16_t pdOffset) {
  std::uint32_t paragraphs = 0;
  std::uint16_t md = Pd(sys, pdOffset).MemoryChain();
  // The limit of six also ends the walk if the chain loops back on itself.
  for (int i = 0; i < 6 && md != 0; ++i) {
    Md block(sys, md);
    // Rounds up per block before adding: 1025 paragraphs become 2048, which the final division by
    // 64 (paragraphs of 16 bytes) turns into 32 KB.
    paragraphs += (static_cast<std::uint32_t>(block.Paragraphs()) + 1023u) / 1024u * 1024u;
    md = block.Next();
  }
  return paragraphs / 64u;
}

std::string ProcessLine(const TSysdat& sys, const TOsState& os, unsigned vc, bool showAll) {
  std::string line(kProcessLineWidth, ' ');
  PutAt(line, 0, RightNum(vc, 4));
  Ccb ccb(sys, sys.CcbOffset(vc));
  Pd pd(sys, ccb.OwnerPd());
  // A hidden system process still gets the device, echo, drive and flag columns below, because
  // those lie outside this condition.
  if (!pd.IsSystemProcess() || showAll) {
    PutAt(line, 5, pd.Name());
    std::uint8_t state = pd.State();
    PutAt(line, 15, ProcessStateName(state));
    if (state == 2) {
      PutAt(line, 23, RightNum(pd.WaitValue(), 5));
    } else if (state == 6 || state == 7) {
      // The 8 characters shown are read from 12 bytes before the offset held in WaitObject.
      PutAt(line, 25, sys.Bytes(static_cast<std::uint16_t>(pd.WaitObject() - 12), 8));
    } else if (state == 8) {
      // Flag entries are 3 bytes long: a table at 0200h and a wait object at 020Fh give 15 / 3 =
      // flag 5.
      auto flag = static_cast<std::uint16_t>(pd.WaitObject() - sys.FlagTable()) / 3;
      PutAt(line, 25, RightNum(flag, 3));
    }
    if (vc == os.OwnVC) line[4] = '\x1D';
    PutAt(line, 41, RightNum(ProcessMemoryKB(sys, pd.Offset()), 3));
  }
  PutAt(line, 45, RightNum(pd.ListDevice(), 3));
  std::string echo;
  // The order sets the precedence: bit 80h hides bit 100h, and a printer number appears only when
  // both are clear.
  if (ccb.State() & 0x80) {
    echo = " ^S";
  } else if (ccb.State() & 0x100) {
    echo = " ^O";
  } else if (ccb.EchoPrinter() == 255) {
    echo = "  -";
  } else {
    echo = RightNum(ccb.EchoPrinter(), 3);
  }
  PutAt(line, 48, echo);
  PutAt(line, 52, RightNum(pd.AuxDevice(), 3));
  PutAt(line, 56, std::string{static_cast<char>('A' + pd.DefaultDrive()), ':'});
  if (pd.GlobalPassword() != 0) PutAt(line, 59, "GPass");
  if (pd.SuspendInBackground()) PutAt(line, 65, "Susp");
  return line;
}

std::string PrinterCell(const TSysdat& sys, const TOsState& os, unsigned n) {
  std::string cell(kCellWidth, ' ');
  if (n >= sys.PrinterCount()) return cell;
  PutAt(cell, 0, RightNum(n, 3));
  if (n <= 2) cell[1] = '\xCD';
  Lcb lcb(sys, sys.LcbOffset(n));
  std::uint8_t e = lcb.EchoedVc();
  // An echoing console takes the cell over: the function returns before the owner word is looked
  // at. 255 means no echo.
  if (e != 255) {
    if (IsOwnTerminal(os, e)) {
      PutAt(cell, 4, "VC" + std::to_string(e) + "\x1A^P");
    } else {
      PutAt(cell, 4, OtherStationText(sys, e));
    }
    return cell;
  }
  PutOwner(cell, sys, os, lcb.Owner());
  return cell;
}

std::string AuxCell(const TSysdat& sys, const TOsState& os, unsigned n) {
  std::string cell(kCellWidth, ' ');
  if (n >= sys.AuxCount()) return cell;
  PutAt(cell, 0, RightNum(n, 3));
  PutOwner(cell, sys, os, Acb(sys, sys.AcbOffset(n)).Owner());
  return cell;
}

}  // namespace mdos

namespace mdos {

std::string ProcessLine(unsigned vc, bool showAll) {
  // The snapshot has to live until the text is built, since the view reads its bytes; the returned
  // string is independent of it.
  TSnapshot snap;
  return ProcessLine(snap.Sys(), Os(), vc, showAll);
}

std::string PrinterCell(unsigned n) {
  TSnapshot snap;
  return PrinterCell(snap.Sys(), Os(), n);
}

std::string AuxCell(unsigned n) {
  TSnapshot snap;
  return AuxCell(snap.Sys(), Os(), n);
}

}  // namespace mdos
