#include "texts/location_editor.h"

#include <functional>

#include "support/tool_fixture.h"
#include "texts/location_files.h"
#include "texts/location_table.h"
#include "texts/location_transfer.h"

namespace vu1::test {
namespace {

class LocationEditorTest : public ToolFixture {
 protected:
  // Types text at the end of txtOrt as the text box does: each key first goes to the key-press
  // handler, and goes in, as far as the box's limit lets it, unless it was swallowed.
  void type(std::string_view text) {
    for (char c : text) {
      int16_t key = static_cast<unsigned char>(c);
      txtOrt_KeyPress(tool, key);
      if (key == 0) continue;
      const std::string typed = tool.form1.txtOrt + char(key);
      txtOrt_Change(tool, LimitEditorEdit(tool.form1.txtOrt, typed, typed.size()).text);
    }
  }
  void pressEnter() { type("\r"); }
  const std::string& cell(int row) { return tool.form1.MSFlexGrid1.cell(row, 1); }
};

TEST_F(LocationEditorTest, EnterButtonAfterStartStoresIntoAddressOne) {
  Command2_Click(tool);
  EXPECT_EQ(cell(1), " Keine Ortsangabe");
  EXPECT_TRUE(tool.g.textsChanged);
}

TEST_F(LocationEditorTest, EnterKeyStoresWhatTheBoxHolds) {
  const std::string thirty = "Treppenhaus EG links, Tuer 12a";
  ASSERT_EQ(thirty.size(), 30u);
  const struct {
    const char* name;
    std::string typed;
    std::string stored;  // the box after typing, and the cell after the Enter key
  } cases[] = {
      {"short", "Flur 2", "Flur 2"},
      {"thirty", thirty, thirty},
      {"thirty-one", thirty + "X", thirty},
      {"thirty-five", thirty + "VWXYZ", thirty},
      {"umlaut is one character",
       "K\xFC"
       "che \xDF",
       "K\xFC"
       "che \xDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tool.form1.txtOrt.clear();
    tool.g.textsChanged = false;
    type(c.typed);
    EXPECT_EQ(tool.form1.txtOrt, c.stored);
    pressEnter();
    EXPECT_EQ(cell(1), c.stored);  // no blank in front
    EXPECT_EQ(tool.form1.txtOrt, c.stored);
    EXPECT_TRUE(tool.g.textsChanged);
  }
}

// Every edit of the box (a key, a paste over a selection or at the caret, a deletion) keeps what
// it inserted only as far as 30 characters, and counts the rest; a longer text the table put
// there may be shortened but never lengthened.
TEST_F(LocationEditorTest, AnEditKeepsTheTextWithinThirtyCharacters) {
  const std::string a20(20, 'a');
  const std::string long35 = "Notausgang Treppenhaus Ost 3.OG Tor";
  ASSERT_EQ(long35.size(), 35u);
  const struct {
    const char* name;
    std::string before, after;
    size_t cursor;  // the caret after the edit
    std::string kept;
    size_t keptCursor, dropped;
  } cases[] = {
      {"typing within the limit", "Flur", "Flur 2", 6, "Flur 2", 6, 0},
      {"the 31st key", std::string(30, 'x'), std::string(30, 'x') + "y", 31, std::string(30, 'x'),
       30, 1},
      {"a paste of 40 into an empty box", "", std::string(40, 'p'), 40, std::string(30, 'p'), 30,
       10},
      {"a paste in the middle keeps the text after the caret", a20,
       "aaaaa" + std::string(15, 'p') + std::string(15, 'a'), 20,
       "aaaaa" + std::string(10, 'p') + std::string(15, 'a'), 15, 5},
      {"a paste over a selection", "Flur ALT Ost", "Flur " + std::string(30, 'n') + " Ost", 35,
       "Flur " + std::string(21, 'n') + " Ost", 26, 9},
      {"deleting from a long text of the table", long35, long35.substr(0, 34), 34,
       long35.substr(0, 34), 34, 0},
      {"a key into a long text of the table", long35, long35 + "!", 36, long35, 35, 1},
      {"a paste over part of a long text that shortens it", long35,
       "Notausgang " + std::string(8, 'z') + " Ost 3.OG Tor", 19,
       "Notausgang " + std::string(8, 'z') + " Ost 3.OG Tor", 19, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorEdit edit = LimitEditorEdit(c.before, c.after, c.cursor);
    EXPECT_EQ(edit.text, c.kept);
    EXPECT_EQ(edit.cursor, c.keptCursor);
    EXPECT_EQ(edit.dropped, c.dropped);
  }
}

TEST_F(LocationEditorTest, EnterKeyAndEnterButtonDifferOnlyByTheLeadingBlank) {
  tool.form1.txtOrt.clear();
  type("Keller");
  pressEnter();
  MSFlexGrid1_Click(tool, 2, 1);
  txtOrt_Change(tool, "Keller");
  Command2_Click(tool);
  EXPECT_EQ(cell(1), "Keller");
  EXPECT_EQ(cell(2), " Keller");
  EXPECT_EQ(LocationText(tool, 1), LocationText(tool, 2));
}

TEST_F(LocationEditorTest, ClickSelectsAndNormalisesTheCell) {
  MSFlexGrid1_Click(tool, 5, 1);
  EXPECT_EQ(cell(5), " Keine Ortsangabe");
  EXPECT_EQ(tool.form1.txtOrt, "Keine Ortsangabe");
  EXPECT_EQ(tool.form1.lblAdress, " Adresse : 5");
  EXPECT_FALSE(tool.g.textsChanged);

  tool.form1.MSFlexGrid1.setCell(999, 1, "   Dach  ");
  MSFlexGrid1_Click(tool, 999, 0);  // the address cell selects its row too
  EXPECT_EQ(cell(999), " Dach");
  EXPECT_EQ(tool.form1.lblAdress, " Adresse : 999");
  txtOrt_Change(tool, "Dachboden");
  Command2_Click(tool);
  EXPECT_EQ(cell(999), " Dachboden");  // the selection does not move on
  EXPECT_EQ(cell(5), " Keine Ortsangabe");
}

TEST_F(LocationEditorTest, HeaderRowSelectsNothing) {
  MSFlexGrid1_Click(tool, 7, 1);
  MSFlexGrid1_Click(tool, 0, 1);
  EXPECT_EQ(tool.form1.MSFlexGrid1.row, 7);
  EXPECT_EQ(tool.form1.MSFlexGrid1.cell(0, 1), "Ortsangabe");
  EXPECT_EQ(tool.form1.lblAdress, " Adresse : 7");
}

TEST_F(LocationEditorTest, InitialisingResetsEveryRowAndTheEditor) {
  MSFlexGrid1_Click(tool, 50, 1);
  txtOrt_Change(tool, "Heizraum");
  Command2_Click(tool);
  tool.form1.MSFlexGrid1.setCell(3, 1, " Flur");
  InitLocationTable(tool);
  for (int row : {1, 3, 50, 999}) EXPECT_EQ(LocationText(tool, row), "Keine Ortsangabe") << row;
  EXPECT_EQ(cell(50), "Keine Ortsangabe");  // the selected cell gets the trimmed text
  EXPECT_EQ(tool.form1.txtOrt, "Keine Ortsangabe");
  EXPECT_TRUE(tool.g.textsChanged);  // initialising does not touch it
}

// A text typed before the table was replaced under the editor (a file loaded, the table
// initialised, a download) must never be written back over the new text: the editor shows the
// selected row's new text, and both ways of storing it write that text.
TEST_F(LocationEditorTest, EditorFollowsTheTableWhenItsTextsAreReplaced) {
  skipPortSearch();
  openPort();
  const std::string long35 = "Notausgang Treppenhaus Ost 3.OG Tor";
  ASSERT_EQ(long35.size(), 35u);
  const struct {
    const char* name;
    int row;                        // selected before the stale text is typed
    std::function<void()> replace;  // what replaces the table's texts
    std::string shown;              // txtOrt afterwards, and what the "ENTER" button stores
    std::string storedByKey;        // the row's trimmed text after the Enter key
  } cases[] = {
      {"load", 2,
       [&] {
         files.write("orte.txt",
                     "Flur\r\nK\xFC"
                     "che 1\r\n");
         op.openAnswer = OperatorPath(files.dataDir() / "orte.txt");
         mnuOpen_Click(tool);
       },
       "K\xFC"
       "che 1",
       "K\xFC"
       "che 1"},
      // A loaded text longer than 30 characters stays whole under both ways of storing it.
      {"load of a long text", 1,
       [&] {
         files.write("lang.txt", long35 + "\r\n");
         op.openAnswer = OperatorPath(files.dataDir() / "lang.txt");
         mnuOpen_Click(tool);
       },
       long35, long35},
      {"selecting a row with a long text", 7,
       [&] {
         tool.form1.MSFlexGrid1.setCell(7, 1, " " + long35);
         MSFlexGrid1_Click(tool, 7, 1);
       },
       long35, long35},
      {"initialise", 40, [&] { InitLocationTable(tool); }, "Keine Ortsangabe", "Keine Ortsangabe"},
      {"download to its end", 2,
       [&] {
         cmdUploadOrtstexte_Click(tool);
         receive(
             "\x05"
             "Dach\r\x05"
             "Keller\r\x06");
       },
       "Keller", "Keller"},
      // A unit that stops answering never ends the download; the row it reached is still new.
      {"download that stops after the selected row", 2,
       [&] {
         cmdUploadOrtstexte_Click(tool);
         receive(
             "\x05"
             "Dach\r\x05"
             "Keller\r\x05"
             "Ga");
       },
       "Keller", "Keller"},
      {"download that stops before the selected row", 3,
       [&] {
         cmdUploadOrtstexte_Click(tool);
         receive(
             "\x05"
             "Dach\r\x05"
             "Ke");
       },
       "Alt", "Alt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InitLocationTable(tool);
    MSFlexGrid1_Click(tool, c.row, 1);
    tool.form1.txtOrt.clear();
    type("Alt");
    c.replace();
    EXPECT_EQ(tool.form1.txtOrt, c.shown);
    Command2_Click(tool);
    EXPECT_EQ(LocationText(tool, c.row), c.shown);
    pressEnter();
    EXPECT_EQ(LocationText(tool, c.row), c.storedByKey);
  }
}

TEST_F(LocationEditorTest, FillBlanksPadsToThirty) {
  const struct {
    int32_t n;
    size_t blanks;
  } cases[] = {{0, 30}, {16, 14}, {29, 1}, {30, 0}, {45, 0}};
  for (const auto& c : cases) {
    tool.g.blankFill = "x";
    FillBlanks(tool, c.n);
    EXPECT_EQ(tool.g.blankFill, std::string(c.blanks, ' ')) << c.n;
  }
}

}  // namespace
}  // namespace vu1::test
