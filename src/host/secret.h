#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vu1::host {

// The most a password line read from a terminal or a pipe may hold, its line end's CR included.
// A line that goes on is refused there and then, so an endless input cannot grow memory.
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// While one lives (they nest), the process is not dumpable (Linux): no core file, and no other
// process of the same user may attach to it and read its memory. The former state comes back when
// the last one goes. Elsewhere it does nothing.
class NotDumpable {
 public:
  NotDumpable();
  ~NotDumpable();
  NotDumpable(const NotDumpable&) = delete;
  NotDumpable& operator=(const NotDumpable&) = delete;
};

// A password while the program holds it: its bytes live in one fixed buffer of this object, so
// that no growing leaves a copy behind, and are wiped (sodium_memzero) when it goes or is
// emptied. The process is not dumpable while it lives. Neither copied nor moved: a copy would be
// one more place to wipe.
class Secret {
 public:
  Secret() = default;
  ~Secret() { wipe(); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  // Adds c at the end; false (nothing added) when kMaxPasswordBytes are held already.
  bool append(char c);
  // Drops the last byte (nothing when empty); the byte is wiped.
  void dropLast();
  // Wipes every byte the buffer ever held and empties it.
  void wipe();

  std::string_view view() const { return {bytes_.data(), size_}; }
  bool empty() const { return size_ == 0; }

 private:
  NotDumpable notDumpable_;
  std::array<char, kMaxPasswordBytes> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace vu1::host
