// Fuzz target: the Telnet layer of a serial device server's line, which a hostile peer on the
// network may fill with anything. Both sides (the tool's client and the simulated unit's server)
// take the input whole and cut at a point the input chooses: the line bytes, the answers and the
// log lines must be the same, the answers must stay in proportion to what came, and every data
// byte must survive escaping.
//
//   byte 0   side: even the client, odd the server
//   byte 1   where the second run cuts the input (a fraction of its length)
//   then     the bytes from the peer

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/telnet_com_port.h"

namespace vu1::telnet {
namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "telnet fuzzer: %s\n", what);
  std::abort();
}

struct Heard {
  std::string data;
  std::string reply;
  std::vector<std::string> notes;
  size_t asked = 0;
};

template <typename Side>
Heard Feed(Side& side, std::string_view bytes, Heard heard) {
  auto in = side.receive(bytes);
  heard.data += in.data;
  heard.reply += in.reply;
  heard.notes.insert(heard.notes.end(), in.notes.begin(), in.notes.end());
  if constexpr (requires { in.asked; }) heard.asked += in.asked.size();
  return heard;
}

template <typename Side>
void BothWays(std::string_view peer, size_t cut) {
  Side whole;
  const Heard once = Feed(whole, peer, {});
  Side split;
  const Heard twice = Feed(split, peer.substr(cut), Feed(split, peer.substr(0, cut), {}));
  if (once.data != twice.data || once.reply != twice.reply || once.notes != twice.notes ||
      once.asked != twice.asked) {
    Fail("a cut in the stream changed what was heard");
  }
  if (once.data.size() > peer.size()) Fail("more line bytes than bytes received");
  // An answer is at most 3 bytes per 3-byte command, a SET-* answer at most its request escaped;
  // the client's five settings go out once (under 64 bytes).
  if (once.reply.size() > 2 * peer.size() + 64) Fail("the answers outgrow what came");
  if (once.notes.size() > peer.size()) Fail("more log lines than bytes received");
}

}  // namespace
}  // namespace vu1::telnet

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vu1::telnet;
  if (size < 2) return 0;
  const std::string_view peer(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = peer.size() * data[1] / 255;
  if (data[0] % 2 == 0) {
    BothWays<ComPortClient>(peer, cut);
  } else {
    BothWays<ComPortServer>(peer, cut);
  }
  // What the tool sends arrives as it was sent.
  TelnetDecoder decoder;
  std::string back;
  std::vector<TelnetCommand> commands;
  decoder.decode(EscapeData(peer), &back, &commands);
  if (back != peer || !commands.empty()) Fail("escaped data did not come back unchanged");
  return 0;
}
