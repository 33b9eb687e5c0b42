#pragma once
// Command codes of the file dialogs (the same values as the program's
// command table).

#include "toolkit/Objects.h"

namespace files {

inline constexpr toolkit::TCommand cmFileOk = 800;
inline constexpr toolkit::TCommand cmFileOpen = 801;
inline constexpr toolkit::TCommand cmFileWild = 802;
inline constexpr toolkit::TCommand cmFileRescan = 803;
inline constexpr toolkit::TCommand cmEntryFocused = 806;  // broadcast, infoPtr = the TFileEntry
inline constexpr toolkit::TCommand cmFileEmpty = 809;
inline constexpr toolkit::TCommand cmFileListFile = 810;
inline constexpr toolkit::TCommand cmTagEntry = 811;
inline constexpr toolkit::TCommand cmUntagEntry = 812;

// A file answer made of this one character means "no file", and this one
// the end of the tagged list.
inline constexpr char kNoFileMarker = '\x1B';
inline constexpr char kEndOfTagsMarker = '\x1A';

}  // namespace files
