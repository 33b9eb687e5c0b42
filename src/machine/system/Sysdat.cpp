/*
 * Produces the system data segment as a byte image that programs can read by offset. A builder
 * lays out process descriptors, consoles, printers and ports, and their tables. The live image is
 * filled from console claims, host processes, device holders and the drive configuration, then
 * cached until the state directory, the own open files or the machine changes. When the
 * configuration names an image file, that file is served instead, with the current security
 * entries laid over it. Reads of small, often wanted ranges are answered without building the
 * whole image.
 */
#include "machine/system/Sysdat.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "machine/Cp437.h"
#include "machine/dev/DeviceState.h"
#include "machine/dos/Dos.h"
#include "machine/dos/DosNames.h"
#include "machine/Internal.h"
#include "machine/Machine.h"
#include "machine/system/LiveState.h"
#include "machine/system/Registry.h"
#include "machine/system/Security.h"

namespace machine {

// ---- builder ------------------------------------------------------------

TSysdatBuilder::TSysdatBuilder(std::uint16_t segment) {
  // The fixed part of the segment, up to kSysdatFirstFree, exists from the start and reads as zero
  // until set. The table offsets stored below point into fixed places; the blocks the tables refer
  // to come from Alloc.
  img_.segment = segment;
  img_.bytes.assign(kSysdatFirstFree, 0);
  // The internal entry point: a far address into the segment itself.
  SetWord(TSysdatOfs::SystemEntry, kSysdatEntryStub);
  SetWord(TSysdatOfs::SystemEntry + 2, segment);
  SetByte(kSysdatEntryStub, 0xCB);  // a far return, for the look of it
  SetWord(TSysdatOfs::FlagTable, kSysdatFlagTable);
  SetWord(TSysdatOfs::CcbTable, kSysdatCcbTable);
  SetWord(TSysdatOfs::LcbTable, kSysdatLcbTable);
  SetWord(TSysdatOfs::AcbTable, kSysdatAcbTable);
}

// Hands out blocks one after the other and never takes one back. A refused request leaves next_
// where it was, so a smaller one may still fit afterwards.
std::uint16_t TSysdatBuilder::Alloc(std::uint16_t n) {
  std::uint32_t off = next_;
  // Rounds the end up to an even offset: 5 bytes at 0x1000 end at 0x1006. The sum is made in 32
  // bits because in 16 it could wrap past the limit check below.
  std::uint32_t end = (off + n + 1u) & ~1u;
  if (end > 0xFFF0) return 0;  // the segment is full: callers get offset 0
  next_ = static_cast<std::uint16_t>(end);
  if (img_.bytes.size() < end) img_.bytes.resize(end, 0);
  return static_cast<std::uint16_t>(off);
}

// Grows the image up to the written offset, so fixed places beyond the allocated blocks can be set
// in any order. Bytes added on the way are zero.
void TSysdatBuilder::SetByte(std::uint16_t off, std::uint8_t v) {
  if (img_.bytes.size() <= off) img_.bytes.resize(std::size_t(off) + 1, 0);
  img_.bytes[off] = v;
}

// Low byte first, as the processor stores words: 0x1234 becomes 0x34 at off and 0x12 at off + 1.
void TSysdatBuilder::SetWord(std::uint16_t off, std::uint16_t v) {
  SetByte(off, static_cast<std::uint8_t>(v & 0xFF));
  SetByte(static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
}

// Fills exactly width bytes. Longer text is cut and then has no terminator; shorter text is filled
// up with pad.
void TSysdatBuilder::SetText(std::uint16_t off, std::string_view text, std::size_t width, std::uint8_t pad) {
  for (std::size_t i = 0; i < width; ++i)
    SetByte(static_cast<std::uint16_t>(off + i), i < text.size() ? static_cast<std::uint8_t>(text[i]) : pad);
}

// Places the descriptor before its drive table, drive records and memory descriptors. That order
// matters: the first PD of a live image has to start at the first free offset, where LiveOwnPd
// expects it. Returns 0 when the descriptor itself does not fit.
std::uint16_t TSysdatBuilder::AddPd(const TPdSpec& s) {
  std::uint16_t pd = Alloc(TPdOfs::Size);
  if (!pd) return 0;
  SetByte(pd + TPdOfs::State, s.state);
  SetWord(pd + TPdOfs::Flags, s.system ? TPdOfs::FlagSystem : 0);
  SetText(pd + TPdOfs::Name, s.name, 8);
  SetWord(pd + TPdOfs::UdaSeg, s.udaSeg);
  SetByte(pd + TPdOfs::DefaultDrive, s.defaultDrive);
  SetWord(pd + TPdOfs::Wait, s.wait);
  SetWord(pd + TPdOfs::Parent, s.parent);
  SetByte(pd + TPdOfs::Console, s.vc);
  SetByte(pd + TPdOfs::AuxDevice, s.auxDevice);
  SetByte(pd + TPdOfs::ListDevice, s.listDevice);
  SetWord(pd + TPdOfs::Mode, s.mode);
  SetWord(pd + TPdOfs::WaitObject, s.waitObject);
  SetWord(pd + TPdOfs::MemSize, s.memSize);
  SetWord(pd + TPdOfs::ConsoleFlags, s.consoleFlags);
  SetWord(pd + TPdOfs::LimPages, s.limPages);
  SetWord(pd + TPdOfs::GlobalPassword, s.globalPassword);
  // Drive table: every letter its own physical drive.
  std::uint16_t table = Alloc(26 * 2);
  std::uint16_t recs = Alloc(26 * TDriveRecOfs::Size);
  SetWord(pd + TPdOfs::DriveTable, table);
  if (table && recs)
    for (std::uint16_t i = 0; i < 26; ++i) {
      // Records lie in one run and the table holds a word for each letter. Drive C (i = 2) has its
      // record at recs + 2 * Size and its table word at table + 4.
      std::uint16_t r = static_cast<std::uint16_t>(recs + i * TDriveRecOfs::Size);
      SetByte(r + TDriveRecOfs::Physical, static_cast<std::uint8_t>(i));
      SetWord(static_cast<std::uint16_t>(table + 2 * i), r);
    }
  // Memory chain.
  std::uint16_t prev = 0;
  // The PD points at the first block's descriptor and each descriptor at the next; a Next of 0
  // ends the chain. If the segment fills up, the chain ends at the last descriptor that fitted.
  for (std::uint16_t size : s.memBlocks) {
    std::uint16_t md = Alloc(TMdOfs::Bytes);
    if (!md) break;
    SetWord(md + TMdOfs::Size, size);
    if (prev) SetWord(prev + TMdOfs::Next, md);
    else SetWord(pd + TPdOfs::MemChain, md);
    prev = md;
  }
  return pd;
}

// Changes one letter of an existing PD. A physical of 0 clears the letter's table word, so the
// drive is missing for that process. Otherwise the record is rewritten: N on C stores 2 in the
// record of N and leaves the record of C alone.
void TSysdatBuilder::SetPdDrive(std::uint16_t pd, char letter, char physical) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return;
  std::uint16_t table = img_.Word(pd + TPdOfs::DriveTable);
  if (!table) return;
  std::uint16_t slot = static_cast<std::uint16_t>(table + 2 * (letter - 'A'));
  if (!physical) {
    SetWord(slot, 0);
    return;
  }
  std::uint16_t rec = img_.Word(slot);
  // A letter cleared earlier has lost its record, so it needs a new one before it can be mapped
  // again.
  if (!rec) {
    rec = Alloc(TDriveRecOfs::Size);
    SetWord(slot, rec);
  }
  SetByte(rec + TDriveRecOfs::Physical, static_cast<std::uint8_t>(DosUpper(physical) - 'A'));
}

// The console's number is the count of consoles added before it, so callers must add them in order
// from 0 without gaps. Returns 0 when the table or the segment is full.
std::uint16_t TSysdatBuilder::AddConsole(std::uint8_t station, std::uint16_t ownerPd, std::uint8_t echoPrinter,
                                         std::uint16_t state) {
  if (ccbs_.size() >= kSysdatMaxConsoles) return 0;
  std::uint16_t ccb = Alloc(TCcbOfs::Size);
  if (!ccb) return 0;
  SetWord(ccb + TCcbOfs::Owner, ownerPd);
  SetByte(ccb + TCcbOfs::EchoPrinter, echoPrinter);
  SetByte(ccb + TCcbOfs::Station, station);
  SetByte(ccb + TCcbOfs::Vc, static_cast<std::uint8_t>(ccbs_.size()));
  SetWord(ccb + TCcbOfs::State, state);
  ccbs_.push_back(ccb);
  WriteTables();
  return ccb;
}

// Printers are numbered by the order of their adding, like consoles. The table and its count are
// rewritten at once, so they match the list after each successful call.
std::uint16_t TSysdatBuilder::AddPrinter(std::uint16_t owner, std::uint8_t echoVc) {
  if (lcbs_.size() >= kSysdatMaxPrinters) return 0;
  std::uint16_t lcb = Alloc(TLcbOfs::Size);
  if (!lcb) return 0;
  SetWord(lcb + TLcbOfs::Owner, owner);
  SetByte(lcb + TLcbOfs::EchoVc, echoVc);
  lcbs_.push_back(lcb);
  WriteTables();
  return lcb;
}

std::uint16_t TSysdatBuilder::AddAux(std::uint16_t owner) {
  if (acbs_.size() >= kSysdatMaxPrinters) return 0;
  std::uint16_t acb = Alloc(TAcbOfs::Size);
  if (!acb) return 0;
  SetWord(acb + TAcbOfs::Owner, owner);
  acbs_.push_back(acb);
  WriteTables();
  return acb;
}

// Replaces the default table offset set by the constructor with a new block of n flags.
std::uint16_t TSysdatBuilder::SetFlagTable(std::uint16_t n) {
  std::uint16_t t = Alloc(static_cast<std::uint16_t>(n * TSysdatOfs::FlagSize));
  SetWord(TSysdatOfs::FlagTable, t);
  return t;
}

std::uint16_t TSysdatBuilder::AddQueueWaitObject(std::string_view name8) {
  std::uint16_t o = Alloc(20);
  SetText(o, name8, 8);
  // The offset returned lies QueueNameBelow bytes past the name. A PD that waits on the queue
  // stores it, and a reader subtracts the same distance to find the name.
  return static_cast<std::uint16_t>(o + TPdOfs::QueueNameBelow);
}

void TSysdatBuilder::SetRunningPd(std::uint16_t pd) { SetWord(TSysdatOfs::RunningPd, pd); }

void TSysdatBuilder::SetOpenFileDrives(std::uint16_t mask) { SetWord(TSysdatOfs::OpenFileDrives, mask); }

std::uint16_t TSysdatBuilder::SetSystemDir(std::string_view path) {
  SetText(static_cast<std::uint16_t>(sysDirRec_ + TSysDirRecOfs::Path), path, TSysDirRecOfs::PathLength, 0);
  return sysDirRec_;
}

// The layout is recognised by a probe word that holds the area's own offset. Clearing the probes
// first leaves no trace of an earlier choice. An area that is not in the list leaves secArea_ at
// 0, and SetSecurityEntry then writes nothing.
void TSysdatBuilder::SetSecurityLayout(std::uint16_t area) {
  for (auto p : TSecurityLayout::Probe) SetWord(p, 0);
  secArea_ = 0;
  for (int i = 0; i < 3; ++i)
    if (TSecurityLayout::Area[i] == area) {
      SetWord(TSecurityLayout::Probe[i], area);
      secArea_ = area;
    }
}

void TSysdatBuilder::SetSecurityEntry(unsigned k, std::string_view name8, std::uint8_t user, std::uint8_t group,
                                      std::uint16_t rights, std::uint16_t password) {
  if (!secArea_ || k >= TSecurityLayout::EntryCount) return;
  auto e = static_cast<std::uint16_t>(secArea_ + k * TSecurityLayout::EntrySize);
  SetText(e + TSecEntryOfs::Name, name8, 8);
  SetWord(e + TSecEntryOfs::Password, password);
  SetByte(e + TSecEntryOfs::User, user);
  SetByte(e + TSecEntryOfs::Group, group);
  SetWord(e + TSecEntryOfs::Rights, rights);
}

// Writes the tables from the lists again, so repeated calls give the same result. Image calls it
// too, which sets the counts even if no device was added.
void TSysdatBuilder::WriteTables() {
  for (std::size_t i = 0; i < ccbs_.size(); ++i) SetWord(static_cast<std::uint16_t>(kSysdatCcbTable + 2 * i), ccbs_[i]);
  for (std::size_t i = 0; i < lcbs_.size(); ++i) SetWord(static_cast<std::uint16_t>(kSysdatLcbTable + 2 * i), lcbs_[i]);
  for (std::size_t i = 0; i < acbs_.size(); ++i) SetWord(static_cast<std::uint16_t>(kSysdatAcbTable + 2 * i), acbs_[i]);
  SetByte(TSysdatOfs::LcbCount, static_cast<std::uint8_t>(lcbs_.size()));
  SetByte(TSysdatOfs::AcbCount, static_cast<std::uint8_t>(acbs_.size()));
}

TSysdatImage TSysdatBuilder::Image() {
  WriteTables();
  return img_;
}

// ---- image files ------------------------------------------------------------

bool LoadSysdatImage(const std::string& hostPath, TSysdatImage& out) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Offsets are 16 bits wide, so bytes past 64 KB could not be reached.
  if (b.size() > 0x10000) b.resize(0x10000);
  // The file holds bytes without a segment address; the caller sets the segment.
  out.bytes = std::move(b);
  return true;
}

bool SaveSysdatImage(const std::string& hostPath, const TSysdatImage& image) {
  return detail::WriteMachineFile(hostPath, std::string(image.bytes.begin(), image.bytes.end()),
                                  detail::MachineGroup());
}

// ---- the machine's own image ------------------------------------------------------

namespace {

// Host process names in the system's form: code page 437, upper case, 8 bytes.
std::string UpperName(const std::string& host) { return DosUpperText(Utf8ToCp437(host)).substr(0, 8); }

// The built image together with the offset of the own process's PD in it.
struct TLiveImage {
  TSysdatImage image;
  std::uint16_t ownPd = 0;
};

// The consoles' processes, walked here. Where the host hides some of them
// (another user's), the console's own command processor, which sees them
// all, has published them: asked to, it keeps that up to date.
std::vector<TLiveConsole> LiveConsoles(const std::vector<TConsoleClaim>& claims) {
  // Gets one entry for each claim, in the order of the claims.
  std::vector<TLiveConsole> live;
  live.reserve(claims.size());
  bool asked = false;
  for (const TConsoleClaim& claim : claims) {
    TLiveConsole c = WalkConsole(claim);
    if (!c.complete) {
      // One request is enough for a whole pass, however many consoles turn out incomplete.
      if (!asked) AskForConsoleStates();
      asked = true;
      ReadPublishedConsole(claim, c);
    }
    live.push_back(std::move(c));
  }
  return live;
}

// Places the own process first, then its parent, the consoles and the device holders. A process
// can turn up in several of these roles, so the steps share one map from pid to PD and each pid is
// placed once.
TLiveImage BuildLiveImage() {
  const TConfig& cfg = Machine().Config();
  TSysdatBuilder b(cfg.sysdatSegment);
  const std::vector<TConsoleClaim> claims = ConsoleClaims();
  const std::vector<TLiveConsole> live = LiveConsoles(claims);
  std::map<pid_t, std::uint16_t> pds;
  std::map<pid_t, const TConsoleClaim*> claimOf;
  std::map<pid_t, const TLiveProcess*> known;
  // These maps point into claims and live, so neither vector may change while the image is being
  // built.
  for (const auto& c : claims) claimOf[c.pid] = &c;
  for (const auto& c : live) {
    if (c.processor.pid) known[c.processor.pid] = &c.processor;
    if (c.owner.pid) known[c.owner.pid] = &c.owner;
  }

  std::uint8_t curDrive = static_cast<std::uint8_t>(Dos_GetCurrentDrive() - 'A');
  std::map<int, std::uint8_t> drives;  // current drive of each console, read once
  auto consoleDrive = [&](int vc) {
    auto it = drives.find(vc);
    if (it == drives.end())
      it = drives.emplace(vc, static_cast<std::uint8_t>(detail::CurrentDriveOfConsole(vc) - 'A')).first;
    return it->second;
  };
  // The first call for a pid settles its PD; later calls return that offset and ignore their other
  // arguments. The own process therefore keeps the parent set right after its placing, even when
  // the console loop meets it again as a console's owner.
  auto addPd = [&](pid_t pid, int vc, std::uint16_t parentPd, bool own) -> std::uint16_t {
    if (auto it = pds.find(pid); it != pds.end()) return it->second;
    // Declared out here because hp may point at it until the descriptor is filled.
    TLiveProcess read;
    const TLiveProcess* hp = nullptr;
    // The own process is read as it is now (it is the one running).
    if (auto kt = known.find(pid); kt != known.end() && pid != ::getpid()) hp = kt->second;
    else if (ReadLiveProcess(pid, read)) hp = &read;
    TPdSpec s;
    auto ci = claimOf.find(pid);
    const TConsoleClaim* claim = ci == claimOf.end() ? nullptr : ci->second;
    // A claimed process shows the name from its claim, others their host name. One that can no
    // longer be read gets an empty name and the terminating state.
    s.name = claim ? claim->name : (hp ? UpperName(hp->name) : "");
    s.system = claim != nullptr;
    s.state = hp ? hp->state : kPsTerminating;
    s.vc = static_cast<std::uint8_t>(vc < 0 ? 0 : vc);
    s.parent = parentPd;
    s.defaultDrive = own ? curDrive : consoleDrive(vc);
    s.mode = (hp && hp->foreground) ? TPdOfs::ModeForeground : 0;
    // The devices a program of the console prints and talks to: LPT1 and
    // COM1 of the console's printer map.
    const TPrintMap map = cfg.PrintMapOf(static_cast<unsigned>(vc < 0 ? 0 : vc));
    s.listDevice = map.lpt[0];
    s.auxDevice = map.com[0];
    if (claim) {
      s.memSize = 10240;  // a 640 KB console
      s.globalPassword = claim->globalPassword;
    } else if (vc >= 0) {
      // A process without a claim of its own takes the password word of the claim on its console.
      for (const auto& c : claims)
        if (c.vc == vc) s.globalPassword = c.globalPassword;
    }
    if (hp && hp->residentKB > 0) s.memBlocks.push_back(ResidentParagraphs(hp->residentKB));
    std::uint16_t pd = b.AddPd(s);
    // AddPd gave each letter its own physical drive, so what remains is to correct the exceptions.
    // Letters missing from the configuration are cleared, and mapped ones get their target's
    // drive: N on C:\WORK is recorded as C.
    for (char l = 'A'; l <= 'Z'; ++l) {
      const TDriveConfig* d = cfg.Drive(l);
      if (!d) b.SetPdDrive(pd, l, 0);
      else if (!d->target.empty()) b.SetPdDrive(pd, l, DosUpper(d->target[0]));
    }
    pds[pid] = pd;
    return pd;
  };

  // The own process first, so that its PD has the same place in every
  // image, then its parent.
  pid_t self = ::getpid();
  const int ownVc = OwnConsole();
  std::uint16_t ownPd = addPd(self, ownVc, 0, true);
  // The parent's PD can be placed only after the own one, so the Parent word is filled in
  // afterwards.
  if (pid_t parent = ::getppid(); parent > 0) b.SetWord(ownPd + TPdOfs::Parent, addPd(parent, ownVc, 0, false));
  b.SetRunningPd(ownPd);

  // Devices in use: printer and port holders, echoes, console state words.
  TDeviceState devices = ReadDeviceState();

  // Consoles, each with its owning process.
  std::uint16_t openDrives = detail::OpenFileDrives();
  // Starts from the own open files and adds the drives of each console found below.
  for (unsigned vc = 0; vc < cfg.ConsoleCount() && vc < kSysdatMaxConsoles; ++vc) {
    std::uint16_t owner = 0;
    const TLiveConsole* c = nullptr;
    for (const auto& l : live)
      if (l.vc == vc && l.processor.pid) c = &l;
    if (c) {
      openDrives |= c->openDrives;
      pid_t tmp = c->processor.pid;
      std::uint16_t tmpPd = addPd(tmp, static_cast<int>(vc), 0, false);
      pid_t o = c->owner.pid;
      // The command processor becomes the parent of the program that owns the console. When it is
      // the owner itself, its PD serves for both.
      owner = (o && o != tmp) ? addPd(o, static_cast<int>(vc), tmpPd, o == self) : tmpPd;
    } else {
      // No command processor: an idle system process holds the console.
      TPdSpec idle;
      // The console needs an entry even without a process, since AddConsole numbers by count and a
      // skipped one would shift those after it. With no pid, this PD bypasses addPd and its map.
      idle.name = "";
      idle.system = true;
      idle.state = kPsSleep;
      idle.vc = static_cast<std::uint8_t>(vc);
      owner = b.AddPd(idle);
    }
    auto station = static_cast<std::uint8_t>(cfg.StationOfConsole(vc));
    b.AddConsole(station, owner, devices.EchoPrinter(static_cast<int>(vc)), devices.ConsoleState(static_cast<int>(vc)));
  }
  // A held device's owner is its holder's PD, on the holder's console.
  auto holderPd = [&](TSinkKind kind, unsigned n) -> std::uint16_t {
    const TDeviceHold* h = devices.Holder(kind, static_cast<std::uint8_t>(n));
    // A holder that already has a PD from the steps above is found again by its pid; a new one
    // gets its PD here, which is why devices come after the consoles.
    return h ? addPd(h->pid, h->vc, 0, h->pid == self) : kOwnerFree;
  };
  for (unsigned i = 0; i < cfg.printers && i < kSysdatMaxPrinters; ++i) {
    int echoed = devices.EchoedConsole(static_cast<std::uint8_t>(i));
    // 255 marks a printer that echoes no console.
    b.AddPrinter(holderPd(TSinkKind::Printer, i), echoed < 0 ? 255 : static_cast<std::uint8_t>(echoed));
  }
  for (unsigned i = 0; i < cfg.auxPorts && i < kSysdatMaxPrinters; ++i) b.AddAux(holderPd(TSinkKind::Port, i));
  b.SetOpenFileDrives(openDrives);
  b.SetSystemDir(DosUpperText(cfg.systemDir));
  if (cfg.security) {
    b.SetSecurityLayout(cfg.securityArea);
    TSecAreaEntry e[4];
    LoadSecurityEntries(e);
    for (unsigned k = 0; k < 4; ++k)
      b.SetSecurityEntry(k, e[k].name8, e[k].sec.user, e[k].sec.group, e[k].sec.rights, e[k].sec.password);
  }
  return {b.Image(), ownPd};
}

// The last live image and what it was built from: the machine, the change
// time of the machine's state directory (claims, publications and console
// states are all replaced there by rename) and the own DOS handles. An
// image is valid only when that change time lay well before its rebuild.
struct TLiveCache {
  TSysdatImage image;
  unsigned generation = ~0u;
  struct timespec stateTime {};
  std::uint16_t ownOpen = 0;
  bool valid = false;
};
TLiveCache gLive;

// False when the directory cannot be examined. Both callers then treat the cached image as out of
// date.
bool StateTime(struct timespec& t) {
  struct stat st {};
  if (::stat(detail::StatePath("").c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

// A change within this time of the last rebuild may share its change time
// with a later one, so such an image is not trusted for the next read.
constexpr long kRacyNs = 50'000'000;

const TSysdatImage& RebuildLive() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The change time, generation and open files are taken before the build. A change made during
  // the build then differs from what is stored here, and the next read builds again.
  gLive.valid = StateTime(gLive.stateTime);
  // A change at 10.980 s seen at 11.000 s is 20 ms old, below the 50 ms limit, so the image is
  // returned but not reused. At 10.900 s the age is 100 ms and the image stays valid. A time in
  // the future gives a negative age and is refused as well.
  const long long age = (now.tv_sec - gLive.stateTime.tv_sec) * 1'000'000'000LL + (now.tv_nsec - gLive.stateTime.tv_nsec);
  if (age < kRacyNs) gLive.valid = false;
  gLive.generation = detail::MachineGeneration();
  gLive.ownOpen = detail::OpenFileDrives();
  gLive.image = BuildLiveImage().image;
  return gLive.image;
}

// The security area of an image: its offset when a probe matches, else 0.
std::uint16_t AreaOf(const TSysdatImage& img) {
  // The counterpart of SetSecurityLayout: a probe counts when it holds the offset that belongs to
  // it.
  for (int i = 0; i < 3; ++i)
    if (img.Word(TSecurityLayout::Probe[i]) == TSecurityLayout::Area[i]) return TSecurityLayout::Area[i];
  return 0;
}

// Puts the current entries into an image read from a file, whose own entries date from when it was
// saved. The image stays as it is when security is off, no layout is recognised or no entries can
// be loaded.
void OverlaySecurity(TSysdatImage& img) {
  if (!SecurityOn()) return;
  std::uint16_t area = AreaOf(img);
  if (!area) return;
  TSecAreaEntry e[4];
  if (!LoadSecurityEntries(e)) return;
  // The spans below write straight into the bytes and do not grow them as the builder does, so
  // room for the four entries must be there first.
  if (img.bytes.size() < std::size_t(area) + 4 * TSecurityLayout::EntrySize) return;
  for (unsigned k = 0; k < 4; ++k) {
    std::span<std::uint8_t> b(img.bytes.data() + area + k * TSecurityLayout::EntrySize, TSecurityLayout::EntrySize);
    PutText(b, TSecEntryOfs::Name, e[k].name8, 8);
    PutWord(b, TSecEntryOfs::Password, e[k].sec.password);
    PutByte(b, TSecEntryOfs::User, e[k].sec.user);
    PutByte(b, TSecEntryOfs::Group, e[k].sec.group);
    PutWord(b, TSecEntryOfs::Rights, e[k].sec.rights);
  }
}

}  // namespace

namespace detail {
// Own PD of the live image: always the first one placed.
std::uint16_t LiveOwnPd() { return kSysdatFirstFree; }
// The own process's foreground bit, as the live image has it, from the
// terminal itself: two calls instead of a read of the process table.
bool LiveOwnForeground() {
  pid_t fg = ::tcgetpgrp(STDIN_FILENO);
  if (fg < 0) {
    THostProcess hp;  // standard input is no controlling terminal: ask the host
    return ReadHostProcess(::getpid(), hp) && hp.foreground;
  }
  // The terminal names a process group, not a process, so the comparison is between groups.
  return fg == ::getpgrp();
}
}  // namespace detail

// Always reads the file or builds anew, and hands out a copy the caller may keep. A live build
// also refreshes the cache used by S_ReadSysdatLive.
TSysdatImage S_ReadSysdat() {
  const TConfig& cfg = Machine().Config();
  if (!cfg.sysdatImage.empty()) {
    TSysdatImage img;
    // Loading fills in the bytes alone, so the segment comes from the configuration.
    img.segment = cfg.sysdatSegment;
    LoadSysdatImage(cfg.sysdatImage, img);
    OverlaySecurity(img);
    return img;
  }
  return RebuildLive();
}

// The reference leads to storage that later reads overwrite, so a caller that needs the image
// longer must copy it. Host processes that change without touching the state directory do not make
// the cache stale; refresh forces a build for such cases.
const TSysdatImage& S_ReadSysdatLive(bool refresh) {
  static TSysdatImage fixed;
  if (!Machine().Config().sysdatImage.empty()) {
    fixed = S_ReadSysdat();
    return fixed;
  }
  // These comparisons come before the look at the state directory, which costs a host call.
  if (refresh || !gLive.valid || gLive.generation != detail::MachineGeneration() ||
      gLive.ownOpen != detail::OpenFileDrives())
    return RebuildLive();
  struct timespec t {};
  // A different time in either direction counts, so a clock set back does not keep an old image
  // alive.
  if (!StateTime(t) || t.tv_sec != gLive.stateTime.tv_sec || t.tv_nsec != gLive.stateTime.tv_nsec)
    return RebuildLive();
  return gLive.image;
}

// Tries the cheap ranges first and builds the whole image for the rest. A range must lie wholly
// inside a cheap one; a read that crosses its edge takes the full way.
void S_ReadSysdatBytes(std::uint16_t off, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  const TConfig& cfg = Machine().Config();
  // The own PD's mode word alone (the idle pass asks for it): no process scan.
  constexpr std::uint16_t ownMode = kSysdatFirstFree + TPdOfs::Mode;
  // A configured own PD may lie elsewhere, so the shortcut is left to the default place.
  if (cfg.sysdatImage.empty() && !cfg.ownPd && off >= ownMode && off + out.size() <= ownMode + 2u) {
    std::uint16_t mode = detail::LiveOwnForeground() ? TPdOfs::ModeForeground : 0;
    // The shift picks the byte by its offset in the word: a read of one byte at ownMode + 1 shifts
    // by 8 and gets the high byte.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(mode >> (8 * (off - ownMode + i)));
    return;
  }
  // The security area alone is cheap: no process scan.
  if (cfg.sysdatImage.empty() && cfg.security && cfg.securityArea) {
    std::uint32_t area = cfg.securityArea, areaEnd = area + 4 * TSecurityLayout::EntrySize;
    if (off >= area && off + out.size() <= areaEnd) {
      // A small builder with nothing but the layout and the entries gives these bytes by the same
      // code as the full image.
      TSysdatBuilder b(cfg.sysdatSegment);
      b.SetSecurityLayout(cfg.securityArea);
      TSecAreaEntry e[4];
      LoadSecurityEntries(e);
      for (unsigned k = 0; k < 4; ++k)
        b.SetSecurityEntry(k, e[k].name8, e[k].sec.user, e[k].sec.group, e[k].sec.rights, e[k].sec.password);
      TSysdatImage img = b.Image();
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = img.Byte(static_cast<std::uint16_t>(off + i));
      return;
    }
  }
  TSysdatImage img = S_ReadSysdat();
  // The offset is kept to 16 bits, so a read past the end of the segment goes on at offset 0.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = img.Byte(static_cast<std::uint16_t>(off + i));
}

std::uint16_t S_ConsoleState(unsigned vc) {
  const TConfig& cfg = Machine().Config();
  if (cfg.sysdatImage.empty()) return ReadConsoleState(static_cast<int>(vc));
  TSysdatImage img = S_ReadSysdat();
  // Follows the tables as a program would: for console 2 the word at table + 4 gives the control
  // block, which holds the state.
  std::uint16_t ccb = img.Word(static_cast<std::uint16_t>(img.Word(TSysdatOfs::CcbTable) + 2 * vc));
  return img.Word(static_cast<std::uint16_t>(ccb + TCcbOfs::State));
}

}  // namespace machine
