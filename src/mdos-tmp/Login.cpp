#include "mdos-tmp/Login.h"

#include <pwd.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "machine/Machine.h"
#include "machine/dos/Dos.h"
#include "machine/dos/DosNames.h"
#include "machine/system/Logins.h"
#include "machine/system/Queue.h"
#include "machine/system/Registry.h"
#include "machine/system/SysdatLayout.h"
#include "mdos-tmp/Lifecycle.h"
#include "mdos-tmp/MachineHost.h"
#include "mdos-tmp/Session.h"

namespace tmp {

namespace {

std::string HostLogin() {
  struct passwd pw {};
  struct passwd* res = nullptr;
  char buf[4096];
  if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &res) == 0 && res) return res->pw_name;
  return {};
}

int Refuse(const std::string& login, const std::string& why) {
  std::fprintf(stderr, "mdos: login refused: %s\n", why.c_str());
  syslog(LOG_NOTICE, "refused login %s: %s", login.empty() ? "(unknown uid)" : login.c_str(), why.c_str());
  return 1;
}

// The menu's mail queue of a station ("MMAIL" and the station in two
// columns at least): emptied, so that the next holder of the station reads
// nothing of the last one's mail.
void EmptyMailQueue(unsigned station) {
  char name[32];
  std::snprintf(name, sizeof name, "MMAIL%02u        ", station);
  std::array<std::uint8_t, 16> qpb{};
  std::memcpy(qpb.data() + machine::TQpbOfs::Name, name, 8);
  if (machine::Q_Open(qpb) != 0) return;
  std::array<std::uint8_t, 512> msg{};
  for (int i = 0; i < 1024 && machine::Q_CRead(qpb, msg) == 0; ++i) {
  }
}

// The user's own temporary directory inside the pool's temp_dir: made
// with mode 0700 and taken only when it is a directory of this user's that
// nobody else can enter. Empty (with why) when there is none.
std::string UserTempDir(const std::string& login, std::string& why) {
  const std::string base = machine::Machine().Config().login.tempDir;
  std::string hostBase;
  if (machine::Dos_HostPath(base, hostBase) != 0) {
    why = "the machine's temporary directory " + base + " lies on no drive";
    return {};
  }
  struct stat st {};
  if (::lstat(hostBase.c_str(), &st) != 0) {
    // Everybody may make a directory of their own in it, nobody may list it.
    if (::mkdir(hostBase.c_str(), 01733) != 0 && errno != EEXIST) {
      why = "cannot make " + hostBase + ": " + std::strerror(errno);
      return {};
    }
    ::chmod(hostBase.c_str(), 01733);
  }
  // Named by the login where that is a DOS name (no alias is needed, so
  // nobody has to list the directory), else by the user's number.
  std::string name;
  for (char ch : login) name += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (!machine::IsDos83(machine::DosUpperText(name)) || name.find('.') != std::string::npos) {
    char uid[16];
    std::snprintf(uid, sizeof uid, "%08x", static_cast<unsigned>(::getuid()));
    name = uid;
  }
  std::string host = hostBase + "/" + name;
  if (::mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "cannot make " + host + ": " + std::strerror(errno);
    return {};
  }
  if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    why = host + " is not a private directory of this user";
    return {};
  }
  // The temporary directory cannot be listed, so its entry's DOS name is
  // made here: the name is one already.
  std::string dos;
  if (!machine::Dos_DosPathOfHost(hostBase, dos)) {
    why = hostBase + " has no DOS name";
    return {};
  }
  if (!dos.empty() && dos.back() != '\\') dos += '\\';
  return dos + machine::DosUpperText(name);
}

std::uint8_t gStation = 0;
std::string gLogin;

// Once: at the normal end, or from the console's end on a hang-up.
std::atomic<bool> gLoggedOut{false};

void LogOut() {
  if (gLoggedOut.exchange(true)) return;
  EmptyMailQueue(gStation);
  machine::ReleaseLoginStation(gStation);
  syslog(LOG_INFO, "logout %s from station %u", gLogin.c_str(), unsigned(gStation));
}

}  // namespace

int RunLogin() {
  openlog("mdos", LOG_PID, LOG_AUTH);
  const std::string login = HostLogin();
  if (login.empty()) return Refuse(login, "this process's user has no login name");
  const pid_t guard = StartConsoleGuard();
  const char* named = std::getenv("MDOS_MACHINE");
  const std::string dir = named && *named ? std::string(named) : machine::SystemMachineDir();
  struct stat st {};
  if (::stat((dir + "/machine.toml").c_str(), &st) != 0)
    return Refuse(login, "no login machine in " + dir + " (an administrator makes one with mdos --create " + dir +
                             " --login-pool N)");
  machine::TConfigError err;
  if (!machine::OpenMachine(dir, err)) return Refuse(login, err.Text());
  const machine::TConfig& cfg = machine::Machine().Config();
  if (cfg.login.stations == 0) return Refuse(login, "the machine in " + dir + " has no login pool");

  // The DOS identity: the login table's entry, else the guest's.
  const machine::TUserConfig* entry = nullptr;
  for (const auto& u : cfg.users)
    if (u.login == login) entry = &u;
  const bool guest = entry == nullptr;
  if (guest)
    for (const auto& u : cfg.users)
      if (!cfg.login.guest.empty() && u.login == cfg.login.guest) entry = &u;
  if (!entry) return Refuse(login, "the login " + login + " has no user on this machine");
  std::string userName, groupName;
  {
    TMachineHost host("");
    std::string sys = cfg.systemDir;
    if (!sys.empty() && sys.back() != '\\') sys += '\\';
    std::string text;
    if (host.ReadFile(sys + "USER.INF", text) == 0)
      for (const TUserEntry& e : ParseUserFile(text))
        if (e.group == entry->group && e.user == entry->user) {
          userName = e.userName;
          groupName = e.groupName;
        }
  }

  machine::TLoginRecord rec;
  std::uint16_t rc = machine::ClaimLoginStation(login, userName, rec, guard);
  if (rc != 0) {
    std::string why = !machine::MachineAccessProblem().empty() ? machine::MachineAccessProblem()
                      : rc == 10 ? "every login station of the machine is in use"
                                 : "no login station can be had";
    std::fprintf(stderr, "mdos: %s\n", why.c_str());
    syslog(LOG_WARNING, "no station for login %s: %s", login.c_str(), why.c_str());
    return 3;
  }
  gStation = rec.station;
  gLogin = login;
  // Whatever waits in the station's queue was meant for its last holder.
  EmptyMailQueue(rec.station);
  AtConsoleEnd(LogOut);

  std::string why;
  std::string temp = UserTempDir(login, why);
  if (temp.empty()) {
    LogOut();
    machine::ReleaseConsole(rec.vc);
    return Refuse(login, why);
  }
  syslog(LOG_INFO, "login %s%s on station %u console %u as %s/%s", login.c_str(), guest ? " (guest)" : "",
         unsigned(rec.station), unsigned(rec.vc), userName.empty() ? "-" : userName.c_str(),
         groupName.empty() ? "-" : groupName.c_str());
  std::vector<std::pair<std::string, std::string>> env = {{"UTEMP", temp}, {"TEMP", temp}};
  if (!userName.empty()) env.emplace_back("USERNAME", userName);
  if (!groupName.empty()) env.emplace_back("GROUPNAME", groupName);
  int code = RunConsoleSession(rec.vc, {cfg.login.menu}, env);
  LogOut();
  machine::ReleaseConsole(rec.vc);
  LeaveConsole(code);
}

}  // namespace tmp
