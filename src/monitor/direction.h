#pragma once

#include <cstdint>

namespace vu1 {

// Which way bytes went over the serial line.
enum class Direction : uint8_t { kSent, kReceived };

}  // namespace vu1
