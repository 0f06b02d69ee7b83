// Fuzz target: the readers of files that come from outside. The tool reads the location text file
// the operator opens (LoadLocationTexts) and, for the overview, every entry and result file it
// finds in the data folder, where anybody may have put or changed one (the port memory file is
// written, never read). The simulated unit reads a location text file and a test book file given
// on its command line.
//
//   byte 0   reader: 0 the tool's location text file, 1 the simulated unit's location text
//            file, 2 the simulated unit's test book file, 3 an entry file of the overview,
//            4 a result file of the overview (byte % 5)
//   then     the file's content

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_tool.h"
#include "report/result_reader.h"
#include "sim/sim_location_texts.h"
#include "sim/sim_testbook.h"
#include "texts/location_files.h"
#include "texts/location_table.h"

namespace vu1::fuzz {
namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "file reader fuzzer: %s\n", what);
  std::abort();
}

void ToolLocationFile(FuzzTool& h, std::string_view content) {
  Tool& t = h.tool;
  LoadLocationTexts(t, content);
  const Grid& grid = t.form1.MSFlexGrid1;
  if (grid.rows != kAddressCount + 1 || grid.cols != 2) Fail("location table changed its shape");
  // Every text goes out again as a field of at least 30 characters.
  for (int address = 1; address <= kAddressCount; address += 97) {
    if (LocationField(t, address).size() < size_t(kLocationFieldChars)) Fail("short field");
  }
}

void SimLocationFile(std::string_view content) {
  const std::vector<std::string> texts = sim::locationTextsFromFile(content);
  if (texts.size() != sim::kSimAddresses) Fail("not one text per address");
  for (const std::string& text : texts) {
    if (text.size() > sim::kSimRecordChars) Fail("text longer than a record");
  }
}

void SimTestBookFile(std::string_view content) {
  sim::TestBook book;
  std::string error;
  if (!sim::parseTestBook(content, &book, &error)) {
    if (error.empty()) Fail("refused without a reason");
    return;
  }
  for (const std::string& entry : book) {
    // The end marker must not occur inside an entry, or the tool would see the entry end early.
    if (entry.find('\xFF') != std::string::npos) Fail("end marker inside an entry");
    (void)sim::describeTestBookEntry(entry);
  }
}

// What the overview takes from a file must stay inside its tables, and a refusal says why.
void CheckResults(const std::optional<TestResults>& results, const std::string& why) {
  if (!results) {
    if (why.empty()) Fail("refused without a reason");
    return;
  }
  for (const AddressResult& r : results->byAddress) {
    if (r.code < -1 || r.code > 255) Fail("fault code outside a byte");
    if (r.code >= 0 && r.text != FaultTextTable()[size_t(r.code)]) Fail("text and code differ");
  }
}

void OverviewEntryFile(std::string_view content) {
  std::string why;
  CheckResults(ParseEntryFile(content, &why), why);
}

void OverviewResultFile(std::string_view content) {
  std::string why;
  CheckResults(ParseResultFile(content, DateTime{}, &why), why);
}

}  // namespace
}  // namespace vu1::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vu1::fuzz::FuzzTool;
  static FuzzTool* const harness = new FuzzTool();  // one tool for the process, never freed
  if (size < 1) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0:
      harness->reset();
      vu1::fuzz::ToolLocationFile(*harness, content);
      break;
    case 1:
      vu1::fuzz::SimLocationFile(content);
      break;
    case 2:
      vu1::fuzz::SimTestBookFile(content);
      break;
    case 3:
      vu1::fuzz::OverviewEntryFile(content);
      break;
    default:
      vu1::fuzz::OverviewResultFile(content);
      break;
  }
  return 0;
}
