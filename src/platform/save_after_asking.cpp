#include "platform/save_after_asking.h"

namespace vu1 {

Status SaveAfterAsking(FileStore& files, Operator& op, const OperatorPath& path,
                       const std::string& caption,
                       const std::function<std::string()>& makeContent) {
  if (files.exists(path) &&
      op.msgBox(kOverwriteQuestion, kMsgOkCancelQuestion, caption) != kAnswerOk) {
    return Status::Error(Status::Kind::kCancelled, "the operator kept " + path.display());
  }
  return files.saveReplacing(path, makeContent());
}

}  // namespace vu1
