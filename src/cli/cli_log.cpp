#include "cli/cli_log.h"

#include "cli/terminal_text.h"
#include "platform/win1252.h"

namespace vu1::cli {

void CliLog::line(std::string_view text) {
  last_ = std::string(text);
  if (!verbose_) return;
  // A log line may quote the unit: on a terminal its control characters are shown, not obeyed.
  std::fprintf(err_, "vu1ctl: log: %s\n", ForStream(err_, Win1252ToUtf8(text)).c_str());
  std::fflush(err_);
}

}  // namespace vu1::cli
