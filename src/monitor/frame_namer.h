#pragma once

#include <cstdint>
#include <string>

#include "monitor/direction.h"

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
  // Sent by the unit.
  kProbeAnswer,
  kConnected,
  kTq2,
  kEndReached,
  kTextsRecord,  // number: the address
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

// Reads the traffic of both directions, byte by byte in line order, and names every frame of the
// protocol it knows when its last byte has gone by. The unit's answers are named only in the
// context a request of the tool set, as the tool itself reads them (a 09 after a connect request
// is "VU1 verbunden", the same byte inside a location text is text); a byte that fits no
// exchange is left unnamed, and the context it broke is forgotten. It holds a few counters and
// no buffer, whatever the line sends.
class FrameNamer {
 public:
  // Takes the next byte that went dir; returns the frame it completes, or an empty name.
  FrameName next(Direction dir, char byte);
  // False while bytes that go dir can neither complete a frame nor change what the namer
  // expects (the unit's bytes when no request awaits an answer): they need not be read.
  bool reads(Direction dir) const {
    return dir == Direction::kSent || awaiting_ != Awaiting::kNothing;
  }

 private:
  // What the tool is in the middle of sending.
  enum class Sending : uint8_t {
    kNothing,
    kFrameCommand,    // 03 went out
    kFrameEnd,        // 03 and a command character
    kClockData,       // 03 %, counting the data bytes
    kClockClose,      // the data bytes, waiting for %
    kClockEnd,        // the closing %, waiting for 04
    kExtSecond,       // the first character of an external PC command
    kUploadRecord,    // a location text record of the upload
    kUploadEnd,       // the record of the last address, waiting for 05
    kBookSelectZero,  // 13, waiting for 0
    kBookSelector,    // 13 0, waiting for the selector
  };
  // What the unit's bytes answer.
  enum class Awaiting : uint8_t {
    kNothing,
    kProbeAnswer,
    kConnectAnswer,
    kTexts,        // between the location text records of a download
    kTextsRecord,  // inside a record
    kRecordTaken,  // an uploaded record went out
    kBookHeader,
    kBookEntry,
    kExtConnect,
    kExtStatus,
    kExtCheck,
    kExtResults,
  };

  FrameName sent(char byte);
  FrameName sentFresh(char byte);
  FrameName received(char byte);

  Sending sending_ = Sending::kNothing;
  char pending_ = 0;       // the command character, or the first character of an external command
  int sentCount_ = 0;      // bytes of the clock data or of the upload record so far
  int uploadAddress_ = 0;  // the address of the upload record going out or last sent

  Awaiting awaiting_ = Awaiting::kNothing;
  int receivedCount_ = 0;  // bytes of the record, header, entry or result so far (bounded)
  int textsAddress_ = 0;   // the address of the next location text record
  int headerValue_ = 0;    // the entry selector of a test-book header
};

}  // namespace vu1
