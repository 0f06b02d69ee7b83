#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "host/password_store.h"

namespace vu1::host {

// The password as the core holds it, Windows-1252, from what a terminal or pipe delivered
// (UTF-8); empty when it holds a character Windows-1252 has not, which the password box could
// never produce.
std::optional<std::string> PasswordFromUtf8(const std::string& utf8);

// Reads a password from inFd as the core holds it (Windows-1252): from a terminal after prompt
// on err, without echo; from anything else one line. The line's end is not part of it. Empty when
// nothing could be read or it holds a character Windows-1252 has not.
std::optional<std::string> ReadPassword(int inFd, std::FILE* err, const char* prompt);

// vu1tool --set-password: reads the new access password of the external PC window from inFd
// and stores it in store. From a terminal it is asked for twice (prompts on err) and read without
// echo; from anything else one line is read. A line's end (LF, CR LF) is not part of it, every
// other character is. Refuses an empty password, two readings that differ and characters
// Windows-1252 cannot hold. Says on err what it did; returns the exit status (0 stored, 1 not).
int SetPasswordCommand(int inFd, std::FILE* err, StoredPassword& store);

}  // namespace vu1::host
