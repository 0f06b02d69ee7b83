/*
 * Exercises the Get Result path end to end. SetUp opens a port through the window's own menu,
 * getResult clicks Get Result and then receives the codes one character each, and
 * CollectResultCode calls WriteResultFile at the 999th. ExpectedFile builds the whole file
 * expected for given codes and texts, so tests compare the complete file, the window's text, the
 * job report and the log. Other tests inject a directory in the file's place, failing writes, an
 * unreadable store and control bytes among the codes. In each of these cases they check that the
 * earlier file or window text is kept and that the job ends with the right outcome.
 */
#include "extpc/result_file.h"

#include <cstdio>
#include <filesystem>

#include "extpc/ext_pc_commands.h"
#include "support/tool_fixture.h"
#include "testbook/fault_texts.h"

namespace vu1::test {
namespace {

// The two heading lines are 31 bytes: 28 for the name line with CR LF and 3 for "%" with CR LF.
const char kHeading[] = "% Name : C:\\VU1_Result.txt\r\n%\r\n";

// The result file for 999 codes, each with the text expected for it.
std::string ExpectedFile(const std::string& codes, const std::vector<std::string>& texts) {
  std::string file = kHeading;
  for (size_t i = 0; i < codes.size(); ++i) {
    char address[24];
    // %03zu pads the address to three digits, so 7 becomes "007"; 24 bytes hold any size_t.
    std::snprintf(address, sizeof address, "%03zu", i + 1);
    file += std::string("% Adresse ") + address + " : " + codes[i] + " : " + texts[i] + "\r\n";
  }
  return file;
}

class ResultFileTest : public ToolFixture {
 protected:
  void SetUp() override {
    port.existing.insert(1);
    Form3_mnuCom_Click(tool, 1);
    ASSERT_TRUE(tool.g.extPortOpen);
  }
  // Get Result, answered by codes.
  void getResult(const std::string& codes) {
    btGetResult_Click(tool);
    receive(codes);
  }
  std::string resultFile() const { return files.read("VU1_Result.txt"); }
};

TEST_F(ResultFileTest, NineHundredNinetyNineAsGiveNoFaultForEveryAddress) {
  getResult(std::string(999, 'A'));
  const std::string file = resultFile();
  EXPECT_EQ(file, ExpectedFile(std::string(999, 'A'),
                               std::vector<std::string>(999, " Kein Fehler gemeldet")));
  // 74 bytes are the 31-byte heading plus the first 43-byte address line.
  EXPECT_EQ(file.substr(0, 74),
            "% Name : C:\\VU1_Result.txt\r\n%\r\n% Adresse 001 : A :  Kein Fehler gemeldet\r\n");
  // Each address line is 43 bytes: 20 for "% Adresse 001 : A : ", 21 for the text and 2 for CR LF,
  // so 31 + 999 × 43 = 42988.
  EXPECT_EQ(file.size(), 31u + 999u * 43u);
  EXPECT_EQ(tool.form3.rtfVU1, file);
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(tool.g.rxIndex, 0);
  // freeFile giving 1 again means no file number is still held, so WriteResultFile closed its
  // file.
  EXPECT_EQ(files.freeFile(), 1) << "a file was left open";
  EXPECT_EQ(tool.form3.lblStatus1, "- -");
}

TEST_F(ResultFileTest, NothingIsWrittenBeforeTheLastCode) {
  getResult(std::string(998, 'A'));
  EXPECT_FALSE(files.exists(kResultFile));
  EXPECT_EQ(tool.g.receiveMode, mode::kExtResult);
  // After 998 codes rxIndex points at element 998, the last one; the next code completes the
  // collection.
  EXPECT_EQ(tool.g.rxIndex, 998);
  receive("A");
  EXPECT_TRUE(files.exists(kResultFile));
}

TEST_F(ResultFileTest, ASecondGetResultCollectsAfreshAndReplacesTheFile) {
  getResult(std::string(999, 'A'));
  const uint64_t shown = tool.form3.rtfVU1Revision;
  // The second click resets rxIndex, so all 999 'B' codes replace the 'A' file, and the window
  // gets a new revision.
  getResult(std::string(999, 'B'));
  EXPECT_EQ(resultFile(), ExpectedFile(std::string(999, 'B'),
                                       std::vector<std::string>(999, " Leuchtmittelfehler  ")));
  EXPECT_EQ(tool.form3.rtfVU1, resultFile());
  EXPECT_GT(tool.form3.rtfVU1Revision, shown);
}

TEST_F(ResultFileTest, CollectionStartsAtZeroWhereverThePrinterLeftTheCount) {
  tool.g.receiveMode = mode::kPrinter;
  receive("abc");  // an unfinished printer line: rxIndex 3
  getResult(std::string(999, 'C'));
  EXPECT_EQ(resultFile(), ExpectedFile(std::string(999, 'C'),
                                       std::vector<std::string>(999, " Batteriespgs-Fehler ")));
}

TEST_F(ResultFileTest, ALocationTextDownloadKeepsItsFile) {
  // The download holds this number; WriteResultFile takes its own number through freeFile, so this
  // one stays open and writable.
  tool.g.outFileNo = files.freeFile();
  ASSERT_TRUE(files.create(tool.g.outFileNo, "c:\\VU1_Orte.txt").ok());
  const int16_t download = tool.g.outFileNo;
  getResult(std::string(999, 'A'));
  EXPECT_EQ(tool.g.outFileNo, download);
  EXPECT_TRUE(files.isOpen(download));
  EXPECT_TRUE(files.writeLine(download, " Flur").ok());
}

TEST_F(ResultFileTest, CodesWithoutAFaultTextGiveTheEmptyText) {
  // Codes 64 ("@", below "A"), 91 ("[", the first beyond "Z"), 255 and the blank have no text;
  // "Z" is the last code that has one. (A control byte is no code: see below.)
  std::string codes(999, 'A');
  codes[0] = '@';
  codes[1] = '[';
  codes[2] = '\xFF';
  codes[3] = 'Z';
  codes[998] = ' ';
  std::vector<std::string> texts(999, " Kein Fehler gemeldet");
  // A code without a text leaves nothing after the last " : "; 'Z' is the last code with a text.
  texts[0] = texts[1] = texts[2] = texts[998] = "";
  texts[3] = " Datenfehler         ";
  getResult(codes);
  const std::string file = resultFile();
  EXPECT_EQ(file, ExpectedFile(codes, texts));
  EXPECT_NE(
      file.find("% Adresse 001 : @ : \r\n% Adresse 002 : [ : \r\n% Adresse 003 : \xFF : \r\n"),
      std::string::npos);
}

TEST_F(ResultFileTest, FaultTextLookupStaysInsideTheTable) {
  std::array<std::string, 256> table{};
  FillFaultTexts(table);
  const struct {
    std::string code;
    std::string text;
  } cases[] = {
      {"A", " Kein Fehler gemeldet"},
      {"B", " Leuchtmittelfehler  "},
      {"Z", " Datenfehler         "},
      {"@", ""},
      {"[", ""},
      {"\xFF", ""},
      {std::string(1, '\0'), ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // An empty code is printed as -1 so that its failure can be told apart from the NUL code.
    EXPECT_EQ(ResultFaultText(table, c.code), c.text) << int(c.code.empty() ? -1 : c.code[0]);
  }
  EXPECT_EQ(ResultLine(7, "D", table), "% Adresse 007 : D :  Ladefehler!         ");
  // The empty code writes nothing between the separators and gives the empty text.
  EXPECT_EQ(ResultLine(42, "", table), "% Adresse 042 :  : ");
}

TEST_F(ResultFileTest, CountLeftBeyondTheLastElementStartsAfresh) {
  btGetResult_Click(tool);
  // This count lies beyond element 998 (the log names 1102), so collection restarts at 0 and the
  // piece lands in element 0.
  tool.g.rxIndex = kRxChars - 1;  // as an unfinished record of another part could leave it
  receive("A");
  EXPECT_EQ(tool.g.rxIndex, 1);
  EXPECT_EQ(tool.g.rxChars[0], "A");
  EXPECT_EQ(log.lines.back(), "result collection started afresh: rxIndex was 1102");
  // A negative count is reset in the same way before the piece is stored.
  tool.g.rxIndex = -5;
  receive("A");
  EXPECT_EQ(tool.g.rxIndex, 1);
}

TEST_F(ResultFileTest, FileThatCannotBeCreatedIsShownAndLogged) {
  // A directory under the file's name makes create fail, which ends the job with kFileError and
  // "not created".
  std::filesystem::create_directories(files.dataDir() / "VU1_Result.txt");  // in the way
  tool.form3.setRtfVU1("earlier result");
  getResult(std::string(999, 'A'));
  EXPECT_EQ(tool.form3.lblStatus1, "C:\\VU1_Result.txt kann nicht angelegt werden ! ");
  EXPECT_EQ(log.lines.back().rfind("result file not created: ", 0), 0u) << log.lines.back();
  EXPECT_EQ(job(Job::kGetResult).outcome, Outcome::kFileError);
  EXPECT_EQ(job(Job::kGetResult).why.rfind("not created: ", 0), 0u) << job(Job::kGetResult).why;
  EXPECT_EQ(tool.form3.rtfVU1, "earlier result");
  std::filesystem::remove(files.dataDir() / "VU1_Result.txt");
  // With the directory gone, the same path succeeds; one 'C' among 998 'A's counts one fault,
  // since 'A' has the no-fault text of code 0.
  getResult(std::string(998, 'A') + "C");
  EXPECT_EQ(job(Job::kGetResult).outcome, Outcome::kDone);
  EXPECT_EQ(job(Job::kGetResult).count, 999);
  EXPECT_EQ(job(Job::kGetResult).faults, 1);  // only "C" is a fault; "A" reports none
  EXPECT_EQ(job(Job::kGetResult).file, "C:\\VU1_Result.txt");
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
}

TEST_F(ResultFileTest, FileThatCannotBeWrittenIsShownAndLogged) {
  // With every write failing, the line loop stops and flush is skipped, but close still runs, so
  // no file number stays held.
  files.failWrites = true;
  tool.form3.setRtfVU1("earlier result");
  getResult(std::string(999, 'A'));
  EXPECT_EQ(tool.form3.lblStatus1, "C:\\VU1_Result.txt kann nicht geschrieben werden ! ");
  EXPECT_EQ(log.lines.back(), "result file not written: disk full (injected)");
  EXPECT_EQ(tool.form3.rtfVU1, "earlier result");
  EXPECT_EQ(files.freeFile(), 1) << "a file was left open";
}

// A control byte among the codes (a CR or LF would break the file's lines) makes the answer
// garbled: refused whole, the earlier file and the window's text kept, the collection over.
TEST_F(ResultFileTest, AControlByteAmongTheCodesIsRefusedAndNothingIsWritten) {
  const std::string earlier = "% Name : C:\\VU1_Result.txt\r\n%\r\n";
  // The file that exists before the refused answer must come through it unchanged.
  files.write("VU1_Result.txt", earlier);
  tool.form3.setRtfVU1("earlier result");
  std::string codes(999, 'A');
  // Index 41 is address 42; the first control byte found is the one reported, so the LF at index
  // 500 is never named.
  codes[41] = '\r';
  codes[500] = '\n';
  getResult(codes);
  EXPECT_EQ(tool.form3.lblStatus1,
            "Get Result: Adresse 042 mit Steuerzeichen 0D, keine Datei geschrieben ! ");
  EXPECT_EQ(log.lines.back(),
            "Get Result refused, C:\\VU1_Result.txt not written: the code of address 42 is the "
            "control byte 0D, no result code");
  EXPECT_EQ(job(Job::kGetResult).outcome, Outcome::kRefused);
  EXPECT_EQ(job(Job::kGetResult).file, "");
  EXPECT_EQ(resultFile(), earlier);
  EXPECT_EQ(tool.form3.rtfVU1, "earlier result");
  // A refusal still ends the collection: CollectResultCode reset rxIndex and the mode before it
  // called WriteResultFile.
  EXPECT_EQ(tool.g.receiveMode, mode::kIdle);
  EXPECT_EQ(tool.g.rxIndex, 0);
  // The next answer is taken as ever.
  getResult(std::string(999, 'A'));
  EXPECT_EQ(job(Job::kGetResult).outcome, Outcome::kDone);
  EXPECT_EQ(resultFile().size(), 31u + 999u * 43u);
}

// Files that can be written but not opened again for reading.
class UnreadableFiles : public TempFileStore {
 public:
  using TempFileStore::openRead;
  // Every open for reading fails, so writing succeeds and only the read-back step fails.
  Status openRead(int16_t, const std::string&) override {
    return Status::Error(Status::Kind::kNoPermission, "permission denied (injected)");
  }
};

TEST(ResultFileReadBackTest, FileThatCannotBeReadBackIsShownAndLogged) {
  FakeSerialPort port;
  UnreadableFiles files;
  FakeClock clock;
  FakeOperator op;
  RecordingLog log;
  Tool tool(port, files, clock, op, log);
  Form_Load(tool);
  // After Form_Load, filling rxChars directly stands in for a received answer, and WriteResultFile
  // is called as CollectResultCode would call it.
  tool.g.rxChars.fill("A");
  WriteResultFile(tool);
  EXPECT_EQ(tool.form3.lblStatus1, "C:\\VU1_Result.txt kann nicht gelesen werden ! ");
  EXPECT_EQ(log.lines.back(), "result file not read back: permission denied (injected)");
  // Revision 0 shows that rtfVU1 was never set: the read failed before setRtfVU1 could run.
  EXPECT_EQ(tool.form3.rtfVU1Revision, 0u);
  EXPECT_EQ(files.read("VU1_Result.txt").size(), 31u + 999u * 43u);  // written all the same
}

}  // namespace
}  // namespace vu1::test
