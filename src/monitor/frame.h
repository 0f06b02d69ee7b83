#pragma once

#include <cstdint>
#include <string>

namespace vu1 {

// A frame of the protocol with the unit that the traffic monitor names.
enum class Frame : uint8_t {
  kNone,
  // Sent by the tool.
  kConnectRequest,
  kUnconnect,
  kLightOn,
  kLightOff,
  kFactorySettings,
  kClock,
  kSearchProbe,
  kTextsRequest,
  kUploadStart,
  kUploadRecord,  // number: the address
  kUploadEnd,
  kBookRequest,
  kBookSelect,  // number: the entry selector
  kExtConnect,
  kExtGetStatus,
  kExtGetResult,
  kExtStartCheck,
  kCommand,     // a framed command under way, before its end shows which one it is
  kExtCommand,  // the first character of an external PC command
  // Sent by the unit.
  kProbeAnswer,
  kConnected,
  kTq2,
  kEndReached,
  kTextsRecord,  // number: the address; 0 for a record beyond the last address
  kTextsEnd,
  kRecordTaken,  // number: the address of the record taken over
  kBookHeader,   // number: the entry selector
  kBookEntry,    // number: the fault codes in it (one per address)
  kExtConnected,
  kExtNotConnected,
  kExtReady,
  kExtBusy,
  kExtCheckOk,
  kExtCheckError,  // number: the error number
  kExtResults,     // number: the result codes in it
  kPrintLine,      // what the unit prints, up to and with its carriage return
};

// A named frame: what it is and the number its name carries (0 where it carries none).
struct FrameName {
  Frame frame = Frame::kNone;
  uint16_t number = 0;

  explicit operator bool() const { return frame != Frame::kNone; }
  bool operator==(const FrameName&) const = default;
};

// The frame's name as the monitor shows it ("Licht Ein", "Ortstext 007", ...), Windows-1252; empty
// for Frame::kNone.
std::string FrameText(FrameName name);
// The name of a kind of frame, without the number a complete one carries ("Ortstext",
// "Pr\374fbuch Eintrag"), for a frame still under way; Windows-1252.
std::string FrameKindText(Frame frame);

}  // namespace vu1
