#include "cli/cli_operator.h"

#include "cli/terminal_text.h"
#include "platform/win1252.h"

namespace vu1::cli {

namespace {

// The box's text on one line: its line breaks become blanks.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  return Win1252ToUtf8(out);
}

}  // namespace

int CliOperator::msgBox(const std::string& text, int flags, const std::string& /*title*/,
                        const std::string& detail) {
  ++boxes_;
  lastDetail_ = detail;
  const int buttons = flags & 0xF;
  int answer = kAnswerOk;
  const char* reply = "";
  switch (buttons) {
    case 0:  // OK
      break;
    case 1:  // OK and Cancel: the question before a file is replaced
      answer = allowReplace_ ? kAnswerOk : kAnswerCancel;
      reply = allowReplace_ ? " (answered OK)" : " (answered Cancel)";
      break;
    case 4:  // Yes and No
      answer = kAnswerNo;
      reply = " (answered No)";
      break;
    default:  // Yes, No and Cancel, and anything else
      answer = kAnswerCancel;
      reply = " (answered Cancel)";
      break;
  }
  const std::string said = "the tool says \"" + OneLine(text) + "\"" +
                           (detail.empty() ? "" : ": ") + Win1252ToUtf8(detail) + reply;
  std::fprintf(err_, "vu1ctl: %s\n", ForStream(err_, said).c_str());
  std::fflush(err_);
  return answer;
}

std::optional<OperatorPath> CliOperator::showSave(const FileDialogSpec& /*spec*/) {
  return savePath_;
}

std::optional<OperatorPath> CliOperator::showOpen(const FileDialogSpec& /*spec*/) {
  return openPath_;
}

}  // namespace vu1::cli
