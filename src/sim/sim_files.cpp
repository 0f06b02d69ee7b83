#include "sim/sim_files.h"

#include <algorithm>
#include <fstream>

namespace vu1::sim {

bool readBoundedFile(const std::string& path, std::size_t maxBytes, const std::string& what,
                     std::string* content, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::string read;
  char buffer[65536];
  // In pieces, not sized from the file: a device or a pipe has no size to trust.
  while (read.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - read.size());
    in.read(buffer, static_cast<std::streamsize>(want));
    read.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  if (read.size() > maxBytes) {
    *error = path + " is larger than " + std::to_string(maxBytes) + " bytes, more than " + what +
             " can have";
    return false;
  }
  *content = std::move(read);
  return true;
}

}  // namespace vu1::sim
