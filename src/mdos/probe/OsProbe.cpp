// A small program that starts the OS layer exactly as the menu program does
// and then reports its state or runs one mail operation, so that tests can
// see start-up refusals, their texts and exit codes as a real process.
//
//   mdos_osprobe                 start-up, then one "OK ..." state line
//   mdos_osprobe send N TEXT     start-up, then send TEXT to station N
//   mdos_osprobe receive         start-up, then take one message
//   mdos_osprobe indicator       start-up, then the mail indicator
//   mdos_osprobe status          start-up, then the process lines of the
//                                own station, the printer cells, the printer
//                                map and the settings line

#include <string>

#include "mdos/Init.h"
#include "mdos/Mail.h"
#include "mdos/PrintMap.h"
#include "mdos/Status.h"
#include "mdos/SysCalls.h"

namespace {

std::string StateLine() {
  const mdos::TOsState& os = mdos::Os();
  std::string s = "OK vc=" + std::to_string(os.OwnVC);
  s += " station=" + std::to_string(os.StationNo);
  s += " first=" + std::to_string(os.StationFirstVC);
  s += " last=" + std::to_string(os.StationLastVC);
  s += " group=" + std::to_string(os.GroupNo);
  s += " user=" + std::to_string(os.UserNo);
  s += " username=" + os.EnvUserName.str();
  s += " groupname=" + os.EnvGroupName.str();
  s += " sysdir=" + os.SystemDir.str();
  s += " mailbox=" + os.MailboxFile.str();
  s += " queue=" + std::to_string(os.MailQueueStatus);
  s += " unknown=" + std::to_string(os.SecurityUnknown ? 1 : 0);
  s += " lastdrive=" + std::string(1, os.LastDrive);
  s += " append=" + os.AppendPath.str();
  return s + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  mdos::InitOsLayer();
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "send" && argc > 3) {
    if (!mdos::StartMailChat(static_cast<unsigned>(std::stoul(argv[2])))) {
      mdos::OsWrite("NOT READY\r\n");
      return 3;
    }
    for (const char* p = argv[3]; *p; ++p) mdos::TypeMailChar(*p);
    std::uint16_t code = mdos::SendTypedMailLine();
    mdos::OsWrite("SENT " + std::to_string(code) + "\r\n");
    return code == 0 ? 0 : 3;
  }
  if (cmd == "receive") {
    if (!mdos::ReceiveMail()) {
      mdos::OsWrite("NONE\r\n");
      return 3;
    }
    mdos::OsWrite("GOT [" + mdos::Os().MailRecvBuffer.str() + "]\r\n");
    return 0;
  }
  if (cmd == "indicator") {
    mdos::OsWrite("IND [" + mdos::MailIndicator() + "]\r\n");
    return 0;
  }
  if (cmd == "status") {
    const mdos::TOsState& os = mdos::Os();
    for (unsigned vc = os.StationFirstVC; vc <= os.StationLastVC; ++vc)
      mdos::OsWrite("[" + mdos::ProcessLine(vc, true) + "]\r\n");
    for (unsigned n = 0; n < 4; ++n) mdos::OsWrite("[" + mdos::PrinterCell(n) + "]\r\n");
    mdos::OsWrite(mdos::PrintMapText() + "\r\n" + mdos::ConsoleFlagsText() + "\r\n");
    return 0;
  }
  mdos::OsWrite(StateLine());
  return 0;
}
