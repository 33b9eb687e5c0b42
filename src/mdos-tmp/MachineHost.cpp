/*
 * Carries the requests of its caller over to the machine's DOS services, the host's terminal and
 * host programs, and hands back DOS error codes. InstallBreakHandler has to run before keys are
 * read from a terminal: it fills haveTerminal_ and savedModes_, on which ReadKey, ReadLine and Run
 * base their choice of modes. Output goes through Write to the console, and keys typed meanwhile
 * wait in keys_ until ReadKey or ReadLine takes them. Run turns DOS paths, environment and
 * redirections into their host forms, forks, waits, and then takes the terminal back. Ctrl+C
 * gathers in gBreaks, from the signal handler or from a program it ended, until TakeBreak collects
 * it.
 */
#include "mdos-tmp/MachineHost.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/bios/Clock.h"
#include "machine/bios/Console.h"
#include "machine/bios/ConsoleImage.h"
#include "machine/Cp437.h"
#include "machine/dev/DeviceIo.h"
#include "machine/dev/DeviceNames.h"
#include "machine/dos/Dos.h"
#include "machine/DosError.h"
#include "machine/Machine.h"
#include "machine/system/LiveState.h"
#include "machine/system/Passwords.h"
#include "machine/system/Security.h"
#include "mdos-tmp/BatchText.h"
#include "mdos-tmp/ConsoleTerminal.h"
#include "mdos-tmp/Lifecycle.h"

namespace tmp {

namespace {

// Breaks not yet collected. It is atomic because OnBreak raises it inside a signal handler,
// between any two steps of the normal code.
std::atomic<int> gBreaks{0};

void OnBreak(int) { gBreaks.fetch_add(1); }

void SetBreakHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnBreak;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a waiting read ends with EINTR
  sigaction(SIGINT, &sa, nullptr);
}

std::string Str(std::string_view s) { return std::string(s); }

// The user file of the machine's system directory, read afresh each time.
std::vector<TUserEntry> ReadUsers(TMachineHost& host) {
  std::string dir = machine::Machine().Config().systemDir;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  std::string text;
  if (host.ReadFile(dir + "USER.INF", text) != 0) return {};
  return ParseUserFile(text);
}

// The first entry with both numbers wins. Without a match the text is empty, and SecurityText then
// leaves out the parentheses.
std::string NamesOf(const std::vector<TUserEntry>& users, unsigned group, unsigned user) {
  for (const TUserEntry& e : users)
    if (e.group == group && e.user == user) return e.userName + " " + e.groupName;
  return {};
}

}  // namespace

// ---- pure helpers ---------------------------------------------------------------

std::string RightsLetters(std::uint16_t rights) {
  // Starts with every right granted and dashes out what is denied: a set bit takes a right away.
  // Triple k begins at column 1 + 4k and belongs to bits 4k to 4k+3, of which bit 1 of the four is
  // not looked at. Rights 0D40 give " rwd r-d ---": the lowest digit 0 denies nothing, 4 denies
  // the w, and D (8+4+1) denies all three.
  std::string t = " rwd rwd rwd";
  for (int k = 0; k < 3; ++k) {
    unsigned n = (rights >> (4 * k)) & 0xF;
    if (n & 8) t[1 + 4 * k] = '-';
    if (n & 4) t[2 + 4 * k] = '-';
    if (n & 1) t[3 + 4 * k] = '-';
  }
  return t;
}

// The group is printed before the user, the reverse of the parameter order. User 5 of group 2 with
// rights 0D40, no password and the names "ANN STAFF" gives "Owner=2.5 (ANN STAFF)  Rights=0D40 rwd
// r-d ---  Password=no".
std::string SecurityText(unsigned user, unsigned group, std::uint16_t rights, bool password, std::string_view names) {
  char head[64];
  std::snprintf(head, sizeof head, "Owner=%u.%u", group, user);
  std::string t = head;
  if (!names.empty()) t += " (" + Str(names) + ")";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04X", rights);
  t += "  Rights=" + std::string(hex) + RightsLetters(rights);
  t += password ? "  Password=yes" : "  Password=no";
  return t;
}

std::vector<TUserEntry> ParseUserFile(std::string_view text) {
  std::vector<TUserEntry> out;
  // The first line is skipped unread, so a text without a line feed holds no users.
  std::size_t start = text.find('\n');
  if (start == std::string_view::npos) return out;
  ++start;
  // Takes upper-case digits only; an empty field or any other character makes the caller skip the
  // line.
  auto hex = [](std::string_view s, unsigned& v) {
    v = 0;
    if (s.empty()) return false;
    for (char c : s) {
      if (c >= '0' && c <= '9')
        v = v * 16 + static_cast<unsigned>(c - '0');
      else if (c >= 'A' && c <= 'F')
        v = v * 16 + static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  };
  auto trimmed = [](std::string_view s) { return Str(TrimView(s)); };
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string_view l = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // Moved on before the line is examined, so that the continues below cannot loop on the same
    // line. A last line without a line feed ends the loop by setting start to the text's size.
    start = nl == std::string_view::npos ? text.size() : nl + 1;
    if (l.size() < 4) continue;
    TUserEntry e;
    // Fixed columns: two hex digits of group, two of user, one column passed over, then 13 columns
    // each for the user's and the group's name. A line starting "020A" is group 2, user 10.
    if (!hex(l.substr(0, 2), e.group) || !hex(l.substr(2, 2), e.user)) continue;
    // A line may stop early: a name whose column is not reached stays empty, and substr cuts a
    // partly filled one at the line's end.
    if (l.size() > 5) e.userName = trimmed(l.substr(5, 13));
    if (l.size() > 18) e.groupName = trimmed(l.substr(18, 13));
    out.push_back(std::move(e));
  }
  return out;
}

// Accepts "group.user" in decimal or a user name in any case. On false, group and user are left as
// they were.
bool ParseOwner(std::string_view text, const std::vector<TUserEntry>& users, unsigned& group, unsigned& user) {
  std::size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string g = Str(text.substr(0, dot)), u = Str(text.substr(dot + 1));
    char* e1 = nullptr;
    char* e2 = nullptr;
    unsigned long gv = std::strtoul(g.c_str(), &e1, 10), uv = std::strtoul(u.c_str(), &e2, 10);
    // Both halves must be numbers to their last character, so "2." and "1.2.3" fail while "2.5"
    // gives group 2, user 5. A text with a dot is not tried as a user name afterwards.
    if (!g.empty() && !u.empty() && *e1 == 0 && *e2 == 0 && gv <= 15 && uv <= 63) {
      group = static_cast<unsigned>(gv);
      user = static_cast<unsigned>(uv);
      return true;
    }
    return false;
  }
  // The first user of that name wins. An empty text matches nobody, even where an entry has an
  // empty user name.
  std::string want = UpperText(text);
  for (const TUserEntry& e : users)
    if (UpperText(e.userName) == want && !want.empty()) {
      group = e.group;
      user = e.user;
      return true;
    }
  return false;
}

// Builds the list for execve from two sources. The DOS variables win over host variables of the
// same name, compared in upper case, so the program does not see two values for one name.
std::vector<std::string> TMachineHost::ProgramEnvironment(const TEnvironment& env, const std::string& hostPath,
                                                          const std::vector<std::string>& hostOnly) {
  std::vector<std::string> out;
  for (const std::string& nv : hostOnly) {
    std::string name = nv.substr(0, nv.find('='));
    std::string upper = UpperText(name);
    if (!env.Has(upper) && upper != "PATH" && upper != "MDOS_PATH") out.push_back(nv);
  }
  for (const auto& [k, v] : env.Vars()) {
    if (k == "PATH" || k == "MDOS_PATH") continue;
    out.push_back(k + "=" + v);
  }
  // PATH must hold host directories for a host program, so the DOS search path travels beside it:
  // a DOS PATH of C:\BIN arrives as MDOS_PATH=C:\BIN. With no DOS path set, MDOS_PATH is left out.
  out.push_back("PATH=" + hostPath);
  std::string dosPath = env.Get("PATH");
  if (!dosPath.empty()) out.push_back("MDOS_PATH=" + dosPath);
  return out;
}

// ---- the host ---------------------------------------------------------------------

TMachineHost::TMachineHost(std::string hostPath) : hostPath_(std::move(hostPath)) {}

TMachineHost::~TMachineHost() {
  machine::Con_Finish();  // a printer echo still on prints now
  RestoreTerminalModes();
}

void TMachineHost::InstallBreakHandler() {
  SaveConsoleTerminal();
  // False when input is no usable terminal or its modes could not be had; the reading methods then
  // do plain reads and change no modes.
  haveTerminal_ = HaveConsoleTerminal() && SavedTerminalModes(savedModes_);
  if (haveTerminal_) keys_.Attach(savedModes_);
  SetBreakHandler();
}

void TMachineHost::Write(std::string_view text) {
  // A line at a time, so that the console's keys act within long output.
  std::size_t start = 0;
  // The test comes last so that an empty text still makes one pass. "a\nb" goes out as "a\n" and
  // "b".
  do {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    keys_.BeforeOutput();
    WritePiece(text.substr(start, end - start));
    start = end;
  } while (start < text.size());
}

void TMachineHost::WritePiece(std::string_view text) {
  std::uint16_t rc = machine::Con_Write(text);
  if (rc == machine::kErrNotReady) {
    // The echo printer refused: echo is off again.
    machine::Con_Write("\r\nNot ready error writing device PRN\r\n");
    return;
  }
  if (rc == 0) return;
  // The console refused: the text still reaches the terminal, untranslated
  // except for the character set.
  std::string out = isatty(STDOUT_FILENO) ? machine::Cp437ToUtf8(text) : std::string(text);
  // write may take only part of the text, so the rest is offered again. A signal just repeats the
  // call; any other failure drops what is left, as there is nowhere to report it.
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Returns the byte of the key, or -1 at the end of input or on a read error. Keys typed ahead are
// used up before the terminal is asked.
int TMachineHost::ReadKey() {
  unsigned char c = 0;
  machine::PublishConsoleState();
  keys_.EndOutput(true);
  if (std::string ahead = keys_.TakeTypeAhead(); !ahead.empty()) {
    // One key is taken from what was typed ahead; the rest goes back for the next ReadKey,
    // ReadLine or program.
    keys_.PutBack(ahead.substr(1));
    return static_cast<unsigned char>(ahead[0]);
  }
  if (!haveTerminal_) {
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      // 3 is the code of Ctrl+C. Without a terminal the break shows up as an interrupted read;
      // with one, ISIG is off below and the key arrives as this same byte.
      if (n < 0 && errno == EINTR) return 3;
      return -1;
    }
  }
  // Starts from the saved modes, not the current ones, so that changes left by others do not creep
  // in. ICANON off delivers a key without Enter, and VMIN 1 with VTIME 0 waits for it without a
  // time limit.
  struct termios raw = savedModes_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_iflag &= static_cast<tcflag_t>(~IXON);  // Ctrl+S is a key, for the console to see
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &c, 1);
  } while (n < 0 && errno == EINTR);
  // Put back before the result is looked at, so that a failed read does not leave the terminal
  // raw.
  RestoreTerminalModes();
  if (n != 1) return -1;
  if (c == 0x1B) {
    // An escape sequence (a function or arrow key) counts as one key.
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // With VMIN 0 and VTIME 1 a read gives up after a tenth of a second without input, which ends
    // the loop. An arrow key sending ESC [ D is thus returned as 1B and its "[D" is dropped; a
    // lone Esc costs the short wait.
    struct termios quick = raw;
    quick.c_cc[VMIN] = 0;
    quick.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &quick);
    unsigned char rest[8];
    while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
    RestoreTerminalModes();
  }
  return c;
}

// False means that input has ended with nothing typed. A line dropped by Ctrl+C is true with an
// empty text, and the caller learns of the break from TakeBreak.
bool TMachineHost::ReadLine(std::string& line) {
  line.clear();
  machine::PublishConsoleState();
  keys_.EndOutput(true);
  // Keys typed while output ran come first; the terminal did not show them.
  std::string raw = keys_.TakeTypeAhead();
  std::size_t end = raw.find_first_of("\r\n");
  bool complete = end != std::string::npos;
  if (complete) {
    // Only the first line is taken, with CR LF counted as one line end. From "dir\r\nver\r" the
    // line is "dir" and "ver\r" goes back for the next read.
    keys_.PutBack(raw.substr(end + (raw.compare(end, 2, "\r\n") == 0 ? 2 : 1)));
    raw.resize(end);
  }
  if (!raw.empty() || complete) machine::DosWriteStdout(machine::Utf8ToCp437(raw) + (complete ? "\r\n" : ""));
  // Bytes up to here have just been written to the console, so the echo further down must leave
  // them out: with "di" typed ahead and "r" typed now, only "r" is echoed.
  const std::size_t shown = raw.size();
  // While the line is typed Ctrl+S and Ctrl+O are characters of it.
  bool lineModes = keys_.Attached() && !complete;
  if (lineModes) {
    struct termios t = keys_.LineModes();
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  while (!complete) {
    char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) {
      // Ctrl+C drops what was typed.
      if (lineModes) RestoreTerminalModes();
      Write("\r\n");
      line.clear();
      return true;
    }
    // The end of input, or an error, closes a last line that has no line feed; only with nothing
    // collected is it reported as the end.
    if (n <= 0) {
      if (raw.empty()) {
        if (lineModes) RestoreTerminalModes();
        return false;
      }
      break;
    }
    if (c == '\n') break;
    raw.push_back(c);
  }
  if (lineModes) RestoreTerminalModes();
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  std::string typed = raw.substr(std::min(shown, raw.size()));
  if (haveTerminal_) {
    machine::Console_Echo(machine::Utf8ToCp437(typed) + "\r\n");  // the terminal echoed it
    // The console's keys typed in the line act now and are not part of it.
    std::vector<TConsoleKey> consoleKeys;
    raw = TakeConsoleKeys(raw, consoleKeys);
    for (TConsoleKey k : consoleKeys) keys_.Apply(k);
  }
  // A terminal sends UTF-8 while the machine works in code page 437. Input from a file or pipe is
  // passed on byte for byte.
  line = haveTerminal_ ? machine::Utf8ToCp437(raw) : raw;
  if (haveTerminal_) machine::Con_EchoOnly(line + "\r\n");
  return true;
}

// Collapses all pending breaks into one answer: after three Ctrl+C the first call is true and the
// next false. A failed exchange reloads n, so a break arriving in between is cleared with the
// others and not left over.
bool TMachineHost::TakeBreak() {
  int n = gBreaks.load();
  while (n > 0 && !gBreaks.compare_exchange_weak(n, 0)) {
  }
  return n > 0;
}

// ESC E in two literals, because E is a hex digit and would otherwise be read as part of the \x
// escape.
void TMachineHost::ClearScreen() { machine::DosWriteStdout("\x1B" "E"); }

char TMachineHost::CurrentDrive() { return machine::Dos_GetCurrentDrive(); }

std::uint16_t TMachineHost::SetCurrentDrive(char letter) {
  letter = UpperChar(letter);
  if (!machine::Dos_DriveExists(letter)) return machine::kErrInvalidDrive;
  return machine::Dos_SetCurrentDrive(letter);
}

// Letter 0 stands for the current drive. The text in full is set only on success.
std::uint16_t TMachineHost::CurrentDir(char letter, std::string& full) {
  char d = letter == 0 ? machine::Dos_GetCurrentDrive() : UpperChar(letter);
  if (!machine::Dos_DriveExists(d)) return machine::kErrInvalidDrive;
  std::string dir;
  std::uint16_t rc = machine::Dos_GetCurrentDir(d, dir);
  if (rc != 0) return rc;
  full = std::string(1, d) + ":\\" + dir;
  return 0;
}

std::uint16_t TMachineHost::ChangeDir(std::string_view path) { return machine::Dos_ChDir(path); }

std::uint16_t TMachineHost::ExpandPath(std::string_view path, std::string& full) {
  return machine::Dos_ExpandPath(path, full);
}

std::uint16_t TMachineHost::MakeDir(std::string_view path) { return machine::Dos_MkDir(path); }
std::uint16_t TMachineHost::RemoveDir(std::string_view path) { return machine::Dos_RmDir(path); }

bool TMachineHost::FreeBytes(char letter, std::uint64_t& bytes) {
  machine::TDiskFree f;
  // Drives are numbered from 1 here, so C is 3. A cluster size of FFFF counts as a failure even
  // when the call itself returned 0.
  if (machine::Dos_DiskFree(static_cast<std::uint8_t>(UpperChar(letter) - 'A' + 1), f) != 0 ||
      f.sectorsPerCluster == 0xFFFF)
    return false;
  // The first factor is widened so that the whole product is made in 64 bits: 128 sectors of 512
  // bytes times 65535 clusters is 4294901760, too much for an int.
  bytes = std::uint64_t(f.sectorsPerCluster) * f.bytesPerSector * f.freeClusters;
  return true;
}

std::string TMachineHost::VolumeLabel(char letter) {
  const machine::TDriveConfig* d = machine::Machine().Config().Drive(UpperChar(letter));
  return d ? d->label : std::string();
}

std::uint16_t TMachineHost::Find(std::string_view pattern, std::uint8_t attrMask, std::vector<TFound>& out) {
  out.clear();
  machine::TSearchRec rec;
  std::uint16_t rc = machine::Dos_FindFirst(pattern, attrMask, rec);
  if (rc != 0) return rc;
  while (rc == 0) {
    TFound f;
    f.name = rec.Name();
    f.attr = rec.Attr();
    f.size = rec.Size();
    f.dateTime = rec.DateTime();
    // Only directories were asked for besides the normal files.
    if (!(f.attr & kAttrDir) || (attrMask & kAttrDir)) out.push_back(std::move(f));
    rc = machine::Dos_FindNext(rec);
  }
  // Matches that were all filtered out count as no match. The code that ended the search is not
  // passed on, so entries found before it are still returned as a success.
  return out.empty() ? machine::kErrNoMoreFiles : 0;
}

std::uint16_t TMachineHost::GetAttr(std::string_view path, std::uint8_t& attr) {
  return machine::Dos_GetAttr(path, attr);
}

std::uint16_t TMachineHost::ReadFile(std::string_view path, std::string& bytes) {
  std::uint16_t h = 0;
  std::uint16_t rc = machine::Dos_Open(path, machine::kOpenRead, h);
  if (rc != 0) return rc;
  // Cleared only once the file is open, so a failed open leaves the caller's text alone. After a
  // read error it holds what was read up to then, and the error is returned.
  bytes.clear();
  std::uint8_t buf[4096];
  for (;;) {
    std::size_t got = 0;
    rc = machine::Dos_Read(h, buf, got);
    if (rc != 0 || got == 0) break;
    bytes.append(reinterpret_cast<const char*>(buf), got);
  }
  machine::Dos_Close(h);
  return rc;
}

std::uint16_t TMachineHost::WriteFile(std::string_view path, std::string_view bytes, bool append) {
  std::uint16_t h = 0;
  std::uint16_t rc = append ? machine::Dos_Append(path, h) : machine::Dos_Create(path, 0, h);
  if (rc != 0) return rc;
  std::size_t written = 0;
  rc = machine::Dos_Write(
      h, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), written);
  // A short write comes back without an error code, so the count is what reveals a full disk.
  if (rc == 0 && written != bytes.size()) rc = machine::kErrDiskFull;
  std::uint16_t rc2 = machine::Dos_Close(h);
  // The first error is the one reported; a failing close counts only when the write went well.
  return rc != 0 ? rc : rc2;
}

std::uint16_t TMachineHost::DeleteFile(std::string_view path) { return machine::Dos_Delete(path); }

std::uint16_t TMachineHost::RenameFile(std::string_view from, std::string_view to) {
  return machine::Dos_Rename(from, to);
}

namespace {

// Opens a redirection target for the child: the file is made through the
// DOS services (so that it gets the machine's rights), then opened on the
// host. A device is opened through the DOS services and stays open in
// `device` while the program runs (a printer job ends when it ends); the
// console is no redirection at all (-2).
int OpenRedirect(std::string_view dosPath, bool output, bool append, std::uint16_t& device) {
  // The result is a host descriptor, or -1 for a failure, -2 for the console and -3 for a device
  // that is not ready. The caller closes both the descriptor and, when device is not 0, that DOS
  // handle.
  device = 0;
  if (IsNulDevice(dosPath)) return ::open("/dev/null", (output ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (machine::TDeviceName dev = machine::DeviceOfPath(dosPath)) {
    if (dev.kind == machine::TDeviceKind::Console) return -2;
    std::uint16_t h = 0;
    std::uint16_t rc = output ? machine::Dos_Create(dosPath, 0, h) : machine::Dos_Open(dosPath, machine::kOpenRead, h);
    if (rc != 0) return rc == machine::kErrNotReady ? -3 : -1;
    // A descriptor of its own, so that Run can close it right after the fork while the DOS handle
    // keeps the device open.
    int fd = ::fcntl(machine::Dos_HostFd(h), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      machine::Dos_Close(h);
      return -1;
    }
    device = h;
    return fd;
  }
  if (output) {
    std::uint16_t h = 0;
    std::uint16_t rc = append ? machine::Dos_Append(dosPath, h) : machine::Dos_Create(dosPath, 0, h);
    if (rc != 0) return -1;
    machine::Dos_Close(h);
  }
  std::string host;
  if (machine::Dos_HostPath(dosPath, host) != 0) return -1;
  // No O_CREAT is needed, as the DOS call above has made the file. O_APPEND keeps the program's
  // output behind what is there already.
  int flags = output ? (O_WRONLY | (append ? O_APPEND : O_TRUNC)) : O_RDONLY;
  return ::open(host.c_str(), flags | O_CLOEXEC);
}

}  // namespace

// Returns 0 when the program ran, whatever its own exit code, and else a code for what prevented
// it or, after it ran, for an output device that failed on closing. Everything that can be refused
// is checked before the fork.
std::uint16_t TMachineHost::Run(const TRunRequest& req, int& exitCode) {
  exitCode = 0;
  std::string program;
  if (machine::Dos_HostPath(req.program, program) != 0) return kRunNotFound;
  // Starting a program reads its file: a protected one needs its password
  // (given after ";" in the name) and the read right.
  std::uint16_t handle = 0;
  if (std::uint16_t rc = machine::Dos_Open(req.program, machine::kOpenRead, handle)) {
    return rc == machine::kErrInvalidPassword ? kRunBadPassword : rc == 5 ? kRunNotExecutable : kRunNotFound;
  }
  machine::Dos_Close(handle);
  std::vector<std::string> argv;
  argv.push_back(program);
  for (const TProgramArg& a : req.args) {
    std::string host;
    // An argument not marked as a path gets a non-zero code and is passed as text. So is a path
    // with no host name, except when a password or a right is missing: that stops the whole run.
    std::uint16_t rc = a.dosPath ? machine::Dos_HostPathOfFile(a.text, host) : 1;
    if (rc == machine::kErrInvalidPassword || rc == machine::kErrAccessDenied) return kRunArgRefused;
    if (rc == 0)
      argv.push_back(host);
    else
      argv.push_back(haveTerminal_ ? machine::Cp437ToUtf8(a.text) : a.text);
  }
  std::string cwd;
  std::string dosCwd;
  // An empty cwd makes the child stay in this process's own host directory.
  if (CurrentDir(0, dosCwd) != 0 || machine::Dos_HostPath(dosCwd, cwd) != 0) cwd.clear();
  std::vector<std::string> envs = ProgramEnvironment(req.env ? *req.env : TEnvironment{}, hostPath_, hostOnly_);

  int inFd = -1, outFd = -1;
  std::uint16_t inDevice = 0, outDevice = 0;
  // Reports the output device's close only, since that is where output can still fail. Clearing
  // both handles makes a second call harmless.
  auto closeDevices = [&] {
    std::uint16_t rc = 0;
    if (inDevice) machine::Dos_Close(inDevice);
    if (outDevice) rc = machine::Dos_Close(outDevice);
    inDevice = outDevice = 0;
    return rc;
  };
  // -2, the console, is no failure: the descriptor stays negative and the program inherits the
  // present input.
  if (!req.stdinPath.empty() && (inFd = OpenRedirect(req.stdinPath, false, false, inDevice)) < 0 && inFd != -2)
    return kRunNoInput;
  if (!req.stdoutPath.empty() && (outFd = OpenRedirect(req.stdoutPath, true, req.appendOut, outDevice)) < 0 &&
      outFd != -2) {
    bool notReady = outFd == -3;
    if (inFd >= 0) ::close(inFd);
    closeDevices();
    return notReady ? kRunOutputNotReady : kRunNoOutput;
  }
  // Tells a failed execve from a program's own exit code. Both ends close on exec, so a started
  // program leaves the parent reading 0 bytes, while a failed one sends its errno. The parent has
  // to close its writing end first, or its read would not end.
  int errPipe[2];
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    if (inFd >= 0) ::close(inFd);
    if (outFd >= 0) ::close(outFd);
    closeDevices();
    return machine::kErrInsufficientMemory;
  }
  // These arrays point into the strings of argv and envs, which must not change until execve. They
  // are built before the fork so that the child has nothing to allocate.
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : envs) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  // The program gets Ctrl+C; this process only learns whether it ended by it.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // Text still buffered must come out ahead of the program's, and must not be copied into the
  // child.
  std::fflush(stdout);
  keys_.EndOutput(false);  // the program gets the terminal's own modes and the keys typed ahead
  machine::Console_SaveImage();  // for a full-screen program on a terminal without an alternate screen
  pid_t pid = ForkConsoleChild();
  if (pid == 0) {
    // An ignored signal stays ignored across execve, so without this Ctrl+C would not reach the
    // program.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    // The copy made by dup2 does not close on exec, unlike inFd itself, so the program sees just
    // its standard descriptors.
    if (inFd >= 0) ::dup2(inFd, STDIN_FILENO);
    if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
    }
    ::execve(program.c_str(), cargv.data(), cenv.data());
    int e = errno;
    ssize_t ignored = ::write(errPipe[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(errPipe[1]);
  if (inFd >= 0) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  // The program holds the printer or port it writes to.
  if (pid > 0 && outDevice) machine::Dos_SetHolder(outDevice, pid);
  if (pid > 0 && inDevice) machine::Dos_SetHolder(inDevice, pid);
  std::uint16_t result = 0;
  if (pid < 0) {
    result = machine::kErrInsufficientMemory;
  } else {
    int childErr = 0;
    ssize_t n;
    do {
      n = ::read(errPipe[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    // Meanwhile the console's processes are published for the machine's
    // readers (the host may not show them to other users).
    WaitConsoleChild(pid, status, [] { machine::PublishConsoleStateWhenAsked(); });
    // A whole int means that execve failed; the child's exit status 127 is then not reported as
    // the program's.
    if (n == static_cast<ssize_t>(sizeof childErr)) {
      result = childErr == ENOENT ? kRunNotFound : kRunNotExecutable;
    } else if (WIFEXITED(status)) {
      exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      // The usual shell convention: a program ended by SIGINT, signal 2, gives 130.
      exitCode = 128 + WTERMSIG(status);
      // This process ignored the Ctrl+C meant for the program, so it is counted here for TakeBreak
      // to find.
      if (WTERMSIG(status) == SIGINT) gBreaks.fetch_add(1);
      // Killed or crashed, it could not tidy up the terminal. A program
      // that Ctrl+C ended ran in line mode: it had no alternate screen.
      if (haveTerminal_) ResetConsoleTerminal(WTERMSIG(status) != SIGINT);
    }
  }
  ::close(errPipe[0]);
  machine::Console_LoadImage();  // with what the program wrote to the console
  // The printer job goes to its printer now that the program has ended.
  if (closeDevices() != 0 && result == 0) result = kRunOutputNotReady;
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  // Take the terminal back as it was before the program ran: its modes, and
  // the foreground (a shell started from here may have moved it).
  if (haveTerminal_) {
    struct sigaction ignoreTtou {}, oldTtou {};
    ignoreTtou.sa_handler = SIG_IGN;
    sigemptyset(&ignoreTtou.sa_mask);
    // A process outside the foreground group that calls tcsetpgrp is stopped by SIGTTOU; ignoring
    // the signal lets the call go through.
    sigaction(SIGTTOU, &ignoreTtou, &oldTtou);
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) tcsetpgrp(STDIN_FILENO, getpgrp());
    sigaction(SIGTTOU, &oldTtou, nullptr);
  }
  RestoreTerminalModes();
  return result;
}

std::uint16_t TMachineHost::CheckProgramArg(std::string_view path) {
  std::string host;
  std::uint16_t rc = machine::Dos_HostPathOfFile(path, host);
  // The same two refusals that make Run give up. Other errors are 0, because Run passes such an
  // argument on as text.
  return rc == machine::kErrInvalidPassword || rc == machine::kErrAccessDenied ? rc : 0;
}

std::string TMachineHost::TempFileName(std::string_view tempDir) {
  std::string dir(tempDir);
  char name[16];
  // Fits 8.3: P, four hex digits of the process number and three of a counter. Process 70000 keeps
  // its low 16 bits, 1170. The counter comes round after 1000 names, and nothing here checks
  // whether the file exists.
  std::snprintf(name, sizeof name, "P%04X%03u.$$$", static_cast<unsigned>(::getpid()) & 0xFFFF, ++temps_ % 1000);
  if (dir.empty()) return name;
  if (dir.back() != '\\') dir += '\\';
  return dir + name;
}

bool TMachineHost::SecurityOn() { return machine::SecurityOn(); }

std::uint16_t TMachineHost::DescribeSecurity(std::string_view path, std::string& text) {
  std::string host;
  if (machine::Dos_HostPath(path, host) != 0) return machine::kErrFileNotFound;
  machine::TFileSecurity sec;
  if (!machine::ReadFileSecurity(host, sec)) return machine::kErrFileNotFound;
  std::string full;
  // The full name is only for display, so when it cannot be made the path is shown as given.
  if (ExpandPath(path, full) != 0) full = Str(path);
  text = UpperText(full) + "  " +
         SecurityText(sec.user, sec.group, sec.rights, sec.password != 0, NamesOf(ReadUsers(*this), sec.group, sec.user));
  return 0;
}

namespace {

// Reads a file's security for a change, which only its owner (or user 0 of
// group 0) may make.
std::uint16_t SecurityForChange(std::string_view path, std::string& host, machine::TFileSecurity& sec) {
  if (!machine::SecurityOn()) return machine::kErrAccessDenied;
  // On success sec holds the file's present values, so the callers change their own fields and
  // write the others back as they were.
  if (machine::Dos_HostPath(path, host) != 0 || !machine::ReadFileSecurity(host, sec))
    return machine::kErrFileNotFound;
  machine::TIdentity me;
  if (!machine::OwnIdentity(me)) return machine::kErrAccessDenied;
  bool super = me.user == 0 && me.group == 0;
  if (!super && (me.user != sec.user || me.group != sec.group)) return machine::kErrAccessDenied;
  return 0;
}

}  // namespace

std::uint16_t TMachineHost::SetRights(std::string_view path, std::uint16_t rights) {
  std::string host;
  machine::TFileSecurity sec;
  if (std::uint16_t rc = SecurityForChange(path, host, sec)) return rc;
  sec.rights = rights;
  return machine::WriteFileSecurity(host, sec);
}

std::uint16_t TMachineHost::SetOwner(std::string_view path, std::string_view owner) {
  std::string host;
  machine::TFileSecurity sec;
  if (std::uint16_t rc = SecurityForChange(path, host, sec)) return rc;
  unsigned g = 0, u = 0;
  // An unknown owner is reported with the same code as a missing file, and nothing has been
  // written by then.
  if (!ParseOwner(owner, ReadUsers(*this), g, u)) return machine::kErrFileNotFound;
  // The narrowing loses nothing: typed numbers end at 15 and 63, and those from the user file have
  // two hex digits, at most 255.
  sec.group = static_cast<std::uint8_t>(g);
  sec.user = static_cast<std::uint8_t>(u);
  return machine::WriteFileSecurity(host, sec);
}

std::uint16_t TMachineHost::SetPassword(std::string_view path, std::string_view password) {
  std::string host;
  machine::TFileSecurity sec;
  if (std::uint16_t rc = SecurityForChange(path, host, sec)) return rc;
  return machine::SetFilePassword(host, sec, password);
}

bool TMachineHost::GetVerify() { return machine::Dos_GetVerify(); }
void TMachineHost::SetVerify(bool on) { machine::Dos_SetVerify(on); }

TClock TMachineHost::Now() {
  machine::TLocalTime t = machine::Dos_GetDateTime();
  TClock c;
  c.year = t.year;
  c.month = t.month;
  c.day = t.day;
  c.weekday = t.weekday;
  c.hour = t.hour;
  c.minute = t.minute;
  c.second = t.second;
  c.hundredths = t.hundredths;
  return c;
}

}  // namespace tmp
