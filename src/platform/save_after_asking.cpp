#include "platform/save_after_asking.h"

namespace vu1 {

Status SaveAfterAsking(FileStore& files, Operator& op, const OperatorPath& path,
                       const std::string& caption,
                       const std::function<std::string()>& makeContent) {
  // The question's words are the tool's own; the file it is about stands below them.
  if (files.exists(path) &&
      op.msgBox(kOverwriteQuestion, kMsgOkCancelQuestion, caption, path.display()) != kAnswerOk) {
    return Status::Error(Status::Kind::kCancelled, "the operator kept " + path.display());
  }
  return files.saveReplacing(path, makeContent());
}

}  // namespace vu1
