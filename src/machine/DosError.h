#pragma once
// DOS and system error codes that the machine's services return.
// 0 always means success.

#include <cstdint>

namespace machine {

enum : std::uint16_t {
  kErrNone = 0,
  kErrInvalidFunction = 1,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrInsufficientMemory = 8,
  kErrInvalidAccess = 12,
  kErrInvalidData = 13,
  kErrInvalidDrive = 15,
  kErrCurrentDirectory = 16,  // removing the current directory
  kErrNotSameDevice = 17,
  kErrNoMoreFiles = 18,
  kErrWriteProtect = 19,
  kErrNotReady = 21,
  kErrGeneralFailure = 31,
  kErrSharingViolation = 32,
  kErrDiskFull = 39,          // also reported as a short write
  kErrFileExists = 80,
  kErrInvalidPassword = 86,
  kErrInvalidParameter = 87,
};

// System (queue) codes, returned in CX by the queue calls.
enum : std::uint16_t {
  kQErrNoQueueDescriptors = 7,
  kQErrNoQueueBuffer = 8,
  kQErrNoSuchQueue = 9,
  kQErrQueueInUse = 10,
  kQErrNoQueueAccess = 13,
  kQErrQueueEmpty = 14,
  kQErrQueueFull = 15,
};

}  // namespace machine
