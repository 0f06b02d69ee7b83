/*
 * Offers COM1 only: selecting or opening any other number answers kNotFound, and selecting or
 * opening while the port is open answers kBusy. write() counts the bytes without keeping them.
 */
#include "support/null_fakes.h"

namespace vu1::test {

Status CountingPort::selectPort(int n) {
  if (open_) return Status::Error(Status::Kind::kBusy, "port is open");
  if (n != 1) return Status::Error(Status::Kind::kNotFound, "no such port");
  selected_ = n;
  return Status::Ok();
}

Status CountingPort::open() {
  if (open_) return Status::Error(Status::Kind::kBusy, "already open");
  if (selected_ != 1) return Status::Error(Status::Kind::kNotFound, "no such port");
  open_ = true;
  return Status::Ok();
}

Status CountingPort::write(std::string_view bytes) {
  if (!open_) return Status::Error(Status::Kind::kNotOpen, "no COM port open, nothing sent");
  written_ += bytes.size();
  return Status::Ok();
}

}  // namespace vu1::test
