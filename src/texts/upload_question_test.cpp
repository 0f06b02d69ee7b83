/*
 * Checks the question box shown before the location text upload. Each case starts from a reset
 * table with no download file, builds the table and the file it needs, clicks the upload button
 * and answers Cancel. The one box that appears must hold the head line, the case's own text and
 * "Fortfahren?". The second test shows that Cancel writes nothing and starts no job, that OK
 * starts the upload, and that calling the upload directly asks nothing.
 */
#include "texts/upload_question.h"

#include <filesystem>
#include <functional>

#include "support/tool_fixture.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

// 16 characters of text plus 14 blanks make the 30-character field the unit gets, as a fresh table
// holds it for address 1.
const std::string kDefaultField = "Keine Ortsangabe" + std::string(14, ' ');
// The long-text cases write no download file, so their expected text starts with this sentence.
const std::string kUnknown =
    "Kein letzter Download bekannt (VU1_Orte.txt fehlt oder ist nicht lesbar): wie viele "
    "Ortstexte sich im VU1 \xE4ndern, ist unbekannt.";
// Every expected box is kHead + the case's text + "\r\nFortfahren?".
const std::string kHead =
    "Alle 999 Ortstexte der Tabelle werden zum VU1 gesendet und ersetzen dort seine "
    "Ortstexte.\r\n";

class UploadQuestionTest : public ToolFixture {
 public:
  using ToolFixture::files;
  using ToolFixture::tool;

 protected:
  UploadQuestionTest() {
    skipPortSearch();
    // The upload needs an open port: the second test reads what reached it.
    openPort();
  }

 public:
  // A download file of the first lines records, each " Ort <n>" as the unit sent it.
  void downloaded(int lines) {
    std::string file;
    // Example: downloaded(2) writes " Ort 1\r\n Ort 2\r\n". Addresses above `lines` get no record
    // and so count as differing.
    for (int n = 1; n <= lines; ++n) file += " Ort " + std::to_string(n) + "\r\n";
    files.write("VU1_Orte.txt", file);
  }
  void tableAsDownloaded() {
    // Each text lacks the file's leading blank, yet the "table as downloaded" case expects no
    // difference: blanks around a text do not count.
    for (int n = 1; n <= kAddressCount; ++n) SetLocationText(tool, n, "Ort " + std::to_string(n));
  }
};

// The question says how many texts the upload changes on the unit as the last download found
// it; an address the download file has no record for counts as changed.
TEST_F(UploadQuestionTest, CountsTheTextsThatDifferFromTheLastDownload) {
  // `arrange` runs after the reset in the loop below, and `says` is the middle part of the
  // expected box text.
  const struct {
    const char* name;
    std::function<void(UploadQuestionTest&)> arrange;
    std::string says;
  } cases[] = {
      {"no download", [](UploadQuestionTest&) {},
       "Kein letzter Download bekannt (VU1_Orte.txt fehlt oder ist nicht lesbar): wie viele "
       "Ortstexte sich im VU1 \xE4ndern, ist unbekannt."},
      {"a file the tool does not take",
       [](UploadQuestionTest& f) { f.files.write("VU1_Orte.txt", "kaputt"); },
       "Kein letzter Download bekannt (VU1_Orte.txt fehlt oder ist nicht lesbar): wie viele "
       "Ortstexte sich im VU1 \xE4ndern, ist unbekannt."},
      {"the table as downloaded",
       [](UploadQuestionTest& f) {
         f.downloaded(999);
         f.tableAsDownloaded();
         // Blanks around a text and what lies beyond the 30 characters sent change nothing.
         SetLocationText(f.tool, 5, "  Ort 5   ");
       },
       "Alle stimmen mit dem letzten Download (VU1_Orte.txt) \xFC"
       "berein."},
      {"one edited",
       [](UploadQuestionTest& f) {
         f.downloaded(999);
         f.tableAsDownloaded();
         // Address 7 alone now differs from its downloaded " Ort 7", giving "1 von 999".
         SetLocationText(f.tool, 7, "Keller");
       },
       "1 von 999 Ortstexten weicht vom letzten Download (VU1_Orte.txt) ab."},
      {"a fresh table over a full download", [](UploadQuestionTest& f) { f.downloaded(999); },
       "999 von 999 Ortstexten weichen vom letzten Download (VU1_Orte.txt) ab."},
      // Texts longer than 30 characters are named: only their first 30 characters reach the unit.
      {"one long text",
       [](UploadQuestionTest& f) { SetLocationText(f.tool, 5, std::string(31, 'x')); },
       kUnknown +
           "\r\n1 Ortstext ist l\xE4nger als 30 Zeichen (Adresse 5): zum VU1 gehen davon nur "
           "die ersten 30 Zeichen."},
      {"two long texts",
       [](UploadQuestionTest& f) {
         SetLocationText(f.tool, 17, std::string(35, 'x'));
         SetLocationText(f.tool, 5, "  " + std::string(32, 'y') + "  ");
         // 34 characters with the blanks, but 30 without them, so the length is judged on the
         // trimmed text. Addresses come out ascending (5 before 17) although 17 was set first.
         SetLocationText(f.tool, 6, "  " + std::string(30, 'z') + "  ");  // 30: not long
       },
       kUnknown +
           "\r\n2 Ortstexte sind l\xE4nger als 30 Zeichen (Adressen 5 und 17): zum VU1 gehen "
           "davon nur die ersten 30 Zeichen."},
      {"twelve long texts",
       [](UploadQuestionTest& f) {
         // This sets addresses 10, 20, … 120. The box names only the first ten and counts the
         // other two as "2 weitere".
         for (int a = 1; a <= 12; ++a) SetLocationText(f.tool, a * 10, std::string(40, 'x'));
       },
       kUnknown +
           "\r\n12 Ortstexte sind l\xE4nger als 30 Zeichen (Adressen 10, 20, 30, 40, 50, 60, "
           "70, 80, 90, 100 und 2 weitere): zum VU1 gehen davon nur die ersten 30 Zeichen."},
      {"an old download of 143 records",
       [](UploadQuestionTest& f) {
         f.downloaded(143);
         // There are records for addresses 1 to 143 only, so 999 − 143 = 856 addresses have no
         // record and count as differing.
         f.tableAsDownloaded();
       },
       "856 von 999 Ortstexten weichen vom letzten Download (VU1_Orte.txt) ab."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file, the table and the recorded boxes are reset each time, so no case sees what the one
    // before it left.
    std::filesystem::remove(files.dataDir() / "VU1_Orte.txt");
    InitLocationTable(tool);
    c.arrange(*this);
    op.boxes.clear();
    // Cancel keeps the upload from starting, so only the question is checked.
    op.answers = {kAnswerCancel};
    cmdSendOrts_Click(tool);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text, kHead + c.says + "\r\nFortfahren?");
    EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);  // "Abbrechen" preselected
    EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
  }
}

TEST_F(UploadQuestionTest, CancelSendsNothingAndOkUploads) {
  op.answers = {kAnswerCancel};
  cmdSendOrts_Click(tool);
  EXPECT_EQ(port.takeWritten(), "");
  // Cancel must leave the port, the job and the status untouched.
  EXPECT_EQ(job(Job::kTextsUpload).seq, 0u);  // never started
  EXPECT_EQ(status(), "- -");

  op.answers = {kAnswerOk};
  cmdSendOrts_Click(tool);
  // After OK, only the first record is on the port: address 1 framed by 0x01 and 0x02, while the
  // job keeps running.
  EXPECT_EQ(port.takeWritten(), "\x01" + kDefaultField + "\x02");
  EXPECT_TRUE(tool.jobs.running(Job::kTextsUpload));

  // vu1ctl's upload asks nothing.
  op.boxes.clear();
  // This call skips the question, yet it writes the same first record.
  UploadLocationTexts(tool);
  EXPECT_TRUE(op.boxes.empty());
  EXPECT_EQ(port.takeWritten(), "\x01" + kDefaultField + "\x02");
}

}  // namespace
}  // namespace vu1::test
