#include "report/export_save.h"

namespace vu1 {

ExportOutcome SaveExport(Tool& t, const FileDialogSpec& spec, std::string_view content) {
  ExportOutcome outcome;
  const std::optional<OperatorPath> path = t.op.showSave(spec);
  if (!path || path->empty()) return outcome;
  outcome.path = *path;
  if (t.files.exists(*path)) {
    const int answer = t.op.msgBox(kOverwriteQuestion, kMsgOkCancelQuestion, kAppTitle);
    if (answer != kAnswerOk) return outcome;
  }
  const Status s = t.files.saveReplacing(*path, content);
  if (!s.ok()) {
    outcome.failure = s.message();
    t.log.line("export " + path->display() + " not saved: " + s.message());
    return outcome;
  }
  outcome.saved = true;
  t.log.line("export saved to " + path->display() + ": " + std::to_string(content.size()) +
             " bytes");
  return outcome;
}

}  // namespace vu1
