// Fuzz target: the readers of files that come from outside. The tool itself reads only the
// location text file the operator opens (LoadLocationTexts; the port memory file is written,
// never read, and the capture and result files it reads back are its own). The simulated unit
// reads a location text file and a test book file given on its command line.
//
//   byte 0   reader: 0 the tool's location text file, 1 the simulated unit's location text
//            file, 2 the simulated unit's test book file (byte % 3)
//   then     the file's content

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_tool.h"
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

}  // namespace
}  // namespace vu1::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vu1::fuzz::FuzzTool;
  static FuzzTool* const harness = new FuzzTool();  // one tool for the process, never freed
  if (size < 1) return 0;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      harness->reset();
      vu1::fuzz::ToolLocationFile(*harness, content);
      break;
    case 1:
      vu1::fuzz::SimLocationFile(content);
      break;
    default:
      vu1::fuzz::SimTestBookFile(content);
      break;
  }
  return 0;
}
