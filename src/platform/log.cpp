/*
 * Writes each log line with one fprintf, bounded by the view's length rather than a NUL.
 */
#include "platform/log.h"

#include <cstdio>

namespace vu1 {

void StderrLog::line(std::string_view text) {
  std::fprintf(stderr, "vu1tool: %.*s\n", int(text.size()), text.data());
}

}  // namespace vu1
