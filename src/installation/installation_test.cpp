/*
 * Checks the installation rules through their public functions: folder names made from names,
 * names refused with the chosen reason, an info file encoded and read back unchanged, and
 * hand-edited info files read as far as they can be. Each table-driven test runs every case and
 * labels a failure with its name, so one bad case does not hide the others.
 */
#include "installation/installation.h"

#include <gtest/gtest.h>

namespace vu1 {
namespace {

TEST(Installation, FolderNamesAreOneHarmlessComponent) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Klinikum Nord", "Klinikum Nord"},
      {"Müller & Söhne", "Müller & Söhne"},
      {"../x", "_x"},
      {"..", "_"},
      {"...", "_"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"C:\\Windows", "C__Windows"},
      {"  .hidden", "hidden"},
      {"name. . ", "name"},
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"Com1", "_Com1"},
      {"COM10", "COM10"},
      {"Console", "Console"},
      // Windows counts the superscript digits as digits in its device names.
      {"COM\u00b9", "_COM\u00b9"},
      {"lpt\u00b3.txt", "_lpt\u00b3.txt"},
      {"Com\u00b2 .log", "_Com\u00b2 .log"},
      {"COM\u2074", "COM\u2074"},
      {"COM\u00b90", "COM\u00b90"},
      {"CONIN$", "_CONIN$"},
      {"conout$.txt", "_conout$.txt"},
      {"CONOUT", "CONOUT"},
      {"a*b?c\"d<e>f|g:h", "a_b_c_d_e_f_g_h"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstallationFolderName(c.name), c.folder) << c.name;
  }
  // A long name is cut between characters, not inside one.
  std::string longName;
  // 100 two-byte "ä" make 200 bytes. The cut to 63 bytes would land on a continuation byte, so
  // CutUtf8 steps back to 62, which gives an even size of at most 64.
  for (int i = 0; i < 100; ++i) longName += "ä";
  const std::string folder = InstallationFolderName(longName);
  EXPECT_LE(folder.size(), kInstallationMaxFolder);
  EXPECT_EQ(folder.size() % 2, 0u);
  EXPECT_EQ(folder.substr(0, 4), "ää");
}

TEST(Installation, NamesThatCannotBeAreRefused) {
  // The cases are, in order: kEmpty, kOnlyBlanks, two kControl, kNotUtf8 (C4 followed by 'r', not
  // a continuation byte) and kTooLong at 201 bytes.
  for (const std::string& bad :
       {std::string(), std::string("   "), std::string("a\nb"), std::string("tab\there"),
        std::string("\xC4rger"), std::string(kInstallationMaxName + 1, 'a')}) {
    EXPECT_EQ(CheckInstallationName(bad).kind(), Status::Kind::kInvalid) << bad;
  }
  // Only InstallationFolderName deals with path characters; the name check does not look at them.
  EXPECT_TRUE(CheckInstallationName("../x").ok());  // its folder is made safe, the name is kept
}

// Characters that do not show, or show the name otherwise than it is, would make two names that
// look alike: refused wherever they stand.
TEST(Installation, InvisibleAndDirectionCharactersAreRefused) {
  const struct {
    const char* name;
    const char* text;
    NameProblem problem;
  } cases[] = {
      {"right_to_left_override", "Nord\u202Etxt.exe", NameProblem::kFormat},
      {"zero_width_space", "Nord\u200B", NameProblem::kFormat},
      {"byte_order_mark", "\uFEFFNord", NameProblem::kFormat},
      {"soft_hyphen", "Nord\u00ADhalle", NameProblem::kFormat},
      {"isolate", "\u2066Nord\u2069", NameProblem::kFormat},
      {"tag_character", "Nord\U000E0041", NameProblem::kFormat},
      {"c1_next_line", "Nord\u0085", NameProblem::kControl},
      {"line_separator", "Nord\u2028S\u00fcd", NameProblem::kControl},
      {"delete", "Nord\x7F", NameProblem::kControl},
      {"umlauts_and_signs", "S\u00fcd \u00a7 3 \u2013 \u20ac \u00b9", NameProblem::kNone},
      {"hebrew_letters", "\u05d0\u05d1", NameProblem::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstallationNameProblem(c.text), c.problem) << c.name;
    EXPECT_EQ(CheckInstallationName(c.text).ok(), c.problem == NameProblem::kNone) << c.name;
  }
  // The reason for kFormat must name direction characters.
  EXPECT_NE(CheckInstallationName("a\u202E").message().find("direction"), std::string::npos);
}

TEST(Installation, InfoFileKeepsTheRealName) {
  // Aggregate order is name, address, notes and textsFile, with port left empty. The tab in
  // textsFile round-trips because a path starting with '/' is not taken for a Windows path, so its
  // unescaped value is kept.
  const InstallationInfo info{"a/b: ../Süd\\", "Hauptstr. 1\n12345 Stadt", "=notes=\x01",
                              "/home/x/Orte\tSüd.txt"};
  const std::string text = EncodeInstallationInfo(info);
  // The address's LF is escaped, so the encoded text has no raw line break inside a value.
  EXPECT_EQ(text.find("Hauptstr. 1\n"), std::string::npos);
  const InstallationInfoRead back = ReadInstallationInfo(text);
  ASSERT_TRUE(back.named);
  EXPECT_TRUE(back.problems.empty());
  EXPECT_EQ(back.info.name, info.name);
  EXPECT_EQ(back.info.address, info.address);
  EXPECT_EQ(back.info.notes, info.notes);
  EXPECT_EQ(text.find("port="), std::string::npos) << "no port, no line";
  EXPECT_EQ(back.info.port, "");
  EXPECT_EQ(back.info.textsFile, info.textsFile);
  InstallationInfo remote = info;
  // The value itself holds '='. Only the first '=' of the line splits key from value.
  remote.port = "COM5=rfc2217://[fd00::20]:4001";
  EXPECT_EQ(ReadInstallationInfo(EncodeInstallationInfo(remote)).info.port, remote.port);
}

// An info file edited by hand (Notepad, another editor, a copy from an e-mail) is read as well as
// it can be: what is there is taken, what is not is told, and the name is never lost for a
// blemish elsewhere in the file.
TEST(Installation, HandEditedInfoFilesAreReadAsWellAsTheyCanBe) {
  // In "backslashes_that_look_like_escapes", unescaping would put LF into the name and LF and tab
  // into the Windows path, so both keep their raw text, while the address takes its unescaped LF.
  // In "too_big", the cut at 16384 bytes falls back to the break after "name=Nord", so the address
  // is never read.
  const struct {
    const char* name;
    std::string text;
    const char* readName;  // nullptr: no name could be read
    const char* address;
    const char* texts;
    const char* problem;  // part of the problems told; nullptr: none
  } cases[] = {
      {"later_keys_and_cr_lf", "later=1\r\nname=X\r\n", "X", "", "", nullptr},
      {"utf8_bom",
       "\xEF\xBB\xBFname=S\xC3\xBC"
       "d\r\naddress=Weg 1\r\n",
       "S\u00fcd", "Weg 1", "", nullptr},
      {"windows_1252",
       "name=M\xFCller & S\xF6hne\r\naddress=Stra\xDF"
       "e 1 \x80\r\n",
       "M\u00fcller & S\u00f6hne", "Stra\u00dfe 1 \u20ac", "", nullptr},
      {"bom_then_1252", "\xEF\xBB\xBFname=K\xE4lte\n", "K\u00e4lte", "", "", nullptr},
      {"comments_sections_blanks",
       "; von Hand\n# auch\n[Anlage]\n\n  Name = Halle 3\n\tADDRESS=Hof\n", "Halle 3", "Hof", "",
       nullptr},
      {"old_mac_cr", "name=Nord\raddress=Hof\r", "Nord", "Hof", "", nullptr},
      {"line_without_equals", "name=Nord\nHier wohnt der Hausmeister\naddress=Hof\n", "Nord", "Hof",
       "", "line 2 has no '='"},
      {"backslashes_typed", "name=Halle\\Nord\ntexts=C:\\Users\\jw\\Orte.txt\n", "Halle\\Nord", "",
       "C:\\Users\\jw\\Orte.txt", nullptr},
      {"backslashes_that_look_like_escapes",
       "name=Halle\\new\ntexts=C:\\new\\texts.txt\naddress=Hof\\nHaus\n", "Halle\\new", "Hof\nHaus",
       "C:\\new\\texts.txt", nullptr},
      {"escaped_as_written", "name=a\\\\b\ntexts=C:\\\\x\\\\y.txt\n", "a\\b", "", "C:\\x\\y.txt",
       nullptr},
      {"empty", "", nullptr, "", "", "it names no installation"},
      {"only_address", "address=Hof\n", nullptr, "Hof", "", "it names no installation"},
      {"empty_name", "name=\naddress=Hof\n", nullptr, "Hof", "", "must not be empty"},
      {"name_with_direction_character", "name=Nord\xE2\x80\xAE\n", nullptr, "", "", "direction"},
      {"binary_junk", std::string("\x00\x01\xFF\xFE\x7F\x00name\x00=x\n\x89PNG", 18), nullptr, "",
       "", "has no '='"},
      {"junk_around_a_name", std::string("\x00\xFF\x01\nname=Nord\n\xFE\xFE", 16), "Nord", "", "",
       "line 1 has no '='"},
      {"too_big", "name=Nord\n" + std::string(20000, ';') + "\naddress=Hof\n", "Nord", "", "",
       "only its first 16384 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const InstallationInfoRead read = ReadInstallationInfo(c.text);
    // named must be true exactly when the case expects a name.
    EXPECT_EQ(read.named, c.readName != nullptr);
    if (c.readName) {
      EXPECT_EQ(read.info.name, c.readName);
    }
    EXPECT_EQ(read.info.address, c.address);
    EXPECT_EQ(read.info.textsFile, c.texts);
    std::string told;
    // Joining with '|' lets one substring be searched across all problems told.
    for (const std::string& p : read.problems) told += p + "|";
    if (c.problem) {
      EXPECT_NE(told.find(c.problem), std::string::npos) << told;
    } else {
      EXPECT_EQ(told, "");
    }
  }
  // However many lines are damaged, only a handful are told.
  std::string junk;
  // 1000 lines without '=' plus the missing name give 1001 problems. 8 are kept and 993 are
  // counted, then "and 993 more" is added, making 9 entries.
  for (int i = 0; i < 1000; ++i) junk += "kaputt\n";
  const InstallationInfoRead many = ReadInstallationInfo(junk);
  ASSERT_FALSE(many.problems.empty());
  EXPECT_LE(many.problems.size(), 10u);
  EXPECT_NE(many.problems.back().find("more"), std::string::npos);
}

}  // namespace
}  // namespace vu1
