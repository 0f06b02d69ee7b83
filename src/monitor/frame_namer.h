#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "monitor/direction.h"
#include "monitor/frame.h"

namespace vu1 {

// What one byte does to the frames of its direction.
enum class ByteRole : uint8_t {
  kBegins,     // it begins a frame that needs more bytes
  kContinues,  // it belongs to the frame under way, which needs more
  kEnds,       // it completes the frame under way, or is a frame of one byte
  kBreaks,     // it ends the frame under way, which turns out to be none (a record too long)
  kStray,      // it belongs to no frame
};

// The reading of one byte.
struct FrameStep {
  ByteRole role = ByteRole::kStray;
  // kEnds: the frame completed. kBegins, kContinues, kBreaks: the kind of frame under way (its
  // number 0). kStray: none.
  FrameName name;
  // The bytes of this direction since its frame under way began make no frame after all; this
  // byte does not belong to them (its role says what it is).
  bool broke = false;
  // The other direction's frame under way is abandoned: this byte changed what the other side's
  // bytes can be (a request sent while the unit was in the middle of an answer).
  bool brokeOther = false;
};

// Reads the traffic of both directions, byte by byte in line order, and tells for every byte
// where it stands in the frames of the protocol: which frame it begins, continues or completes,
// and the frame's name. The unit's answers are read only in the context a request of the tool
// set, as the tool itself reads them (a 09 after a connect request is "VU1 verbunden", the same
// byte inside a location text is text); what the unit sends while nothing awaits an answer is
// printer output, in lines up to a carriage return; a byte that fits no exchange is stray, and
// the context it broke is forgotten. It holds a few counters and no buffer, whatever the line
// sends.
class FrameNamer {
 public:
  // Takes the next byte that went dir.
  FrameStep next(Direction dir, char byte);
  // A run of print output: how many bytes, whether they begin a print line and whether their last
  // byte ends it.
  struct PrintRun {
    size_t size = 0;
    bool begins = false;
    bool ends = false;
  };
  // Reads the unit's bytes from the front of bytes while they are print output (nothing awaits an
  // answer), up to and with the end of a line, at once; as next() would read them one by one.
  // Reads nothing (size 0) while the unit's bytes answer a request.
  PrintRun readPrint(std::string_view bytes);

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
    kUploadRecord,    // a location text record of the upload (sentCount_ bytes of it so far)
    kUploadEnd,       // the record of the last address, waiting for 05
    kBookSelectZero,  // 13, waiting for 0
    kBookSelector,    // 13 0, waiting for the selector
  };
  // What the unit's bytes answer.
  enum class Awaiting : uint8_t {
    kNothing,  // printer output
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

  FrameStep sent(char byte);
  FrameStep sentFresh(char byte, FrameStep step);
  FrameStep received(char byte);
  FrameStep printed(char byte);
  // The unit's bytes answer a from now on; a frame of theirs under way is abandoned (in step).
  void expect(Awaiting a, FrameStep& step);
  bool receivingFrame() const;
  bool sendingFrame() const;

  Sending sending_ = Sending::kNothing;
  char pending_ = 0;       // the command character, or the first character of an external command
  int sentCount_ = 0;      // bytes of the clock data or of the upload record so far
  int uploadAddress_ = 0;  // the address of the upload record going out or last sent

  Awaiting awaiting_ = Awaiting::kNothing;
  bool printing_ = false;  // a print line is under way
  int receivedCount_ = 0;  // bytes of the record, header, entry or result so far (bounded)
  int textsAddress_ = 0;   // the address of the next location text record
  int headerValue_ = 0;    // the entry selector of a test-book header
};

}  // namespace vu1
