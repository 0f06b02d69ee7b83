#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vu1 {

// The Telnet layer of a serial line carried over TCP by a serial device server with RFC 2217
// COM-port control. Pure byte work, no sockets: the tool's network link (host/) and the
// simulated unit's network transport (sim/) feed it what the peer sent and write what it returns.
namespace telnet {

inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;

inline constexpr unsigned char kBinary = 0;
inline constexpr unsigned char kComPortOption = 44;

// The COM-port commands a client sends; the server answers each with its code + 100.
inline constexpr unsigned char kSetBaudRate = 1;
inline constexpr unsigned char kSetDataSize = 2;
inline constexpr unsigned char kSetParity = 3;
inline constexpr unsigned char kSetStopSize = 4;
inline constexpr unsigned char kSetControl = 5;
inline constexpr unsigned char kServerOffset = 100;

// Values of the line the unit speaks: 9600 baud, 8 data bits, parity NONE (1), 1 stop bit (1),
// no flow control (SET-CONTROL 1).
inline constexpr std::uint32_t kBaudRate = 9600;
inline constexpr std::uint32_t kDataSize = 8;
inline constexpr std::uint32_t kParityNone = 1;
inline constexpr std::uint32_t kStopSizeOne = 1;
inline constexpr std::uint32_t kNoFlowControl = 1;

// Data bytes for the wire: every 255 doubled, nothing else changed.
std::string EscapeData(std::string_view data);

// One Telnet command the peer sent: a negotiation (verb kWill, kWont, kDo or kDont with its
// option) or a subnegotiation (verb kSb, its option and the payload between them and IAC SE,
// doubled 255s already single). `oversized` marks a subnegotiation longer than
// TelnetDecoder::kMaxSubnegotiation: its payload was dropped.
struct TelnetCommand {
  unsigned char verb = 0;
  unsigned char option = 0;
  std::string payload;
  bool oversized = false;
};

// Splits a byte stream from the peer into data bytes and Telnet commands. The stream may be cut
// anywhere, inside a command or a subnegotiation too: the decoder keeps the unfinished part. It
// holds at most kMaxSubnegotiation bytes of a subnegotiation; the rest of a longer one is dropped
// as it comes, so a peer cannot make it grow. Other commands (NOP, Go Ahead, Are You There, ...)
// carry nothing the line needs and are dropped.
class TelnetDecoder {
 public:
  // No COM-port subnegotiation is longer than a signature text; 64 bytes hold every one the tool
  // reads (an answer to SET-BAUDRATE is 5).
  static constexpr std::size_t kMaxSubnegotiation = 64;

  // Appends the data bytes of `bytes` to *data and the commands completed by them to *commands.
  void decode(std::string_view bytes, std::string* data, std::vector<TelnetCommand>* commands);

 private:
  enum class State { kData, kIac, kNegotiation, kSbOption, kSb, kSbIac };
  void appendSb(char c);

  State state_ = State::kData;
  unsigned char verb_ = 0;
  TelnetCommand sb_;
};

// The state of Telnet options on both sides of one connection, in the manner of RFC 1143 without
// its queue: every request is answered at most once, so two sides never negotiate in a loop. An
// option this side does not support is refused (DO -> WONT, WILL -> DONT) once; repeats of the
// same request are not answered again.
class TelnetOptions {
 public:
  // `local`: options this side performs when asked (answers DO with WILL); `remote`: options it
  // lets the peer perform (answers WILL with DO).
  TelnetOptions(std::initializer_list<unsigned char> local,
                std::initializer_list<unsigned char> remote);

  // The bytes that offer (WILL) or ask for (DO) a supported option; empty when it is already on
  // or asked for.
  std::string offerLocal(unsigned char option);
  std::string askRemote(unsigned char option);
  // Takes one negotiation command (kWill, kWont, kDo, kDont) of the peer; returns the answer to
  // send, often empty.
  std::string answer(unsigned char verb, unsigned char option);

  bool localOn(unsigned char option) const { return local_[option] == State::kYes; }
  bool remoteOn(unsigned char option) const { return remote_[option] == State::kYes; }
  // On, or asked for and not refused yet.
  bool localWanted(unsigned char option) const {
    return local_[option] == State::kYes || local_[option] == State::kAsked;
  }
  bool remoteWanted(unsigned char option) const {
    return remote_[option] == State::kYes || remote_[option] == State::kAsked;
  }

 private:
  enum class State : unsigned char { kNo, kAsked, kYes, kRefused };
  std::string answerSide(std::array<State, 256>& side, bool allowed, bool enable, unsigned char yes,
                         unsigned char no, unsigned char option);

  std::bitset<256> localAllowed_;
  std::bitset<256> remoteAllowed_;
  std::array<State, 256> local_{};
  std::array<State, 256> remote_{};
};

// What one chunk of the peer's bytes comes to: the data for the line, the bytes to send back,
// and lines for the log (English).
struct TelnetInput {
  std::string data;
  std::string reply;
  std::vector<std::string> notes;
};

// The tool's side of an RFC 2217 connection. It offers COM-port control and 8-bit (BINARY)
// transfer both ways, and once the server agrees to COM-port control it sets the line to 9600
// baud, 8 data bits, no parity, 1 stop bit, no flow control. An answer with another value, or a
// server that refuses COM-port control, becomes a note for the log; the line goes on with the
// server's own settings, which may well be right.
class ComPortClient {
 public:
  ComPortClient();
  // The bytes to send first, once the connection stands.
  std::string start();
  TelnetInput receive(std::string_view bytes);

 private:
  void take(const TelnetCommand& command, TelnetInput* in);
  void takeAnswer(const TelnetCommand& command, TelnetInput* in);

  TelnetDecoder decoder_;
  TelnetOptions options_;
  bool settingsSent_ = false;
};

// A COM-port setting a client asked for (kSetBaudRate .. kSetControl with its value; value 0 asks
// for the current setting).
struct ComPortSetting {
  unsigned char command = 0;
  std::uint32_t value = 0;
};

// The setting in words for the log: "baud rate 9600", "data size 8", "parity 1", ...
std::string DescribeSetting(ComPortSetting setting);

// The serial device server's side of an RFC 2217 connection, as the simulated unit plays it: it
// accepts COM-port control and BINARY both ways, answers every SET-* command with its code + 100
// and the value asked for (the line's own value for a query), and reports what the client asked.
class ComPortServer {
 public:
  struct Input : TelnetInput {
    std::vector<ComPortSetting> asked;
  };

  ComPortServer();
  Input receive(std::string_view bytes);

 private:
  void take(const TelnetCommand& command, Input* in);

  TelnetDecoder decoder_;
  TelnetOptions options_;
};

}  // namespace telnet
}  // namespace vu1
