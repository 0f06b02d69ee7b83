/*
 * Turns the frames the traffic monitor recognizes into the German display texts its windows show.
 * FrameText names a completed frame and folds in the number it carries, as a three-digit address,
 * an entry selector or a count. FrameKindText names a frame still under way. It drops the number
 * for the kinds that carry one and hands every other kind to FrameText with number 0. All texts
 * are Windows-1252 byte strings.
 */
#include "monitor/frame.h"

namespace vu1 {

namespace {

// An address as the windows show it, in three digits: "007".
std::string Address(uint16_t address) {
  // Pads with leading zeros only up to three characters: 7 gives "007" and 42 gives "042", while a
  // four-digit value such as 1000 stays "1000" and is never cut.
  std::string digits = std::to_string(address);
  return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

}  // namespace

// The number is read only by the kinds that frame.h marks as carrying one; every other kind
// ignores it, so {kLightOn, 5} and {kLightOn, 0} give the same text.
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
      return "Ortstext " + Address(name.number);
    case Frame::kTextsRecord:
      // Number 0 is what FrameNamer reports for a downloaded record past the last address, so such
      // a record gets a text without an address instead of "Ortstext 000".
      return name.number == 0 ? "Ortstext ohne Adresse" : "Ortstext " + Address(name.number);
    case Frame::kUploadEnd:
      return "Ortstexte Upload Ende";
    case Frame::kBookRequest:
      return "Pr\374fbuch Download";
    case Frame::kBookSelect:
      // Selectors and counts are printed in plain decimal without padding, unlike addresses:
      // selector 5 gives "... Eintrag 5 anfordern".
      return "Pr\374fbuch Eintrag " + std::to_string(name.number) + " anfordern";
    case Frame::kExtConnect:
      return "ext. PC Connect";
    case Frame::kExtGetStatus:
      return "ext. PC Get Status";
    case Frame::kExtGetResult:
      return "ext. PC Get Result";
    case Frame::kExtStartCheck:
      return "ext. PC Start Check";
    case Frame::kCommand:
      return "Befehl";
    case Frame::kExtCommand:
      return "ext. PC Befehl";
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
    case Frame::kPrintLine:
      return "Druckzeile";
  }
  // Every enumerator has its own case, so only a value outside the enum gets here, and it gets the
  // same empty text as kNone.
  return {};
}

std::string FrameKindText(Frame frame) {
  switch (frame) {
    case Frame::kUploadRecord:
    case Frame::kTextsRecord:
      return "Ortstext";
    case Frame::kBookSelect:
      return "Pr\374fbuch Eintrag anfordern";
    case Frame::kBookHeader:
      return "Pr\374fbuch Kopf";
    case Frame::kBookEntry:
      return "Pr\374fbuch Eintrag";
    case Frame::kExtResults:
      return "Ergebnis";
    default:
      // Passing number 0 keeps the kinds that carry no number identical to their FrameText name,
      // so the two functions differ only for the five kinds listed above.
      return FrameText({frame, 0});
  }
}

}  // namespace vu1
