// Every file the tool writes, against a write that fails: a full disk, a data folder that cannot
// be made (a regular file stands where it would be, or above it), a link planted at a fixed name
// (refused: the file it points to stays as it was), and for the saves a folder that is a file.
// Each time the status line and the log say so, an old file that a save would replace stays as
// it was, the table and the views keep their data, and the tool goes on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tool.h"
#include "events/dispatcher.h"
#include "events/form1_events.h"
#include "extpc/ext_pc_commands.h"
#include "link/port_search.h"
#include "printer/printer_emulator.h"
#include "support/advance_time.h"
#include "support/fakes.h"
#include "testbook/book_download.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1 {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

enum class Failure {
  kDiskFull,          // every write fails as on a full disk
  kLinkPlanted,       // the fixed file's name is a link to a file outside the data folder
  kDataDirIsAFile,    // a regular file where the data folder would be
  kDataDirBelowFile,  // the data folder would be below a regular file
  kFolderIsAFile,     // saves: the chosen folder is a regular file
};

// Files on a disk that is full: every write fails.
class FullDiskStore : public DiskFileStore {
 public:
  using DiskFileStore::DiskFileStore;

 protected:
  Status writeRaw(std::ostream&, std::string_view) override {
    return Status::Error(Status::Kind::kIo, "write failed: No space left on device");
  }
};

// A tool whose data folder is made to fail in one way; a temporary folder holds it all.
class WriteRig {
 public:
  explicit WriteRig(Failure failure) : failure_(failure) {
    switch (failure) {
      case Failure::kDataDirIsAFile:
        std::ofstream(base() / "data") << "no folder";
        break;
      case Failure::kDataDirBelowFile:
        std::ofstream(base() / "blocker") << "no folder";
        break;
      default:
        fs::create_directory(base() / "data");
    }
    const fs::path dataDir =
        failure == Failure::kDataDirBelowFile ? base() / "blocker" / "data" : base() / "data";
    if (failure == Failure::kDiskFull) {
      store = std::make_unique<FullDiskStore>(dataDir);
    } else {
      store = std::make_unique<DiskFileStore>(dataDir);
    }
    std::ofstream(victim(), std::ios::binary) << kVictim;
    tool = std::make_unique<Tool>(port, *store, clock, op, log);
    clock.setLocal(2026, 3, 9, 10, 11, 12);
    Form_Load(*tool);
    tool->timers.setEnabled(TimerId::Timer6, false);
    port.existing.insert(1);
  }

  const fs::path& base() const { return temp.dataDir(); }
  fs::path dataFile(const std::string& name) const { return base() / "data" / name; }

  // A file outside the data folder that a planted link points to.
  fs::path victim() const { return base() / "victim.txt"; }
  // Makes the tool's fixed file name (without "C:\") fail, where the failure is one of a name.
  void failName(const std::string& name) {
    if (failure_ == Failure::kLinkPlanted) fs::create_symlink(victim(), dataFile(name));
  }
  // The path the operator chooses for a save, with an old file there where one can be.
  OperatorPath chosenPath() {
    if (failure_ == Failure::kFolderIsAFile) {
      std::ofstream(base() / "Texte") << "no folder";
      return OperatorPath(base() / "Texte" / "alt.txt");
    }
    const fs::path path = base() / "alt.txt";
    std::ofstream(path, std::ios::binary) << kOldFile;
    return OperatorPath(path);
  }
  bool logHas(const std::string& text) const {
    for (const std::string& line : log.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string logText() const {
    std::string all;
    for (const std::string& line : log.lines) all += line + "\n";
    return all;
  }

  static inline const std::string kOldFile = "the old file\r\n";
  static inline const std::string kVictim = "not the tool's\r\n";

  test::TempFileStore temp;  // only its folder is used
  test::FakeSerialPort port;
  test::FakeClock clock;
  test::FakeOperator op;
  test::RecordingLog log;
  std::unique_ptr<DiskFileStore> store;
  std::unique_ptr<Tool> tool;

 private:
  Failure failure_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One writer and one way its write fails.
struct WriteCase {
  const char* name;
  Failure failure;
  std::function<void(WriteRig&)> act;        // sets up the failing name if any, and writes
  std::function<std::string(Tool&)> status;  // the status line that tells
  std::string expectedStatus;
  std::string logLine;                  // part of the log line that tells; "": nothing to tell
  std::function<void(WriteRig&)> kept;  // the data the tool keeps, old files included
};

// The example test-book entry: 3 December 2012, 14:05, addresses 1 to 3, a lamp fault at 2.
const std::string kExampleEntry = "\x8E\x05\x03\x0C\x07\xDC\x00\x01\x00\x03\x02\x07\x00\x01\x00"s;
const char* const kEntryFile = "VU1_Buch_2012.12.03_14.05.txt";
const char* const kCaptureFile = "VU1_Emulator_2026.03.09_10.11.12.txt";

// The fresh file of a download requested at the rig's time.
const char* const kFreshFile = "VU1_Orte_unvollstaendig_2026.03.09_10.11.12.txt";

// A complete download of 999 records, so that the file is the only thing that can fail.
void Download(WriteRig& r) {
  r.failName("VU1_Orte.txt");
  r.failName(kFreshFile);
  cmdUploadOrtstexte_Click(*r.tool);
  std::string records = "\x05Halle 1\r\x05K\xFChlraum 2\r\x05Tor 3\r"s;
  for (int a = 4; a <= 999; ++a) records += "\x05Ort " + std::to_string(a) + "\r";
  ReceiveChunk(*r.tool, records + "\x06");
}
void DownloadKept(WriteRig& r) {
  EXPECT_EQ(LocationText(*r.tool, 1), "Halle 1");
  EXPECT_EQ(LocationText(*r.tool, 2), "K\xFChlraum 2");
  EXPECT_EQ(LocationText(*r.tool, 3), "Tor 3");
  EXPECT_EQ(LocationText(*r.tool, 999), "Ort 999");
}
// A link planted at the download file's name is replaced, never written through; one at the
// fresh file's name is passed by.
void DownloadPastLinks(WriteRig& r) {
  DownloadKept(r);
  EXPECT_FALSE(fs::is_symlink(r.dataFile("VU1_Orte.txt")));
  const std::string file = ReadFile(r.dataFile("VU1_Orte.txt"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 999);
  EXPECT_TRUE(fs::is_symlink(r.dataFile(kFreshFile)));
}

void Entry(WriteRig& r) {
  r.failName(kEntryFile);
  ASSERT_TRUE(r.port.selectPort(1).ok() && r.port.open().ok());
  cmdDownloadTestBook_Click(*r.tool);
  ReceiveChunk(*r.tool, "\x00\x01\r"s);
  ReceiveChunk(*r.tool, kExampleEntry + "\xFF");
}
void EntryKept(WriteRig& r) {
  // Nothing at the entry's name (the link planted there stays a link) and nothing beside it.
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(r.dataFile(kEntryFile))));
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.base() / "data", ec)) {
    if (e.is_symlink()) continue;
    EXPECT_FALSE(e.path().filename().string().starts_with(kEntryFile)) << e.path();
  }
  EXPECT_EQ(r.tool->jobs.latest(Job::kTestBook).outcome, Outcome::kFileError);
  EXPECT_EQ(r.tool->g.testBook.entryCount, 1);
  EXPECT_EQ(r.tool->g.testBook.entryResults[2], " Leuchtmittelfehler  ");
  EXPECT_EQ(r.tool->g.receiveMode, mode::kIdle);
}

void Results(WriteRig& r) {
  r.failName("VU1_Result.txt");
  r.tool->form3.setRtfVU1("the results before");
  Form3_mnuCom_Click(*r.tool, 1);
  btGetResult_Click(*r.tool);
  ReceiveChunk(*r.tool, std::string(999, 'A'));
}
void ResultsKept(WriteRig& r) {
  EXPECT_EQ(r.tool->form3.rtfVU1, "the results before");
  EXPECT_EQ(r.tool->g.receiveMode, mode::kIdle);
}

void Capture(WriteRig& r) {
  r.failName(kCaptureFile);
  r.tool->form1.setRtfDrucker("the print job before");
  ReceiveChunk(*r.tool,
               "Pr\xFC"
               "fbericht\r\nZeile 2\r\n");
}
void CaptureEnded(WriteRig& r) {
  Capture(r);
  // The print job ends 2 s after its last line.
  test::AdvanceTime(*r.tool, r.clock, 2000);
}
void CaptureKept(WriteRig& r) { EXPECT_EQ(r.tool->form1.rtfDrucker, "the print job before"); }
void CaptureEndedKept(WriteRig& r) {
  CaptureKept(r);
  EXPECT_FALSE(r.tool->g.captureOpen);
  EXPECT_FALSE(r.tool->timers.nextDue()) << "nothing left to run";
}

void PortMemory(WriteRig& r) {
  r.failName("PLW.txt");
  mnuCom_Click(*r.tool, 1);
}
void PortMemoryKept(WriteRig& r) {
  EXPECT_TRUE(r.port.isOpen());
  EXPECT_EQ(r.port.written, "\x03@\x04");  // the connect request still goes out
}

void SaveTexts(WriteRig& r) {
  SetLocationText(*r.tool, 5,
                  "Treppe S\xFC"
                  "d");
  r.tool->g.textsChanged = true;  // an edit not yet saved
  r.op.saveAnswer = r.chosenPath();
  mnuSave_Click(*r.tool);
}
void SaveTextsKept(WriteRig& r) {
  EXPECT_EQ(LocationText(*r.tool, 5),
            "Treppe S\xFC"
            "d");
  EXPECT_TRUE(r.tool->g.textsChanged);
}

void SavePrinter(WriteRig& r) {
  r.tool->form1.setRtfDrucker(
      "Pr\xFC"
      "fbericht\r\n");
  r.op.saveAnswer = r.chosenPath();
  SavePrinterText(*r.tool);
}
void SavePrinterKept(WriteRig& r) {
  EXPECT_EQ(r.tool->form1.rtfDrucker,
            "Pr\xFC"
            "fbericht\r\n");
}

std::string MainStatus(Tool& t) { return t.form1.lblStatus; }
std::string BookStatus(Tool& t) { return t.form1.lblStatus1; }
std::string ExtStatus(Tool& t) { return t.form3.lblStatus1; }

const std::string kDownloadFailed =
    "Ortstexte Download beendet, VU1_Orte.txt unver\xE4ndert: Dateifehler ";
const std::string kEntryNotCreated =
    " Datei C:\\VU1_Buch_2012.12.03_14.05.txt kann nicht angelegt werden ";
const std::string kCaptureNotCreated =
    " Datei C:\\VU1_Emulator_2026.03.09_10.11.12.txt kann nicht angelegt werden ";

// The reason a planted link is refused, as the log gives it.
const std::string kIsLink = "is a symbolic link; the tool does not follow links in its data folder";

TEST(FailedWritesTest, EveryWriterSaysSoAndKeepsItsData) {
  const WriteCase cases[] = {
      {"download file, disk full", Failure::kDiskFull, Download, MainStatus, kDownloadFailed,
       "location text download file: write failed: No space left on device", DownloadKept},
      {"download file, link planted", Failure::kLinkPlanted, Download, MainStatus,
       "Ortstexte Download beendet ", "", DownloadPastLinks},
      {"download file, no data folder", Failure::kDataDirIsAFile, Download, MainStatus,
       kDownloadFailed, "location text download file: cannot create", DownloadKept},
      {"entry file, disk full", Failure::kDiskFull, Entry, BookStatus, kEntryNotCreated,
       "no partial file left: write failed: No space left on device", EntryKept},
      {"entry file, link planted", Failure::kLinkPlanted, Entry, BookStatus, kEntryNotCreated,
       kIsLink, EntryKept},
      {"entry file, no data folder", Failure::kDataDirBelowFile, Entry, BookStatus,
       kEntryNotCreated, "no partial file left: cannot create", EntryKept},
      {"result file, disk full", Failure::kDiskFull, Results, ExtStatus,
       "C:\\VU1_Result.txt kann nicht geschrieben werden ! ",
       "result file not written: ", ResultsKept},
      {"result file, link planted", Failure::kLinkPlanted, Results, ExtStatus,
       "C:\\VU1_Result.txt kann nicht angelegt werden ! ", kIsLink, ResultsKept},
      {"result file, no data folder", Failure::kDataDirIsAFile, Results, ExtStatus,
       "C:\\VU1_Result.txt kann nicht angelegt werden ! ",
       "result file not created: ", ResultsKept},
      {"capture file, disk full", Failure::kDiskFull, Capture, MainStatus,
       " Datei C:\\VU1_Emulator_2026.03.09_10.11.12.txt unvollst\xE4ndig geschrieben ",
       "No space left on device", CaptureKept},
      {"capture file, link planted", Failure::kLinkPlanted, CaptureEnded, MainStatus,
       kCaptureNotCreated, kIsLink, CaptureEndedKept},
      {"capture file, no data folder", Failure::kDataDirBelowFile, CaptureEnded, MainStatus,
       kCaptureNotCreated, "capture file not created: cannot create", CaptureEndedKept},
      {"port memory, disk full", Failure::kDiskFull, PortMemory, MainStatus, " Try to conect VU1 ",
       "port memory not written: ", PortMemoryKept},
      {"port memory, link planted", Failure::kLinkPlanted, PortMemory, MainStatus,
       " Try to conect VU1 ", kIsLink, PortMemoryKept},
      {"port memory, no data folder", Failure::kDataDirIsAFile, PortMemory, MainStatus,
       " Try to conect VU1 ", "port memory not written: cannot create", PortMemoryKept},
      {"saved location texts, disk full", Failure::kDiskFull, SaveTexts, MainStatus,
       " Ortstexte nicht gespeichert ", "location texts not saved: write failed", SaveTextsKept},
      {"saved location texts, no folder", Failure::kFolderIsAFile, SaveTexts, MainStatus,
       " Ortstexte nicht gespeichert ", "location texts not saved: cannot create", SaveTextsKept},
      {"saved printer text, disk full", Failure::kDiskFull, SavePrinter, MainStatus,
       " Druckertext nicht gespeichert ", "printer text not saved: write failed", SavePrinterKept},
      {"saved printer text, no folder", Failure::kFolderIsAFile, SavePrinter, MainStatus,
       " Druckertext nicht gespeichert ", "printer text not saved: cannot create", SavePrinterKept},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRig r(c.failure);
    c.act(r);
    EXPECT_EQ(c.status(*r.tool), c.expectedStatus);
    if (!c.logLine.empty()) {
      EXPECT_TRUE(r.logHas(c.logLine)) << r.logText();
    }
    c.kept(r);
    // Nothing was written through a link, and a failed save left the old file alone with
    // nothing beside it.
    EXPECT_EQ(ReadFile(r.victim()), WriteRig::kVictim);
    if (c.failure == Failure::kDiskFull && fs::exists(r.base() / "alt.txt")) {
      EXPECT_EQ(ReadFile(r.base() / "alt.txt"), WriteRig::kOldFile);
      std::vector<std::string> beside;
      for (const auto& e : fs::directory_iterator(r.base())) {
        if (e.path().filename().string().starts_with("alt.txt.")) beside.push_back(e.path());
      }
      EXPECT_TRUE(beside.empty()) << beside.front();
    }
  }
}

}  // namespace
}  // namespace vu1
