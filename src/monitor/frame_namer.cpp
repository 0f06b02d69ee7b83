#include "monitor/frame_namer.h"

#include <string_view>

#include "app/wire.h"

namespace vu1 {

namespace {

// Counters of what the unit sends stop here, so that an endless stream cannot overflow them.
constexpr int kCountLimit = 0xFFFF;

FrameName Named(Frame frame, int number = 0) {
  return {frame, static_cast<uint16_t>(number < 0             ? 0
                                       : number > kCountLimit ? kCountLimit
                                                              : number)};
}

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
  for (std::string_view command : {kExtConnect, kExtGetStatus, kExtGetResult, kExtStartCheck}) {
    if (command.front() == c) return true;
  }
  return false;
}

// An address as the windows show it, in three digits: "007".
std::string Address(uint16_t address) {
  std::string digits = std::to_string(address);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

}  // namespace

std::string FrameText(FrameName name) {
  switch (name.frame) {
    case Frame::kNone:
      return {};
    case Frame::kConnectRequest:
      return "Verbindungsanfrage";
    case Frame::kUnconnect:
      return "Unconnect";
    case Frame::kLightOn:
      return "Licht Ein";
    case Frame::kLightOff:
      return "Licht Aus";
    case Frame::kFactorySettings:
      return "Werkseinstellungen";
    case Frame::kClock:
      return "Uhrzeit / Datum setzen";
    case Frame::kSearchProbe:
      return "Portsuche";
    case Frame::kTextsRequest:
      return "Ortstexte Download";
    case Frame::kUploadStart:
      return "Ortstexte Upload";
    case Frame::kUploadRecord:
    case Frame::kTextsRecord:
      return "Ortstext " + Address(name.number);
    case Frame::kUploadEnd:
      return "Ortstexte Upload Ende";
    case Frame::kBookRequest:
      return "Pr\374fbuch Download";
    case Frame::kBookSelect:
      return "Pr\374fbuch Eintrag " + std::to_string(name.number) + " anfordern";
    case Frame::kExtConnect:
      return "ext. PC Connect";
    case Frame::kExtGetStatus:
      return "ext. PC Get Status";
    case Frame::kExtGetResult:
      return "ext. PC Get Result";
    case Frame::kExtStartCheck:
      return "ext. PC Start Check";
    case Frame::kProbeAnswer:
      return "COM Port gefunden";
    case Frame::kConnected:
      return "VU1 verbunden";
    case Frame::kTq2:
      return "TQ-2 erkannt";
    case Frame::kEndReached:
      return "Ende erreicht";
    case Frame::kTextsEnd:
      return "Ortstexte Download beendet";
    case Frame::kRecordTaken:
      return "Ortstext " + Address(name.number) + " \374bernommen";
    case Frame::kBookHeader:
      return "Pr\374fbuch Kopf: Eintrag " + std::to_string(name.number);
    case Frame::kBookEntry:
      return "Pr\374fbuch Eintrag: " + std::to_string(name.number) + " Adressen";
    case Frame::kExtConnected:
      return "ext. PC verbunden";
    case Frame::kExtNotConnected:
      return "ext. PC nicht verbunden";
    case Frame::kExtReady:
      return "ext. PC bereit";
    case Frame::kExtBusy:
      return "ext. PC besch\344ftigt";
    case Frame::kExtCheckOk:
      return "Start Check ok";
    case Frame::kExtCheckError:
      return "Start Check Fehler " + std::to_string(name.number);
    case Frame::kExtResults:
      return "Ergebnis: " + std::to_string(name.number) + " Adressen";
  }
  return {};
}

FrameName FrameNamer::next(Direction dir, char byte) {
  return dir == Direction::kSent ? sent(byte) : received(byte);
}

FrameName FrameNamer::sent(char byte) {
  const Sending was = sending_;
  sending_ = Sending::kNothing;
  switch (was) {
    case Sending::kNothing:
      break;
    case Sending::kFrameCommand:
      if (byte == kCmdClock) {
        sending_ = Sending::kClockData;
        sentCount_ = 0;
        return {};
      }
      if (FramedCommand(byte) != Frame::kNone) {
        sending_ = Sending::kFrameEnd;
        pending_ = byte;
        return {};
      }
      break;
    case Sending::kFrameEnd:
      if (byte == kFrameEnd) {
        if (pending_ == kCmdConnect) awaiting_ = Awaiting::kConnectAnswer;
        return Named(FramedCommand(pending_));
      }
      break;
    case Sending::kClockData:
      sending_ = ++sentCount_ < kClockDataBytes ? Sending::kClockData : Sending::kClockClose;
      return {};
    case Sending::kClockClose:
      if (byte == kCmdClock) {
        sending_ = Sending::kClockEnd;
        return {};
      }
      break;
    case Sending::kClockEnd:
      if (byte == kFrameEnd) return Named(Frame::kClock);
      break;
    case Sending::kExtSecond: {
      const char pair[] = {pending_, byte};
      const std::string_view command(pair, 2);
      if (command == kExtConnect) {
        awaiting_ = Awaiting::kExtConnect;
        return Named(Frame::kExtConnect);
      }
      if (command == kExtGetStatus) {
        awaiting_ = Awaiting::kExtStatus;
        return Named(Frame::kExtGetStatus);
      }
      if (command == kExtStartCheck) {
        awaiting_ = Awaiting::kExtCheck;
        return Named(Frame::kExtStartCheck);
      }
      if (command == kExtGetResult) {
        awaiting_ = Awaiting::kExtResults;
        receivedCount_ = 0;
        return Named(Frame::kExtGetResult);
      }
      break;
    }
    case Sending::kUploadRecord:
      if (sentCount_ < kLocationFieldChars) {
        ++sentCount_;
        sending_ = Sending::kUploadRecord;
        return {};
      }
      if (byte != kUploadRecordEnd) break;
      awaiting_ = Awaiting::kRecordTaken;
      if (uploadAddress_ == kAddressCount) sending_ = Sending::kUploadEnd;
      return Named(Frame::kUploadRecord, uploadAddress_);
    case Sending::kUploadEnd:
      if (byte == kUploadEnd) return Named(Frame::kUploadEnd);
      break;
    case Sending::kBookSelectZero:
      if (byte == '\0') {
        sending_ = Sending::kBookSelector;
        return {};
      }
      break;
    case Sending::kBookSelector:
      awaiting_ = Awaiting::kBookEntry;
      receivedCount_ = 0;
      return Named(Frame::kBookSelect, static_cast<unsigned char>(byte));
  }
  // The byte begins something new, or it broke what was going out and may begin something new.
  return sentFresh(byte);
}

FrameName FrameNamer::sentFresh(char byte) {
  switch (byte) {
    case kFrameStart:
      sending_ = Sending::kFrameCommand;
      return {};
    case kSearchProbe:
      awaiting_ = Awaiting::kProbeAnswer;
      return Named(Frame::kSearchProbe);
    case kTextsRequest:
      awaiting_ = Awaiting::kTexts;
      textsAddress_ = 1;
      return Named(Frame::kTextsRequest);
    case kUploadStart:
      // The first record follows at once; every later one answers the unit's code 8.
      sending_ = Sending::kUploadRecord;
      sentCount_ = 0;
      uploadAddress_ = 1;
      return Named(Frame::kUploadStart);
    case kBookRequest:
      awaiting_ = Awaiting::kBookHeader;
      receivedCount_ = 0;
      headerValue_ = 0;
      return Named(Frame::kBookRequest);
    case kBookSelect:
      sending_ = Sending::kBookSelectZero;
      return {};
    default:
      if (IsExtFirst(byte)) {
        sending_ = Sending::kExtSecond;
        pending_ = byte;
      }
      return {};
  }
}

FrameName FrameNamer::received(char byte) {
  const Awaiting was = awaiting_;
  awaiting_ = Awaiting::kNothing;  // unless the byte fits what was awaited
  switch (was) {
    case Awaiting::kNothing:
      return {};
    case Awaiting::kProbeAnswer:
      return byte == kUnitProbeAnswer ? Named(Frame::kProbeAnswer) : FrameName{};
    case Awaiting::kConnectAnswer:
      awaiting_ = Awaiting::kConnectAnswer;
      if (byte == kUnitConnected) return Named(Frame::kConnected);
      if (byte == kUnitTq2) return Named(Frame::kTq2);
      // Ignored while the connect request waits; anything else ends it (printer data).
      if (byte != kUnitEndReached && byte != kUnitIgnored && byte != kUnitIgnoredToo) {
        awaiting_ = Awaiting::kNothing;
      }
      return {};
    case Awaiting::kTexts:
      awaiting_ = Awaiting::kTexts;
      if (byte == kUnitRecordFollows) {
        awaiting_ = Awaiting::kTextsRecord;
        receivedCount_ = 0;
        return {};
      }
      if (byte == kUnitTextsEnd) return Named(Frame::kTextsEnd);
      if (byte == kUnitEndReached) return Named(Frame::kEndReached);
      awaiting_ = Awaiting::kNothing;
      return {};
    case Awaiting::kTextsRecord:
      if (byte == kRecordEnd) {
        awaiting_ = Awaiting::kTexts;
        const int address = textsAddress_;
        if (textsAddress_ <= kAddressCount) ++textsAddress_;
        // A record beyond the last address has no row and no address to name.
        return address <= kAddressCount ? Named(Frame::kTextsRecord, address) : FrameName{};
      }
      if (++receivedCount_ < kMaxRecordChars) awaiting_ = Awaiting::kTextsRecord;
      return {};
    case Awaiting::kRecordTaken: {
      if (byte != kUnitRecordTaken) return {};
      const int taken = uploadAddress_;
      if (taken < kAddressCount) {
        sending_ = Sending::kUploadRecord;  // the next record answers this code 8
        sentCount_ = 0;
        uploadAddress_ = taken + 1;
      }
      return Named(Frame::kRecordTaken, taken);
    }
    case Awaiting::kBookHeader:
      if (byte == kBookHeaderEnd && receivedCount_ >= kBookHeaderValueBytes) {
        return Named(Frame::kBookHeader, headerValue_);
      }
      if (receivedCount_ < kBookHeaderValueBytes) {
        headerValue_ = headerValue_ * 256 + static_cast<unsigned char>(byte);
      }
      if (++receivedCount_ < kBookHeaderPieces) awaiting_ = Awaiting::kBookHeader;
      return {};
    case Awaiting::kBookEntry:
      if (byte == kBookEntryEnd) {
        if (receivedCount_ < kEntryHeadingBytes) return {};
        return Named(Frame::kBookEntry, receivedCount_ - kEntryHeadingBytes);
      }
      awaiting_ = Awaiting::kBookEntry;
      if (receivedCount_ < kCountLimit + kEntryHeadingBytes) ++receivedCount_;
      return {};
    case Awaiting::kExtConnect:
      // Every byte answers while the command lasts, as the window reads it.
      awaiting_ = Awaiting::kExtConnect;
      return Named(byte == kExtConnected ? Frame::kExtConnected : Frame::kExtNotConnected);
    case Awaiting::kExtStatus:
    case Awaiting::kExtCheck: {
      awaiting_ = was;
      if (byte < '0' || byte > '9') return {};
      const int number = byte - '0';
      if (was == Awaiting::kExtStatus)
        return Named(number == 0 ? Frame::kExtReady : Frame::kExtBusy);
      return number == 0 ? Named(Frame::kExtCheckOk) : Named(Frame::kExtCheckError, number);
    }
    case Awaiting::kExtResults:
      if (++receivedCount_ == kResultCount) return Named(Frame::kExtResults, kResultCount);
      awaiting_ = Awaiting::kExtResults;
      return {};
  }
  return {};
}

}  // namespace vu1
