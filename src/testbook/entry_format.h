#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/wire.h"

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

// day.month.year and hour:minute, as the entry file writes them: "03.12.2012", "14:05".
std::string EntryDateText(const EntryHeading& h);
std::string EntryTimeText(const EntryHeading& h);

// Why the entry's date and time cannot be those of a test (in English, for the log), or empty
// when they can: month 1 to 12, day 1 to the last of that month (29 February in a leap year),
// hour 0 to 23, minute 0 to 59. Every year the two bytes give is taken. An entry whose date is
// impossible is garbled, and its file would carry that date into its name and the overview.
std::string ImpossibleDateTime(const EntryHeading& h);

// True when every address the heading lists (first to last; none when first is above last) is
// a luminaire address, 1 to kAddressCount. The entry file, the overview, its CSV and vu1ctl's
// records all know only these.
bool ListsOnlyUnitAddresses(const EntryHeading& h);

// "C:\VU1_Buch_" + year.month.day + "_" + hour.minute + ".txt", e.g.
// C:\VU1_Buch_2012.12.03_14.05.txt. It holds digits and points only, whatever the bytes were.
std::string EntryFileName(const EntryHeading& h);

// Lines 1 to 5 of the entry file: name, type and version, date and time, "%", address range.
std::array<std::string, 5> EntryHeadingLines(const EntryHeading& h, std::string_view fileName);

// "% Adr. : 002  Pr\374fresultat :" + faultText; the text's own blanks stay as they are.
std::string AddressLine(int address, std::string_view faultText);

}  // namespace vu1
