#include "platform/password_check.h"

namespace vu1 {

void WipeText(std::string& text) {
  // resize() makes the whole capacity part of the string, so every byte a longer text once held
  // is reached; the volatile writes cannot be dropped as stores to memory about to be freed.
  text.resize(text.capacity());
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

}  // namespace vu1
