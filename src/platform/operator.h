#pragma once

#include <optional>
#include <string>

#include "platform/operator_path.h"

namespace vu1 {

// Message box flags the tool uses (the values of the Windows message box API).
inline constexpr int kMsgCritical = 16;              // critical-stop icon, OK
inline constexpr int kMsgOkCancelQuestion = 289;     // OK and Cancel, question icon, Cancel preset
inline constexpr int kMsgYesNoCancelQuestion = 291;  // Yes, No, Cancel, question icon, No preset
inline constexpr int kMsgYesNoCancelYesFirst = 35;   // Yes, No, Cancel, question icon, Yes preset

// The question every save of the tool asks before it replaces a file (flags 289); the file's
// path goes with it as the box's detail, so the operator sees which file is meant.
inline constexpr const char* kOverwriteQuestion =
    "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \xFC"
    "berschreiben ?";

// Message box answers (the values of the Windows message box API).
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// What a file dialog is prepared with. Texts are Windows-1252; initialDir may be of the form
// "c:\" which means the data folder.
struct FileDialogSpec {
  std::string title;
  std::string filter;      // e.g. "*.txt"
  std::string defaultExt;  // e.g. "txt"
  std::string initialDir;
  std::string fileName;  // preset name
};

// The operator: modal message boxes and file dialogs. A call returns only when the operator has
// answered; input arriving meanwhile is held back by the shell and delivered afterwards.
class Operator {
 public:
  virtual ~Operator() = default;
  // Shows text (Windows-1252, CR LF for a line break) with the given flags; returns the answer.
  // detail, when not empty, is shown below the text in smaller print (why something failed).
  virtual int msgBox(const std::string& text, int flags, const std::string& title,
                     const std::string& detail = {}) = 0;
  // Save dialog; the path the operator chose, as it stands, or nothing when the operator
  // cancelled.
  virtual std::optional<OperatorPath> showSave(const FileDialogSpec& spec) = 0;
  // Open dialog; the path the operator chose, as it stands, or nothing when the operator
  // cancelled.
  virtual std::optional<OperatorPath> showOpen(const FileDialogSpec& spec) = 0;
};

}  // namespace vu1
