/*
 * Implements FrameNamer as two small state machines, one per direction, that share the answer
 * context. sent() walks the tool's bytes through the Sending states. When a request completes, it
 * calls expect() to set what the unit's bytes will be read as. received() reads the unit's bytes
 * in that Awaiting context and hands them to printed() as print lines whenever nothing is awaited
 * or a byte fits no answer. A byte that breaks a frame going out is read again by sentFresh() as
 * the possible start of a new one. readPrint() consumes whole runs of print output with the same
 * state changes that next() makes byte by byte.
 */
#include "monitor/frame_namer.h"

#include <string_view>

#include "app/wire.h"

namespace vu1 {

namespace {

// Counters of what the unit sends stop here, so that an endless stream cannot overflow them.
constexpr int kCountLimit = 0xFFFF;

// Clamps into the uint16_t of FrameName instead of wrapping: -3 gives 0 and 70000 gives 65535.
FrameName Named(Frame frame, int number = 0) {
  return {frame, static_cast<uint16_t>(number < 0             ? 0
                                       : number > kCountLimit ? kCountLimit
                                                              : number)};
}

FrameStep Step(ByteRole role, Frame frame, int number = 0) { return {role, Named(frame, number)}; }
FrameStep Ends(Frame frame, int number = 0) { return Step(ByteRole::kEnds, frame, number); }
FrameStep Stray() { return {}; }

// Only the framed commands that end right after their character; the clock command carries data
// and is handled apart in sent().
Frame FramedCommand(char command) {
  switch (command) {
    case kCmdConnect:
      return Frame::kConnectRequest;
    case kCmdUnconnect:
      return Frame::kUnconnect;
    case kCmdLightOn:
      return Frame::kLightOn;
    case kCmdLightOff:
      return Frame::kLightOff;
    case kCmdFactorySettings:
      return Frame::kFactorySettings;
    default:
      return Frame::kNone;
  }
}

bool IsExtFirst(char c) {
  // Only the first character is checked here; the second is matched in the kExtSecond state of
  // sent(), so two commands sharing a first character are told apart there.
  for (std::string_view command : {kExtConnect, kExtGetStatus, kExtGetResult, kExtStartCheck}) {
    if (command.front() == c) return true;
  }
  return false;
}

}  // namespace

FrameStep FrameNamer::next(Direction dir, char byte) {
  return dir == Direction::kSent ? sent(byte) : received(byte);
}

bool FrameNamer::receivingFrame() const {
  switch (awaiting_) {
    case Awaiting::kNothing:
      return printing_;
    case Awaiting::kTextsRecord:
      return true;
    case Awaiting::kBookHeader:
    case Awaiting::kBookEntry:
    case Awaiting::kExtResults:
      // These answers count their bytes from 0, so right after expect() no frame of the unit is
      // under way yet.
      return receivedCount_ > 0;
    default:
      return false;
  }
}

bool FrameNamer::sendingFrame() const {
  switch (sending_) {
    case Sending::kNothing:
    case Sending::kUploadEnd:
      return false;
    case Sending::kUploadRecord:
      // sentCount_ 0 means the next record is only expected, not yet started, so nothing going out
      // is abandoned.
      return sentCount_ > 0;
    default:
      return true;
  }
}

void FrameNamer::expect(Awaiting a, FrameStep& step) {
  // The flag is computed before the context is replaced, because receivingFrame() reads the old
  // awaiting_ and printing_.
  if (receivingFrame()) step.brokeOther = true;
  awaiting_ = a;
  printing_ = false;
  receivedCount_ = 0;
}

FrameStep FrameNamer::sent(char byte) {
  const Sending was = sending_;
  // Cleared up front so that any case which breaks or finishes without choosing a next state
  // returns to kNothing.
  sending_ = Sending::kNothing;
  FrameStep step;
  switch (was) {
    case Sending::kNothing:
      break;
    case Sending::kFrameCommand:
      if (byte == kCmdClock) {
        sending_ = Sending::kClockData;
        sentCount_ = 0;
        return Step(ByteRole::kContinues, Frame::kCommand);
      }
      if (FramedCommand(byte) != Frame::kNone) {
        sending_ = Sending::kFrameEnd;
        // The command character is kept so that the closing byte can name the frame and see
        // whether it was a connect.
        pending_ = byte;
        return Step(ByteRole::kContinues, Frame::kCommand);
      }
      step.broke = true;
      break;
    case Sending::kFrameEnd:
      if (byte == kFrameEnd) {
        step = Ends(FramedCommand(pending_));
        // Only a connect sets an answer context; other service commands leave the current one, so
        // a connect answer still counts after a light command.
        if (pending_ == kCmdConnect) expect(Awaiting::kConnectAnswer, step);
        return step;
      }
      step.broke = true;
      break;
    case Sending::kClockData:
      // Data bytes are counted, not inspected, so clock data equal to the command character or the
      // frame end cannot close the frame early; after kClockDataBytes of them the closing
      // character must follow.
      sending_ = ++sentCount_ < kClockDataBytes ? Sending::kClockData : Sending::kClockClose;
      return Step(ByteRole::kContinues, Frame::kCommand);
    case Sending::kClockClose:
      if (byte == kCmdClock) {
        sending_ = Sending::kClockEnd;
        return Step(ByteRole::kContinues, Frame::kCommand);
      }
      step.broke = true;
      break;
    case Sending::kClockEnd:
      if (byte == kFrameEnd) return Ends(Frame::kClock);
      step.broke = true;
      break;
    case Sending::kExtSecond: {
      // External commands are compared as exactly two characters: the kept first one and this
      // byte.
      const char pair[] = {pending_, byte};
      const std::string_view command(pair, 2);
      const struct {
        std::string_view command;
        Frame frame;
        Awaiting answer;
      } commands[] = {
          {kExtConnect, Frame::kExtConnect, Awaiting::kExtConnect},
          {kExtGetStatus, Frame::kExtGetStatus, Awaiting::kExtStatus},
          {kExtStartCheck, Frame::kExtStartCheck, Awaiting::kExtCheck},
          {kExtGetResult, Frame::kExtGetResult, Awaiting::kExtResults},
      };
      for (const auto& c : commands) {
        if (command != c.command) continue;
        step = Ends(c.frame);
        expect(c.answer, step);
        return step;
      }
      step.broke = true;
      break;
    }
    case Sending::kUploadRecord:
      // The first kLocationFieldChars bytes are field content whatever their value, so a record's
      // text is never read as a command.
      if (sentCount_ < kLocationFieldChars) {
        sending_ = Sending::kUploadRecord;
        return Step(++sentCount_ == 1 ? ByteRole::kBegins : ByteRole::kContinues,
                    Frame::kUploadRecord);
      }
      if (byte != kUploadRecordEnd) {
        step.broke = true;
        break;
      }
      step = Ends(Frame::kUploadRecord, uploadAddress_);
      expect(Awaiting::kRecordTaken, step);
      // sending_ was cleared above, so after any other address nothing is expected until the
      // unit's code 8 arms the next record in received(); after the last address only the end code
      // may follow.
      if (uploadAddress_ == kAddressCount) sending_ = Sending::kUploadEnd;
      return step;
    case Sending::kUploadEnd:
      if (byte == kUploadEnd) return Ends(Frame::kUploadEnd);
      // Any other byte falls through to sentFresh() without the broke flag, since the last record
      // itself was complete.
      break;
    case Sending::kBookSelectZero:
      if (byte == '\0') {
        sending_ = Sending::kBookSelector;
        return Step(ByteRole::kContinues, Frame::kBookSelect);
      }
      step.broke = true;
      break;
    case Sending::kBookSelector:
      // The selector byte is read unsigned, so 0xFF gives 255, not -1.
      step = Ends(Frame::kBookSelect, static_cast<unsigned char>(byte));
      expect(Awaiting::kBookEntry, step);
      return step;
  }
  // The byte begins something new, or it broke what was going out and may begin something new.
  return sentFresh(byte, step);
}

FrameStep FrameNamer::sentFresh(char byte, FrameStep step) {
  // Single-byte requests complete at once; the cases that need more bytes switch this to kBegins.
  step.role = ByteRole::kEnds;
  switch (byte) {
    case kFrameStart:
      sending_ = Sending::kFrameCommand;
      step.role = ByteRole::kBegins;
      step.name = Named(Frame::kCommand);
      return step;
    case kSearchProbe:
      step.name = Named(Frame::kSearchProbe);
      expect(Awaiting::kProbeAnswer, step);
      return step;
    case kTextsRequest:
      step.name = Named(Frame::kTextsRequest);
      expect(Awaiting::kTexts, step);
      // The download numbers its records from address 1.
      textsAddress_ = 1;
      return step;
    case kUploadStart:
      // The first record follows at once; every later one answers the unit's code 8.
      sending_ = Sending::kUploadRecord;
      sentCount_ = 0;
      uploadAddress_ = 1;
      step.name = Named(Frame::kUploadStart);
      return step;
    case kBookRequest:
      step.name = Named(Frame::kBookRequest);
      expect(Awaiting::kBookHeader, step);
      // The header's value is built up byte by byte in received(), so it must start from 0.
      headerValue_ = 0;
      return step;
    case kBookSelect:
      sending_ = Sending::kBookSelectZero;
      step.role = ByteRole::kBegins;
      step.name = Named(Frame::kBookSelect);
      return step;
    default:
      if (IsExtFirst(byte)) {
        sending_ = Sending::kExtSecond;
        pending_ = byte;
        step.role = ByteRole::kBegins;
        step.name = Named(Frame::kExtCommand);
        return step;
      }
      step.role = ByteRole::kStray;
      return step;
  }
}

FrameNamer::PrintRun FrameNamer::readPrint(std::string_view bytes) {
  PrintRun run;
  // Print output exists only while nothing is awaited; in any other context the bytes must go
  // through next() one at a time.
  if (awaiting_ != Awaiting::kNothing || bytes.empty()) return run;
  const size_t end = bytes.find(kPrintLineEnd);
  run.ends = end != std::string_view::npos;
  // The line end is included: for "AB\rC" the run is 3 bytes and ends a line, leaving "C" for the
  // next call.
  run.size = run.ends ? end + 1 : bytes.size();
  run.begins = !printing_;
  // Mirrors printed(): after a run that ends a line, the next byte begins a new one.
  printing_ = !run.ends;
  return run;
}

FrameStep FrameNamer::printed(char byte) {
  if (byte == kPrintLineEnd) {
    printing_ = false;
    return Ends(Frame::kPrintLine);
  }
  const bool begins = !printing_;
  printing_ = true;
  return Step(begins ? ByteRole::kBegins : ByteRole::kContinues, Frame::kPrintLine);
}

FrameStep FrameNamer::received(char byte) {
  switch (awaiting_) {
    case Awaiting::kNothing:
      return printed(byte);
    case Awaiting::kProbeAnswer:
      awaiting_ = Awaiting::kNothing;
      // Only one byte is taken as the answer; whether it fits or not, the context is gone, so the
      // next byte is print output.
      return byte == kUnitProbeAnswer ? Ends(Frame::kProbeAnswer) : Stray();
    case Awaiting::kConnectAnswer:
      // awaiting_ stays kConnectAnswer, so a repeated answer is named again.
      if (byte == kUnitConnected) return Ends(Frame::kConnected);
      if (byte == kUnitTq2) return Ends(Frame::kTq2);
      // Ignored while the connect request waits; anything else ends it (printer data).
      if (byte == kUnitEndReached || byte == kUnitIgnored || byte == kUnitIgnoredToo)
        return Stray();
      awaiting_ = Awaiting::kNothing;
      return printed(byte);
    case Awaiting::kTexts:
      if (byte == kUnitRecordFollows) {
        awaiting_ = Awaiting::kTextsRecord;
        receivedCount_ = 0;
        return Step(ByteRole::kBegins, Frame::kTextsRecord);
      }
      // The download context stays after these codes, so the unit may still send further records
      // or codes.
      if (byte == kUnitTextsEnd) return Ends(Frame::kTextsEnd);
      if (byte == kUnitEndReached) return Ends(Frame::kEndReached);
      awaiting_ = Awaiting::kNothing;
      return printed(byte);
    case Awaiting::kTextsRecord:
      if (byte == kRecordEnd) {
        awaiting_ = Awaiting::kTexts;
        const int address = textsAddress_;
        // The address stops one past the last one, so every record past the last address is
        // reported with 0.
        if (textsAddress_ <= kAddressCount) ++textsAddress_;
        // A record beyond the last address has no row and no address to name.
        return Ends(Frame::kTextsRecord, address <= kAddressCount ? address : 0);
      }
      // A record holds at most kMaxRecordChars - 1 characters before its end; the byte that
      // reaches kMaxRecordChars breaks it.
      if (++receivedCount_ < kMaxRecordChars)
        return Step(ByteRole::kContinues, Frame::kTextsRecord);
      // No record: the tool waits for the next code 5, and the address stays the same.
      awaiting_ = Awaiting::kTexts;
      return Step(ByteRole::kBreaks, Frame::kTextsRecord);
    case Awaiting::kRecordTaken: {
      awaiting_ = Awaiting::kNothing;
      if (byte != kUnitRecordTaken) return printed(byte);
      FrameStep step = Ends(Frame::kRecordTaken, uploadAddress_);
      // The code 8 also re-arms the tool's side below, so a record the tool was still sending is
      // abandoned.
      if (sendingFrame()) step.brokeOther = true;
      if (uploadAddress_ < kAddressCount) {
        sending_ = Sending::kUploadRecord;  // the next record answers this code 8
        sentCount_ = 0;
        ++uploadAddress_;
      }
      return step;
    }
    case Awaiting::kBookHeader:
      // The end byte counts only after all value bytes, so an end-like byte among them is a value:
      // two CRs give 13 * 256 + 13 = 3341.
      if (byte == kBookHeaderEnd && receivedCount_ >= kBookHeaderValueBytes) {
        awaiting_ = Awaiting::kNothing;
        return Ends(Frame::kBookHeader, headerValue_);
      }
      if (receivedCount_ < kBookHeaderValueBytes) {
        // Big-endian: value bytes 00 05 give 0 * 256 + 5 = 5.
        headerValue_ = headerValue_ * 256 + static_cast<unsigned char>(byte);
      }
      // If no end arrives within kBookHeaderPieces bytes, the header is given up and later bytes
      // are print output.
      if (++receivedCount_ < kBookHeaderPieces) {
        return Step(receivedCount_ == 1 ? ByteRole::kBegins : ByteRole::kContinues,
                    Frame::kBookHeader);
      }
      awaiting_ = Awaiting::kNothing;
      return Step(ByteRole::kBreaks, Frame::kBookHeader);
    case Awaiting::kBookEntry: {
      if (byte == kBookEntryEnd) {
        awaiting_ = Awaiting::kNothing;
        if (receivedCount_ < kEntryHeadingBytes) return Step(ByteRole::kBreaks, Frame::kBookEntry);
        return Ends(Frame::kBookEntry, receivedCount_ - kEntryHeadingBytes);
      }
      const bool begins = receivedCount_ == 0;
      // Saturates, so that after subtracting the heading the count never exceeds kCountLimit.
      if (receivedCount_ < kCountLimit + kEntryHeadingBytes) ++receivedCount_;
      return Step(begins ? ByteRole::kBegins : ByteRole::kContinues, Frame::kBookEntry);
    }
    case Awaiting::kExtConnect:
      // Every byte answers while the command lasts, as the window reads it.
      return Ends(byte == kExtConnected ? Frame::kExtConnected : Frame::kExtNotConnected);
    case Awaiting::kExtStatus:
    case Awaiting::kExtCheck: {
      // Only digits answer; any other byte is stray and leaves the context in place.
      if (byte < '0' || byte > '9') return Stray();
      const int number = byte - '0';
      if (awaiting_ == Awaiting::kExtStatus) {
        return Ends(number == 0 ? Frame::kExtReady : Frame::kExtBusy);
      }
      // The digit itself is the error number: '4' gives "Start Check Fehler 4".
      return number == 0 ? Ends(Frame::kExtCheckOk) : Ends(Frame::kExtCheckError, number);
    }
    case Awaiting::kExtResults:
      // Exactly kResultCount bytes form the result whatever their values; the byte after them is
      // print output again.
      if (++receivedCount_ == kResultCount) {
        awaiting_ = Awaiting::kNothing;
        return Ends(Frame::kExtResults, kResultCount);
      }
      return Step(receivedCount_ == 1 ? ByteRole::kBegins : ByteRole::kContinues,
                  Frame::kExtResults);
  }
  return Stray();
}

}  // namespace vu1
