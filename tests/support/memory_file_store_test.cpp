// The in-memory file store the fuzz targets run the tool on: it must behave as the disk store
// does, or a fuzz run would explore paths the program never takes.

#include "support/memory_file_store.h"

#include <gtest/gtest.h>

#include "app/tool.h"
#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "support/advance_time.h"
#include "support/fakes.h"

namespace vu1::test {
namespace {

TEST(MemoryFileStoreTest, LinesEndWithCrLfAndReadBackWhole) {
  MemoryFileStore files;
  const int16_t no = files.freeFile();
  ASSERT_EQ(no, 1);
  ASSERT_TRUE(files.create(no, "C:\\VU1_Orte.txt").ok());
  EXPECT_EQ(files.freeFile(), 2);
  EXPECT_EQ(files.create(no, "C:\\other.txt").kind(), Status::Kind::kBusy);
  ASSERT_TRUE(files.writeLine(no, " Halle \xE4").ok());
  ASSERT_TRUE(files.writeLine(no, "").ok());
  files.close(no);
  EXPECT_EQ(files.writeLine(no, "x").kind(), Status::Kind::kNotOpen);
  // The drive letter in any case and either slash name the same file of the data folder.
  EXPECT_EQ(files.read("c:/VU1_Orte.txt"), " Halle \xE4\r\n\r\n");
  std::string content;
  ASSERT_TRUE(files.openRead(3, "C:\\VU1_Orte.txt").ok());
  ASSERT_TRUE(files.readAll(3, content).ok());
  EXPECT_EQ(content, " Halle \xE4\r\n\r\n");
  EXPECT_EQ(files.writeLine(3, "x").kind(), Status::Kind::kInvalid);  // open for reading
  ASSERT_TRUE(files.create(4, "C:\\VU1_Orte.txt").ok());              // created afresh
  EXPECT_EQ(files.read("C:\\VU1_Orte.txt"), "");
  EXPECT_EQ(files.openCount(), 2u);
  files.clear();
  EXPECT_EQ(files.openCount(), 0u);
  EXPECT_EQ(files.read("C:\\VU1_Orte.txt"), "");
}

TEST(MemoryFileStoreTest, RefusesWhatTheDiskStoreRefuses) {
  MemoryFileStore files;
  EXPECT_EQ(files.openRead(1, "C:\\missing.txt").kind(), Status::Kind::kNotFound);
  EXPECT_EQ(files.create(0, "C:\\a.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.create(512, "C:\\a.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.create(1, "C:\\..\\a.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.create(1, "c:/x/../../a.txt").kind(), Status::Kind::kInvalid);
  EXPECT_EQ(files.create(1, "/home/op/a.txt").kind(), Status::Kind::kInvalid);  // no tool name
  // The operator's own path is a file of its own, even where it looks like a tool name.
  const OperatorPath chosen = OperatorPath::FromUtf8("/home/op/\xD0\x9E\xD1\x80\xD1\x82.txt");
  EXPECT_EQ(files.openRead(1, chosen).kind(), Status::Kind::kNotFound);
  ASSERT_TRUE(files.saveReplacing(chosen, "A\r\n").ok());
  EXPECT_TRUE(files.exists(chosen));
  EXPECT_EQ(files.read(chosen), "A\r\n");
  ASSERT_TRUE(files.saveReplacing(OperatorPath::FromUtf8("C:\\VU1_Orte.txt"), "B").ok());
  EXPECT_EQ(files.read("C:\\VU1_Orte.txt"), "");
}

// The tool on the memory store: a printer job is captured and shown as on disk.
TEST(MemoryFileStoreTest, CarriesAPrintJobOfTheTool) {
  FakeSerialPort port;
  MemoryFileStore files;
  FakeClock clock;
  FakeOperator op;
  RecordingLog log;
  Tool tool(port, files, clock, op, log);
  Form_Load(tool);
  tool.timers.setEnabled(TimerId::Timer6, false);
  ReceiveChunk(tool, "Zeile 1\rZeile 2\r");
  AdvanceTime(tool, clock, 2000);
  EXPECT_EQ(tool.form1.rtfDrucker, "Zeile 1\r\nZeile 2\r\n");
  ASSERT_EQ(files.files().size(), 1u);
  EXPECT_EQ(files.files().begin()->first, "C:\\VU1_Emulator_2026.12.12_10.00.00.txt");
  EXPECT_EQ(files.openCount(), 0u);
}

}  // namespace
}  // namespace vu1::test
