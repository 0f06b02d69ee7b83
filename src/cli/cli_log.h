#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace vu1::cli {

// The tool's log on the command line: kept, so that a failure can be explained by the line that
// says why, and written to the error stream (as "vu1ctl: log: ...") only when asked for.
class CliLog : public Log {
 public:
  CliLog(std::FILE* err, bool verbose) : err_(err), verbose_(verbose) {}
  void line(std::string_view text) override;
  // The latest line that was logged (Windows-1252); empty when none was.
  const std::string& last() const { return last_; }

 private:
  std::FILE* err_;
  bool verbose_;
  std::string last_;
};

}  // namespace vu1::cli
