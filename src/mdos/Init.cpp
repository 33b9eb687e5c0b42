/*
 * Fills one TOsState in a fixed order and stops at the first fault, which travels back as a value;
 * printing it and exiting is left to InitOsLayer. Process and system data addresses come first
 * because the console, station and parent lookups depend on them. The system directory and the
 * security defaults must be in place before the user file is read, and the mailbox path follows
 * because it is built from the group and user numbers found there.
 */
#include "mdos/Init.h"

#include <cstdlib>

#include "machine/dos/Dos.h"
#include "machine/Env.h"
#include "machine/Machine.h"
#include "machine/system/SysCalls.h"
#include "mdos/Mail.h"
#include "mdos/Security.h"
#include "mdos/SysCalls.h"

namespace mdos {

namespace {

// A variable that is set but empty counts as not set.
bool EnvSet(std::string_view name) {
  auto v = machine::GetDosEnv(name);
  return v && !v->empty();
}

std::string EnvValue(std::string_view name) { return machine::DosEnvOr(name); }

}  // namespace

void IdentifyStation(const TSysdat& sys, unsigned consoleCount, TOsState& os) {
  os.OwnCCB = sys.CcbOffset(os.OwnVC);
  Ccb own(sys, os.OwnCCB);
  if (os.OwnVC == 0) {
    os.StationNo = 0;
    os.StationFirstVC = 0;
  } else {
    os.StationNo = own.Station();
    os.StationFirstVC = os.OwnVC;
    unsigned v = os.OwnVC;
    // Walks down while the station stays the same. With OwnVC 5 and consoles 4 to 7 on one
    // station, 5 and 4 match and 3 ends the walk, so StationFirstVC is 4.
    for (int step = 0; step < 8; ++step) {
      Ccb c(sys, sys.CcbOffset(v));
      if (c.Station() != os.StationNo) break;
      os.StationFirstVC = c.Vc();
      // v is unsigned, so the walk must stop at console 0 before the decrement wraps around.
      if (v == 0) break;
      --v;
    }
  }
  os.StationLastVC = os.OwnVC;
  // Compares with the station in the CCB, not with os.StationNo, which is forced to 0 on console
  // 0.
  std::uint8_t station = own.Station();
  unsigned v = os.OwnVC;
  for (int step = 0; step < 8 && v < consoleCount; ++step, ++v) {
    Ccb c(sys, sys.CcbOffset(v));
    if (c.Station() != station) break;
    os.StationLastVC = c.Vc();
  }
}

int SecurityLayoutOf(const TSysdat& sys) {
  for (int i = 0; i < 3; ++i) {
    if (sys.Word(machine::TSecurityLayout::Probe[i]) == machine::TSecurityLayout::Area[i]) return i;
  }
  return -1;
}

bool CheckOsVersion() {
  std::uint16_t version = machine::Dos_OsVersion();
  // The high byte must match exactly, the low byte is a minimum: 1467h passes, 1463h and 1564h
  // fail.
  return (version >> 8) == 0x14 && (version & 0xFF) >= 0x64;
}

TFault CheckTmpLevel(const TSysdat& sys, TOsState& os) {
  os.ParentPD = Pd(sys, os.OwnPD).Parent();
  if (Pd(sys, os.ParentPD).Name().substr(0, 3) != "Tmp") {
    return Fault(84, "ZELK2 ERROR: May be invoked from TmpX level only!\r\n");
  }
  return {};
}

TFault StartOsLayer(TOsState& os) {
  os.EnvGroupName.clear();
  os.EnvUserName.clear();

  if (!CheckOsVersion()) {
    return Fault(224,
                 "\r\nERROR: Runs on Concurrent DOS / DR Multiuser DOS only.\r\n"
                 "       Version 14 64H or higher.\r\n");
  }

  os.SysdatSeg = machine::S_Sysdat();
  machine::TFarPtr own = machine::P_PdAddr();
  os.OwnPdSeg = own.seg;
  os.OwnPD = own.off;

  // OwnPD is later used as a bare offset into the system data, which is meaningful only if the PD
  // lies in that segment.
  if (os.OwnPdSeg != os.SysdatSeg) {
    return Fault(221, "Multiuser DOS internal structures invalid: PD not in SYSDAT!\r\n");
  }
  {
    TSnapshot snap;
    os.OwnVC = Pd(snap.Sys(), os.OwnPD).Console();
    IdentifyStation(snap.Sys(), machine::Machine().Config().ConsoleCount(), os);
  }

  os.EnvGroupName = EnvValue("GROUPNAME");
  os.EnvUserName = EnvValue("USERNAME");

  {
    TSnapshot snap;
    if (TFault f = CheckTmpLevel(snap.Sys(), os)) return f;
  }

  {
    TSnapshot before;
    std::uint16_t record = machine::SE_SystemDirRecord(before.Sys().RunningPd());
    TSnapshot snap;
    os.SystemDir = SystemDirOf(snap.Sys(), record);
  }

  os.MailboxFile.clear();
  // ReadUserFile leaves these values alone when the identity call fails, so they must be reset
  // before it runs.
  os.GroupNo = kNoSecurity;
  os.UserNo = kNoSecurity;
  os.DefaultRights = 0xFFFF;
  os.SecurityArea = 0;
  os.SecurityUnknown = false;
  os.UserNames.Clear();

  if (!EnvSet("DODUDIZ")) {
    TSnapshot snap;
    int layout = SecurityLayoutOf(snap.Sys());
    if (layout >= 0) {
      if (TFault f = ReadUserFile(os)) return f;
      os.SecurityArea = machine::TSecurityLayout::Area[layout];
    } else {
      os.SecurityUnknown = true;
    }
  }

  if (os.GroupNo != kNoSecurity) os.MailboxFile = MailboxPathOf(os);

  if (os.LoginVector == 0) os.LoginVector = machine::Drv_LoginVec();

  // Drive number 1 gives 'A', 3 gives 'C'.
  os.LastDrive = static_cast<char>(0x40 + machine::Dos_LastDrive());
  os.AppendPath = EnvValue("APPEND");

  os.MailSendLine.clear();
  os.MailRecvBuffer.clear();

  OpenOwnMailQueue(os, EnvSet("DURARARI"));
  return {};
}

void InitOsLayer() {
  TFault f = StartOsLayer(Os());
  if (f) {
    OsWrite(f.output);
    std::exit(f.exitCode);
  }
}

}  // namespace mdos
