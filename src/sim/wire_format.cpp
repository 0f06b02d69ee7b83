/*
 * Two ways of putting the unit's line bytes on a TCP connection behind one interface. The raw form
 * copies bytes unchanged both ways and never replies. The RFC 2217 form passes client bytes
 * through a telnet::ComPortServer, which splits them into line data and Telnet replies, and
 * escapes the unit's bytes on the way out. Neither sends a greeting.
 */
#include "sim/wire_format.h"

#include <utility>

#include "platform/telnet_com_port.h"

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

class Rfc2217Format final : public WireFormat {
 public:
  explicit Rfc2217Format(SimLogFn log) : log_(std::move(log)) {}

  std::string greeting() override { return {}; }  // the client makes its offers first
  // server_ keeps its state between calls, so a command cut across chunks is finished and answered
  // by a later call.
  void fromClient(std::string_view wire, std::string* data, std::string* reply) override {
    telnet::ComPortServer::Input in = server_.receive(wire);
    data->append(in.data);
    reply->append(in.reply);
    // Without a log function the data and replies are still passed on; only the logging is
    // skipped.
    if (!log_) return;
    for (const telnet::ComPortSetting& setting : in.asked) {
      // A setting asked with value 0 is logged as a query, e.g. "client asks for data size 0
      // (query)".
      log_("client asks for " + (setting.value == 0 ? telnet::DescribeSetting(setting) + " (query)"
                                                    : telnet::DescribeSetting(setting)));
    }
    for (const std::string& note : in.notes) log_(note);
  }
  void toClient(std::string_view data, std::string* wire) override {
    wire->append(telnet::EscapeData(data));
  }

 private:
  SimLogFn log_;
  telnet::ComPortServer server_;
};

}  // namespace

std::unique_ptr<WireFormat> makeRawFormat() { return std::make_unique<RawFormat>(); }

std::unique_ptr<WireFormat> makeRfc2217Format(SimLogFn log) {
  return std::make_unique<Rfc2217Format>(std::move(log));
}

}  // namespace vu1::sim
