#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vu1::sim {

// The unit's test book: the log of its automatic tests, one entry per test. Each entry is kept as
// the bytes the unit sends for it, without the end marker (a byte of 255) that follows it on the
// line:
//   0      hour, plus 128 for a duration test (below 128: a function test)
//   1..3   minute, day, month
//   4, 5   year, high byte first         6, 7   first address      8, 9   last address
//   10, 11 version, first and second number
//   12..   one fault code per address, first to last
// A byte of 255 inside an entry would end it early on the line, so no entry holds one.
//
// The exchange: the tool writes 18; the unit answers the number of the entry it offers in two
// bytes, high byte first, and a carriage return. The tool writes 19 and the number back, again
// in two bytes; the unit answers that entry and the end marker.
using TestBook = std::vector<std::string>;

// An entry in readable fields.
struct TestBookFields {
  bool durationTest = false;  // a duration test ("Betriebsdauertest"), else a function test
  int day = 1, month = 1, year = 2000;
  int hour = 0, minute = 0;
  int first = 1, last = 0;  // address range
  int versionHigh = 0, versionLow = 0;
  std::vector<int> codes;  // one fault code per address, first to last
};

// The bytes of an entry; false with *error set (a readable reason) when a field does not fit its
// bytes, the number of codes is not one per address, or a byte would be 255.
bool encodeTestBookEntry(const TestBookFields& fields, std::string* entry, std::string* error);

// The book a unit holds unless told otherwise, oldest first: (1) the example entry, a duration
// test on 03.12.2012 at 14:05 over the addresses 1 to 3 with a lamp fault at address 2, version
// 2.7; (2) a function test on 14.01.2013 at 06:30 over the addresses 1 to 999 with the faults
// of defaultBookFaults().
TestBook defaultTestBook();

// The faulty addresses of the second default entry and their codes, in address order.
std::vector<std::pair<int, int>> defaultBookFaults();

// The most a book holds: the tool asks for an entry by a two-byte number, and no unit keeps more
// than a few megabytes of tests.
inline constexpr std::size_t kMaxTestBookEntries = 65535;
inline constexpr std::size_t kMaxTestBookBytes = std::size_t(64) << 20;
// A test book file larger than this is refused unread (a full entry of 999 addresses written as
// bytes is about 4 KB).
inline constexpr std::size_t kMaxTestBookFileBytes = std::size_t(16) << 20;

// Reads a test book from text, one entry a line, oldest first; blank lines and lines starting
// with '#' are skipped. An entry is given either as its bytes or in fields:
//   bytes 142,5,3,12,7,220,0,1,0,3,2,7,0,1,0
//   entry type=duration date=03.12.2012 time=14:05 first=1 last=3 version=2.7 codes=0,1,0
// type is "duration" or "function"; in both lists "N*V" stands for N times the value V
// (codes=998*0,7). False with *error naming the line when the text is not a book or the book
// would exceed kMaxTestBookEntries or kMaxTestBookBytes.
bool parseTestBook(std::string_view text, TestBook* book, std::string* error);
// parseTestBook on the file at path; false with *error set when it cannot be read or parsed, or
// is larger than kMaxTestBookFileBytes.
bool loadTestBookFile(const std::string& path, TestBook* book, std::string* error);

// "duration test 03.12.2012 14:05, addresses 1 to 3, version 2.7, 1 fault" for the log.
std::string describeTestBookEntry(std::string_view entry);

// The exchange handlers of the test book (rows of sim_exchanges.cpp): the request 18 and the
// selection 19 hi lo. They read the book from the unit's options. Declared without including
// sim_unit.h, whose SimOptions (sim_options.h) hold a TestBook.
class SimUnit;
enum class FrameState;
FrameState onTestBookRequest(SimUnit& unit, std::string_view frame);
FrameState onTestBookSelection(SimUnit& unit, std::string_view frame);

}  // namespace vu1::sim
