#pragma once

#include <cstdio>
#include <string_view>

#include "host/password_store.h"
#include "host/secret.h"

namespace vu1::host {

// The exit status of a program whose password reading was ended by Ctrl+C or SIGTERM.
inline constexpr int kExitInterrupted = 130;

// How reading a password ended.
enum class PasswordRead {
  kRead,         // the password is there (it may be empty)
  kNothing,      // the input ended before anything was read
  kTooLong,      // the line held more than kMaxPasswordBytes bytes; reading stopped there
  kNotWin1252,   // it holds a character Windows-1252 has not, which the password box could not
  kInterrupted,  // Ctrl+C or SIGTERM (cancelFd became readable)
};

// English words for why reading failed ("no password read" ...); "" for kRead.
const char* PasswordReadText(PasswordRead how);

// The password as the core holds it, Windows-1252, from what a terminal or pipe delivered
// (UTF-8), into *out (wiped first). False when it holds a character Windows-1252 has not, which
// the password box could never produce.
bool PasswordFromUtf8(std::string_view utf8, Secret* out);

// Reads a password from inFd into *password as the core holds it (Windows-1252): from a terminal
// after prompt on err, without echo; from anything else one line. The line's end (LF, CR LF) is
// not part of it. Reading stops at once when cancelFd (-1: none) becomes readable: vu1ctl's
// self-pipe of SIGINT and SIGTERM. *password is wiped unless kRead.
PasswordRead ReadPassword(int inFd, int cancelFd, std::FILE* err, const char* prompt,
                          Secret* password);

// vu1tool --set-password: reads the new access password of the external PC window from inFd
// and stores it in store. From a terminal it is asked for twice (prompts on err) and read without
// echo; from anything else one line is read. A line's end (LF, CR LF) is not part of it, every
// other character is. Refuses an empty password, two readings that differ, characters
// Windows-1252 cannot hold and a line longer than kMaxPasswordBytes. Ctrl+C and SIGTERM end it
// at once (their handlers are its own while it runs). Says on err what it did; returns the exit
// status (0 stored, 1 not, kExitInterrupted).
int SetPasswordCommand(int inFd, std::FILE* err, StoredPassword& store);

}  // namespace vu1::host
