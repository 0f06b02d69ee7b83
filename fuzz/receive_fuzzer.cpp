// Fuzz target: the receive path, with the tool's files in memory or, when the environment
// variable VU1_FUZZ_DATA_DIR names an empty folder, on the disk. The input chooses how the tool
// stands when data arrives (the receive mode, the view option, the external PC port, the serial
// port, an upload under way, whether the command that leads to the mode ran, and the count
// rxIndex left by earlier data), then hands the rest to ReceiveChunk in chunks with time passing
// between them:
//
//   byte 0      receive mode: kModes[byte % 12]
//   byte 1      bit 0 view "Fehler" (else "Standard"), bit 1 external PC port open, bit 2 serial
//               port open, bit 3 upload started, bit 4 the mode's own command ran first,
//               bits 5 to 7 the starting rxIndex: kRxIndexes[bits]
//   then        chunks: length n (0 to 255), a pause p, n bytes; after the chunk p * 20 ms pass
//               and the timers that fall due fire

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "events/dispatcher.h"
#include "extpc/ext_pc_commands.h"
#include "fuzz/fuzz_tool.h"
#include "link/commands.h"
#include "printer/printer_emulator.h"
#include "testbook/book_download.h"
#include "testbook/view_options.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::fuzz {
namespace {

constexpr int32_t kModes[] = {
    mode::kSearch,           mode::kLocationRecord, mode::kTestBookHeader, mode::kTestBookEntry,
    mode::kExtStartCheck,    mode::kExtStatus,      mode::kExtResult,      mode::kExtConnect,
    mode::kLocationDownload, mode::kConnect,        mode::kIdle,           mode::kPrinter,
};
// Counts an earlier printer line or transfer can leave in rxIndex.
constexpr int32_t kRxIndexes[] = {0, 1, 2, 998, 1102, 1103, 5000, INT32_MAX};
constexpr int kPauseStepMs = 20;
// The download file and a capture file can be open together; more would be a lost file number.
constexpr size_t kMaxOpenFiles = 2;

void Fail(const char* what) {
  std::fprintf(stderr, "receive fuzzer: %s\n", what);
  std::abort();
}

// The command the operator gives before data of this mode is expected.
void RunModeCommand(Tool& t, int32_t m) {
  switch (m) {
    case mode::kLocationRecord:
    case mode::kLocationDownload:
      cmdUploadOrtstexte_Click(t);
      return;
    case mode::kTestBookHeader:
    case mode::kTestBookEntry:
      cmdDownloadTestBook_Click(t);
      return;
    case mode::kExtStartCheck:
      btstartCheck_Click(t);
      return;
    case mode::kExtStatus:
      btGetStatus_Click(t);
      return;
    case mode::kExtResult:
      btGetResult_Click(t);
      return;
    case mode::kExtConnect:
      btConnect_Click(t);
      return;
    case mode::kConnect:
      cmdConnect_Click(t);
      return;
    case mode::kPrinter:
      cmdPortOpen_Click(t);
      return;
    default:
      return;
  }
}

void Start(FuzzTool& h, uint8_t modeByte, uint8_t flags) {
  Tool& t = h.tool;
  const int32_t m = kModes[modeByte % std::size(kModes)];
  if (flags & 0x01) {
    Option2_Click(t);
  } else {
    Option1_Click(t);
  }
  t.g.extPortOpen = (flags & 0x02) != 0;
  if (flags & 0x04) {
    (void)h.port.selectPort(1);
    (void)h.port.open();
  }
  if (flags & 0x08) UploadLocationTexts(t);
  if (flags & 0x10) RunModeCommand(t, m);
  t.g.receiveMode = m;
  t.g.rxIndex = kRxIndexes[flags >> 5];
}

// What must hold after every chunk, whatever arrived.
void CheckInvariants(const FuzzTool& h) {
  const Tool& t = h.tool;
  bool known = false;
  for (int32_t m : kModes) known = known || t.g.receiveMode == m;
  if (!known) Fail("receive mode outside the table");
  const Grid& grid = t.form1.MSFlexGrid1;
  if (grid.rows != kAddressCount + 1 || grid.cols != 2 ||
      grid.cells.size() != size_t(grid.rows) * size_t(grid.cols)) {
    Fail("location table changed its shape");
  }
  if (t.g.lineCharCount < 0 || t.g.lineCharCount > 40) Fail("line count out of range");
  if (t.g.downloadCharCount < 0 || t.g.downloadCharCount > 32) Fail("record count out of range");
  if (h.openFiles() > kMaxOpenFiles) Fail("more files open than the tool has");
}

}  // namespace
}  // namespace vu1::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vu1::fuzz::FuzzTool;
  // One tool for the process, never freed; VU1_FUZZ_DATA_DIR (an empty folder) puts its files on
  // the disk instead of in memory.
  static FuzzTool* const harness = [] {
    const char* dir = std::getenv("VU1_FUZZ_DATA_DIR");
    return new FuzzTool(dir && *dir ? std::filesystem::path(dir) : std::filesystem::path());
  }();
  FuzzTool& h = *harness;
  h.reset();
  if (size < 2) return 0;
  vu1::fuzz::Start(h, data[0], data[1]);
  size_t pos = 2;
  while (pos < size) {
    size_t n = data[pos++];
    const int64_t pause = pos < size ? data[pos++] : 0;
    if (n > size - pos) n = size - pos;
    vu1::ReceiveChunk(h.tool, std::string_view(reinterpret_cast<const char*>(data + pos), n));
    pos += n;
    h.advance(pause * vu1::fuzz::kPauseStepMs);
    vu1::fuzz::CheckInvariants(h);
  }
  return 0;
}
