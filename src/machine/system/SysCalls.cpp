/*
 * Answers a program's system calls by turning them into questions to the machine's configuration,
 * its registry and the host file. Path calls first expand the DOS name or map it to a host path,
 * then consult the drive table or the file's security stamp. Results leave through reference
 * parameters, while the return value carries the DOS code, so a caller checks the code first. The
 * one state kept here is the process's recorded priority.
 */
#include "machine/system/SysCalls.h"

#include <algorithm>

#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"
#include "machine/system/Sysdat.h"
#include "machine/system/SysdatLayout.h"
#include "machine/bios/Ticks.h"

namespace machine {

namespace {
std::uint8_t gPriority = 200;
}

std::uint16_t S_Sysdat() { return Machine().Config().sysdatSegment; }

TFarPtr P_PdAddr() {
  const TConfig& cfg = Machine().Config();
  TFarPtr p;
  p.seg = cfg.ownPdSegment.value_or(cfg.sysdatSegment);
  // A configured PD offset wins. Without one, a fixed image names its running PD itself, while the
  // live image has the own PD at a known place, so no image is built for it.
  if (!cfg.sysdatImage.empty())
    p.off = cfg.ownPd.value_or(S_ReadSysdat().Word(TSysdatOfs::RunningPd));
  else
    p.off = cfg.ownPd.value_or(detail::LiveOwnPd());
  return p;
}

std::uint16_t Drv_LoginVec() { return detail::LoginVector(); }

std::uint16_t Drv_Reset(std::uint16_t mask) {
  detail::ResetDrives(mask);
  return kErrNone;
}

void P_Delay(std::uint16_t ticks) {
  Machine();  // the tick length is the open machine's
  SleepTicks(ticks);
}

void P_Priority(std::uint8_t priority) { gPriority = priority; }
std::uint8_t CurrentPriority() { return gPriority; }

std::uint16_t S_ServiceRights(std::string_view dosName, std::uint16_t mode, std::uint16_t& rights) {
  if (!SecurityOn() || (mode != 2 && mode != 3)) {
    // A mode 2 caller that ignores the code still finds a defined word.
    if (mode == 2) rights = 0xFFFF;
    return kErrInvalidFunction;
  }
  std::string host;
  if (std::uint16_t rc = Dos_HostPath(dosName, host)) return rc;
  TFileSecurity sec;
  if (!ReadFileSecurity(host, sec)) return kErrFileNotFound;
  if (mode == 2) {
    rights = sec.rights;
    return kErrNone;
  }
  TIdentity me;
  OwnIdentity(me);
  // User and group must both match: user 5 of group 1 does not own a file stamped user 5, group 2.
  bool owner = (me.user == 0 && me.group == 0) || (me.user == sec.user && me.group == sec.group);
  if (!owner) return kErrAccessDenied;
  // The write replaces the whole stamp, so the owner and password just read go back with the new
  // rights.
  sec.rights = rights;
  return WriteFileSecurity(host, sec);
}

std::uint16_t S_ServiceIdentity(std::uint16_t mode, std::uint16_t& result) {
  TIdentity me;
  if (!OwnIdentity(me) || (mode != 0 && mode != 2)) {
    result = 0xFFFF;
    return kErrInvalidFunction;
  }
  // User 5 of group 2 gives 0x0205 in mode 2.
  result = mode == 0 ? me.defaultRights : static_cast<std::uint16_t>((me.group << 8) | me.user);
  return kErrNone;
}

std::uint16_t S_ServiceTruePath(std::string_view input, std::array<std::uint8_t, 79>& output) {
  output.fill(0);
  std::string full;
  if (std::uint16_t rc = Dos_ExpandPath(input, full)) return rc;
  const TDriveConfig* d = Machine().Config().Drive(full[0]);
  if (!d) return kErrInvalidDrive;
  std::string result = full;
  if (!d->target.empty()) {
    std::string target;
    if (std::uint16_t rc = Dos_ExpandPath(d->target, target)) return rc;
    std::string rest = full.substr(3);
    result = target;
    if (!rest.empty()) result += (result.back() == '\\' ? "" : "\\") + rest;
  }
  std::copy_n(result.begin(), std::min<std::size_t>(result.size(), output.size()), output.begin());
  return kErrNone;
}

std::uint16_t S_PrintMap(std::span<std::uint8_t, 10> buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
  int vc = OwnConsole();
  TPrintMap m = Machine().Config().PrintMapOf(vc < 0 ? 0u : static_cast<unsigned>(vc));
  for (std::size_t i = 0; i < 3; ++i) buffer[TPrintMapOfs::Lpt + i] = m.lpt[i];
  for (std::size_t i = 0; i < 2; ++i) buffer[TPrintMapOfs::Com + i] = m.com[i];
  return kErrNone;
}

std::uint16_t SE_SwitchScreen(std::uint8_t vc, std::uint16_t) {
  if (vc >= Machine().Config().ConsoleCount()) return kErrInvalidFunction;
  return SetShownConsole(vc) ? kErrNone : kErrAccessDenied;
}

std::uint16_t SE_SystemDirRecord(std::uint16_t) { return kSysdatSysDirRecord; }

}  // namespace machine
