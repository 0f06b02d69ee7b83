/*
 * Tests the location text menu, the text file format, the download file and the questions asked
 * before unsaved texts are lost. The fixture drives the form as an operator would: it presets the
 * answers of the dialogs and message boxes in op, then calls the menu handlers, and reads back the
 * written files, the grid cells, the status text, the log and the jobs. Files are written under
 * the fixture's data directory in binary mode, so every CR LF reaches the code exactly as given.
 * Most tests end by checking that every file number taken was given back.
 */
#include "texts/location_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/tool_fixture.h"
#include "texts/location_editor.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

using namespace std::string_literals;

// A default line is 32 bytes: "Keine Ortsangabe" has 16 characters, 14 blanks fill the field to
// 30, and CR LF ends it. So 999 of them make 31,968 bytes.
const std::string kDefaultLine = "Keine Ortsangabe" + std::string(14, ' ') + "\r\n";
// The overwrite question that the save dialog path must show when the chosen file exists.
const std::string kOverwrite =
    "Die Datei ist bereits vorhanden\r\nWollen Sie die Datei wirklich \xFC"
    "berschreiben ?";
// Must match the text of AskSaveChanges, which mnuEnd_Click, mnuNeu_Click and Form_QueryUnload all
// share.
const std::string kChanged = "Die Daten haben sich ge\xE4ndert\r\nWollen Sie die Daten speichern ?";

class LocationFilesTest : public ToolFixture {
 protected:
  OperatorPath path(const std::string& name) { return OperatorPath(files.dataDir() / name); }
  void writeFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR, LF and NUL as given; text mode on Windows would turn each "\n" into CR
    // LF.
    std::ofstream(files.dataDir() / name, std::ios::binary) << bytes;
  }
  // Changes a row through the editor, as the form does it. The tests that follow rely on this
  // leaving textsChanged set.
  void edit(int row, const std::string& text) {
    tool.form1.MSFlexGrid1.row = row;
    tool.form1.txtOrt = text;
    Command2_Click(tool);
  }
  // The dialog answer must be set before the click, since mnuOpen_Click takes its path only from
  // showOpen.
  void load(const std::string& name) {
    op.openAnswer = path(name);
    mnuOpen_Click(tool);
  }
  void save(const std::string& name) {
    op.saveAnswer = path(name);
    mnuSave_Click(tool);
  }
};

TEST_F(LocationFilesTest, SaveRightAfterStartWrites999DefaultLines) {
  // Set beforehand so that the test sees a completed save clear it, even though nothing was
  // edited.
  tool.g.textsChanged = true;
  save("orte.txt");
  std::string expected;
  for (int i = 0; i < 999; ++i) expected += kDefaultLine;
  EXPECT_EQ(files.read("orte.txt"), expected);
  EXPECT_FALSE(tool.g.textsChanged);
  ASSERT_EQ(op.saveDialogs.size(), 1u);
  const FileDialogSpec& d = op.saveDialogs[0];
  EXPECT_EQ(d.title, "Datei speichern");
  EXPECT_EQ(d.filter, "*.txt");
  EXPECT_EQ(d.defaultExt, "txt");
  EXPECT_EQ(d.initialDir, "c:\\");
  EXPECT_EQ(d.fileName, "*.txt");
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(LocationFilesTest, FieldsArePaddedToThirtyAndLongTextsWrittenWhole) {
  edit(1, "Treppenhaus EG");
  edit(2, std::string(30, 'a'));
  edit(3, std::string(35, 'b'));
  edit(4,
       "  K\xFC"
       "che  ");
  save("orte.txt");
  const std::string file = files.read("orte.txt");
  EXPECT_EQ(file.substr(0, 3 * 32 + 37), "Treppenhaus EG" + std::string(16, ' ') + "\r\n" +
                                             std::string(30, 'a') + "\r\n" + std::string(35, 'b') +
                                             "\r\n" +
                                             "K\xFC"
                                             "che" +
                                             std::string(25, ' ') + "\r\n");
}

TEST_F(LocationFilesTest, LoadReplacesTheLinesTheFileHas) {
  writeFile("zehn.txt", "L1\r\nL2\rL3\nL4\r\n\r\n  L6 padded     \r\nL7\r\nL8\r\nL9\r\nL10");
  tool.form1.MSFlexGrid1.setCell(11, 1, " Bleibt");
  tool.form1.MSFlexGrid1.row = 5;
  tool.form1.txtOrt = "Editor";
  load("zehn.txt");
  const std::string expected[] = {" L1", " L2", " L3", " L4",  " ",      "   L6 padded     ",
                                  " L7", " L8", " L9", " L10", " Bleibt"};
  for (int row = 1; row <= 11; ++row)
    EXPECT_EQ(tool.form1.MSFlexGrid1.cell(row, 1), expected[row - 1]);
  EXPECT_EQ(LocationText(tool, 5), "");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(12, 1), " Keine Ortsangabe ");
  EXPECT_EQ(tool.form1.txtOrt, "");  // the editor shows the selected row's new text
  EXPECT_EQ(tool.form1.MSFlexGrid1.row, 5);
  EXPECT_FALSE(tool.g.textsChanged);
  ASSERT_EQ(op.openDialogs.size(), 1u);
  EXPECT_EQ(op.openDialogs[0].title,
            "Datei \xF6"
            "ffnen");
  // The file number taken by mnuOpen_Click must not remain open after the load.
  EXPECT_FALSE(files.isOpen(tool.g.openFileNo));
}

TEST_F(LocationFilesTest, LoadStopsAfter999Lines) {
  std::string file;
  // This makes 1005 lines. LoadLocationTexts stops at address 999, and the header row 0 is never
  // written.
  for (int n = 1; n <= 1005; ++n) file += "Z" + std::to_string(n) + "\r\n";
  writeFile("lang.txt", file);
  load("lang.txt");
  EXPECT_EQ(LocationText(tool, 999), "Z999");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
}

TEST_F(LocationFilesTest, LoadThenSaveGivesTheSameFile) {
  std::string file;
  for (int n = 1; n <= 999; ++n) {
    std::string text = "Raum " + std::to_string(n) + (n % 3 ? " \xE4\xF6\xFC\xDF" : "");
    // Address 7 is 41 characters long and is kept whole. All the other lines are padded to 30, so
    // the saved file must equal the input byte for byte, umlauts included.
    if (n == 7) text = std::string(41, 'W');
    text.resize(std::max<size_t>(text.size(), 30), ' ');
    file += text + "\r\n";
  }
  writeFile("in.txt", file);
  load("in.txt");
  save("out.txt");
  EXPECT_EQ(files.read("out.txt"), file);
}

// A text with CR, LF or NUL inside (the unit may send LF and NUL in a record) keeps its bytes in
// the table and the download file, but is saved with a blank for each, so that the file keeps one
// line per address and a load and an upload leave every later address where it was.
TEST_F(LocationFilesTest, LineBreaksInsideATextAreSavedAsBlanks) {
  skipPortSearch();
  openPort();
  clock.setLocal(2026, 3, 9, 10, 11, 12);
  cmdUploadOrtstexte_Click(tool);
  receive(
      "\x05"
      "Flur\nKeller\r\x05"
      "a\0b\r\x05"
      "Treppe\r\x06"s);
  // Set directly, so that the text starts with CR LF and ends with CR. The table keeps such bytes,
  // as the two cell checks show for the received records.
  SetLocationText(tool, 4, "\r\nHof\r");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(1, 1), " Flur\nKeller");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(2, 1), " a\0b"s);
  // Three of 999 records: they are kept apart from the download file.
  EXPECT_EQ(files.read("VU1_Orte_unvollstaendig_2026.03.09_10.11.12.txt"),
            " Flur\nKeller\r\n a\0b\r\n Treppe\r\n"s);

  save("orte.txt");
  const std::string file = files.read("orte.txt");
  const std::string head = "Flur Keller" + std::string(19, ' ') + "\r\n" + "a b" +
                           std::string(27, ' ') + "\r\n" + "Treppe" + std::string(24, ' ') +
                           "\r\n" + "  Hof " + std::string(24, ' ') + "\r\n";
  std::string rest;
  for (int address = 5; address <= 999; ++address) rest += kDefaultLine;
  // One LF per address proves that no line break inside a text split a line.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 999);
  EXPECT_EQ(file.substr(0, head.size()), head);
  EXPECT_TRUE(file.substr(head.size()) == rest) << "addresses 5 to 999 not as they were";

  // After the save, textsChanged is false, so this asks the initialise question and not the
  // question of "Beenden". The reload that follows then has to restore the texts from the file.
  mnuNeu_Click(tool);
  load("orte.txt");
  // LocationText gives the texts without the padding, so the saved "  Hof " reads back as "Hof".
  const char* const texts[] = {"Flur Keller", "a b", "Treppe", "Hof", "Keine Ortsangabe"};
  for (int address = 1; address <= 5; ++address) {
    EXPECT_EQ(LocationText(tool, address), texts[address - 1]) << address;
  }
  port.takeWritten();
  cmdSendOrts_Click(tool);
  receive("\x08\x08");
  // The upload sends the 30-character fields with blanks where the line breaks were.
  EXPECT_EQ(port.takeWritten(),
            "\x01"
            "Flur Keller" +
                std::string(19, ' ') + "\x02" + "a b" + std::string(27, ' ') + "\x02" + "Treppe" +
                std::string(24, ' ') + "\x02");
}

TEST_F(LocationFilesTest, CancelledDialogsAndUnreadableFilesChangeNothing) {
  // No dialog answers are preset here, so both dialogs come back empty. The status must stay as it
  // was.
  mnuOpen_Click(tool);  // cancelled
  mnuSave_Click(tool);  // cancelled
  EXPECT_EQ(status(), "- -");
  // A path that names no file: the load fails, the table keeps its default, and the failure is
  // logged.
  load("fehlt.txt");
  EXPECT_EQ(status(), " Ortstexte nicht geladen ");
  EXPECT_EQ(LocationText(tool, 1), "Keine Ortsangabe");
  EXPECT_FALSE(log.lines.empty());
  EXPECT_EQ(files.freeFile(), 1);  // every file given back
}

TEST_F(LocationFilesTest, AFileLargerThanTheBoundIsRefusedWithAClearText) {
  const std::string first = "Am Rand\r\n";
  // The file is exactly kMaxLocationFileBytes long, which is allowed because only a larger size is
  // refused.
  writeFile("rand.txt", first + std::string(kMaxLocationFileBytes - first.size(), ' '));
  load("rand.txt");  // exactly the bound: loaded
  EXPECT_EQ(LocationText(tool, 1), "Am Rand");

  // This file is 9 bytes over the bound, so the log must report kMaxLocationFileBytes + 9 bytes.
  writeFile("riesig.txt", "Zu viel\r\n" + std::string(kMaxLocationFileBytes, 'x'));
  load("riesig.txt");
  EXPECT_EQ(status(), " Ortstexte nicht geladen, Datei zu gro\xDF ");
  EXPECT_EQ(LocationText(tool, 1), "Am Rand");  // the table keeps what it had
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("riesig.txt has " + std::to_string(kMaxLocationFileBytes + 9) +
                                  " bytes"),
            std::string::npos)
      << log.lines.back();
  EXPECT_EQ(files.freeFile(), 1);
}

// The download file read back as the download wrote it: a blank and the record, CR LF; a line
// feed or NUL inside a record stays part of it. Anything else is refused whole.
TEST_F(LocationFilesTest, TheDownloadFileFillsTheTableOnlyWhenItIsOneTheToolWrote) {
  // Before any download file exists, the store reports kNotFound.
  EXPECT_EQ(LoadDownloadFile(tool).kind(), Status::Kind::kNotFound);

  // Four records: the first keeps its LF and its trailing blanks, the second its NUL, the third is
  // empty and the fourth is "Halle". Address 5 lies beyond the file.
  writeFile("VU1_Orte.txt", " Flur\nKeller  \r\n" + " Tor\0 1\r\n"s + " \r\n Halle\r\n");
  int loaded = 0;
  ASSERT_TRUE(LoadDownloadFile(tool, &loaded).ok());
  EXPECT_EQ(loaded, 4);
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(1, 1), " Flur\nKeller  ");
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(2, 1), " Tor\0 1"s);
  EXPECT_EQ(LocationText(tool, 3), "");
  EXPECT_EQ(LocationText(tool, 4), "Halle");
  EXPECT_EQ(LocationText(tool, 5), "Keine Ortsangabe");  // beyond the file: as it was

  std::string full;
  for (int a = 1; a <= 999; ++a) full += " Ort " + std::to_string(a) + "\r\n";
  // Each case must fail with kInvalid and leave address 4 as "Halle", since ReadDownloadFile
  // checks everything before LoadDownloadFile sets any address.
  const struct {
    const char* name;
    std::string content;
    const char* why;
  } refused[] = {
      {"no blank", " Flur\r\nTor\r\n", "line 2 does not begin with a blank"},
      {"cut off", " Flur\r\n Tor", "does not end with CR LF"},
      {"lone CR", " Flur\r Tor\r\n", "line 1 holds a CR inside"},
      {"1000 lines", full + " mehr\r\n", "has more than 999 lines"},
      {"too large", " " + std::string(kMaxLocationFileBytes, 'x') + "\r\n", "bytes, more than"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    writeFile("VU1_Orte.txt", c.content);
    const Status s = LoadDownloadFile(tool);
    EXPECT_EQ(s.kind(), Status::Kind::kInvalid);
    EXPECT_NE(s.message().find(c.why), std::string::npos) << s.message();
    EXPECT_EQ(LocationText(tool, 4), "Halle");  // the table as it was
  }
  // Exactly 999 lines pass.
  writeFile("VU1_Orte.txt", full);
  ASSERT_TRUE(LoadDownloadFile(tool, &loaded).ok());
  EXPECT_EQ(loaded, 999);
  EXPECT_EQ(LocationText(tool, 999), "Ort 999");

#ifndef _WIN32  // a symbolic link is a POSIX one here (wine cannot make them)
  std::filesystem::remove(files.dataDir() / "VU1_Orte.txt");
  // The download file is replaced by a link to another file, which must be refused without the
  // table changing.
  std::filesystem::create_symlink(files.dataDir() / "other.txt", files.dataDir() / "VU1_Orte.txt");
  writeFile("other.txt", " Fremd\r\n");
  EXPECT_FALSE(LoadDownloadFile(tool).ok());
  EXPECT_EQ(LocationText(tool, 1), "Ort 1");
#endif
  EXPECT_EQ(files.freeFile(), 1);
}

TEST_F(LocationFilesTest, OverwriteAskedAndCancelKeepsTheFile) {
  writeFile("da.txt", "alt\r\n");
  edit(1, "neu");
  // Cancel on the overwrite question must keep the old file and leave textsChanged set.
  op.answers = {kAnswerCancel};
  save("da.txt");
  ASSERT_EQ(op.boxes.size(), 1u);
  EXPECT_EQ(op.boxes[0].text, kOverwrite);
  EXPECT_EQ(op.boxes[0].flags, 289);
  // mnuSave_Click passes kAppTitle as the caption of the overwrite question.
  EXPECT_EQ(op.boxes[0].title, "VU1 Tool");
  EXPECT_EQ(files.read("da.txt"), "alt\r\n");
  EXPECT_TRUE(tool.g.textsChanged);

  op.answers = {kAnswerOk};
  save("da.txt");
  // The new first line is "neu" padded with blanks.
  EXPECT_EQ(files.read("da.txt").substr(0, 5), "neu  ");
  EXPECT_FALSE(tool.g.textsChanged);
}

TEST_F(LocationFilesTest, FailedSaveLeavesTheOldFileAndTheChangedFlag) {
  writeFile("da.txt", "alt\r\n");
  edit(1, "neu");
  // The injected write failure must leave the old file in place, keep textsChanged, and leave no
  // partly written file beside it.
  files.failWrites = true;
  save("da.txt");
  EXPECT_EQ(files.read("da.txt"), "alt\r\n");
  EXPECT_TRUE(tool.g.textsChanged);
  EXPECT_EQ(status(), " Ortstexte nicht gespeichert ");
  EXPECT_EQ(job(Job::kTextsSave).outcome, Outcome::kFileError);
  EXPECT_EQ(job(Job::kTextsSave).why, "disk full (injected)");
  // Only da.txt remains in the data directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.dataDir()), {}), 1)
      << "nothing left beside the file";
}

TEST_F(LocationFilesTest, EndWithoutChangesEndsAtOnce) {
  mnuEnd_Click(tool);
  EXPECT_TRUE(tool.form1.endRequested);
  EXPECT_TRUE(op.boxes.empty());
}

TEST_F(LocationFilesTest, EndWithChangesAsksFirst) {
  const struct {
    const char* name;
    int answer;
    bool saveDialog;
    bool ends;
  } cases[] = {
      {"yes saves and stays", kAnswerYes, true, false},
      {"no ends without saving", kAnswerNo, false, true},
      {"cancel goes on", kAnswerCancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from an unsaved edit and an unended program.
    edit(1, "geaendert");
    tool.form1.endRequested = false;
    op.boxes.clear();
    op.saveDialogs.clear();
    op.answers = {c.answer};
    op.saveAnswer = path("ende.txt");
    // Removing the file means that Yes never meets the overwrite question, so one answer is
    // enough.
    std::filesystem::remove(files.dataDir() / "ende.txt");
    mnuEnd_Click(tool);
    ASSERT_FALSE(op.boxes.empty());
    EXPECT_EQ(op.boxes[0].text, kChanged);
    EXPECT_EQ(op.boxes[0].flags, 291);
    EXPECT_EQ(op.boxes[0].title, "Ortstexte");
    EXPECT_EQ(op.saveDialogs.size(), c.saveDialog ? 1u : 0u);
    EXPECT_EQ(tool.form1.endRequested, c.ends);
    EXPECT_EQ(tool.g.textsChanged, !c.saveDialog);
  }
}

TEST_F(LocationFilesTest, EndsOverwriteQuestionIsCaptionedOrtstexte) {
  writeFile("da.txt", "alt\r\n");
  edit(1, "neu");
  // Yes to the question of "Beenden", then OK to the overwrite question, whose caption
  // mnuEnd_Click passes as "Ortstexte".
  op.answers = {kAnswerYes, kAnswerOk};
  op.saveAnswer = path("da.txt");
  mnuEnd_Click(tool);
  ASSERT_EQ(op.boxes.size(), 2u);
  EXPECT_EQ(op.boxes[1].text, kOverwrite);
  EXPECT_EQ(op.boxes[1].title, "Ortstexte");
  EXPECT_FALSE(tool.g.textsChanged);
  // Yes saves, but the program stays open.
  EXPECT_FALSE(tool.form1.endRequested);
  mnuEnd_Click(tool);  // nothing left unsaved: ends without a question
  EXPECT_TRUE(tool.form1.endRequested);
  EXPECT_EQ(op.boxes.size(), 2u);
}

// Initialising throws the table's texts away, so it always asks first: with unsaved edits the
// question of "Beenden", and it initialises only when nothing unsaved would be lost; otherwise
// whether to go on, with "Abbrechen" preselected.
TEST_F(LocationFilesTest, InitialiseAsksFirstAndCancelKeepsTheTable) {
  for (const int answer : {kAnswerCancel, kAnswerOk}) {
    SCOPED_TRACE(answer);
    edit(1, "neu");
    // With no unsaved edit, the question of "Beenden" is skipped. Only OK initialises, and
    // initialising leaves textsChanged as it was.
    tool.g.textsChanged = false;  // saved
    op.boxes.clear();
    op.answers = {answer};
    mnuNeu_Click(tool);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text,
              "Alle 999 Ortstexte der Tabelle werden auf \"Keine Ortsangabe\" zur\xFC"
              "ckgesetzt.\r\nFortfahren?");
    EXPECT_EQ(op.boxes[0].flags, kMsgOkCancelQuestion);
    EXPECT_EQ(op.boxes[0].title, "Ortstexte");
    EXPECT_EQ(LocationText(tool, 1), answer == kAnswerOk ? "Keine Ortsangabe" : "neu");
    EXPECT_FALSE(tool.g.textsChanged);
  }
}

TEST_F(LocationFilesTest, InitialiseWithChangesAsksLikeBeenden) {
  const struct {
    const char* name;
    int answer;
    bool saveChosen;  // a file is chosen in the save dialog
    bool writeFails;
    bool initialised;
    bool saved;
  } cases[] = {
      {"yes saves, then initialises", kAnswerYes, true, false, true, true},
      {"yes with the save dialog cancelled keeps the table", kAnswerYes, false, false, false,
       false},
      {"yes with a failed save keeps the table", kAnswerYes, true, true, false, false},
      {"no initialises without saving", kAnswerNo, false, false, true, false},
      {"cancel keeps the table", kAnswerCancel, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.failWrites = false;
    std::filesystem::remove(files.dataDir() / "neu.txt");
    edit(1, "neu");
    op.boxes.clear();
    op.saveDialogs.clear();
    op.answers = {c.answer};
    // A nullopt answer stands for a save dialog closed without a file, which must keep the table.
    op.saveAnswer = c.saveChosen ? std::optional(path("neu.txt")) : std::nullopt;
    files.failWrites = c.writeFails;
    mnuNeu_Click(tool);
    ASSERT_EQ(op.boxes.size(), 1u);
    EXPECT_EQ(op.boxes[0].text, kChanged);
    EXPECT_EQ(op.boxes[0].flags, 291);
    EXPECT_EQ(op.boxes[0].title, "Ortstexte");
    EXPECT_EQ(op.saveDialogs.size(), c.answer == kAnswerYes ? 1u : 0u);
    EXPECT_EQ(LocationText(tool, 1), c.initialised ? "Keine Ortsangabe" : "neu");
    // When no file was written, the read compares as empty.
    EXPECT_EQ(files.read("neu.txt").substr(0, 5), c.saved ? "neu  " : "");
    EXPECT_EQ(tool.g.textsChanged, !c.saved);  // initialising alone leaves it alone
  }
}

TEST_F(LocationFilesTest, ClosingTheWindowAsksLikeBeenden) {
  // With nothing unsaved, the window closes without a question.
  EXPECT_TRUE(Form_QueryUnload(tool));  // nothing unsaved
  EXPECT_TRUE(op.boxes.empty());
  edit(1, "neu");
  op.answers = {kAnswerCancel};
  EXPECT_FALSE(Form_QueryUnload(tool));
  // No save path has been set yet, so the save dialog returns nothing and the window stays open.
  op.answers = {kAnswerYes};  // save cancelled in its dialog: stays open
  EXPECT_FALSE(Form_QueryUnload(tool));
  op.answers = {kAnswerYes};
  op.saveAnswer = path("zu.txt");
  EXPECT_TRUE(Form_QueryUnload(tool));
  EXPECT_FALSE(files.read("zu.txt").empty());
  edit(1, "wieder");
  // No closes without saving, even with a new edit.
  op.answers = {kAnswerNo};
  EXPECT_TRUE(Form_QueryUnload(tool));
}

}  // namespace
}  // namespace vu1::test
