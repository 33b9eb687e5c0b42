/*
 * Carries out the administration of machines: creating or copying a machine directory, adding a
 * login pool to its configuration, reporting its state, and showing or changing the security of a
 * file. CreateMachine and AddLoginPool take the directory by name, and AddLoginPool opens that
 * machine itself; MachineDump and AdminSecurity work on the machine that is already open.
 * Operations that can fail return false and leave a message in their string argument, so printing
 * is up to the caller.
 */
#include "mdos-tmp/Admin.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "machine/Config.h"
#include "machine/dos/Dos.h"
#include "machine/Machine.h"
#include "machine/dev/DeviceState.h"
#include "machine/system/Logins.h"
#include "machine/system/Passwords.h"
#include "machine/system/Queue.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"
#include "mdos-tmp/MachineHost.h"

namespace tmp {

namespace fs = std::filesystem;

bool CreateMachine(const std::string& dir, const std::string& from, std::string& error) {
  std::error_code ec;
  // Only the configuration file counts: a directory that exists without machine.toml is accepted.
  if (fs::exists(fs::path(dir) / "machine.toml", ec)) {
    error = dir + " already holds a machine (machine.toml)";
    return false;
  }
  if (from.empty()) return machine::CreateMachineDir(dir, machine::DefaultConfig(), error);
  machine::TConfig cfg;
  machine::TConfigError err;
  // Loaded only to prove that the source has a usable configuration; cfg is not used after this.
  if (!machine::LoadConfig((fs::path(from) / "machine.toml").string(), cfg, err)) {
    error = err.Text();
    return false;
  }
  // Resolves links and ".." before comparing. The weak form is needed because the new directory
  // may not exist yet.
  fs::path src = fs::weakly_canonical(from, ec), dst = fs::weakly_canonical(dir, ec);
  // Compares whole path elements, not characters: /m/a/b lies inside /m/a, but /m/ab does not.
  // When the source path is used up, the target is the source or lies below it, and a recursive
  // copy would be writing into the tree it reads.
  auto [endSrc, endDst] = std::mismatch(src.begin(), src.end(), dst.begin(), dst.end());
  if (endSrc == src.end()) {
    error = dir + " lies inside " + from;
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  // Symbolic links are copied as links. No overwrite option is given, so a file that exists in
  // both directories ends the copy with an error.
  fs::copy(from, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    error = "cannot copy " + from + " to " + dir + ": " + ec.message();
    return false;
  }
  return true;
}

bool AddLoginPool(const std::string& dir, unsigned stations, std::string& error) {
  const std::string file = (fs::path(dir) / "machine.toml").string();
  machine::TConfig cfg;
  machine::TConfigError err;
  if (!machine::LoadConfig(file, cfg, err)) {
    error = err.Text();
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Looks for the header at the start of a line, including the very first one, so a commented "#
  // [login]" does not count.
  if (text.find("\n[login]") != std::string::npos || text.rfind("[login]", 0) == 0) {
    error = file + " has a [login] table already";
    return false;
  }
  // Begins with a newline, so the addition starts on a line of its own even if the file does not
  // end with one.
  std::string pool = "\n# Host logins (mdos --login) take a free station of this pool.\n[login]\nstations = " +
                     std::to_string(stations) + "\n";
  // Parses the old text and the addition together before anything is written, so a rejected
  // station count leaves the file as it was. It also fills cfg with the login settings used
  // further down.
  if (!machine::ParseConfig(text + pool, file, cfg, err)) {
    error = err.Text();
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << pool;
  // Flushed before the test, because a write error may show only when the buffer goes out.
  out.flush();
  if (!out) {
    error = "cannot write " + file;
    return false;
  }
  // Each login makes its own private directory in the temporary
  // directory: everybody may create one there, nobody may list it.
  machine::TConfigError openErr;
  std::string temp;
  // The DOS path is translated through the machine's drives, so the machine must be open first;
  // the || keeps that order.
  if (!machine::OpenMachine(dir, openErr) || machine::Dos_HostPath(cfg.login.tempDir, temp) != 0) {
    error = "the machine's temporary directory " + cfg.login.tempDir + " lies on no drive";
    return false;
  }
  std::error_code ec;
  fs::create_directories(temp, ec);
  // This is octal 1733: group and others may write and enter but not read. The sticky bit keeps
  // users from removing or renaming each other's directories.
  fs::permissions(temp,
                  fs::perms::owner_all | fs::perms::group_write | fs::perms::group_exec | fs::perms::others_write |
                      fs::perms::others_exec | fs::perms::sticky_bit,
                  ec);
  if (ec) {
    error = "cannot make " + temp + " a directory every login can use: " + ec.message();
    return false;
  }
  return true;
}

namespace {

const char* KindName(machine::TDriveKind k) {
  switch (k) {
    case machine::TDriveKind::Fixed: return "fixed";
    case machine::TDriveKind::Removable: return "removable";
    default: return "network";
  }
}

// Prints the children of pid, each followed by its own children two blanks further in. The root
// itself is left to the caller. Depths 0 to 8 are shown, which bounds the recursion.
void DumpProcessTree(std::ostringstream& o, pid_t pid, int depth) {
  if (depth > 8) return;
  for (pid_t child : machine::HostChildren(pid)) {
    machine::THostProcess p;
    // A process can end between the listing and this read; it is then left out together with its
    // children.
    if (!machine::ReadHostProcess(child, p)) continue;
    o << "      " << std::string(static_cast<std::size_t>(depth) * 2, ' ') << p.pid << " " << p.name << " ("
      << p.state << (p.foreground ? ", foreground" : "") << ", " << p.residentKB << " KB)\n";
    DumpProcessTree(o, child, depth + 1);
  }
}

std::string Devices(const auto& list) {
  std::string s;
  for (auto d : list) {
    if (!s.empty()) s += ",";
    // 255 is shown as a dash: 0, 255, 2 gives "0,-,2".
    s += d == 255 ? std::string("-") : std::to_string(unsigned(d));
  }
  return s;
}

}  // namespace

// Gives one line per claim, or an empty string without claims. An ending claim shows the pid of
// its guard, since that is the process still running.
std::string ConsolesInUse() {
  std::ostringstream o;
  for (const machine::TConsoleClaim& c : machine::ConsoleClaims())
    o << "console " << unsigned(c.vc) << " of station " << unsigned(c.station) << ": " << c.name << " (pid "
      << (c.ending ? c.guard : c.pid) << (c.ending ? ", ending" : "") << ")\n";
  return o.str();
}

// Needs an open machine. Configuration and live state are mixed in one text, and the live lists
// are read one after another, so a process may end while the report is being built.
std::string MachineDump() {
  const machine::TMachine& m = machine::Machine();
  const machine::TConfig& c = m.Config();
  std::ostringstream o;
  o << "Machine " << unsigned(c.machineNumber) << " \"" << c.machineName << "\" in " << m.Dir() << "\n";
  o << "  " << c.ticksPerSecond << " ticks/s, " << (c.colour ? "colour" : "monochrome") << ", " << c.screenRows
    << " rows, LASTDRIVE=" << c.lastDrive << ", system directory " << c.systemDir << "\n";
  o << "Drives:\n";
  for (const auto& d : c.drives) {
    o << "  " << d.letter << ": " << KindName(d.kind) << "  ";
    if (!d.target.empty())
      o << "mapped to " << d.target;
    else
      o << d.hostDir;
    if (!d.label.empty()) o << "  [" << d.label << "]";
    o << "\n";
  }
  // Read once before the loop, so the station lines are all judged by the same two lists.
  std::vector<machine::TConsoleClaim> claims = machine::ConsoleClaims();
  std::vector<machine::TLoginRecord> logins = machine::LoginRecords();
  o << "Stations:\n";
  for (unsigned s = 0; s < c.stations.size(); ++s) {
    unsigned first = c.FirstConsoleOf(s);
    unsigned n = c.stations[s].consoles;
    o << "  " << s << (s == 0 ? " (main console)" : c.stations[s].login ? " (login pool)" : "") << ": consoles " << first << "-" << first + n - 1
      << ", LPT map " << Devices(c.stations[s].printMap.lpt) << ", COM map " << Devices(c.stations[s].printMap.com)
      << "\n";
    // Console numbers run on from the station's first: a first of 4 with 3 consoles covers 4, 5
    // and 6, shown above as "4-6".
    for (unsigned vc = first; vc < first + n; ++vc) {
      const machine::TConsoleClaim* claim = nullptr;
      for (const auto& cl : claims)
        if (cl.vc == vc) claim = &cl;
      if (!claim) {
        o << "    VC " << vc << ": free\n";
        continue;
      }
      if (claim->ending) {
        // The processor has ended; its guard is still ending the programs.
        o << "    VC " << vc << ": " << claim->name << " ending (guard pid " << claim->guard << ")\n";
        DumpProcessTree(o, claim->guard, 0);
        continue;
      }
      o << "    VC " << vc << ": " << claim->name << " (pid " << claim->pid << ")";
      // Both console and pid must match, so a login record of another process on the same console
      // is not shown.
      for (const auto& l : logins)
        if (l.vc == vc && l.pid == claim->pid) o << ", login " << l.login << " as " << (l.user.empty() ? "-" : l.user);
      o << "\n";
      DumpProcessTree(o, claim->pid, 0);
    }
  }
  o << "Printers: " << c.printers << ", aux ports: " << c.auxPorts << "\n";
  // Each device's sink and who holds it now.
  machine::TDeviceState devices = machine::ReadDeviceState();
  // Joins every hold on one device, so several may follow each other. An echo names only its
  // console, while a hold adds the process, as in ", held by pid 40 on VC 2".
  auto holders = [&](machine::TSinkKind kind, unsigned n) {
    std::string t;
    for (const auto& h : devices.holds)
      if (h.kind == kind && h.number == n)
        t += h.echo ? ", echoes VC " + std::to_string(h.vc)
                    : ", held by pid " + std::to_string(h.pid) + " on VC " + std::to_string(h.vc);
    return t;
  };
  for (unsigned n = 0; n < c.printers; ++n) {
    o << "  printer " << n << ": ";
    // The list of sinks may be shorter than the number of printers: with 3 printers and 1 sink,
    // printers 1 and 2 are not ready. The index is tested before each use, here and for the mode
    // below.
    if (n >= c.printerSinks.size())
      o << "no sink (not ready)";
    else if (!c.printerSinks[n].spool.empty())
      o << "spool folder " << c.printerSinks[n].spool;
    else
      o << "command " << c.printerSinks[n].command;
    if (n < c.printerSinks.size()) o << (c.printerSinks[n].mode == machine::TPrinterMode::Raw ? " (raw)" : " (text)");
    o << holders(machine::TSinkKind::Printer, n) << "\n";
  }
  for (unsigned n = 0; n < c.auxPorts; ++n)
    o << "  port " << n << ": " << (n < c.portSinks.size() ? c.portSinks[n].path : std::string("no sink (not ready)"))
      << holders(machine::TSinkKind::Port, n) << "\n";
  std::vector<machine::TQueueInfo> queues = machine::ListQueues();
  o << "Queues: " << (queues.empty() ? "none" : "") << "\n";
  for (const auto& q : queues)
    o << "  " << q.name << "  " << q.waiting << " of " << q.msgCount << " messages of " << q.msgLen << " bytes\n";
  o << "Security: " << (c.security ? "on" : "off") << "\n";
  for (const auto& u : c.users)
    o << "  login " << u.login << " = group " << unsigned(u.group) << ", user " << unsigned(u.user) << "\n";
  return o.str();
}

// Applies the requested changes, if there are any, and then describes the file, so an empty change
// only shows what is set. On success text holds that description, on failure the message.
bool AdminSecurity(const std::string& file, const TSecurityChange& change, std::string& text) {
  std::string host = file;
  // A name with a slash is taken as a host path and used unchanged; one such as C:\WORK\A.TXT is
  // translated through the drives.
  if (file.find('/') == std::string::npos && machine::Dos_HostPath(file, host) != 0) {
    text = "no such file: " + file;
    return false;
  }
  machine::TFileSecurity sec;
  if (!machine::ReadFileSecurity(host, sec)) {
    text = "no such file: " + file;
    return false;
  }
  TMachineHost reader("");
  std::string dir = machine::Machine().Config().systemDir;
  // Adds the separator only where it is missing. An empty system directory stays empty, which
  // leaves plain USER.INF.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  std::string userFile;
  std::vector<TUserEntry> users;
  // When USER.INF cannot be read the list stays empty and the work goes on; the description then
  // carries no names.
  if (reader.ReadFile(dir + "USER.INF", userFile) == 0) users = ParseUserFile(userFile);
  if (change.owner || change.rights || change.password) {
    if (change.owner) {
      unsigned g = 0, u = 0;
      // An unknown owner returns here before anything is stored, so rights or a password given
      // with it are not applied either.
      if (!ParseOwner(*change.owner, users, g, u)) {
        text = "unknown owner: " + *change.owner + " (give group.user numbers or a user name of USER.INF)";
        return false;
      }
      sec.group = static_cast<std::uint8_t>(g);
      sec.user = static_cast<std::uint8_t>(u);
    }
    if (change.rights) sec.rights = *change.rights;
    // sec already holds any new owner and rights and is passed in both cases, so a combined change
    // takes a single call.
    bool stored = change.password ? machine::SetFilePassword(host, sec, *change.password) == 0
                                  : machine::WriteFileSecurity(host, sec) == 0;
    if (!stored) {
      text = "cannot store the security of " + file + " (extended attributes refused)";
      return false;
    }
  }
  std::string names;
  // Without a matching entry names stays empty; with several, the last one counts.
  for (const auto& e : users)
    if (e.group == sec.group && e.user == sec.user) names = e.userName + " " + e.groupName;
  // Passes on only whether a password is set, not its value.
  text = file + "  " + SecurityText(sec.user, sec.group, sec.rights, sec.password != 0, names);
  // Settings can be stored and shown while security is off, so the text says so.
  if (!machine::SecurityOn()) text += "  (security is off on this machine)";
  return true;
}

}  // namespace tmp
