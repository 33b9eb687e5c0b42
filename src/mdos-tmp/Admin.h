#pragma once
// The mdos admin subcommands: create a machine directory, show the
// machine, show and set a file's security.

#include <cstdint>
#include <optional>
#include <string>

namespace tmp {

// Creates machine directory `dir`: with the default configuration, or as a
// copy of the machine directory `from` (its machine.toml must be valid).
// Refuses a directory that already holds a machine.
bool CreateMachine(const std::string& dir, const std::string& from, std::string& error);
// Gives the machine in dir a login pool of `stations` stations ([login]
// appended to its machine.toml, which must have none yet); false with the
// reason when the file cannot take it.
bool AddLoginPool(const std::string& dir, unsigned stations, std::string& error);

// A quick text dump of the open machine: drives, stations and their
// consoles, the command processors and their processes, printers, ports,
// queues and security.
std::string MachineDump();

// The consoles in use, one a line ("console 4 of station 1: Tmp4 (pid
// 1234)"); "" when the machine is not in use.
std::string ConsolesInUse();

// Changes to a file's security; unset fields stay as they are.
struct TSecurityChange {
  std::optional<std::string> owner;      // "G.U" or a user name of USER.INF
  std::optional<std::uint16_t> rights;
  std::optional<std::string> password;   // "" removes the password
};
// Shows (and with changes, first sets) the security of `file`: a DOS path,
// or a host path when it holds a "/". Returns the text to show, or false
// with the error.
bool AdminSecurity(const std::string& file, const TSecurityChange& change, std::string& text);

}  // namespace tmp
