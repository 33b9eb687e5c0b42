/*
 * Turns TOML text into a checked machine configuration and writes a configuration back as TOML.
 * ParseConfig fills a local TConfig section by section through one TReader, which keeps the first
 * error and ignores later ones; the caller's object is replaced only when nothing failed. The
 * sections build on each other: device counts come before the station maps that use them, stations
 * before console maps, default rights before users. Consoles are numbered through all stations in
 * order, and the small lookups at the top rest on that.
 */
#include "machine/Config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <grp.h>
#include <sstream>
#include <toml++/toml.h>

namespace machine {

unsigned TConfig::ConsoleCount() const {
  unsigned n = 0;
  for (const auto& s : stations) n += s.consoles;
  return n;
}

// Walks the stations with the number of their first console. With 2 and 3 consoles, vc 3 is not
// below 2, then is below 2 + 3, so it belongs to station 1. A number past the last console gives
// -1.
int TConfig::StationOfConsole(unsigned vc) const {
  unsigned first = 0;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    if (vc < first + stations[i].consoles) return static_cast<int>(i);
    first += stations[i].consoles;
  }
  return -1;
}

// Sums the consoles of the stations before this one: with 2 and 3 consoles, station 1 starts at 2.
// A station number past the end gives the total count.
unsigned TConfig::FirstConsoleOf(unsigned station) const {
  unsigned first = 0;
  for (unsigned i = 0; i < station && i < stations.size(); ++i) first += stations[i].consoles;
  return first;
}

// The letter must be upper case, as ParseConfig stores it. The pointer leads into the drives
// vector and is good only until that vector changes; null means there is no such drive.
const TDriveConfig* TConfig::Drive(char letter) const {
  for (const auto& d : drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

// ParseConfig puts the login stations at the end, so the first one is found by counting back: 5
// stations with 3 for login give 2. The minimum keeps the subtraction from wrapping below zero.
// Without login stations the result equals the station count, which is no valid index.
unsigned TConfig::FirstLoginStation() const {
  return static_cast<unsigned>(stations.size()) - std::min<unsigned>(login.stations, static_cast<unsigned>(stations.size()));
}

// An empty list means the limits hold for every group, not for none.
bool TConfig::Limited(unsigned groupNo) const {
  return limits.groups.empty() || std::find(limits.groups.begin(), limits.groups.end(), groupNo) != limits.groups.end();
}

// A map of the console's own wins over that of its station. The list may be shorter than the
// number of consoles and may have unset entries, so both are tested first; an unknown console gets
// a default map.
TPrintMap TConfig::PrintMapOf(unsigned vc) const {
  if (vc < consoleMaps.size() && consoleMaps[vc]) return *consoleMaps[vc];
  int st = StationOfConsole(vc);
  return st >= 0 ? stations[static_cast<std::size_t>(st)].printMap : TPrintMap{};
}

std::string TConfigError::Text() const {
  std::string s = file;
  if (line) s += ":" + std::to_string(line);
  s += ":";
  if (!key.empty()) s += " key '" + key + "':";
  return s + " " + message;
}

TConfig DefaultConfig() {
  TConfig c;
  c.drives.push_back({'C', "/", TDriveKind::Fixed, "", ""});
  c.stations.push_back({});
  return c;
}

namespace {

// Reads one table, checking every key against the allowed ones and every
// value's type and range. The first error wins.
class TReader {
 public:
  // The error object is held by reference and has to outlive the reader.
  TReader(const std::string& file, TConfigError& err) : file_(file), err_(err) {}

  bool Failed() const { return failed_; }

  // Only the first call has an effect, so callers may carry on after an error without overwriting
  // its cause. The node may be null, as it is when the key is missing; the line is then 0.
  void Fail(const toml::node* n, const std::string& key, const std::string& msg) {
    if (failed_) return;
    failed_ = true;
    err_.file = file_;
    err_.line = n ? static_cast<unsigned>(n->source().begin.line) : 0;
    err_.key = key;
    err_.message = msg;
  }

  // Unknown keys are errors: a misspelt key must not be silently ignored.
  void CheckKeys(const toml::table& t, const std::string& prefix, std::initializer_list<std::string_view> allowed) {
    for (auto&& [k, v] : t) {
      bool ok = false;
      for (auto a : allowed) ok = ok || a == k.str();
      if (!ok) Fail(&v, prefix + std::string(k.str()), "unknown key");
    }
  }

  template <typename T>
  void Int(const toml::table& t, const std::string& prefix, std::string_view key, T& out, std::int64_t lo,
           std::int64_t hi) {
    // A missing key leaves out as it was, which is how defaults survive. The exact read converts
    // nothing, so 25.0 is refused where 25 is meant. The range given by the caller has to fit T,
    // since the value is cast to it afterwards.
    const toml::node* n = t.get(key);
    if (!n) return;
    auto v = n->value_exact<std::int64_t>();
    if (!v) return Fail(n, prefix + std::string(key), "must be an integer");
    if (*v < lo || *v > hi)
      return Fail(n, prefix + std::string(key),
                  "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    out = static_cast<T>(*v);
  }

  void Bool(const toml::table& t, const std::string& prefix, std::string_view key, bool& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    auto v = n->value_exact<bool>();
    if (!v) return Fail(n, prefix + std::string(key), "must be true or false");
    out = *v;
  }

  void Str(const toml::table& t, const std::string& prefix, std::string_view key, std::string& out,
           std::size_t maxLen = 4096) {
    const toml::node* n = t.get(key);
    if (!n) return;
    auto v = n->value_exact<std::string>();
    if (!v) return Fail(n, prefix + std::string(key), "must be a string");
    // The length is counted in bytes, so a character outside ASCII uses up more than one.
    if (v->size() > maxLen)
      return Fail(n, prefix + std::string(key), "longer than " + std::to_string(maxLen) + " characters");
    out = *v;
  }

  void Letter(const toml::table& t, const std::string& prefix, std::string_view key, char& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    auto v = n->value_exact<std::string>();
    // Lower case is accepted and stored as upper case. The cast to unsigned char is needed because
    // isalpha and toupper must not be given negative values.
    if (!v || v->size() != 1 || !std::isalpha(static_cast<unsigned char>((*v)[0])))
      return Fail(n, prefix + std::string(key), "must be one letter A-Z");
    out = static_cast<char>(std::toupper(static_cast<unsigned char>((*v)[0])));
  }

  // A list of device numbers, -1 for "not mapped" (stored as 255).
  template <std::size_t N>
  void Devices(const toml::table& t, const std::string& prefix, std::string_view key, std::array<std::uint8_t, N>& out,
               unsigned limit) {
    const toml::node* n = t.get(key);
    if (!n) return;
    const toml::array* a = n->as_array();
    // The list must name all N devices; a shorter one is not filled up. With a limit of 2 the
    // entries 0, 1 and -1 pass and 2 is refused. Entries before a bad one are already stored by
    // then, which does no harm because ParseConfig drops its result on failure.
    if (!a || a->size() != N)
      return Fail(n, prefix + std::string(key), "must be a list of " + std::to_string(N) + " device numbers");
    for (std::size_t i = 0; i < N; ++i) {
      auto v = (*a)[i].value_exact<std::int64_t>();
      if (!v || *v < -1 || *v >= static_cast<std::int64_t>(limit))
        return Fail(&(*a)[i], prefix + std::string(key),
                    "device numbers run from 0 to " + std::to_string(limit - 1) + ", -1 = not mapped");
      out[i] = *v < 0 ? 255 : static_cast<std::uint8_t>(*v);
    }
  }

 private:
  std::string file_;
  TConfigError& err_;
  bool failed_ = false;
};

// Null means either that the key is missing or that it has the wrong form, and only the second
// records an error. Callers that supply a default therefore ask root.get again. After success
// every element is a table, so as_table can be dereferenced without a test.
const toml::array* ArrayOfTables(TReader& r, const toml::table& root, std::string_view key) {
  const toml::node* n = root.get(key);
  if (!n) return nullptr;
  const toml::array* a = n->as_array();
  if (!a || !a->is_array_of_tables()) {
    r.Fail(n, std::string(key), "must be a list of tables ([[" + std::string(key) + "]])");
    return nullptr;
  }
  return a;
}

}  // namespace

// On failure out keeps its old value and err says why; on success err is left alone.
bool ParseConfig(const std::string& text, const std::string& file, TConfig& out, TConfigError& err) {
  toml::table root;
  try {
    root = toml::parse(text, file);
  } catch (const toml::parse_error& e) {
    // Text that is not valid TOML ends here, before there is a tree to check; such an error has a
    // line but no key.
    err.file = file;
    err.line = static_cast<unsigned>(e.source().begin.line);
    err.key.clear();
    err.message = std::string(e.description());
    return false;
  }
  TConfig c;
  c.file = file;
  TReader r(file, err);
  r.CheckKeys(root, "",
              {"machine_number", "machine_name", "ticks_per_second", "colour", "screen_rows", "dos_version",
               "lastdrive", "verify", "system_dir", "printers", "aux_ports", "drive", "station", "console_map",
               "security", "user", "sysdat", "printer", "port", "group", "login", "limits"});
  r.Int(root, "", "machine_number", c.machineNumber, 0, 255);
  r.Str(root, "", "machine_name", c.machineName, 15);
  r.Int(root, "", "ticks_per_second", c.ticksPerSecond, 1, 1'000'000);
  r.Bool(root, "", "colour", c.colour);
  r.Int(root, "", "screen_rows", c.screenRows, 25, 50);
  r.Int(root, "", "dos_version", c.dosVersionMinor, 0, 255);
  r.Letter(root, "", "lastdrive", c.lastDrive);
  r.Bool(root, "", "verify", c.verify);
  r.Str(root, "", "system_dir", c.systemDir, 67);
  r.Int(root, "", "printers", c.printers, 0, 16);
  r.Int(root, "", "aux_ports", c.auxPorts, 0, 16);
  r.Str(root, "", "group", c.group, 32);
  // getgrnam_r returns 0 with a null result when the group does not exist, so both have to be
  // looked at.
  if (!r.Failed() && !c.group.empty()) {
    struct group gr {};
    struct group* found = nullptr;
    char buf[4096];
    if (::getgrnam_r(c.group.c_str(), &gr, buf, sizeof buf, &found) != 0 || !found)
      r.Fail(root.get("group"), "group", "no such host group");
    else
      c.groupId = static_cast<long>(found->gr_gid);
  }

  // Printer and port sinks, numbered in order; without a count of their
  // own the machine has as many devices as tables.
  if (const toml::array* pr = ArrayOfTables(r, root, "printer")) {
    for (std::size_t i = 0; i < pr->size(); ++i) {
      const toml::table& t = *(*pr)[i].as_table();
      // Counts from 0, so the first table is reported as "printer[0].".
      std::string p = "printer[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"spool", "command", "mode"});
      TPrinterConfig d;
      r.Str(t, p, "spool", d.spool);
      r.Str(t, p, "command", d.command);
      std::string mode = "text";
      r.Str(t, p, "mode", mode);
      if (mode == "raw") d.mode = TPrinterMode::Raw;
      else if (mode != "text") r.Fail(t.get("mode"), p + "mode", "must be \"text\" or \"raw\"");
      // The two tests are equal when both texts are empty or both are set, which are the two wrong
      // cases. The error names spool when neither is given and command when both are.
      if (!r.Failed() && d.spool.empty() == d.command.empty())
        r.Fail(&t, p + (d.spool.empty() ? "spool" : "command"),
               "a printer has either a spool folder or a command, not both");
      c.printerSinks.push_back(d);
    }
    // A given count may be higher than the number of tables but not lower: 3 printers with two
    // tables is accepted, 1 printer with two is not.
    if (!root.get("printers")) c.printers = static_cast<unsigned>(c.printerSinks.size());
    if (!r.Failed() && c.printerSinks.size() > c.printers)
      r.Fail(root.get("printers"), "printers", "fewer printers than [[printer]] tables");
  }
  if (const toml::array* po = ArrayOfTables(r, root, "port")) {
    for (std::size_t i = 0; i < po->size(); ++i) {
      const toml::table& t = *(*po)[i].as_table();
      std::string p = "port[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"path"});
      TPortConfig d;
      r.Str(t, p, "path", d.path);
      if (!r.Failed() && d.path.empty()) r.Fail(&t, p + "path", "a port needs the path of a host device or file");
      c.portSinks.push_back(d);
    }
    // The same rule as for printers. The count has to be settled here because the station and
    // console maps further down are checked against it.
    if (!root.get("aux_ports")) c.auxPorts = static_cast<unsigned>(c.portSinks.size());
    if (!r.Failed() && c.portSinks.size() > c.auxPorts)
      r.Fail(root.get("aux_ports"), "aux_ports", "fewer aux ports than [[port]] tables");
  }

  if (const toml::array* drives = ArrayOfTables(r, root, "drive")) {
    std::set<char> seen;
    for (std::size_t i = 0; i < drives->size(); ++i) {
      const toml::table& t = *(*drives)[i].as_table();
      std::string p = "drive[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"letter", "path", "kind", "target", "label"});
      TDriveConfig d;
      // Zero stands for "not given", so a missing letter can be told from a real one.
      d.letter = 0;
      r.Letter(t, p, "letter", d.letter);
      if (!d.letter && !r.Failed()) r.Fail(&t, p + "letter", "every drive needs a letter");
      // Letters are already upper case here, so "c" and "C" count as the same drive. A letter of 0
      // is skipped, having been reported above.
      if (d.letter && !seen.insert(d.letter).second) r.Fail(t.get("letter"), p + "letter", "drive given twice");
      r.Str(t, p, "path", d.hostDir);
      r.Str(t, p, "target", d.target, 67);
      r.Str(t, p, "label", d.label, 11);
      std::string kind = "fixed";
      r.Str(t, p, "kind", kind);
      if (kind == "fixed") d.kind = TDriveKind::Fixed;
      else if (kind == "removable") d.kind = TDriveKind::Removable;
      else if (kind == "network") d.kind = TDriveKind::Network;
      else r.Fail(t.get("kind"), p + "kind", "must be \"fixed\", \"removable\" or \"network\"");
      // Equal means both or neither, as with spool and command.
      if (!r.Failed() && d.hostDir.empty() == d.target.empty())
        r.Fail(&t, p + (d.hostDir.empty() ? "path" : "target"),
               "a drive has either a host path or a target (a mapped drive), not both");
      // The length is tested first so that the second and third characters exist when they are
      // read. The drive letter itself is checked at the very end, when all drives are known.
      if (!r.Failed() && !d.target.empty() &&
          (d.target.size() < 3 || d.target[1] != ':' || (d.target[2] != '\\' && d.target[2] != '/')))
        r.Fail(t.get("target"), p + "target", "must be a full DOS path like \"C:\\\\WORK\"");
      c.drives.push_back(d);
    }
  } else if (!root.get("drive")) {
    // Only a file without any drive key gets the default drive; a key of the wrong form has
    // already been recorded as an error.
    c.drives = DefaultConfig().drives;
  }

  // The default map names only devices the machine has.
  auto defaultStation = [&c] {
    TStationConfig s;
    for (auto& d : s.printMap.lpt)
      if (d >= c.printers) d = 255;
    for (auto& d : s.printMap.com)
      if (d >= c.auxPorts) d = 255;
    return s;
  };
  if (const toml::array* st = ArrayOfTables(r, root, "station")) {
    for (std::size_t i = 0; i < st->size(); ++i) {
      const toml::table& t = *(*st)[i].as_table();
      std::string p = "station[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"consoles", "lpt", "com"});
      // Starting from the default means a station without an lpt or com list keeps the default map
      // for it.
      TStationConfig s = defaultStation();
      r.Int(t, p, "consoles", s.consoles, 1, 16);
      // The limit is at least 1 because the error text prints limit - 1, which would wrap to a
      // huge number at 0.
      r.Devices(t, p, "lpt", s.printMap.lpt, std::max(1u, c.printers));
      r.Devices(t, p, "com", s.printMap.com, std::max(1u, c.auxPorts));
      c.stations.push_back(s);
    }
  } else if (!root.get("station")) {
    c.stations.push_back(defaultStation());
  }
  if (!r.Failed() && c.stations.empty()) r.Fail(root.get("station"), "station", "at least one station is needed");

  // The table describes a number of equal stations, which are made here and not listed one by one
  // in the file.
  if (const toml::node* ln = root.get("login")) {
    if (const toml::table* t = ln->as_table()) {
      r.CheckKeys(*t, "login.", {"stations", "consoles", "guest", "menu", "temp_dir"});
      r.Int(*t, "login.", "stations", c.login.stations, 0, 254);
      r.Int(*t, "login.", "consoles", c.login.consoles, 1, 8);
      r.Str(*t, "login.", "guest", c.login.guest, 64);
      r.Str(*t, "login.", "menu", c.login.menu, 67);
      r.Str(*t, "login.", "temp_dir", c.login.tempDir, 50);
      // Both paths are tested even when the file does not give them, so the built-in defaults have
      // to pass as well; the error then has no line. Unlike a drive target, a forward slash after
      // the colon is not accepted.
      for (const char* key : {"menu", "temp_dir"}) {
        const std::string& v = std::string_view(key) == "menu" ? c.login.menu : c.login.tempDir;
        if (!r.Failed() && (v.size() < 3 || v[1] != ':' || v[2] != '\\'))
          r.Fail(t->get(key), std::string("login.") + key, "must be a full DOS path like \"C:\\\\TEMP\"");
      }
      TStationConfig pool = defaultStation();
      pool.consoles = c.login.consoles;
      pool.login = true;
      // The copies go behind the configured stations, which is what FirstLoginStation counts on.
      // Their login flag makes FormatConfig leave them out again.
      if (!r.Failed()) c.stations.insert(c.stations.end(), c.login.stations, pool);
      if (!r.Failed() && c.stations.size() > kMaxStations)
        r.Fail(t->get("stations"), "login.stations",
               "the machine has at most " + std::to_string(kMaxStations) + " stations in all");
    } else {
      r.Fail(ln, "login", "must be a table ([login])");
    }
  }
  // This has to wait for the login stations, since their consoles count too. The error points at
  // the login table when there is one, as that was added last.
  if (!r.Failed() && c.ConsoleCount() > kMaxConsoles)
    r.Fail(root.get(root.get("login") ? "login" : "station"), root.get("login") ? "login" : "station",
           "at most " + std::to_string(kMaxConsoles) + " consoles in all (console numbers are bytes)");

  if (const toml::node* ln = root.get("limits")) {
    if (const toml::table* t = ln->as_table()) {
      r.CheckKeys(*t, "limits.", {"direct_command", "program_dirs", "groups"});
      r.Bool(*t, "limits.", "direct_command", c.limits.directCommand);
      if (const toml::node* n = t->get("program_dirs")) {
        const toml::array* a = n->as_array();
        if (!a) r.Fail(n, "limits.program_dirs", "must be a list of DOS directories");
        // Fail does not leave this function, so the loop tests the array itself and runs zero
        // times when the value is no list. It also stops at the first bad entry.
        for (std::size_t i = 0; a && i < a->size() && !r.Failed(); ++i) {
          auto v = (*a)[i].value_exact<std::string>();
          // The size tests come first, so the second and third characters exist when they are
          // read.
          if (!v || v->size() < 3 || v->size() > 67 || (*v)[1] != ':' || (*v)[2] != '\\')
            r.Fail(&(*a)[i], "limits.program_dirs", "must be full DOS paths like \"C:\\\\OSUTILS\"");
          else
            c.limits.programDirs.push_back(*v);
        }
      }
      if (const toml::node* n = t->get("groups")) {
        const toml::array* a = n->as_array();
        if (!a) r.Fail(n, "limits.groups", "must be a list of group numbers");
        for (std::size_t i = 0; a && i < a->size() && !r.Failed(); ++i) {
          auto v = (*a)[i].value_exact<std::int64_t>();
          if (!v || *v < 0 || *v > 15)
            r.Fail(&(*a)[i], "limits.groups", "group numbers run from 0 to 15");
          else
            c.limits.groups.push_back(static_cast<unsigned>(*v));
        }
      }
    } else {
      r.Fail(ln, "limits", "must be a table ([limits])");
    }
  }

  if (const toml::array* cm = ArrayOfTables(r, root, "console_map")) {
    for (std::size_t i = 0; i < cm->size(); ++i) {
      const toml::table& t = *(*cm)[i].as_table();
      std::string p = "console_map[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"vc", "lpt", "com"});
      unsigned vc = 0;
      if (!t.get("vc")) r.Fail(&t, p + "vc", "every console map names its vc");
      r.Int(t, p, "vc", vc, 0, kMaxConsoles - 1);
      if (!r.Failed() && vc >= c.ConsoleCount()) r.Fail(t.get("vc"), p + "vc", "no such virtual console");
      // After an error vc may be missing or beyond the last console, and it must not be used to
      // size the list below.
      if (r.Failed()) break;
      // Consoles skipped over stay unset: vc 3 on an empty list makes four entries, of which 0 to
      // 2 go on using the map of their station.
      if (c.consoleMaps.size() <= vc) c.consoleMaps.resize(vc + 1);
      // Begins with the map now in force, so a table with only lpt keeps the com list of the
      // station. A second table for the same vc builds on the first.
      TPrintMap m = c.PrintMapOf(vc);
      r.Devices(t, p, "lpt", m.lpt, std::max(1u, c.printers));
      r.Devices(t, p, "com", m.com, std::max(1u, c.auxPorts));
      c.consoleMaps[vc] = m;
    }
  }

  if (const toml::node* sn = root.get("security")) {
    if (const toml::table* t = sn->as_table()) {
      r.CheckKeys(*t, "security.", {"enabled", "area", "default_rights"});
      r.Bool(*t, "security.", "enabled", c.security);
      r.Int(*t, "security.", "area", c.securityArea, 0, 0xFFFF);
      // Zero is the way to say that the layout is not known; other numbers are refused, although
      // the range check before lets them through.
      if (!r.Failed() && c.securityArea != 0 && c.securityArea != 0x330 && c.securityArea != 0x350 &&
          c.securityArea != 0x35A)
        r.Fail(t->get("area"), "security.area", "must be 0x330, 0x350, 0x35A or 0 (unknown layout)");
      r.Int(*t, "security.", "default_rights", c.defaultRights, 0, 0xFFFF);
    } else {
      r.Fail(sn, "security", "must be a table ([security])");
    }
  }

  if (const toml::array* us = ArrayOfTables(r, root, "user")) {
    // A login may stand for one user only, and a pair of group and user for one login only.
    std::set<std::string> logins;
    std::set<int> pairs;
    for (std::size_t i = 0; i < us->size(); ++i) {
      const toml::table& t = *(*us)[i].as_table();
      std::string p = "user[" + std::to_string(i) + "].";
      r.CheckKeys(t, p, {"login", "user", "group", "default_rights"});
      TUserConfig u;
      r.Str(t, p, "login", u.login, 64);
      if (!r.Failed() && u.login.empty()) r.Fail(&t, p + "login", "every user needs a host login name");
      if (!r.Failed() && !logins.insert(u.login).second) r.Fail(t.get("login"), p + "login", "login given twice");
      r.Int(t, p, "user", u.user, 0, 63);
      r.Int(t, p, "group", u.group, 0, 15);
      // Users run from 0 to 63, so group * 64 + user is different for each pair: group 0 user 63
      // gives 63, group 1 user 0 gives 64. This holds only after both range checks, hence the test
      // for an earlier error.
      if (!r.Failed() && !pairs.insert(u.group * 64 + u.user).second)
        r.Fail(t.get("user"), p + "user", "group and user pair given twice");
      // The general default goes in first and the user's own key may replace it. It is final by
      // now because the security table is read earlier.
      u.defaultRights = c.defaultRights;
      r.Int(t, p, "default_rights", u.defaultRights, 0, 0xFFFF);
      c.users.push_back(u);
    }
  }

  // Can only be checked once the users have been read, long after the login table itself.
  if (!r.Failed() && !c.login.guest.empty() &&
      std::none_of(c.users.begin(), c.users.end(), [&](const TUserConfig& u) { return u.login == c.login.guest; }))
    r.Fail(root["login"]["guest"].node(), "login.guest", "must be the login of a [[user]]");

  if (const toml::node* sn = root.get("sysdat")) {
    if (const toml::table* t = sn->as_table()) {
      r.CheckKeys(*t, "sysdat.", {"image", "segment", "own_pd", "own_pd_segment"});
      r.Str(*t, "sysdat.", "image", c.sysdatImage);
      r.Int(*t, "sysdat.", "segment", c.sysdatSegment, 0, 0xFFFF);
      std::uint16_t v = 0;
      // The value is set only when the key is there, so a given 0 remains different from no value
      // at all.
      if (t->get("own_pd")) {
        r.Int(*t, "sysdat.", "own_pd", v, 0, 0xFFFF);
        c.ownPd = v;
      }
      if (t->get("own_pd_segment")) {
        r.Int(*t, "sysdat.", "own_pd_segment", v, 0, 0xFFFF);
        c.ownPdSegment = v;
      }
    } else {
      r.Fail(sn, "sysdat", "must be a table ([sysdat])");
    }
  }

  if (r.Failed()) return false;
  // Done last because a mapped drive may stand before the drive it points to. N to C:\WORK passes
  // when C has a host path; a target on another mapped drive, or on the drive itself, is refused,
  // so there are no chains or loops to resolve. The key names the drive by its letter, and no line
  // is known here.
  for (const auto& d : c.drives)
    if (!d.target.empty()) {
      char t = static_cast<char>(std::toupper(static_cast<unsigned char>(d.target[0])));
      const TDriveConfig* phys = c.Drive(t);
      if (!phys || !phys->target.empty()) {
        err = {file, 0, "drive." + std::string(1, d.letter) + ".target",
               "a mapped drive must point into a configured physical drive"};
        return false;
      }
    }
  out = std::move(c);
  return true;
}

// A file that cannot be opened is reported in the same form as a bad setting, with neither line
// nor key.
bool LoadConfig(const std::string& path, TConfig& out, TConfigError& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = {path, 0, "", "cannot be read"};
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ParseConfig(ss.str(), path, out, err);
}

namespace {
std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (char ch : s) {
    auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      r += '\\';
      r += ch;
    } else if (u < 0x20 || u == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", u);  // control characters cannot stand in a TOML string
      r += esc;
    } else {
      r += ch;
    }
  }
  return r + "\"";
}
// TOML reads this form as an ordinary integer, so Int takes it back unchanged: 255 is written as
// 0xFF.
std::string Hex(unsigned v) {
  std::ostringstream ss;
  ss << "0x" << std::hex << std::uppercase << v;
  return ss.str();
}
// The reverse of Devices: 0 and 255 become "[0, -1]".
template <std::size_t N>
std::string DeviceList(const std::array<std::uint8_t, N>& a) {
  std::string s = "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) s += ", ";
    s += a[i] == 255 ? "-1" : std::to_string(a[i]);
  }
  return s + "]";
}
}  // namespace

// The plain keys have to come before the first table header, since TOML assigns every key after a
// header to that table. Tables holding nothing but defaults are mostly left out.
std::string FormatConfig(const TConfig& c) {
  std::ostringstream o;
  o << "# Machine configuration of the multi-user DOS substitute.\n";
  // Without the conversion a one-byte number would be printed as a character.
  o << "machine_number = " << unsigned(c.machineNumber) << "\n";
  o << "machine_name = " << Quote(c.machineName) << "\n";
  o << "ticks_per_second = " << c.ticksPerSecond << "\n";
  o << "colour = " << (c.colour ? "true" : "false") << "\n";
  o << "screen_rows = " << c.screenRows << "\n";
  o << "dos_version = " << Hex(c.dosVersionMinor) << "\n";
  o << "lastdrive = " << Quote(std::string(1, c.lastDrive)) << "\n";
  o << "verify = " << (c.verify ? "true" : "false") << "\n";
  o << "system_dir = " << Quote(c.systemDir) << "\n";
  o << "printers = " << c.printers << "\n";
  o << "aux_ports = " << c.auxPorts << "\n";
  // Only the name is written; the host's group number is looked up again when the text is parsed.
  if (!c.group.empty()) o << "group = " << Quote(c.group) << "\n";
  o << "\n[security]\nenabled = " << (c.security ? "true" : "false") << "\narea = " << Hex(c.securityArea)
    << "\ndefault_rights = " << Hex(c.defaultRights) << "\n";
  // A single differing value is enough to write the table, and the segment is then always part of
  // it.
  if (!c.sysdatImage.empty() || c.ownPd || c.ownPdSegment || c.sysdatSegment != 0x0100) {
    o << "\n[sysdat]\n";
    if (!c.sysdatImage.empty()) o << "image = " << Quote(c.sysdatImage) << "\n";
    o << "segment = " << Hex(c.sysdatSegment) << "\n";
    if (c.ownPd) o << "own_pd = " << Hex(*c.ownPd) << "\n";
    if (c.ownPdSegment) o << "own_pd_segment = " << Hex(*c.ownPdSegment) << "\n";
  }
  for (const auto& d : c.drives) {
    o << "\n[[drive]]\nletter = " << Quote(std::string(1, d.letter)) << "\n";
    // One of path and target is empty in a parsed drive, so only the other is written, as
    // ParseConfig demands.
    if (!d.hostDir.empty()) o << "path = " << Quote(d.hostDir) << "\n";
    if (!d.target.empty()) o << "target = " << Quote(d.target) << "\n";
    o << "kind = \""
      << (d.kind == TDriveKind::Fixed ? "fixed" : d.kind == TDriveKind::Removable ? "removable" : "network")
      << "\"\n";
    if (!d.label.empty()) o << "label = " << Quote(d.label) << "\n";
  }
  for (const auto& p : c.printerSinks) {
    o << "\n[[printer]]\n";
    if (!p.spool.empty()) o << "spool = " << Quote(p.spool) << "\n";
    if (!p.command.empty()) o << "command = " << Quote(p.command) << "\n";
    o << "mode = " << (p.mode == TPrinterMode::Raw ? "\"raw\"" : "\"text\"") << "\n";
  }
  for (const auto& p : c.portSinks) o << "\n[[port]]\npath = " << Quote(p.path) << "\n";
  // A fresh object supplies the defaults to compare with, so they need not be repeated here.
  const TLoginConfig none;
  if (c.login.stations || c.login.consoles != none.consoles || !c.login.guest.empty() || c.login.menu != none.menu ||
      c.login.tempDir != none.tempDir) {
    o << "\n[login]\nstations = " << c.login.stations << "\nconsoles = " << c.login.consoles << "\n";
    if (!c.login.guest.empty()) o << "guest = " << Quote(c.login.guest) << "\n";
    o << "menu = " << Quote(c.login.menu) << "\ntemp_dir = " << Quote(c.login.tempDir) << "\n";
  }
  if (!c.limits.directCommand || !c.limits.programDirs.empty() || !c.limits.groups.empty()) {
    o << "\n[limits]\ndirect_command = " << (c.limits.directCommand ? "true" : "false") << "\nprogram_dirs = [";
    for (std::size_t i = 0; i < c.limits.programDirs.size(); ++i) o << (i ? ", " : "") << Quote(c.limits.programDirs[i]);
    o << "]\ngroups = [";
    for (std::size_t i = 0; i < c.limits.groups.size(); ++i) o << (i ? ", " : "") << c.limits.groups[i];
    o << "]\n";
  }
  // The login stations are made from the [login] table on each parse; written here as well, they
  // would come back twice.
  for (const auto& s : c.stations)
    if (!s.login) o << "\n[[station]]\nconsoles = " << s.consoles << "\nlpt = " << DeviceList(s.printMap.lpt)
      << "\ncom = " << DeviceList(s.printMap.com) << "\n";
  // Unset entries are skipped, which keeps those consoles tied to the map of their station.
  for (std::size_t vc = 0; vc < c.consoleMaps.size(); ++vc)
    if (c.consoleMaps[vc])
      o << "\n[[console_map]]\nvc = " << vc << "\nlpt = " << DeviceList(c.consoleMaps[vc]->lpt)
        << "\ncom = " << DeviceList(c.consoleMaps[vc]->com) << "\n";
  // The rights are written for every user, even where they equal the general default, so a later
  // change of that default does not reach users in a written file.
  for (const auto& u : c.users)
    o << "\n[[user]]\nlogin = " << Quote(u.login) << "\nuser = " << unsigned(u.user)
      << "\ngroup = " << unsigned(u.group) << "\ndefault_rights = " << Hex(u.defaultRights) << "\n";
  return o.str();
}

}  // namespace machine
