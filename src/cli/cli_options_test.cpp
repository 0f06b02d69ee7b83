/*
 * Checks ParseCommandLine through its QStringList overload. Each wrong command line must give no
 * options, kExitUsage and one line in the frame "vu1ctl: reason (see vu1ctl --help)". Each legal
 * form must give options whose command list starts with the words given. Further cases pin down
 * how values are converted from seconds to milliseconds, how "--opt=value" is split, the exact
 * --version text and the column layout of --help's command list. Each line is written as one
 * string and cut into words by Words, so no case can hold an argument with a space in it or an
 * empty argument.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "vu1_version.h"

namespace vu1::cli {
namespace {

// Splits at single spaces and drops empty pieces, so "" gives an empty list (the "no command
// given" case) and doubled spaces never make empty arguments; the text is read as Latin-1, enough
// for the ASCII lines used here.
QStringList Words(const char* line) {
  return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Each case gives only the reason; the loop below puts it into the common frame, so a change to
// that frame fails every case at once rather than going unnoticed.
TEST(CliOptionsTest, WrongCommandLinesAreRefusedWithTheirReason) {
  struct Case {
    const char* line;
    const char* says;
  };
  // "testbook --texts orte.txt" is refused only because neither --csv nor --json is given: the
  // joined line in the next test pairs --texts with --csv and is accepted.
  const Case cases[] = {
      {"", "no command given"},
      {"bogus", "unknown command \"bogus\""},
      {"find x", "wrong arguments for \"find\""},
      {"texts", "wrong arguments for \"texts\""},
      {"texts download a b", "wrong arguments for \"texts\""},
      {"texts upload", "expected \"texts download [FILE]\" or \"texts upload FILE\""},
      {"texts foo", "expected \"texts download [FILE]\" or \"texts upload FILE\""},
      {"texts foo a", "expected \"texts download [FILE]\" or \"texts upload FILE\""},
      {"light", "wrong arguments for \"light\""},
      {"light on off", "wrong arguments for \"light\""},
      {"light dim", "expected \"light on\" or \"light off\""},
      {"clock --idle 3", "--idle belongs to \"capture\""},
      {"testbook --yes", "--yes belongs to \"factory-reset\""},
      {"find --faults", "--faults, --csv, --force and --texts belong to \"testbook\""},
      {"texts upload a --csv b", "--faults, --csv, --force and --texts belong to \"testbook\""},
      {"light on --force", "--faults, --csv, --force and --texts belong to \"testbook\""},
      // The first wrong option is named, in the order the commands are listed.
      {"find --yes --idle 2 --faults",
       "--faults, --csv, --force and --texts belong to \"testbook\""},
      {"find --yes --idle 2", "--idle belongs to \"capture\""},
      {"factory-reset",
       "factory-reset refused: it returns the unit to its factory settings; add --yes to do it"},
      // Option values are checked before the command.
      {"--timeout x find", "--timeout \"x\" is no number of seconds"},
      {"--idle 0 capture", "--idle \"0\" is no number of seconds"},
      {"bogus --idle x", "--idle \"x\" is no number of seconds"},
      {"--device= find", "--device is empty"},
      {"find --device tcp://host",
       "--device \"tcp://host\": no TCP port: expected HOST:PORT, e.g. tcp://192.168.1.20:4001 (an "
       "IPv6 address in brackets: tcp://[fd00::20]:4001)"},
      {"find --port COM2=rfc2217://a_b:1",
       "--port \"COM2=rfc2217://a_b:1\": \"a_b\" is no host name or IP address (an IPv6 address "
       "goes in brackets: tcp://[fd00::20]:4001)"},
      // The command is checked before the options that belong to another.
      {"bogus --yes", "unknown command \"bogus\""},
      {"find x --yes", "wrong arguments for \"find\""},
      {"light dim --yes", "expected \"light on\" or \"light off\""},
      // Qt's own texts, made to fit the line.
      {"--bogus find", "unknown option --bogus"},
      {"-x find", "unknown option -x"},
      {"find --timeout", "missing value after '--timeout'"},
      {"--yes=1 factory-reset", "unexpected value after '--yes'"},
      // --json and --texts only where they mean something.
      {"--json light on", "--json is for find, testbook, capture or result"},
      {"testbook --texts orte.txt",
       "--texts names the location texts of --csv or --json; give one"},
      // Standard output carries one thing.
      {"--trace - testbook --csv -", "--trace - and --csv - cannot share standard output"},
      {"--json testbook --csv -", "--csv - and --json cannot share standard output"},
      {"--trace=- texts download -", "--trace - and texts download - cannot share standard output"},
      {"--json --trace - find", "--trace - and --json cannot share standard output"},
      {"--trace - capture", "--trace - and capture cannot share standard output"},
  };
  for (const Case& c : cases) {
    // All cases share one test body, so each failure is labelled with the line that caused it.
    SCOPED_TRACE(c.line);
    const ParsedCommandLine parsed = ParseCommandLine(Words(c.line));
    // A refused line carries no options at all, not partly filled ones.
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, kExitUsage);
    // %1 takes the case's reason unchanged, so the expected text is exactly prefix, reason and
    // suffix ending in a newline.
    EXPECT_EQ(parsed.text,
              QStringLiteral("vu1ctl: %1 (see vu1ctl --help)\n").arg(QString::fromLatin1(c.says)));
  }
}

// Each line is one form the command table allows. The command field is compared only with the
// leading words the parser kept, because options such as --faults or --timeout follow the command
// words and do not belong to command.
TEST(CliOptionsTest, EveryCommandFormIsAcceptedWithItsOwnOptions) {
  const char* lines[] = {"find",
                         "texts download",
                         "texts download out.txt",
                         "texts upload in.txt",
                         "testbook --faults --csv a.csv --force",
                         "capture --idle 0.5",
                         "light on",
                         "light off",
                         "clock --timeout 2 --verbose",
                         "factory-reset --yes",
                         "result --device /dev/ttyS0"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const ParsedCommandLine parsed = ParseCommandLine(Words(line));
    // ASSERT ends the whole test at the first refused line and prints the parser's reason, since
    // the dereference of options below needs them present.
    ASSERT_TRUE(parsed.options) << parsed.text.toStdString();
    EXPECT_EQ(parsed.options->command, Words(line).mid(0, parsed.options->command.size()));
  }
  // This line is parsed again to read the field values: --timeout 2 is seconds and becomes 2000
  // ms.
  const ParsedCommandLine book =
      ParseCommandLine(Words("testbook --faults --csv a.csv --force --timeout 2"));
  ASSERT_TRUE(book.options);
  EXPECT_TRUE(book.options->faults);
  EXPECT_EQ(book.options->csv, QStringLiteral("a.csv"));
  EXPECT_TRUE(book.options->force);
  EXPECT_EQ(book.options->timeoutMs, 2000);
  // "--opt=value" is "--opt value", a value with "=" in it included.
  const ParsedCommandLine joined = ParseCommandLine(
      Words("--port=COM2=/dev/ttyS1 --data-dir=d --timeout=2 testbook --csv=- --texts=o.txt"));
  ASSERT_TRUE(joined.options) << joined.text.toStdString();
  EXPECT_EQ(joined.options->ports.device(2), QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(joined.options->dataDir, QStringLiteral("d"));
  EXPECT_EQ(joined.options->timeoutMs, 2000);
  EXPECT_EQ(joined.options->csv, QStringLiteral("-"));
  EXPECT_EQ(joined.options->texts, QStringLiteral("o.txt"));
  // "--csv=-" names standard output, so fileToStandardOutput is set; book's a.csv leaves it false,
  // as the next check shows.
  EXPECT_TRUE(joined.options->fileToStandardOutput);
  EXPECT_FALSE(book.options->fileToStandardOutput);
  const ParsedCommandLine capture = ParseCommandLine(Words("capture --idle 0.5"));
  ASSERT_TRUE(capture.options);
  // A fraction of a second is accepted: 0.5 s becomes 500 ms. "--idle 0" was refused above, so 0
  // in idleMs can only mean that no --idle was given.
  EXPECT_EQ(capture.options->idleMs, 500);
  // Options never enter command: only the command name remains.
  EXPECT_EQ(capture.options->command, QStringList{QStringLiteral("capture")});
}

// VU1_VERSION and VU1_LICENCE_LINES are string literals joined at compile time, so the expected
// text is the program name, a blank, the version, a newline and the licence lines.
TEST(CliOptionsTest, VersionIsTheProgramAndTheBuildsVersion) {
  const ParsedCommandLine plain = ParseCommandLine(Words("--version"));
  EXPECT_EQ(plain.exitCode, kExitDone);
  EXPECT_EQ(plain.text, QStringLiteral("vu1ctl " VU1_VERSION "\n" VU1_LICENCE_LINES));
}

// Help is checked by fragments rather than as a whole, so a new command changes nothing here
// unless it alters these fragments.
TEST(CliOptionsTest, HelpListsEveryCommandInItsColumns) {
  const ParsedCommandLine help = ParseCommandLine(QStringList{QStringLiteral("--help")});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, kExitDone);
  // A usage that fits stands beside its text; a longer one stands alone above it; a text's
  // further lines are indented to its column.
  for (const char* text :
       {"\n  find                    search the ports for a unit; prints COMn, the device and "
        "TQ-1 or TQ-2\n",
        "\n  texts upload FILE       send the location text file FILE to the unit (- reads it "
        "from\n"
        "                          standard input)\n",
        "\n  testbook [--faults] [--csv FILE] [--texts FILE] [--force]\n                          "
        "fetch a test "
        "book entry;",
        "\n  light on|off            switch the emergency lighting on or off\n",
        "\n                          VU1_Result.txt in the data folder\n",
        "\n  log --anlage NAME [--add TEXT]\n                          print the installation's "
        "logbook, or add TEXT to it as a note\n\nWithout --device",
        "  COMMAND               find, texts, testbook, capture, light, clock,"}) {
    // contains checks only that each fragment is present, not the order of the fragments.
    EXPECT_TRUE(help.text.contains(QString::fromLatin1(text))) << text;
  }
}

}  // namespace
}  // namespace vu1::cli
