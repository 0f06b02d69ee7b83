#include "app/tool.h"

namespace vu1 {

std::string PortText(int n) { return "COM " + std::to_string(n); }

}  // namespace vu1
