#include "sim/wire_format.h"

namespace vu1::sim {
namespace {

class RawFormat final : public WireFormat {
 public:
  std::string greeting() override { return {}; }
  void fromClient(std::string_view wire, std::string* data, std::string*) override {
    data->append(wire);
  }
  void toClient(std::string_view data, std::string* wire) override { wire->append(data); }
};

}  // namespace

std::unique_ptr<WireFormat> makeRawFormat() { return std::make_unique<RawFormat>(); }

}  // namespace vu1::sim
