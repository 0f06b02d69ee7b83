/*
 * Checks the printer emulator through the tool fixture. receive feeds bytes as the port would,
 * advance moves the fake clock so that the 2000 ms pause ends a job, and files reads back what
 * reached the temporary store. The cases cover CR written as CR LF, long jobs cut for the view,
 * lines split into kPrinterLineBytes pieces and every way a job ends with every kind of tail.
 * Further cases cover failing disks and that a chunk fed at once leaves the same state as its
 * bytes fed as single receive events. The last group saves the shown text through the fake
 * operator's dialog and message boxes.
 */
#include "printer/printer_emulator.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "support/fakes.h"
#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

class PrinterTest : public ToolFixture {
 protected:
  // Port search is skipped and the clock is set to a fixed second, so the first job's file name is
  // known in advance (2026.12.12_09.08.07).
  PrinterTest() {
    skipPortSearch();
    clock.setLocal(2026, 12, 12, 9, 8, 7);
  }
  // captureFileName carries a three-character drive prefix that substr(3) drops, leaving the name
  // under which the temporary store keeps the file.
  std::string captureText() const { return files.read(tool.g.captureFileName.substr(3)); }
};

TEST_F(PrinterTest, PrintJobIsWrittenLineByLineAndShownAfterTwoSeconds) {
  tool.form1.setRtfDrucker("old");
  // The chunk's three CRs write three lines before any time passes, so the file is open and filled
  // while the job still runs.
  receive("AB\rCD\rE\r");
  EXPECT_EQ(tool.g.captureFileName, "C:\\VU1_Emulator_2026.12.12_09.08.07.txt");
  EXPECT_TRUE(tool.g.captureOpen);
  EXPECT_EQ(captureText(), "AB\r\nCD\r\nE\r\n");  // on disk once the chunk is handled
  // 1999 ms after the last byte, rtfDrucker still holds its old text; the next millisecond ends
  // the job, closes its file and stops TimeOut.
  advance(1999);
  EXPECT_EQ(tool.form1.rtfDrucker, "old");
  advance(1);
  EXPECT_EQ(tool.form1.rtfDrucker, "AB\r\nCD\r\nE\r\n");
  EXPECT_FALSE(tool.g.captureOpen);
  EXPECT_FALSE(files.isOpen(tool.g.captureFileNo));
  EXPECT_FALSE(tool.timers.enabled(TimerId::TimeOut));
}

TEST_F(PrinterTest, LongJobIsWrittenWholeAndShownByItsEnd) {
  // Numbered lines ended by CR, so the cut can be found; the capture holds them with CR LF.
  std::string job, file;
  // A line is 100 bytes in the file (98 plus CR LF), so kShownCaptureBytes / 100 lines come just
  // under the shown limit; 5000 more put the file about 500000 bytes over it, and the view must be
  // cut.
  const int lines = int(kShownCaptureBytes / 100) + 5000;
  for (int n = 0; n < lines; ++n) {
    std::string line = "Zeile " + std::to_string(n) + " ";
    line.resize(98, '.');
    job += line + "\r";
    file += line + "\r\n";
  }
  receive(job);
  advance(2000);
  EXPECT_EQ(captureText(), file);  // the file holds the whole job
  const std::string& shown = tool.form1.rtfDrucker;
  // The view opens with a German note giving the whole file's size and its full path in the data
  // directory, ended by CR LF.
  const std::string first =
      "Gek\xFCrzt: hier steht nur das Ende des Ausdrucks. Der ganze Ausdruck (" +
      std::to_string(file.size()) + " Bytes) steht in " +
      (files.dataDir() / tool.g.captureFileName.substr(3)).string() + "\r\n";
  ASSERT_EQ(shown.substr(0, first.size()), first);
  const std::string rest = shown.substr(first.size());
  // With 100-byte lines, a cut at the first whole line inside the last kShownCaptureBytes leaves
  // between limit - 99 and limit bytes.
  EXPECT_LE(rest.size(), kShownCaptureBytes);
  EXPECT_GT(rest.size(), kShownCaptureBytes - 100);
  EXPECT_EQ(rest.substr(0, 6), "Zeile ");  // the view starts on a whole line
  // The view must be the file's exact tail, with no byte lost or changed.
  EXPECT_EQ(file.substr(file.size() - rest.size()), rest);
}

TEST_F(PrinterTest, OneLineJobIsWrittenAndShown) {
  receive("only\r");
  advance(2000);
  EXPECT_EQ(tool.form1.rtfDrucker, "only\r\n");
}

TEST_F(PrinterTest, LineFeedAfterCarriageReturnStartsTheNextLine) {
  receive("A\r\nB\r\n");
  // The CR ends A, and the LF after it becomes the first byte of the next line, so that line reads
  // LF B. The last LF waits in printerLine for the next CR or the job's end.
  EXPECT_EQ(captureText(), "A\r\n\nB\r\n");
  EXPECT_EQ(tool.g.printerLine, "\n");
}

TEST_F(PrinterTest, EachLineRestartsTheTwoSeconds) {
  receive("1\r");
  // Had the pause counted from the first line, the job would end at 2000 ms; each later line moves
  // the end to 2000 ms after itself.
  advance(1500);
  receive("2\r");
  advance(1500);
  receive("3\r");
  advance(1999);
  EXPECT_TRUE(tool.form1.rtfDrucker.empty());
  advance(1);
  EXPECT_EQ(tool.form1.rtfDrucker, "1\r\n2\r\n3\r\n");
}

TEST_F(PrinterTest, NextJobGetsAFileOfItsOwn) {
  receive("first\r");
  advance(2000);
  const std::string firstName = tool.g.captureFileName;
  // Moving the clock gives the second job another timestamp in its name, while the first job's
  // file keeps its one line.
  clock.setLocal(2026, 12, 12, 9, 10, 0);
  receive("second\r");
  advance(2000);
  EXPECT_NE(tool.g.captureFileName, firstName);
  EXPECT_EQ(files.read(firstName.substr(3)), "first\r\n");
  EXPECT_EQ(tool.form1.rtfDrucker, "second\r\n");
}

TEST_F(PrinterTest, PartialLineIsKeptAndCounted) {
  receive("XYZ");
  EXPECT_EQ(tool.g.printerLine, "XYZ");
  // rxIndex counts the bytes of the line in hand; no capture file exists until a CR writes the
  // first line, and that CR resets the count to 0.
  EXPECT_EQ(tool.g.rxIndex, 3);
  EXPECT_FALSE(tool.g.captureOpen);
  receive("\r");
  EXPECT_EQ(tool.g.rxIndex, 0);
}

TEST_F(PrinterTest, LineWithoutEndIsWrittenInPiecesThatKeepEveryByte) {
  // Lines of every byte but CR, so that a lost, doubled or reordered byte shows.
  const auto lineOf = [](size_t bytes) {
    std::string line(bytes, '\0');
    // Byte i takes the value i mod 255, with CR (13) replaced by 14, so every byte value except CR
    // occurs and any shifted byte changes the content.
    for (size_t i = 0; i < bytes; ++i) line[i] = char(i % 255 == 13 ? 14 : i % 255);
    return line;
  };
  struct Case {
    const char* name;
    size_t bytes;
    std::vector<size_t> pieces;  // the lines of the capture file, by length
  };
  // With b bytes, a line of b stays one piece, b + 1 splits into a full piece and 1 byte, and 2b +
  // 10 splits into two pieces and 10 bytes.
  const size_t b = kPrinterLineBytes;
  const Case cases[] = {
      {"one byte short of the bound", b - 1, {b - 1}},
      {"exactly the bound", b, {b}},
      {"one byte over", b + 1, {b, 1}},
      {"twice and a bit", 2 * b + 10, {b, b, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new job for each case closes the previous case's file, so each case reads a capture of its
    // own.
    cmdPortOpen_Click(tool);
    const std::string line = lineOf(c.bytes);
    receive(line);  // no job running yet: the first piece starts one and is kept
    // At most b bytes stay in memory while the line streams in, because full pieces are already on
    // disk; rxIndex still counts the whole line.
    EXPECT_LE(tool.g.printerLine.size(), b);
    EXPECT_EQ(tool.g.rxIndex, int32_t(c.bytes));
    receive("\r");
    std::string expected;
    size_t at = 0;
    for (size_t n : c.pieces) {
      expected += line.substr(at, n) + "\r\n";
      at += n;
    }
    // The piece lengths must add up to the line, so a case table that drops bytes fails here and
    // not in the file comparison.
    EXPECT_EQ(at, c.bytes);
    const std::string file = captureText();
    EXPECT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected);  // not printed: a mismatch of 128 KiB says nothing more
  }
}

// Every way a print job ends, with every kind of rest after its last CR: the job's file holds
// every byte it received (a CR as CR LF, the rest as its last line), the next job gets a file of
// its own and none of this job's bytes.
TEST_F(PrinterTest, EveryJobEndKeepsTheRestAfterTheLastCarriageReturn) {
  const size_t b = kPrinterLineBytes;
  const std::string piece(b, 'x');
  struct Tail {
    const char* name;
    std::string received;
    std::string file;
  };
  // piece is one full kPrinterLineBytes. With "exactly 64 KiB", that piece is still in printerLine
  // when the job ends. With "+ 1" or a trailing LF, the piece is written first and the last byte
  // alone remains. An LF that follows a piece and not a CR is a rest of its own and is kept.
  const Tail tails[] = {
      {"none", "HELLO\r\nWORLD\r", "HELLO\r\n\nWORLD\r\n"},
      // The LF of the last CR LF: the file's own CR LF has ended that line.
      {"the LF of the last line end", "HELLO\r\n", "HELLO\r\n"},
      {"short", "HELLO\r\nWORLD", "HELLO\r\n\nWORLD\r\n"},
      {"exactly 64 KiB without CR", piece, piece + "\r\n"},
      {"64 KiB + 1 without CR", piece + "y", piece + "\r\ny\r\n"},
      {"a lone LF after a piece", piece + "\n", piece + "\r\n\n\r\n"},
  };
  struct End {
    const char* name;
    std::function<void(Tool&)> end;
    Outcome outcome;
  };
  // Each end is paired with the outcome its job report must carry; only the lost port reports
  // kLineLost.
  const End ends[] = {
      {"pause of 2 s", [this](Tool&) { advance(2000); }, Outcome::kDone},
      {"capture ended (--idle, SIGINT, SIGTERM)", CaptureIdle, Outcome::kDone},
      {"port lost", [](Tool& t) { LinkLost(t, "Input/output error"); }, Outcome::kLineLost},
      {"program ended", Form_Unload, Outcome::kDone},
      {"new job by hand", cmdPortOpen_Click, Outcome::kDone},
  };
  for (const End& e : ends) {
    for (const Tail& tail : tails) {
      SCOPED_TRACE(std::string(e.name) + ", tail " + tail.name);
      // Clearing the name and setting printer mode makes each round a fresh job, whatever the
      // previous end left, and means the name read below belongs to this round.
      tool.g.captureFileName.clear();
      tool.g.receiveMode = mode::kPrinter;
      receive(tail.received);
      e.end(tool);
      const std::string first = tool.g.captureFileName;
      ASSERT_FALSE(first.empty());
      const std::string file = files.read(first.substr(3));
      EXPECT_EQ(file.size(), tail.file.size());
      EXPECT_TRUE(file == tail.file) << (file.size() < 100 ? file : std::string());
      const JobReport& job = tool.jobs.latest(Job::kPrintJob);
      EXPECT_EQ(job.outcome, e.outcome);
      // The report's count must equal the expected file's size, which counts the bytes as written,
      // CR LF included.
      EXPECT_EQ(job.count, int64_t(tail.file.size()));
      EXPECT_FALSE(tool.g.captureOpen);
      EXPECT_TRUE(tool.g.printerLine.empty());
      EXPECT_TRUE(tool.form1.rtfDrucker == tail.file);  // shown at its end

      tool.g.receiveMode = mode::kPrinter;
      receive("NEXT\r");
      advance(2000);
      // The next job falls into the same fake second as the last one, yet must still get a file
      // name of its own.
      EXPECT_NE(tool.g.captureFileName, first);  // same second: a name of its own
      EXPECT_EQ(files.read(tool.g.captureFileName.substr(3)), "NEXT\r\n");
      EXPECT_TRUE(files.read(first.substr(3)) == tail.file);
      // Both files are removed, so a later round cannot read a file left by this one.
      std::filesystem::remove(files.dataDir() / first.substr(3));
      std::filesystem::remove(files.dataDir() / tool.g.captureFileName.substr(3));
    }
  }
}

// The half line arriving at 1500 ms and its end at 3000 ms each restart the pause. The job is
// still open at 4999 ms, ends at 5000 ms, and shows the rest as its last line.
TEST_F(PrinterTest, ThePauseCountsFromTheLastByteReceived) {
  receive("A\r");
  advance(1500);
  receive("slow li");  // a line still arriving keeps the job running
  advance(1500);
  receive("ne");
  advance(1999);
  EXPECT_TRUE(tool.g.captureOpen);
  advance(1);
  EXPECT_EQ(tool.form1.rtfDrucker, "A\r\nslow line\r\n");
}

TEST_F(PrinterTest, ALastLineThatDoesNotReachTheDiskEndsTheJobAsAFileError) {
  // The rest B is written only when the job ends, while writes fail. The report gets kFileError
  // with a reason, the status names the file, and the file keeps only the line written before.
  receive("A\rB");
  files.failWrites = true;
  CaptureIdle(tool);
  files.failWrites = false;
  const JobReport& job = tool.jobs.latest(Job::kPrintJob);
  EXPECT_EQ(job.outcome, Outcome::kFileError);
  EXPECT_FALSE(job.why.empty());
  EXPECT_EQ(tool.form1.lblStatus,
            " Datei " + tool.g.captureFileName + " unvollst\xE4ndig geschrieben ");
  EXPECT_EQ(captureText(), "A\r\n");
}

TEST_F(PrinterTest, StartingAfreshClosesTheOpenCaptureFile) {
  receive("a\r");
  const int16_t no = tool.g.captureFileNo;
  ASSERT_TRUE(files.isOpen(no));
  // Starting afresh by hand closes the open capture file and leaves the emulator in printer mode
  // for the next job.
  cmdPortOpen_Click(tool);
  EXPECT_FALSE(files.isOpen(no));
  EXPECT_FALSE(tool.g.captureOpen);
  EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);

  receive("b\r");  // the dispatcher's fall-back does the same
  const int16_t second = tool.g.captureFileNo;
  // In the idle mode, a received byte goes through the dispatcher's fall-back, which closes the
  // second job's file and returns to printer mode; the x does not reach that file.
  tool.g.receiveMode = mode::kIdle;
  receive("x");  // not "c": code 99 is ignored in the general modes
  EXPECT_FALSE(files.isOpen(second));
  EXPECT_EQ(tool.g.receiveMode, mode::kPrinter);
  EXPECT_EQ(files.read(tool.g.captureFileName.substr(3)), "b\r\n");
}

TEST_F(PrinterTest, AnotherFileInOutFileNoIsNotClosedByTheEndOfAJob) {
  receive("a\r");
  // The job's end must close the capture file and leave the file open under outFileNo untouched.
  tool.g.outFileNo = files.freeFile();
  ASSERT_TRUE(files.create(tool.g.outFileNo, "C:\\other.txt").ok());
  receive("b\r");
  advance(2000);
  EXPECT_TRUE(files.isOpen(tool.g.outFileNo));
  EXPECT_EQ(tool.form1.rtfDrucker, "a\r\nb\r\n");
}

TEST_F(PrinterTest, CaptureFileThatCannotBeCreatedLosesNothingElse) {
  files.failWrites = true;
  // While writes fail, the capture file cannot be created for a or b, and that failure is logged.
  // Once writes work again, c alone reaches the view.
  receive("a\rb\r");
  files.failWrites = false;
  EXPECT_FALSE(log.lines.empty());
  receive("c\r");
  advance(2000);
  EXPECT_EQ(tool.form1.rtfDrucker, "c\r\n");
}

// A tool on fakes of its own, in the middle of a print job as the case has it, fed one chunk at
// a time or one receive event per byte: whatever the emulator does with a whole chunk at once
// must be what it does with each byte in turn.
struct PrintingTool {
  // Timer6 is switched off, and both tools start from the same clock second, receive mode and
  // rxIndex, so their states can be compared field by field.
  PrintingTool(int32_t receiveMode, int32_t rxIndex) {
    Form_Load(tool);
    tool.timers.setEnabled(TimerId::Timer6, false);
    clock.setLocal(2026, 12, 12, 9, 8, 7);
    tool.g.receiveMode = receiveMode;
    tool.g.rxIndex = rxIndex;
  }
  void receiveByteByByte(std::string_view bytes) {
    // Each byte is its own receive event through COM1_OnComm; the flush afterwards puts written
    // lines on disk so both tools' files read alike.
    for (char c : bytes) COM1_OnComm(tool, c);
    EXPECT_TRUE(files.flush().ok());
  }
  // Empty while no line has started a job.
  std::string captureText() const {
    const std::string& name = tool.g.captureFileName;
    return name.empty() ? std::string() : files.read(name.substr(3));
  }

  FakeSerialPort port;
  TempFileStore files;
  FakeClock clock;
  FakeOperator op;
  RecordingLog log;
  Tool tool{port, files, clock, op, log};
};

TEST(PrinterChunkTest, ChunkIsHandledAsItsBytesOneByOne) {
  const size_t b = kPrinterLineBytes;
  std::string lines;
  const std::string tested =
      "gepr\xFC"
      "ft";  // Windows-1252, as the unit prints
  for (int n = 0; n < 300; ++n) lines += "Leuchte " + std::to_string(n) + " " + tested + "\r\n";
  struct Case {
    const char* name;
    int32_t startMode;  // the receive mode the stream meets
    int32_t startRxIndex;
    std::string stream;
  };
  // The last case starts rxIndex 3 below INT32_MAX and sends 7 bytes, so both paths must handle
  // the count's upper end alike.
  const Case cases[] = {
      {"lines with CR LF", mode::kPrinter, 0, lines},
      {"empty lines and a partial one", mode::kPrinter, 0, "\r\r\n\r\rab"},
      {"first byte switches to the printer", mode::kIdle, 0, "x" + lines},
      {"line at the bound, then over it", mode::kPrinter, 0,
       std::string(b, 'a') + "\r" + std::string(2 * b + 7, 'b') + "\r" + std::string(b, 'c')},
      {"count near its end stops there", mode::kPrinter, INT32_MAX - 3, "abcdefg"},
  };
  // A fixed seed gives chunks of 1 to 5000 bytes that break the stream at arbitrary places,
  // including inside lines, between CR and LF and across the piece bound, and gives the same
  // chunks on every run.
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintingTool chunked(c.startMode, c.startRxIndex), oneByOne(c.startMode, c.startRxIndex);
    for (size_t at = 0; at < c.stream.size();) {
      const size_t n = std::min(c.stream.size() - at, size_t(random() % 5000) + 1);
      const std::string_view chunk = std::string_view(c.stream).substr(at, n);
      ReceiveChunk(chunked.tool, chunk);
      oneByOne.receiveByteByByte(chunk);
      at += n;
      // rxIndex is compared after every chunk, so a difference shows up at the chunk that causes
      // it.
      ASSERT_EQ(chunked.tool.g.rxIndex, oneByOne.tool.g.rxIndex) << "after " << at << " bytes";
    }
    ASSERT_EQ(chunked.tool.g.captureFileName, oneByOne.tool.g.captureFileName);
    EXPECT_TRUE(chunked.captureText() == oneByOne.captureText());  // not printed: too long
    EXPECT_TRUE(chunked.tool.g.printerLine == oneByOne.tool.g.printerLine);
    EXPECT_EQ(chunked.tool.g.inputString, oneByOne.tool.g.inputString);
    EXPECT_EQ(chunked.tool.g.receiveMode, mode::kPrinter);
    // The next timer due must match: the chunk path restarts the pause once after its last byte
    // and the byte path after every byte, and with the clock standing still both end at the same
    // time.
    EXPECT_EQ(chunked.tool.timers.nextDue(), oneByOne.tool.timers.nextDue());
  }
}

class SavePrinterTextTest : public PrinterTest {
 protected:
  // The fake save dialog answers with druck.txt in the data directory.
  SavePrinterTextTest() : target(files.dataDir() / "druck.txt") { op.saveAnswer = target; }
  std::string saved() const { return files.read("druck.txt"); }
  const OperatorPath target;
};

TEST_F(SavePrinterTextTest, WritesHeadingAndText) {
  tool.form1.setRtfDrucker("CD\r\nE\r\n");
  SavePrinterText(tool);
  ASSERT_EQ(op.saveDialogs.size(), 1u);
  const FileDialogSpec& d = op.saveDialogs[0];
  EXPECT_EQ(d.title, "Adressen speichern");
  EXPECT_EQ(d.filter, "*.txt");
  EXPECT_EQ(d.defaultExt, "txt");
  EXPECT_EQ(d.initialDir, "c:\\");
  EXPECT_EQ(d.fileName, "*.txt");
  // The heading gives the chosen path, the fixed clock's date and time and a lone % line; the
  // shown text follows, with one more CR LF after it.
  EXPECT_EQ(saved(), "% File  : " + target.display() +
                         "\r\n% Datum : 12.12.2026\r\n% Zeit  : 09:08:07\r\n%\r\n" +
                         "CD\r\nE\r\n\r\n");
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(SavePrinterTextTest, NothingReceivedGivesHeadingAndOneEmptyLine) {
  SavePrinterText(tool);
  // With nothing shown, the saved file is the heading and the single CR LF that ends the empty
  // text.
  EXPECT_EQ(saved(), "% File  : " + target.display() +
                         "\r\n% Datum : 12.12.2026\r\n% Zeit  : 09:08:07\r\n%\r\n\r\n");
}

TEST_F(SavePrinterTextTest, OverwriteIsAskedAndCancelKeepsTheFile) {
  ASSERT_TRUE(files.saveReplacing(target, "precious").ok());
  // An existing file brings the overwrite question. Cancel leaves "precious" in place, while OK
  // below replaces it with a new heading.
  op.answers = {kAnswerCancel};
  SavePrinterText(tool);
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text,
            "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \xFC"
            "berschreiben ?");
  EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);
  EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
  EXPECT_EQ(saved(), "precious");

  op.answers = {kAnswerOk};
  SavePrinterText(tool);
  EXPECT_EQ(saved().rfind("% File  : ", 0), 0u);
}

TEST_F(SavePrinterTextTest, FailedWriteLeavesTheOldFileIntact) {
  ASSERT_TRUE(files.saveReplacing(target, "precious").ok());
  files.failWrites = true;
  SavePrinterText(tool);
  EXPECT_EQ(saved(), "precious");
  // A failed write keeps the old content and leaves no other file beside it in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.dataDir()), {}), 1)
      << "nothing left beside the file";
}

TEST_F(SavePrinterTextTest, CancelledDialogWritesNothing) {
  // A dialog that returns no path creates no file and asks no question.
  op.saveAnswer.reset();
  SavePrinterText(tool);
  EXPECT_FALSE(files.exists(target));
  EXPECT_TRUE(op.boxes.empty());
}

}  // namespace
}  // namespace vu1::test
