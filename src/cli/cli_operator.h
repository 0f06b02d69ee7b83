#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/operator.h"

namespace vu1::cli {

// The operator on the command line. A message box becomes one line on the error stream, in
// English, quoting the tool's own text; the answer is the safe one: OK to a notice, Cancel to a
// question, except that replacing a file is allowed when the user named it on the command line
// (allowReplace). A file dialog is answered with the path the command line named, or cancelled
// when it named none.
class CliOperator : public Operator {
 public:
  explicit CliOperator(std::FILE* err) : err_(err) {}

  // The answers to the next open and save dialogs; nothing cancels them.
  void setOpenPath(std::optional<OperatorPath> path) { openPath_ = std::move(path); }
  void setSavePath(std::optional<OperatorPath> path) { savePath_ = std::move(path); }
  void setAllowReplace(bool allow) { allowReplace_ = allow; }

  int msgBox(const std::string& text, int flags, const std::string& title,
             const std::string& detail) override;
  std::optional<OperatorPath> showSave(const FileDialogSpec& spec) override;
  std::optional<OperatorPath> showOpen(const FileDialogSpec& spec) override;

  // The detail of the last message box (why a port did not open), Windows-1252.
  const std::string& lastDetail() const { return lastDetail_; }
  int boxes() const { return boxes_; }

 private:
  std::FILE* err_;
  std::optional<OperatorPath> openPath_;
  std::optional<OperatorPath> savePath_;
  bool allowReplace_ = false;
  std::string lastDetail_;
  int boxes_ = 0;
};

}  // namespace vu1::cli
