#include "cli/cli_log.h"

#include "platform/win1252.h"

namespace vu1::cli {

void CliLog::line(std::string_view text) {
  last_ = std::string(text);
  if (!verbose_) return;
  std::fprintf(err_, "vu1ctl: log: %s\n", Win1252ToUtf8(text).c_str());
  std::fflush(err_);
}

}  // namespace vu1::cli
