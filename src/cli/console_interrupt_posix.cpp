// POSIX: reads of standard input wait beside the signal pipe (Session::interruptFd), so a
// blocking read needs nothing more.

#include "cli/console_interrupt.h"

namespace vu1::cli {

BlockingRead::BlockingRead(std::FILE* /*err*/, std::string /*why*/) {}
BlockingRead::~BlockingRead() = default;

}  // namespace vu1::cli
