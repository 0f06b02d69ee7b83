#pragma once

#include <string_view>

namespace vu1 {

// The characters of the serial protocol with the unit, one byte each (Windows-1252). The
// features that send and collect them and the traffic monitor that names them all take them from
// here, so that the monitor reads the line exactly as the tool speaks it.

// Framed commands: kFrameStart, the command character, kFrameEnd. The clock command carries
// kClockDataBytes data bytes between two kCmdClock characters.
inline constexpr char kFrameStart = '\x03';
inline constexpr char kFrameEnd = '\x04';
inline constexpr char kCmdConnect = '@';
inline constexpr char kCmdUnconnect = '&';
inline constexpr char kCmdLightOn = '!';
inline constexpr char kCmdLightOff = '\xA7';  // the paragraph sign
inline constexpr char kCmdFactorySettings = '$';
inline constexpr char kCmdClock = '%';
inline constexpr int kClockDataBytes = 7;  // hour, minute, second, day, month, year, weekday

// Single characters the tool sends.
inline constexpr char kSearchProbe = '\x06';      // port search (and Command1)
inline constexpr char kTextsRequest = '\x07';     // location text download
inline constexpr char kUploadStart = '\x01';      // location text upload, before the first record
inline constexpr char kUploadRecordEnd = '\x02';  // after the 30 characters of each record
inline constexpr char kUploadEnd = '\x05';        // right after the record of the last address
inline constexpr char kBookRequest = '\x12';      // test book download
inline constexpr char kBookSelect = '\x13';       // then 0 and the entry selector

// The unit's control characters in the general receive modes.
inline constexpr char kUnitTq2 = '\x01';          // a TQ-2 has answered
inline constexpr char kUnitBlankStatus = '\x02';  // empties the status line
inline constexpr char kUnitEndReached = '\x03';
inline constexpr char kUnitRecordFollows = '\x05';  // a location text record follows
inline constexpr char kUnitTextsEnd = '\x06';       // end of the location texts
inline constexpr char kUnitProbeAnswer = '\x07';    // answer to the search probe
inline constexpr char kUnitRecordTaken = '\x08';    // an uploaded record was taken over
inline constexpr char kUnitConnected = '\x09';      // the VU1 (a TQ-1) is connected
inline constexpr char kUnitIgnored = 'c';           // code 99
inline constexpr char kUnitIgnoredToo = '\xA5';     // code 165

// Location texts: a record the unit sends ends with kRecordEnd; kMaxRecordChars characters
// without it are no record. Every address has a field of kLocationFieldChars characters.
inline constexpr int kAddressCount = 999;
inline constexpr int kLocationFieldChars = 30;
inline constexpr char kRecordEnd = '\r';
inline constexpr int kMaxRecordChars = 33;

// The test book: the unit's reply to kBookRequest is the entry selector in kBookHeaderValueBytes
// bytes (high byte first) and kBookHeaderEnd, within kBookHeaderPieces characters; the entry
// itself is kEntryHeadingBytes bytes of heading, one fault code per address and kBookEntryEnd.
inline constexpr char kBookHeaderEnd = '\r';
inline constexpr int kBookHeaderValueBytes = 2;
inline constexpr int kBookHeaderPieces = 4;
inline constexpr int kEntryHeadingBytes = 12;
inline constexpr char kBookEntryEnd = '\xFF';

// What the unit prints ends each line with kPrintLineEnd.
inline constexpr char kPrintLineEnd = '\r';

// The external PC window's commands, two characters each, and the answers it knows.
inline constexpr std::string_view kExtConnect = "CE";
inline constexpr std::string_view kExtGetStatus = "GS";
inline constexpr std::string_view kExtGetResult = "GR";
inline constexpr std::string_view kExtStartCheck = "SC";
inline constexpr char kExtConnected = 'u';  // the answer to kExtConnect of a connected unit
inline constexpr int kResultCount = 999;    // one result code per address 1 to 999

}  // namespace vu1
