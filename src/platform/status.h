#pragma once

#include <string>
#include <utility>

namespace vu1 {

// The outcome of a call across a platform seam: ok, or a kind of failure with a readable message.
// Seams return it instead of throwing; the caller decides what the failure means.
class Status {
 public:
  // kPending: not done yet, the outcome follows later (a port being opened).
  enum class Kind {
    kOk,
    kNotFound,
    kBusy,
    kNoPermission,
    kNotOpen,
    kIo,
    kCancelled,
    kInvalid,
    kPending
  };

  static Status Ok() { return Status(); }
  static Status Error(Kind kind, std::string message) { return Status(kind, std::move(message)); }

  bool ok() const { return kind_ == Kind::kOk; }
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  Status(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  Kind kind_ = Kind::kOk;
  std::string message_;
};

}  // namespace vu1
