#pragma once
// The system data segment (SYSDAT) as a byte image, and a builder that
// writes such images field by field (for the machine's own image and for
// tests and demos that need exact situations).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Bytes.h"
#include "machine/system/SysdatLayout.h"

namespace machine {

// Fixed places of images the builder writes (and the machine's own image):
// the data region starts above every fixed SYSDAT field with the CCB, LCB
// and ACB tables, the system directory record, the flag table and the
// internal entry stub; PDs, blocks and memory descriptors follow.
constexpr std::uint16_t kSysdatDataStart = 0x1000;
constexpr std::uint16_t kSysdatCcbTable = 0x1000;     // 255 words, one per console number
constexpr std::uint16_t kSysdatLcbTable = 0x1200;     // 16 words
constexpr std::uint16_t kSysdatAcbTable = 0x1220;     // 16 words
constexpr std::uint16_t kSysdatSysDirRecord = 0x1240; // what SE_SystemDirRecord answers
constexpr std::uint16_t kSysdatFlagTable = 0x1288;    // 32 flags of 3 bytes
constexpr std::uint16_t kSysdatEntryStub = 0x12E8;
constexpr std::uint16_t kSysdatFirstFree = 0x1300;
constexpr std::uint16_t kSysdatMaxConsoles = 255;
constexpr std::uint16_t kSysdatMaxPrinters = 16;

// A snapshot of SYSDAT. Offsets are within the segment; reads beyond the
// image give 0.
struct TSysdatImage {
  std::uint16_t segment = 0x0100;  // what S_Sysdat answers
  std::vector<std::uint8_t> bytes;

  std::span<const std::uint8_t> View() const { return bytes; }
  std::uint8_t Byte(std::uint16_t off) const { return GetByte(bytes, off); }
  std::uint16_t Word(std::uint16_t off) const { return GetWord(bytes, off); }
  std::string Text(std::uint16_t off, std::size_t n) const { return GetText(bytes, off, n); }
};

// Reads SYSDAT afresh: the fixed image file the configuration names, or an
// image built from the machine's registry of consoles and processes and the
// host's process table. The security area shows the latest searches.
TSysdatImage S_ReadSysdat();
// The live image kept between reads, for callers that read it many times a
// second. With `refresh` the host is walked afresh; otherwise the last image
// is answered unless the machine's shared state (claims, published console
// states, console drives) or the own open files changed since, which costs
// one stat. A fixed image file is read every time.
const TSysdatImage& S_ReadSysdatLive(bool refresh);
// Reads n bytes from SYSDAT:off (cheaper than a whole snapshot when only
// the security area or the own PD's mode word is wanted).
void S_ReadSysdatBytes(std::uint16_t off, std::span<std::uint8_t> out);
// The state word of console vc's CCB, as a snapshot would show it, without
// building one.
std::uint16_t S_ConsoleState(unsigned vc);

// Loads and saves a raw image file (just the bytes).
bool LoadSysdatImage(const std::string& hostPath, TSysdatImage& out);
bool SaveSysdatImage(const std::string& hostPath, const TSysdatImage& image);

// Description of one process for the builder.
struct TPdSpec {
  std::string name = "PROC";        // up to 8 bytes, blank-padded
  std::uint8_t state = kPsReady;
  bool system = false;              // flags bit 0
  std::uint8_t vc = 0;
  std::uint16_t parent = 0;         // parent PD offset
  std::uint8_t defaultDrive = 2;    // C:
  std::uint16_t wait = 0;           // ticks left (state delay)
  std::uint16_t waitObject = 0;
  std::uint8_t auxDevice = 0;
  std::uint8_t listDevice = 0;
  std::uint16_t mode = 0;           // bit 0 suspend, bit 2 foreground
  std::uint16_t memSize = 0;        // paragraphs
  std::uint16_t consoleFlags = 0;
  std::uint16_t limPages = 0;
  std::uint16_t globalPassword = 0;
  std::vector<std::uint16_t> memBlocks;   // memory chain, sizes in paragraphs
  std::uint16_t udaSeg = 0x2000;
};

// Writes an image. Fields are placed in a data region above the fixed
// SYSDAT fields; every Add returns the offset of what it wrote so that tests
// can patch single fields with SetByte/SetWord afterwards.
class TSysdatBuilder {
 public:
  explicit TSysdatBuilder(std::uint16_t segment = 0x0100);

  // Reserves n zeroed bytes in the data region; returns their offset.
  std::uint16_t Alloc(std::uint16_t n);
  void SetByte(std::uint16_t off, std::uint8_t v);
  void SetWord(std::uint16_t off, std::uint16_t v);
  void SetText(std::uint16_t off, std::string_view text, std::size_t width, std::uint8_t pad = ' ');

  // A process descriptor (with its memory chain and a drive table whose
  // every entry points to its own drive); returns the PD offset.
  std::uint16_t AddPd(const TPdSpec& pd);
  // Maps drive `letter` of PD pd to physical drive `physical` ('A'..'Z'), or
  // removes the entry when physical is 0.
  void SetPdDrive(std::uint16_t pd, char letter, char physical);
  // Consoles are numbered in the order they are added (VC 0 first); the
  // CCB table grows with them. Returns the CCB offset.
  std::uint16_t AddConsole(std::uint8_t station, std::uint16_t ownerPd, std::uint8_t echoPrinter = 255,
                           std::uint16_t state = 0);
  std::uint16_t AddPrinter(std::uint16_t owner = kOwnerFree, std::uint8_t echoVc = 255);
  std::uint16_t AddAux(std::uint16_t owner = kOwnerFree);
  // Moves the flag table to a new place with n flags (3 bytes each);
  // returns its offset. Flag f of a waiting PD: waitObject = offset + 3 * f.
  std::uint16_t SetFlagTable(std::uint16_t n);
  // An 8-byte queue name followed by 12 bytes, as a waiting PD points at it:
  // returns the value for TPdSpec::waitObject.
  std::uint16_t AddQueueWaitObject(std::string_view name8);
  void SetRunningPd(std::uint16_t pd);
  void SetOpenFileDrives(std::uint16_t mask);
  // The system directory record (68 bytes of path, zero-padded); returns its offset.
  std::uint16_t SetSystemDir(std::string_view path);
  // Places the security area at 0330h, 0350h or 035Ah with its probe; 0
  // leaves every probe empty (an unknown layout).
  void SetSecurityLayout(std::uint16_t area);
  std::uint16_t SecurityArea() const { return secArea_; }
  // Writes security area entry k (0..3).
  void SetSecurityEntry(unsigned k, std::string_view name8, std::uint8_t user, std::uint8_t group,
                        std::uint16_t rights, std::uint16_t password);

  std::uint16_t ConsoleCount() const { return static_cast<std::uint16_t>(ccbs_.size()); }
  std::uint16_t CcbOf(std::uint8_t vc) const { return vc < ccbs_.size() ? ccbs_[vc] : 0; }
  std::uint16_t SysDirRecord() const { return sysDirRec_; }
  // The finished image (tables written out). May be called repeatedly.
  TSysdatImage Image();

 private:
  void WriteTables();
  TSysdatImage img_;
  std::uint16_t next_ = kSysdatFirstFree;
  std::vector<std::uint16_t> ccbs_, lcbs_, acbs_;
  std::uint16_t secArea_ = 0;
  std::uint16_t sysDirRec_ = kSysdatSysDirRecord;
};

}  // namespace machine
