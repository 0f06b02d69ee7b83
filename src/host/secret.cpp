/*
 * Keeps a Linux process non-dumpable while any NotDumpable lives, counting holders under one
 * mutex, and keeps Secret's bytes in its fixed array: append stops at the array's size, dropLast
 * zeroes the byte it removes, and wipe zeroes the whole array, not just the held bytes.
 */
#include "host/secret.h"

#include <sodium.h>

#include <mutex>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace vu1::host {

#ifdef __linux__
namespace {

std::mutex dumpableMutex;
int holders = 0;
int dumpableBefore = 1;

}  // namespace
#endif

NotDumpable::NotDumpable() {
#ifdef __linux__
  const std::lock_guard<std::mutex> lock(dumpableMutex);
  // Only the first of nested holders records the state to restore; the inner ones only count, so
  // they never record the 0 set by the outer one.
  if (holders++ == 0) {
    dumpableBefore = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  }
#endif
}

NotDumpable::~NotDumpable() {
#ifdef __linux__
  const std::lock_guard<std::mutex> lock(dumpableMutex);
  // Only the states a program may set itself come back (1); 2 is the kernel's own.
  if (--holders == 0 && dumpableBefore == 1) ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
#endif
}

bool Secret::append(char c) {
  if (size_ == bytes_.size()) return false;
  bytes_[size_++] = c;
  return true;
}

void Secret::dropLast() {
  if (size_ == 0) return;
  bytes_[--size_] = 0;
}

void Secret::wipe() {
  sodium_memzero(bytes_.data(), bytes_.size());
  size_ = 0;
}

}  // namespace vu1::host
