#pragma once

#include <cstdint>

namespace vu1 {

// Whether a secondary window is shown, as the handlers decide it; the shell draws it. Every
// show() counts, so that showing a window that is already open brings it to the front.
struct WindowShown {
  bool visible = false;
  uint64_t shows = 0;

  void show() {
    visible = true;
    ++shows;
  }
  void hide() { visible = false; }
};

}  // namespace vu1
