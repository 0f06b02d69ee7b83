#pragma once

#include <string>
#include <string_view>

#include "installation/logbook.h"

namespace vu1::test {

// A logbook in memory, read back in pieces of 7 bytes so that lines cross the pieces' borders.
// failure, when set, refuses every append.
class MemoryLogbook : public LogbookFile {
 public:
  std::string content;
  Status failure = Status::Ok();

  Status append(std::string_view line) override {
    if (!failure.ok()) return failure;
    content += line;
    return Status::Ok();
  }
  Status read(const std::function<bool(std::string_view)>& chunk) override {
    for (size_t at = 0; at < content.size(); at += 7) {
      if (!chunk(std::string_view(content).substr(at, 7))) break;
    }
    return Status::Ok();
  }
};

}  // namespace vu1::test
