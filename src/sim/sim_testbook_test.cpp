/*
 * Tests the test book: its default entries and fault codes, parsing its text format from fields or
 * raw bytes, refusing bad text with the line and reason, and the unit's answers to the request and
 * selection exchanges. Table-driven cases are traced by name; the unit is driven through receive,
 * lineQuiet and takeOutput, and its last log line is matched by substring.
 */
#include "sim/sim_testbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_unit.h"

namespace vu1::sim {
namespace {

using namespace std::string_literals;

// Kept as opaque bytes: the default book's first entry and both parsed example entries must equal
// it byte for byte.
const std::string kExample = "\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00"s;

TEST(SimTestBook, DefaultBookHoldsTheExampleAndA999AddressTest) {
  const TestBook book = defaultTestBook();
  ASSERT_EQ(book.size(), 2u);
  EXPECT_EQ(book[0], kExample);
  const std::string& large = book[1];
  ASSERT_EQ(large.size(), 12u + 999u);
  EXPECT_EQ(large.substr(0, 12), "\x06\x1E\x0E\x01\x07\xDD\x00\x01\x03\xE7\x02\x07"s);
  std::vector<std::pair<int, int>> faults;
  for (int address = 1; address <= 999; ++address) {
    // Twelve header bytes come first, so address 1 is at index 12 and address 999 at index 1010,
    // the last byte.
    const int code = static_cast<unsigned char>(large[size_t(11 + address)]);
    if (code != 0) faults.emplace_back(address, code);
  }
  EXPECT_EQ(faults, defaultBookFaults());
  EXPECT_EQ(faults.size(), 6u);
  EXPECT_EQ(describeTestBookEntry(book[0]),
            "duration test 03.12.2012 14:05, addresses 1 to 3, version 2.7, 1 fault");
}

TEST(SimTestBook, BookTextInFieldsAndInBytes) {
  const std::string text =
      "# the example, twice\r\n"
      "entry type=duration date=03.12.2012 time=14:05 first=1 last=3 version=2.7 codes=0,1,0\n"
      "\n"
      "  bytes 142, 5, 3, 12, 7, 220, 0, 1, 0, 3, 2, 7, 0, 1, 0\n"
      "entry type=function date=1.2.12 time=9:00 first=5 last=4 version=10.0\n"
      "entry type=function date=01.01.2013 time=00:00 first=1 last=999 version=1.0 "
      "codes=998*0,7\n";
  TestBook book;
  std::string error;
  ASSERT_TRUE(parseTestBook(text, &book, &error)) << error;
  // The comment line, the blank line, the CRLF ending and the leading blanks add no entries, so
  // the example appears once from fields and once from bytes.
  ASSERT_EQ(book.size(), 4u);
  EXPECT_EQ(book[0], kExample);
  EXPECT_EQ(book[1], kExample);
  // last=4 is below first=5, so there are no codes and the entry is only its 12 header bytes; the
  // short date 1.2.12 is accepted.
  EXPECT_EQ(book[2], "\x09\x00\x01\x02\x00\x0C\x00\x05\x00\x04\x0A\x00"s);
  // 998*0,7 expands to 999 codes, one per address, so the entry is 12 + 999 = 1011 bytes and ends
  // in 7.
  EXPECT_EQ(book[3].size(), 1011u);
  EXPECT_EQ(book[3].back(), '\x07');
}

TEST(SimTestBook, TextThatIsNoBookIsRefusedWithItsLine) {
  const std::string good = "entry type=function date=03.12.2012 time=14:05 first=1 last=1 ";
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"unknown_line", "print 1,2\n", "line 1: a line is 'bytes ...' or 'entry ...'"},
      {"byte_255", "# x\nbytes 1,255\n", "line 2: '255' is no value from 0 to 254"},
      {"bad_type", good + "version=1.0 codes=0 type=other\n", "'type=other' is not understood"},
      {"missing_version", good + "codes=0\n", "needs type, date, time, first, last and version"},
      {"codes_not_one_per_address", good + "version=1.0 codes=0,0\n",
       "addresses 1 to 1 need 1 codes, 2 given"},
      {"hour_beyond_the_type_bit",
       "entry type=function date=3.12.2012 time=128:05 first=1 "
       "last=0 version=1.0\n",
       "'time=128:05' is not understood"},
      // Year 2047 is 7 and 255: the tool would take the second byte for the end.
      {"year_with_byte_255",
       "entry type=function date=3.12.2047 time=1:05 first=1 last=0 "
       "version=1.0\n",
       "byte 5 of the entry would be 255"},
      {"address_255", good.substr(0, good.find("last=")) + "last=255 version=1.0 codes=255*0\n",
       "byte 9 of the entry would be 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed parse must leave a book that already holds an entry unchanged.
    TestBook book = {"kept"};
    std::string error;
    EXPECT_FALSE(parseTestBook(c.text, &book, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(book, TestBook{"kept"});
  }
  TestBook book;
  std::string error;
  EXPECT_FALSE(loadTestBookFile("/nonexistent/buch.txt", &book, &error));
  EXPECT_EQ(error, "cannot open /nonexistent/buch.txt");
}

TEST(SimTestBook, UnitAnswersTheRequestAndTheSelection) {
  // A request is answered 00, the offered entry number, CR; the number comes from testBookOffer
  // when it is set, even beyond the book's size, and otherwise is the book's size, so an empty
  // book offers 0.
  const struct {
    const char* name;
    SimOptions options;
    std::vector<std::string> chunks;  // what the tool writes
    std::string output;
    std::string log;
  } cases[] = {
      {"request_offers_the_newest",
       {},
       {"\x12"},
       "\x00\x02\r"s,
       "received 12: test book request, answered 00 02 0D (entry 2 of 2 offered)"},
      {"offer_chosen", {.testBookOffer = 1}, {"\x12"}, "\x00\x01\r"s, "entry 1 of 2 offered"},
      {"offer_with_a_13", {.testBookOffer = 13}, {"\x12"}, "\x00\x0D\r"s, "entry 13 of 2"},
      {"empty_book", {.testBook = {}}, {"\x12"}, "\x00\x00\r"s, "entry 0 of 0 offered"},
      {"selection_in_pieces",
       {},
       {"\x13", "\x00"s, "\x01"},
       kExample + "\xFF",
       "received 13 00 01: test book entry 1 selected, answered 8E 05"},
      {"no_such_entry",
       {},
       {"\x13\x00\x03"s},
       "",
       "test book entry 3 selected, no such entry (the book holds 2), not answered"},
      {"silent",
       {.silent = true},
       {"\x12\x13\x00\x01"s},
       "",
       "test book entry 1 selected, not answered (silent)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    SimUnit unit(c.options, [&](std::string_view line) { log.emplace_back(line); });
    // selection_in_pieces splits 13 00 01 into three chunks; the answer is the whole entry
    // followed by FF, a byte that no entry may hold.
    for (const std::string& chunk : c.chunks) unit.receive(chunk);
    EXPECT_EQ(unit.takeOutput(), c.output);
    // Only the last log line is checked, since the silent case logs the request before the
    // selection.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(c.log), std::string::npos) << log.back();
  }
}

TEST(SimTestBook, ASelectionCutShortGivesWayToTheNextCommand) {
  std::vector<std::string> log;
  SimUnit unit({}, [&](std::string_view line) { log.emplace_back(line); });
  // 13 00 is an open selection; the quiet spell drops it, so the 12 that follows is read as a
  // fresh request.
  unit.receive("\x13\x00"s);
  unit.lineQuiet();
  unit.receive("\x12");
  EXPECT_EQ(unit.takeOutput(), "\x00\x02\r"s);
  EXPECT_NE(log.front().find("incomplete frame dropped: 13"), std::string::npos) << log.front();
}

}  // namespace
}  // namespace vu1::sim
