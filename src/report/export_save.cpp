/*
 * Lets the operator choose a path, saves the caller's content there through SaveAfterAsking, and
 * reports whether it was saved, where, and why not.
 */
#include "report/export_save.h"

#include "platform/save_after_asking.h"

namespace vu1 {

ExportOutcome SaveExport(Tool& t, const FileDialogSpec& spec, std::string_view content) {
  ExportOutcome outcome;
  const std::optional<OperatorPath> path = t.op.showSave(spec);
  // A cancelled dialog or an empty path returns saved false with an empty path.
  if (!path || path->empty()) return outcome;
  outcome.path = *path;
  const Status s =
      SaveAfterAsking(t.files, t.op, *path, kAppTitle, [content] { return std::string(content); });
  // A cancel at the overwrite question keeps the path but sets no failure and logs nothing.
  if (s.kind() == Status::Kind::kCancelled) return outcome;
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
