#pragma once

#include <cstddef>
#include <string>

namespace vu1::sim {

// Reads the whole file at path into *content when it holds at most maxBytes; what names the kind
// of file in the message. False with *error set when it cannot be read ("cannot open PATH",
// "cannot read PATH") or is larger ("PATH is larger than N bytes, more than WHAT can have");
// at most maxBytes + 1 bytes are ever read, so a huge file or an endless device costs nothing.
bool readBoundedFile(const std::string& path, std::size_t maxBytes, const std::string& what,
                     std::string* content, std::string* error);

}  // namespace vu1::sim
