// The status window's source on the running machine: the OS layer's texts
// over one snapshot of the system data per update.
#include <memory>

#include "machine/bios/Console.h"
#include "mdos/OsState.h"
#include "mdos/PrintMap.h"
#include "mdos/Security.h"
#include "mdos/Status.h"
#include "mdos/SysCalls.h"
#include "mdos/Text.h"
#include "machine/system/Sysdat.h"
#include "session/Systat.h"
#include "ui/Pause.h"
#include "ui/StartupSettings.h"

namespace session {

namespace {

// Answers list queries from the snapshot taken by BeginUpdate, and the remaining ones from the OS
// state, the startup settings or direct calls. DiscardKeys and Confirm keep their base class
// behaviour.
class TMachineSystatSource : public TSystatSource {
 public:
  void BeginUpdate(bool refresh) override {
    // The new snapshot replaces the previous one, so the list cells of one update agree with each
    // other.
    snap_ = std::make_unique<mdos::TSnapshot>(machine::S_ReadSysdatLive(refresh));
  }
  TSystatPlace Place() override {
    const mdos::TOsState& os = mdos::Os();
    const ui::TStartupSettings& s = ui::Startup();
    // The values follow the member order of TSystatPlace; all are 8-bit numbers, so a swapped pair
    // would still compile. No snapshot is needed, so clicks may ask at any time.
    return {os.StationNo, os.OwnVC, s.firstVC, s.lastVC, os.UserNo};
  }
  std::string ProcessLine(unsigned vc, bool showAll) override {
    return mdos::ProcessLine(Snap().Sys(), mdos::Os(), vc, showAll);
  }
  std::string PrinterCell(unsigned n) override { return mdos::PrinterCell(Snap().Sys(), mdos::Os(), n); }
  std::string AuxCell(unsigned n) override { return mdos::AuxCell(Snap().Sys(), mdos::Os(), n); }
  std::string OpenFileDrivesText() override { return mdos::DriveLettersText(Snap().Sys().OpenFileDrives()); }
  std::string LoggedDrivesText() override { return mdos::LoggedDrivesText(); }
  // Gives the vector as it stands in the OS state, without reading it anew; LoggedDrivesText is
  // the call that refreshes it.
  std::uint16_t LoginVector() override { return mdos::Os().LoginVector; }
  std::uint8_t DriveKind(char letter) override { return mdos::DriveKind(letter); }
  void ResetDrives(std::uint16_t mask) override { mdos::ResetDrives(mask); }
  void SwitchScreen(std::uint8_t vc) override { mdos::SwitchScreen(vc); }
  void Pause(unsigned ticks) override { ui::Pause(ticks); }
  std::string StationLine() override {
    return StationLineText(mdos::StationText(), ui::Startup().consoleId.str(), mdos::MachineNameText());
  }
  std::string ConsoleFlagsLine() override { return mdos::ConsoleFlagsText(); }
  std::string UserLine() override { return mdos::UserLineText(); }
  std::string PrintMapLine() override { return mdos::PrintMapText(); }
  std::uint32_t TimeOfDayTicks() override { return machine::Bios_TimeOfDayTicks(); }
  // The program takes the mouse to be present, as its idle throttle does.
  bool MousePresent() override { return true; }

 private:
  const mdos::TSnapshot& Snap() {
    // Covers a list query made before the first BeginUpdate, when there is no snapshot yet.
    if (!snap_) snap_ = std::make_unique<mdos::TSnapshot>();
    return *snap_;
  }
  std::unique_ptr<mdos::TSnapshot> snap_;
};

}  // namespace

TSystatSource& MachineSystatSource() {
  // Built at the first call and kept until the program ends, so all callers share its snapshot.
  static TMachineSystatSource source;
  return source;
}

}  // namespace session
