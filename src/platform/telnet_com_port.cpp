/*
 * Telnet byte handling for a serial line reached over the network with COM port control, for both
 * ends of that line. TelnetDecoder splits received bytes into plain data and commands, and its
 * state carries over between calls. TelnetOptions tracks each option's negotiation on each side
 * and returns only the bytes that must be sent. ComPortClient offers binary transfer and COM port
 * control; once the server agrees, it sends the kLine settings once and checks the server's
 * answers against them. ComPortServer answers those settings as the other end, and every receive
 * returns reply bytes to send and notes for the operator.
 */
#include "platform/telnet_com_port.h"

namespace vu1::telnet {

namespace {

std::string Command(unsigned char verb, unsigned char option) {
  return {char(kIac), char(verb), char(option)};
}

// IAC SB COM-PORT-OPTION code value IAC SE, the value in network order and escaped.
std::string ComPortCommand(unsigned char code, std::uint32_t value, std::size_t width) {
  std::string value_bytes;
  // Writes the value most significant byte first: 0x01020304 with width 4 gives 01 02 03 04, and
  // width 1 keeps only the low byte.
  for (std::size_t i = width; i-- > 0;) value_bytes += char((value >> (8 * i)) & 0xFF);
  // Only the value is escaped; the framing IAC bytes stay single so the peer can find the
  // subnegotiation's start and end.
  return std::string{char(kIac), char(kSb), char(kComPortOption), char(code)} +
         EscapeData(value_bytes) + std::string{char(kIac), char(kSe)};
}

// SET-BAUDRATE carries four bytes, the other settings one.
std::size_t ValueWidth(unsigned char code) { return code == kSetBaudRate ? 4 : 1; }

// Treats the setting codes from kSetBaudRate to kSetControl as one contiguous range.
bool IsSetting(unsigned char code) { return code >= kSetBaudRate && code <= kSetControl; }

// The value of a setting's payload (after its code), or false when its length is wrong.
bool ReadValue(unsigned char code, std::string_view value, std::uint32_t* out) {
  // A wrong length rejects the whole value rather than reading part of it; the payload is already
  // unescaped by the decoder.
  if (value.size() != ValueWidth(code)) return false;
  std::uint32_t v = 0;
  for (char c : value) v = (v << 8) | static_cast<unsigned char>(c);
  *out = v;
  return true;
}

struct Wanted {
  unsigned char code;
  std::uint32_t value;
};
// The settings the client asks for, in sending order, and the values the server's answers are
// checked against.
constexpr Wanted kLine[] = {{kSetBaudRate, kBaudRate},
                            {kSetDataSize, kDataSize},
                            {kSetParity, kParityNone},
                            {kSetStopSize, kStopSizeOne},
                            {kSetControl, kNoFlowControl}};

std::uint32_t LineValue(unsigned char code) {
  for (const Wanted& w : kLine) {
    if (w.code == code) return w.value;
  }
  // 0 for a code not listed in kLine.
  return 0;
}

}  // namespace

// Doubles each IAC byte so that data is never read as a command; all other bytes pass unchanged.
std::string EscapeData(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    if (static_cast<unsigned char>(c) == kIac) out += c;
  }
  return out;
}

// Works one byte at a time, so a command split over two chunks is finished by the next call. Data
// and commands are appended; neither output is cleared first.
void TelnetDecoder::decode(std::string_view bytes, std::string* data,
                           std::vector<TelnetCommand>* commands) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          *data += c;
        }
        break;
      case State::kSbIac:
        // IAC SE closes the subnegotiation; an oversized one is delivered with an empty payload
        // and its flag set.
        if (b == kSe) {
          if (sb_.oversized) sb_.payload.clear();
          commands->push_back(std::move(sb_));
          sb_ = {};
          state_ = State::kData;
          break;
        }
        // IAC IAC inside a subnegotiation stands for one IAC payload byte.
        if (b == kIac) {
          appendSb(c);
          state_ = State::kSb;
          break;
        }
        // A command inside a subnegotiation ends it unfinished; the command itself counts.
        sb_ = {};
        [[fallthrough]];
      case State::kIac:
        // IAC IAC in the data stands for one literal IAC byte.
        if (b == kIac) {
          *data += c;
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kNegotiation;
        } else if (b == kSb) {
          state_ = State::kSbOption;
        } else {
          state_ = State::kData;
        }
        break;
      case State::kNegotiation:
        commands->push_back({verb_, b, {}, false});
        state_ = State::kData;
        break;
      case State::kSbOption:
        // The option byte opens a new subnegotiation record with an empty payload.
        sb_ = {kSb, b, {}, false};
        state_ = State::kSb;
        break;
      case State::kSb:
        if (b == kIac) {
          state_ = State::kSbIac;
        } else {
          appendSb(c);
        }
        break;
    }
  }
}

// Past kMaxSubnegotiation bytes the payload stops growing and only the flag is set, so a peer that
// never sends SE cannot enlarge it further.
void TelnetDecoder::appendSb(char c) {
  if (sb_.payload.size() < kMaxSubnegotiation) {
    sb_.payload += c;
  } else {
    sb_.oversized = true;
  }
}

// Only the options listed here may be turned on: local ones for this end to perform, remote ones
// for the peer.
TelnetOptions::TelnetOptions(std::initializer_list<unsigned char> local,
                             std::initializer_list<unsigned char> remote) {
  for (unsigned char o : local) localAllowed_.set(o);
  for (unsigned char o : remote) remoteAllowed_.set(o);
}

std::string TelnetOptions::offerLocal(unsigned char option) {
  // Sends nothing for an option that is not allowed, already on or already asked, so repeated
  // offers give a single WILL.
  if (!localAllowed_[option] || local_[option] == State::kYes || local_[option] == State::kAsked) {
    return {};
  }
  local_[option] = State::kAsked;
  return Command(kWill, option);
}

std::string TelnetOptions::askRemote(unsigned char option) {
  if (!remoteAllowed_[option] || remote_[option] == State::kYes ||
      remote_[option] == State::kAsked) {
    return {};
  }
  remote_[option] = State::kAsked;
  return Command(kDo, option);
}

// DO and DONT concern this end's options and are answered WILL or WONT; WILL and WONT concern the
// peer's options and are answered DO or DONT.
std::string TelnetOptions::answer(unsigned char verb, unsigned char option) {
  switch (verb) {
    case kDo:
      return answerSide(local_, localAllowed_[option], true, kWill, kWont, option);
    case kDont:
      return answerSide(local_, localAllowed_[option], false, kWill, kWont, option);
    case kWill:
      return answerSide(remote_, remoteAllowed_[option], true, kDo, kDont, option);
    case kWont:
      return answerSide(remote_, remoteAllowed_[option], false, kDo, kDont, option);
    default:
      return {};
  }
}

std::string TelnetOptions::answerSide(std::array<State, 256>& side, bool allowed, bool enable,
                                      unsigned char yes, unsigned char no, unsigned char option) {
  State& s = side[option];
  if (enable) {
    if (!allowed) {
      // A refusal is sent once; a repeated request for a disallowed option gets no answer.
      if (s == State::kRefused) return {};
      s = State::kRefused;
      return Command(no, option);
    }
    // A reply to this end's own request, or a repeat for an option that is already on, is not
    // acknowledged. After offerLocal(kBinary), for example, DO BINARY sets kYes and returns
    // nothing.
    const bool answered = s == State::kAsked || s == State::kYes;
    s = State::kYes;
    return answered ? std::string() : Command(yes, option);
  }
  // The peer turns the option off or refuses it: acknowledged only when it was on.
  const bool wasOn = s == State::kYes;
  s = State::kNo;
  return wasOn ? Command(no, option) : std::string();
}

// The client performs binary and COM port control itself and asks the server only for binary.
ComPortClient::ComPortClient() : options_({kBinary, kComPortOption}, {kBinary}) {}

// Each part is empty when that option was already offered or asked.
std::string ComPortClient::start() {
  return options_.offerLocal(kBinary) + options_.askRemote(kBinary) +
         options_.offerLocal(kComPortOption);
}

TelnetInput ComPortClient::receive(std::string_view bytes) {
  TelnetInput in;
  std::vector<TelnetCommand> commands;
  decoder_.decode(bytes, &in.data, &commands);
  for (const TelnetCommand& command : commands) take(command, &in);
  return in;
}

void ComPortClient::take(const TelnetCommand& command, TelnetInput* in) {
  if (command.verb == kSb) {
    if (command.oversized) {
      in->notes.push_back("the serial device server sent a Telnet subnegotiation of more than " +
                          std::to_string(TelnetDecoder::kMaxSubnegotiation) + " bytes (option " +
                          std::to_string(command.option) + "); it was dropped");
    } else if (command.option == kComPortOption) {
      takeAnswer(command, in);
    }
    return;
  }
  const unsigned char option = command.option;
  // Taken before the answer so that a note is added only when this command turns an option from
  // wanted to not wanted.
  const bool binaryWanted = options_.localWanted(kBinary) && options_.remoteWanted(kBinary);
  const bool comPortWanted = options_.localWanted(kComPortOption);
  in->reply += options_.answer(command.verb, option);
  if (comPortWanted && !options_.localWanted(kComPortOption)) {
    in->notes.push_back(
        "the serial device server refuses COM port control: the line runs with the server's own "
        "settings");
  }
  if (binaryWanted && !(options_.localWanted(kBinary) && options_.remoteWanted(kBinary))) {
    in->notes.push_back(
        "the serial device server refuses 8-bit binary transfer; the line goes on unchanged");
  }
  // The settings go out as soon as COM port control is on locally; settingsSent_ stops later
  // commands from sending them again.
  if (options_.localOn(kComPortOption) && !settingsSent_) {
    settingsSent_ = true;
    for (const Wanted& w : kLine) in->reply += ComPortCommand(w.code, w.value, ValueWidth(w.code));
  }
}

void ComPortClient::takeAnswer(const TelnetCommand& command, TelnetInput* in) {
  if (command.payload.empty()) return;
  const auto code = static_cast<unsigned char>(command.payload[0]);
  // The server's answers carry the setting code plus kServerOffset. The first test also keeps the
  // subtraction from wrapping.
  if (code < kServerOffset || !IsSetting(code - kServerOffset)) return;  // notifications
  const auto asked = static_cast<unsigned char>(code - kServerOffset);
  const ComPortSetting wanted{asked, LineValue(asked)};
  std::uint32_t value = 0;
  // A mismatch means the server kept a different setting; it is only reported, and the line goes
  // on.
  if (!ReadValue(asked, std::string_view(command.payload).substr(1), &value)) {
    in->notes.push_back("the serial device server answered " + DescribeSetting(wanted) +
                        " with a malformed value");
  } else if (value != wanted.value) {
    in->notes.push_back("the serial device server refused " + DescribeSetting(wanted) +
                        ": it answered " + DescribeSetting({asked, value}));
  }
}

// Any code outside the five settings is named "setting"; the value is printed in decimal.
std::string DescribeSetting(ComPortSetting setting) {
  const char* name = "setting";
  switch (setting.command) {
    case kSetBaudRate:
      name = "baud rate";
      break;
    case kSetDataSize:
      name = "data size";
      break;
    case kSetParity:
      name = "parity";
      break;
    case kSetStopSize:
      name = "stop size";
      break;
    case kSetControl:
      name = "control";
      break;
  }
  return std::string(name) + " " + std::to_string(setting.value);
}

// Mirrors the client: it performs only binary and accepts binary and COM port control from the
// peer.
ComPortServer::ComPortServer() : options_({kBinary}, {kBinary, kComPortOption}) {}

ComPortServer::Input ComPortServer::receive(std::string_view bytes) {
  Input in;
  std::vector<TelnetCommand> commands;
  decoder_.decode(bytes, &in.data, &commands);
  for (const TelnetCommand& command : commands) take(command, &in);
  return in;
}

void ComPortServer::take(const TelnetCommand& command, Input* in) {
  if (command.verb != kSb) {
    in->reply += options_.answer(command.verb, command.option);
    return;
  }
  if (command.oversized) {
    in->notes.push_back("the client sent a Telnet subnegotiation of more than " +
                        std::to_string(TelnetDecoder::kMaxSubnegotiation) + " bytes; dropped");
    return;
  }
  // Settings are answered only once the client's COM port control has been accepted.
  if (command.option != kComPortOption || command.payload.empty() ||
      !options_.remoteOn(kComPortOption)) {
    return;
  }
  const auto code = static_cast<unsigned char>(command.payload[0]);
  std::uint32_t value = 0;
  if (!IsSetting(code) || !ReadValue(code, std::string_view(command.payload).substr(1), &value)) {
    return;
  }
  in->asked.push_back({code, value});
  // A request of 0 is answered with kLine's value for that code; any other value is echoed back
  // unchanged. For example, a parity request of 0 is answered with kParityNone under the code plus
  // kServerOffset.
  const std::uint32_t answer = value == 0 ? LineValue(code) : value;
  in->reply += ComPortCommand(code + kServerOffset, answer, ValueWidth(code));
}

}  // namespace vu1::telnet
