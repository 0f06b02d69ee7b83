#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "app/window_shown.h"

namespace vu1 {

inline constexpr int kExtPortMenuEntries = 15;  // COM1 to COM15

// The state of the external PC window's controls that the handlers read and write; the shell
// draws it. Texts are Windows-1252.
struct Form3 {
  WindowShown window;
  std::string lblStatus1 = "- -";

  // rtfVU1's whole text (the result file); the revision tells the shell when to load it again.
  std::string rtfVU1;
  uint64_t rtfVU1Revision = 0;
  void setRtfVU1(std::string text) {
    rtfVU1 = std::move(text);
    ++rtfVU1Revision;
  }

  std::array<bool, kExtPortMenuEntries + 1> mnuComChecked{};  // index n is COM n; 0 unused
};

}  // namespace vu1
