#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/wire.h"
#include "platform/clock.h"

namespace vu1 {

// The layout of a test-book entry as the unit sends it and of the entry file the tool writes.
// Texts are Windows-1252. An umlaut followed by a letter is written as the octal escape of its
// byte (\374 for u-umlaut): it ends after three digits, where a hex escape would swallow the "f"
// of "Pr\374fung".

// The fields of an entry's first twelve bytes.
struct EntryHeading {
  bool durationTest = false;  // byte 0 of 128 or more: a duration test, else a function test
  int hour = 0;
  int minute = 0;
  int day = 0;
  int month = 0;
  int year = 0;
  int first = 0;  // first address
  int last = 0;   // last address
  int versionHigh = 0;
  int versionLow = 0;
};

// Decodes bytes 0 to 11 of entry; entry must hold at least kEntryHeadingBytes bytes.
EntryHeading DecodeEntryHeading(std::string_view entry);

// "Betriebsdauertest" or "Autopr\374fung".
std::string EntryTypeText(const EntryHeading& h);

// n in decimal, with a "0" in front below 10 (minute, hour, day, month).
std::string TwoDigits(int n);
// n in decimal, with "00" in front below 10 and "0" below 100 (an address).
std::string ThreeDigits(int n);

// "C:\VU1_Buch_" + year.month.day + "_" + hour.minute + ".txt", e.g.
// C:\VU1_Buch_2012.12.03_14.05.txt. It holds digits and points only, whatever the bytes were.
std::string EntryFileName(const EntryHeading& h);
// The date and time of the test that an entry file's name (as EntryFileName makes it) holds,
// as the unit sent them, also where no calendar has them (month 13, hour 127); seconds 0.
// Nothing for any other name.
std::optional<DateTime> EntryFileDate(std::string_view name);

// Lines 1 to 5 of the entry file: name, type and version, date and time, "%", address range.
std::array<std::string, 5> EntryHeadingLines(const EntryHeading& h, std::string_view fileName);

// "% Adr. : 002  Pr\374fresultat :" + faultText; the text's own blanks stay as they are.
std::string AddressLine(int address, std::string_view faultText);

}  // namespace vu1
