#pragma once
// Offsets of the multi-user system's data formats: the system data segment
// (SYSDAT), process descriptors, console, printer and aux blocks, memory
// descriptors, the file security area, the queue blocks, the search record,
// the printer map buffer and the system directory record. Both the image
// builder here and the typed views of the OS layer use these constants, so
// they live in this one place.

#include <cstdint>

namespace machine {

// Fields of the system data segment.
struct TSysdatOfs {
  static constexpr std::uint16_t SystemEntry = 0x28;    // far address (offset, segment)
  static constexpr std::uint16_t FlagTable = 0x56;      // word: start of the flag table
  static constexpr std::uint16_t RunningPd = 0x68;      // word: PD running now
  static constexpr std::uint16_t OpenFileDrives = 0x88; // word: drives with open files, bit 0 = A
  static constexpr std::uint16_t AcbCount = 0x0C0F;     // byte
  static constexpr std::uint16_t LcbCount = 0x0C13;     // byte
  static constexpr std::uint16_t CcbTable = 0x0C3E;     // word: offset of the CCB table
  static constexpr std::uint16_t LcbTable = 0x0C40;     // word: offset of the LCB table
  static constexpr std::uint16_t AcbTable = 0x0C42;     // word: offset of the ACB table
  static constexpr std::uint16_t FlagSize = 3;          // bytes per flag in the flag table
};

// The three known places of the file security area and their probes: the
// area starts at Area[i] when the word at Probe[i] holds Area[i].
struct TSecurityLayout {
  static constexpr std::uint16_t Area[3] = {0x0330, 0x0350, 0x035A};
  static constexpr std::uint16_t Probe[3] = {0x03FC, 0x041C, 0x0426};
  static constexpr std::uint16_t ProbeDistance = 0xCC;  // probe = area + 0CCh
  static constexpr std::uint16_t EntryCount = 4;
  static constexpr std::uint16_t EntrySize = 32;
};

// One entry of the security area.
struct TSecEntryOfs {
  static constexpr std::uint16_t Name = 0x00;      // 8 bytes, blank-padded, no extension
  static constexpr std::uint16_t Password = 0x0E;  // word, 0 = no password
  static constexpr std::uint16_t User = 0x12;      // byte
  static constexpr std::uint16_t Group = 0x13;     // byte
  static constexpr std::uint16_t Rights = 0x14;    // word
};

// Process descriptor.
struct TPdOfs {
  static constexpr std::uint16_t State = 0x04;        // byte 0..9
  static constexpr std::uint16_t Flags = 0x06;        // word, bit 0 = system process
  static constexpr std::uint16_t Name = 0x08;         // 8 bytes, blank-padded
  static constexpr std::uint16_t UdaSeg = 0x10;       // word
  static constexpr std::uint16_t DefaultDrive = 0x12; // byte, 0 = A
  static constexpr std::uint16_t Wait = 0x1A;         // word: ticks left in state "delay"
  static constexpr std::uint16_t Parent = 0x1E;       // word: parent PD
  static constexpr std::uint16_t Console = 0x20;      // byte: virtual console
  static constexpr std::uint16_t AuxDevice = 0x21;    // byte
  static constexpr std::uint16_t ListDevice = 0x24;   // byte
  static constexpr std::uint16_t Mode = 0x26;         // word, bit 0 suspend in background, bit 2 foreground
  static constexpr std::uint16_t WaitObject = 0x2C;   // word
  static constexpr std::uint16_t DriveTable = 0x2E;   // word: 26 words A..Z, each 0 or a drive record
  static constexpr std::uint16_t MemSize = 0x30;      // word, paragraphs
  static constexpr std::uint16_t MemChain = 0x34;     // word: first MD, 0 = none
  static constexpr std::uint16_t ConsoleFlags = 0x40; // word: bit 4 Id, bit 2 Su, bit 1 Bk
  static constexpr std::uint16_t LimPages = 0x42;     // word: 16 KB pages
  static constexpr std::uint16_t GlobalPassword = 0x44;  // word, 0 = none
  static constexpr std::uint16_t Size = 0x48;         // bytes the image reserves per PD

  static constexpr std::uint16_t FlagSystem = 0x0001;
  static constexpr std::uint16_t ModeSuspend = 0x0001;
  static constexpr std::uint16_t ModeForeground = 0x0004;
  static constexpr std::uint16_t QueueNameBelow = 12;  // queue name lies 12 bytes below WaitObject
};

// Process states (PD byte 04h).
constexpr std::uint8_t kPsReady = 0;
constexpr std::uint8_t kPsPolling = 1;
constexpr std::uint8_t kPsDelay = 2;
constexpr std::uint8_t kPsSwap = 3;
constexpr std::uint8_t kPsTerminating = 4;
constexpr std::uint8_t kPsSleep = 5;
constexpr std::uint8_t kPsReadQueue = 6;
constexpr std::uint8_t kPsWriteQueue = 7;
constexpr std::uint8_t kPsFlagWait = 8;
constexpr std::uint8_t kPsSuspended = 9;

// Console control block.
struct TCcbOfs {
  static constexpr std::uint16_t Owner = 0x00;        // word: owning PD
  static constexpr std::uint16_t EchoPrinter = 0x08;  // byte, 255 = none
  static constexpr std::uint16_t Station = 0x0A;      // byte: physical console
  static constexpr std::uint16_t Vc = 0x0B;           // byte: virtual console
  static constexpr std::uint16_t State = 0x0E;        // word
  static constexpr std::uint16_t Size = 0x10;

  static constexpr std::uint16_t StateStopped = 0x0080;   // ^S
  static constexpr std::uint16_t StateDiscard = 0x0100;   // ^O
  static constexpr std::uint16_t StateEcho = 0x0200;      // ^P
};

// Printer block (LCB) and aux port block (ACB).
struct TLcbOfs {
  static constexpr std::uint16_t Owner = 0x00;    // word: PD, 0 free, above FF00h markers
  static constexpr std::uint16_t EchoVc = 0x09;   // byte, 255 = none
  static constexpr std::uint16_t Size = 0x10;
};
struct TAcbOfs {
  static constexpr std::uint16_t Owner = 0x00;
  static constexpr std::uint16_t Size = 0x10;
};
constexpr std::uint16_t kOwnerFree = 0x0000;
constexpr std::uint16_t kOwnerFreeMarker = 0xFF00;
constexpr std::uint16_t kOwnerMarkerDash = 0xFFFE;  // shown as "---"

// Memory descriptor.
struct TMdOfs {
  static constexpr std::uint16_t Next = 0x00;  // word, 0 = end
  static constexpr std::uint16_t Size = 0x04;  // word, paragraphs
  static constexpr std::uint16_t Bytes = 0x08;
};

// Drive record of a PD's drive table: byte 0 = physical drive (0 = A).
struct TDriveRecOfs {
  static constexpr std::uint16_t Physical = 0x00;
  static constexpr std::uint16_t Size = 0x02;
};

// System directory record returned by the internal entry (AX=0Eh, CX=0Dh).
struct TSysDirRecOfs {
  static constexpr std::uint16_t Path = 0x04;      // 68 bytes, zero-padded
  static constexpr std::uint16_t PathLength = 68;
  static constexpr std::uint16_t Size = 0x48;
};

// Queue descriptor (Q_Make), 28 bytes.
struct TQdOfs {
  static constexpr std::uint16_t Name = 0x06;      // 8 bytes
  static constexpr std::uint16_t MsgLen = 0x0E;    // word
  static constexpr std::uint16_t MsgCount = 0x10;  // word
  static constexpr std::uint16_t Size = 28;
};

// Queue parameter block (Q_Open, Q_CRead, Q_CPeek, Q_CWrite), 16 bytes.
struct TQpbOfs {
  static constexpr std::uint16_t QueueId = 0x00;   // 6 bytes, filled by Q_Open
  static constexpr std::uint16_t Buffer = 0x06;    // word: offset of the message buffer
  static constexpr std::uint16_t Name = 0x08;      // 8 bytes
  static constexpr std::uint16_t Size = 16;
};

// DOS search record (the transfer area of find first/next), 43 bytes.
struct TSearchRecOfs {
  static constexpr std::uint16_t Drive = 0x00;      // byte, 1 = A (reserved area starts here)
  static constexpr std::uint16_t Template = 0x01;   // 11 bytes, FCB-style pattern
  static constexpr std::uint16_t SearchAttr = 0x0C; // byte
  static constexpr std::uint16_t EntryIndex = 0x0D; // word: selects the security area entry
  static constexpr std::uint16_t SearchId = 0x0F;   // 4 bytes: the machine's search handle
  static constexpr std::uint16_t Attr = 0x15;       // byte
  static constexpr std::uint16_t Time = 0x16;       // word, packed DOS time
  static constexpr std::uint16_t Date = 0x18;       // word, packed DOS date
  static constexpr std::uint16_t FileSize = 0x1A;   // dword
  static constexpr std::uint16_t Name = 0x1E;       // 13 bytes, ASCIIZ "NAME.EXT"
  static constexpr std::uint16_t Size = 43;
};

// Printer map buffer of S_PrintMap, 10 bytes.
struct TPrintMapOfs {
  static constexpr std::uint16_t Lpt = 2;   // bytes 2..4: LPT1..LPT3, 255 = not mapped
  static constexpr std::uint16_t Com = 6;   // bytes 6..7: COM1..COM2
  static constexpr std::uint16_t Size = 10;
};

// DOS attribute bits.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolume = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
constexpr std::uint8_t kAttrDevice = 0x40;     // a device found by name

}  // namespace machine
