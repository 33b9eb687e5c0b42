#pragma once
// DOS and system error codes that the machine's services return.
// 0 always means success.

#include <cstdint>

namespace machine {

constexpr std::uint16_t kErrNone = 0;
constexpr std::uint16_t kErrInvalidFunction = 1;
constexpr std::uint16_t kErrFileNotFound = 2;
constexpr std::uint16_t kErrPathNotFound = 3;
constexpr std::uint16_t kErrTooManyOpenFiles = 4;
constexpr std::uint16_t kErrAccessDenied = 5;
constexpr std::uint16_t kErrInvalidHandle = 6;
constexpr std::uint16_t kErrInsufficientMemory = 8;
constexpr std::uint16_t kErrInvalidAccess = 12;
constexpr std::uint16_t kErrInvalidData = 13;
constexpr std::uint16_t kErrInvalidDrive = 15;
constexpr std::uint16_t kErrCurrentDirectory = 16;  // removing the current directory
constexpr std::uint16_t kErrNotSameDevice = 17;
constexpr std::uint16_t kErrNoMoreFiles = 18;
constexpr std::uint16_t kErrWriteProtect = 19;
constexpr std::uint16_t kErrNotReady = 21;
constexpr std::uint16_t kErrGeneralFailure = 31;
constexpr std::uint16_t kErrSharingViolation = 32;
constexpr std::uint16_t kErrDiskFull = 39;          // also reported as a short write
constexpr std::uint16_t kErrFileExists = 80;
constexpr std::uint16_t kErrInvalidPassword = 86;
constexpr std::uint16_t kErrInvalidParameter = 87;

// System (queue) codes, returned in CX by the queue calls.
constexpr std::uint16_t kQErrNoQueueDescriptors = 7;
constexpr std::uint16_t kQErrNoQueueBuffer = 8;
constexpr std::uint16_t kQErrNoSuchQueue = 9;
constexpr std::uint16_t kQErrQueueInUse = 10;
constexpr std::uint16_t kQErrNoQueueAccess = 13;
constexpr std::uint16_t kQErrQueueEmpty = 14;
constexpr std::uint16_t kQErrQueueFull = 15;

}  // namespace machine
