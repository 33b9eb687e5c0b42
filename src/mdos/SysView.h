/*
 * Turns offsets into named fields without copying the image. A caller goes from a table to a block
 * and from a field there to the next block, for example CcbOffset to Ccb, OwnerPd to Pd and
 * MemoryChain to Md. The block accessors read through B, W and S, which end in TSysdat::Byte, the
 * one place that tests the bounds. Nothing here owns the bytes: the image must outlive the
 * TSysdat, and the TSysdat must outlive the block views and stay at its address.
 */
#pragma once
// Typed read-only views of the system data segment: the segment itself and
// the process descriptor, console, printer, aux port and memory blocks that
// lie in it. All reads are little-endian and bounds-checked: a field outside
// the image reads as 0, so a damaged or short image never crashes a caller.

#include <cstdint>
#include <span>
#include <string>

#include "machine/system/SysdatLayout.h"

namespace mdos {

// Copying one copies the span, not the bytes, so copies see the same image. A default-constructed
// one is empty and reads 0 everywhere.
class TSysdat {
 public:
  TSysdat() = default;
  explicit TSysdat(std::span<const std::uint8_t> image) : image_(image) {}

  // Offsets are 32 bits wide, so a sum past FFFFh stays past it and does not wrap to the start of
  // the segment.
  std::uint8_t Byte(std::uint32_t off) const { return off < image_.size() ? image_[off] : 0; }
  std::uint16_t Word(std::uint32_t off) const {
    // Bytes 34h, 12h give 1234h. A word that straddles the end of the image keeps its low byte and
    // gets a zero high byte.
    return static_cast<std::uint16_t>(Byte(off) | (Byte(off + 1) << 8));
  }
  // `n` bytes from `off` (zero bytes beyond the image).
  std::string Bytes(std::uint32_t off, std::size_t n) const {
    // The result has exactly n characters, zero bytes included; callers that want a shorter text
    // trim it themselves, as SystemDirOf does.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(Byte(off + static_cast<std::uint32_t>(i)));
    return s;
  }
  std::size_t Size() const { return image_.size(); }

  std::uint16_t FlagTable() const { return Word(machine::TSysdatOfs::FlagTable); }
  std::uint16_t RunningPd() const { return Word(machine::TSysdatOfs::RunningPd); }
  std::uint16_t OpenFileDrives() const { return Word(machine::TSysdatOfs::OpenFileDrives); }
  std::uint8_t AuxCount() const { return Byte(machine::TSysdatOfs::AcbCount); }
  std::uint8_t PrinterCount() const { return Byte(machine::TSysdatOfs::LcbCount); }
  // The three table words are offsets of tables whose words are again offsets of blocks. With
  // CcbTable at 0400h, console 3 is looked up in the word at 0406h.
  std::uint16_t CcbTable() const { return Word(machine::TSysdatOfs::CcbTable); }
  std::uint16_t LcbTable() const { return Word(machine::TSysdatOfs::LcbTable); }
  std::uint16_t AcbTable() const { return Word(machine::TSysdatOfs::AcbTable); }

  // Offset of the CCB of virtual console vc (word vc of the CCB table).
  std::uint16_t CcbOffset(unsigned vc) const { return Word(CcbTable() + 2u * vc); }
  // The number is not compared with the count here; past the table this returns whatever word
  // follows, so callers check first, as PrinterCell does with PrinterCount.
  std::uint16_t LcbOffset(unsigned n) const { return Word(LcbTable() + 2u * n); }
  std::uint16_t AcbOffset(unsigned n) const { return Word(AcbTable() + 2u * n); }

 private:
  std::span<const std::uint8_t> image_;
};

// A block at an offset of the segment.
class TBlockView {
 public:
  // Keeps the address of sys, so a temporary TSysdat must not be passed for a view that is used
  // later.
  TBlockView(const TSysdat& sys, std::uint16_t offset) : sys_(&sys), off_(offset) {}
  std::uint16_t Offset() const { return off_; }

 protected:
  // Field offsets are added in 32 bits, so a block near the end of the segment does not read from
  // its beginning.
  std::uint8_t B(std::uint32_t f) const { return sys_->Byte(off_ + f); }
  std::uint16_t W(std::uint32_t f) const { return sys_->Word(off_ + f); }
  std::string S(std::uint32_t f, std::size_t n) const { return sys_->Bytes(off_ + f, n); }
  const TSysdat& Sys() const { return *sys_; }

 private:
  // A pointer, not a reference, so that views can be assigned.
  const TSysdat* sys_;
  std::uint16_t off_;
};

// Process descriptor.
class Pd : public TBlockView {
 public:
  using TBlockView::TBlockView;
  std::uint8_t State() const { return B(machine::TPdOfs::State); }
  std::uint16_t Flags() const { return W(machine::TPdOfs::Flags); }
  bool IsSystemProcess() const { return (Flags() & machine::TPdOfs::FlagSystem) != 0; }
  // All 8 bytes as stored, without trimming.
  std::string Name() const { return S(machine::TPdOfs::Name, 8); }
  std::uint16_t UdaSegment() const { return W(machine::TPdOfs::UdaSeg); }
  // Counted from 0 = A, unlike the drive number that DriveKind passes on.
  std::uint8_t DefaultDrive() const { return B(machine::TPdOfs::DefaultDrive); }
  // ProcessLine shows this number for state 2; for states 6 to 8 it uses WaitObject instead.
  std::uint16_t WaitValue() const { return W(machine::TPdOfs::Wait); }
  std::uint16_t Parent() const { return W(machine::TPdOfs::Parent); }
  std::uint8_t Console() const { return B(machine::TPdOfs::Console); }
  std::uint8_t AuxDevice() const { return B(machine::TPdOfs::AuxDevice); }
  std::uint8_t ListDevice() const { return B(machine::TPdOfs::ListDevice); }
  std::uint16_t Mode() const { return W(machine::TPdOfs::Mode); }
  bool SuspendInBackground() const { return (Mode() & machine::TPdOfs::ModeSuspend) != 0; }
  // Tests the same bit as IsForeground, but in the image, so it is as old as the snapshot.
  bool OwnsForeground() const { return (Mode() & machine::TPdOfs::ModeForeground) != 0; }
  std::uint16_t WaitObject() const { return W(machine::TPdOfs::WaitObject); }
  // Offset of the 26-word table that DriveMapOf walks.
  std::uint16_t DriveTable() const { return W(machine::TPdOfs::DriveTable); }
  std::uint16_t MemoryParagraphs() const { return W(machine::TPdOfs::MemSize); }
  // Offset of the first Md; 0 means no memory blocks.
  std::uint16_t MemoryChain() const { return W(machine::TPdOfs::MemChain); }
  std::uint16_t ConsoleFlags() const { return W(machine::TPdOfs::ConsoleFlags); }
  std::uint16_t LimPages() const { return W(machine::TPdOfs::LimPages); }
  std::uint16_t GlobalPassword() const { return W(machine::TPdOfs::GlobalPassword); }
};

// Console control block.
class Ccb : public TBlockView {
 public:
  using TBlockView::TBlockView;
  std::uint16_t OwnerPd() const { return W(machine::TCcbOfs::Owner); }
  // 255 means no printer; ProcessLine then shows "-".
  std::uint8_t EchoPrinter() const { return B(machine::TCcbOfs::EchoPrinter); }
  std::uint8_t Station() const { return B(machine::TCcbOfs::Station); }
  std::uint8_t Vc() const { return B(machine::TCcbOfs::Vc); }
  // Read as a word because ProcessLine tests bit 100h as well as bit 80h.
  std::uint16_t State() const { return W(machine::TCcbOfs::State); }
};

// Printer block.
class Lcb : public TBlockView {
 public:
  using TBlockView::TBlockView;
  // Not always a PD offset: 0 and values from FF00h up have to be filtered out first, as PutOwner
  // does.
  std::uint16_t Owner() const { return W(machine::TLcbOfs::Owner); }
  std::uint8_t EchoedVc() const { return B(machine::TLcbOfs::EchoVc); }
};

// Aux port block.
class Acb : public TBlockView {
 public:
  using TBlockView::TBlockView;
  std::uint16_t Owner() const { return W(machine::TAcbOfs::Owner); }
};

// Memory descriptor.
class Md : public TBlockView {
 public:
  using TBlockView::TBlockView;
  // 0 ends the chain.
  std::uint16_t Next() const { return W(machine::TMdOfs::Next); }
  std::uint16_t Paragraphs() const { return W(machine::TMdOfs::Size); }
};

}  // namespace mdos
