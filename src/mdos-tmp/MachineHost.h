#pragma once
// The command processor's host on this machine: DOS services, security and
// console output come from machine/, programs are started as direct
// children (fork and exec) with the terminal handed over and taken back.

#include <termios.h>

#include <string>

#include "mdos-tmp/ConsoleKeys.h"
#include "mdos-tmp/TmpHost.h"

namespace tmp {

class TMachineHost : public TTmpHost {
 public:
  // hostPath: the host PATH that started programs get as PATH.
  explicit TMachineHost(std::string hostPath);
  ~TMachineHost() override;
  TMachineHost(const TMachineHost&) = delete;
  TMachineHost& operator=(const TMachineHost&) = delete;

  // Catches Ctrl+C (SIGINT) for TakeBreak; the terminal state at this call
  // is what every started program hands back (and what a killed one is
  // reset to).
  void InstallBreakHandler();

  void Write(std::string_view text) override;
  int ReadKey() override;
  bool ReadLine(std::string& line) override;
  bool TakeBreak() override;
  void ClearScreen() override;
  char CurrentDrive() override;
  std::uint16_t SetCurrentDrive(char letter) override;
  std::uint16_t CurrentDir(char letter, std::string& full) override;
  std::uint16_t ChangeDir(std::string_view path) override;
  std::uint16_t ExpandPath(std::string_view path, std::string& full) override;
  std::uint16_t MakeDir(std::string_view path) override;
  std::uint16_t RemoveDir(std::string_view path) override;
  bool FreeBytes(char letter, std::uint64_t& bytes) override;
  std::string VolumeLabel(char letter) override;
  std::uint16_t Find(std::string_view pattern, std::uint8_t attrMask, std::vector<TFound>& out) override;
  std::uint16_t GetAttr(std::string_view path, std::uint8_t& attr) override;
  std::uint16_t ReadFile(std::string_view path, std::string& bytes) override;
  std::uint16_t WriteFile(std::string_view path, std::string_view bytes, bool append) override;
  std::uint16_t DeleteFile(std::string_view path) override;
  std::uint16_t RenameFile(std::string_view from, std::string_view to) override;
  std::uint16_t Run(const TRunRequest& req, int& exitCode) override;
  std::uint16_t CheckProgramArg(std::string_view path) override;
  std::string TempFileName(std::string_view dir) override;
  bool SecurityOn() override;
  std::uint16_t DescribeSecurity(std::string_view path, std::string& text) override;
  std::uint16_t SetRights(std::string_view path, std::uint16_t rights) override;
  std::uint16_t SetOwner(std::string_view path, std::string_view owner) override;
  std::uint16_t SetPassword(std::string_view path, std::string_view password) override;
  bool GetVerify() override;
  void SetVerify(bool on) override;
  TClock Now() override;

  // Host variables whose names are not DOS names (lower-case letters): SET
  // does not show them, started programs get them unchanged.
  void KeepHostVariable(std::string nameValue) { hostOnly_.push_back(std::move(nameValue)); }

  // The environment a started program gets: the DOS variables, with the
  // host PATH as PATH and the DOS PATH as MDOS_PATH, and the host-only
  // variables that no DOS variable of the same name replaces.
  static std::vector<std::string> ProgramEnvironment(const TEnvironment& env, const std::string& hostPath,
                                                     const std::vector<std::string>& hostOnly = {});

 private:
  std::string hostPath_;
  std::vector<std::string> hostOnly_;
  unsigned temps_ = 0;
  bool haveTerminal_ = false;
  struct termios savedModes_ {};
  TConsoleKeys keys_;             // Ctrl+S, Ctrl+O, Ctrl+P and type-ahead on a terminal
  void WritePiece(std::string_view text);
};

// The security description XATTRIB shows, from the owner numbers, the
// rights word and whether a password is set; `names` is the user file's
// entry for the owner ("" when unknown).
std::string SecurityText(unsigned user, unsigned group, std::uint16_t rights, bool password, std::string_view names);
// The rights text " rwd rwd rwd" with "-" for every denied right.
std::string RightsLetters(std::uint16_t rights);

// The user file (USER.INF): the first line is a header; then per line
// group (2 hex digits), user (2 hex digits), a blank, the user name in 13
// columns and the group name in 13.
struct TUserEntry {
  unsigned group = 0, user = 0;
  std::string userName, groupName;
};
std::vector<TUserEntry> ParseUserFile(std::string_view text);
// "G.U" numbers (decimal) or a user name of the file; false when neither.
bool ParseOwner(std::string_view text, const std::vector<TUserEntry>& users, unsigned& group, unsigned& user);

}  // namespace tmp
