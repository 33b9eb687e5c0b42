#pragma once
// The machine's configuration: machine.toml in the machine directory.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

enum class TDriveKind : std::uint8_t { Fixed, Removable, Network };

struct TDriveConfig {
  char letter = 'C';             // 'A'..'Z'
  std::string hostDir;           // host directory the drive's root stands for
  TDriveKind kind = TDriveKind::Fixed;
  // A mapped ("floating") drive stands for a directory of another drive:
  // target = "C:\WORK". Its host directory follows from the target.
  std::string target;            // empty for a physical drive
  std::string label;             // volume label, may be empty
};

// One virtual console's printer map: system list device of LPT1..LPT3 and
// aux device of COM1..COM2; 255 = not mapped.
struct TPrintMap {
  std::array<std::uint8_t, 3> lpt{0, 1, 2};
  std::array<std::uint8_t, 2> com{0, 1};
};

// Where a system printer's jobs go: a spool folder (one file per job) or a
// host command that gets each job on its standard input. A text printer
// gets code page 437 as UTF-8; a raw one the bytes as they are.
enum class TPrinterMode : std::uint8_t { Text, Raw };
struct TPrinterConfig {
  std::string spool;             // host folder (relative = inside the machine directory)
  std::string command;           // host command line, words split at blanks ("..." groups)
  TPrinterMode mode = TPrinterMode::Text;
};

// A system aux port: a host device or file (relative = inside the machine directory).
struct TPortConfig {
  std::string path;
};

struct TStationConfig {
  unsigned consoles = 4;         // number of virtual consoles of this station
  TPrintMap printMap;            // map of each of its consoles
  bool login = false;            // a station of the login pool ([login])
};

// Host logins as stations: `mdos --login` takes a free station of the pool,
// which follows the configured stations.
struct TLoginConfig {
  unsigned stations = 0;         // size of the pool (0 = no logins)
  unsigned consoles = 1;         // virtual consoles of each pool station
  std::string guest;             // login of the [[user]] whose identity unknown logins get; empty = refused
  std::string menu = "C:\\MENU.BAT";   // the batch a login runs
  std::string tempDir = "C:\\TEMP";    // each Linux user's UTEMP is a directory of its own in it
};

// What the users of a login machine may start ([limits]); the defaults
// limit nothing.
struct TLimitsConfig {
  bool directCommand = true;     // the menu's direct command line
  std::vector<std::string> programDirs;  // DOS directories host programs may come from; empty = any
  std::vector<unsigned> groups;  // the user groups limited; empty = every user
};

struct TUserConfig {
  std::string login;             // host login name
  std::uint8_t user = 0;         // 0..63
  std::uint8_t group = 0;        // 0..15
  std::uint16_t defaultRights = 0x0000;  // rights given to new files ("/F")
};

// Console and station numbers are bytes.
constexpr unsigned kMaxConsoles = 255;
constexpr unsigned kMaxStations = 255;

struct TConfig {
  std::string file;              // the file read (for messages)
  std::uint8_t machineNumber = 1;
  std::string machineName = "ZELKHOST";   // at most 15 characters
  unsigned ticksPerSecond = 60;
  bool colour = true;            // colour or monochrome screen
  unsigned screenRows = 25;      // 25..50
  std::uint8_t dosVersionMinor = 0x64;    // AL of DOS 4451h (AH is always 14h)
  char lastDrive = 'P';          // LASTDRIVE letter
  bool verify = false;           // initial verify switch
  std::vector<TDriveConfig> drives;
  std::vector<TStationConfig> stations;   // station 0 = main console
  std::vector<std::optional<TPrintMap>> consoleMaps;  // per-VC overrides, indexed by VC
  unsigned printers = 3;
  unsigned auxPorts = 2;
  // Host sinks of the system printers and ports, by number; a device
  // without one answers "not ready".
  std::vector<TPrinterConfig> printerSinks;
  std::vector<TPortConfig> portSinks;
  std::string systemDir = "C:\\MDOS\\";   // DOS path of the system directory
  // Host group that shares the machine's own files (registry, states,
  // queues); empty = owner-only files. groupId is its number, -1 = none.
  std::string group;
  long groupId = -1;

  // File security.
  bool security = false;
  // Where the security area lies in SYSDAT: 0330h, 0350h, 035Ah, or 0 for a
  // layout the program does not know (no probe matches).
  std::uint16_t securityArea = 0x0330;
  std::vector<TUserConfig> users;
  std::uint16_t defaultRights = 0x0000;   // for logins missing from the table

  TLoginConfig login;
  TLimitsConfig limits;

  // A fixed system data image instead of the one built from the registry.
  std::string sysdatImage;               // host path, relative to the machine directory
  std::uint16_t sysdatSegment = 0x0100;  // S_Sysdat answer
  std::optional<std::uint16_t> ownPd;    // P_PdAddr offset (default: SYSDAT word 68h)
  std::optional<std::uint16_t> ownPdSegment;  // default: the SYSDAT segment

  // Total virtual consoles over all stations.
  unsigned ConsoleCount() const;
  // Station of virtual console vc (VCs are numbered station by station); -1 when none.
  int StationOfConsole(unsigned vc) const;
  unsigned FirstConsoleOf(unsigned station) const;
  const TDriveConfig* Drive(char letter) const;
  TPrintMap PrintMapOf(unsigned vc) const;
  // The first station of the login pool (the pool is the last
  // login.stations stations).
  unsigned FirstLoginStation() const;
  // Whether the limits apply to a user of `group` (255 = no security).
  bool Limited(unsigned groupNo) const;
};

// A configuration error: file, line (1-based, 0 when unknown), key and text.
struct TConfigError {
  std::string file;
  unsigned line = 0;
  std::string key;
  std::string message;
  // "machine.toml:12: key 'drive.letter': must be one letter A-Z"
  std::string Text() const;
};

// The defaults of a new machine: drive C: = the host root, one station with
// four consoles, three printers, two aux ports, no security, 60 ticks/s.
TConfig DefaultConfig();

// Parses TOML text (`file` names it in errors). Returns false and fills err
// on any error: syntax, unknown key, wrong type, value out of range.
bool ParseConfig(const std::string& text, const std::string& file, TConfig& out, TConfigError& err);
bool LoadConfig(const std::string& path, TConfig& out, TConfigError& err);

// The TOML text of a configuration (ParseConfig reads it back unchanged).
std::string FormatConfig(const TConfig& cfg);

}  // namespace machine
