#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace vu1::cli {

class Session;

// One form of a command's arguments: a fixed word (or none), then FILE arguments, and what runs
// it.
struct CommandForm {
  const char* word;  // "download", "on"; nullptr: the form has no word
  int minFiles;      // FILE arguments after the word: 1..1 is "FILE", 0..1 is "[FILE]"
  int maxFiles;
  bool writesFile;  // FILE is written (so "-" is standard output), not read
  // Runs the command on a started session; file is the FILE argument (empty when none). Returns
  // the exit code.
  int (*run)(Session& s, const QString& file);
};

// One entry of the command list in --help: the usage and its text, whose further lines are
// separated by '\n'.
struct CommandHelp {
  const char* usage;
  const char* text;
};

// One command of vu1ctl: what the parser checks, what --help lists and what runs it.
struct Command {
  const char* name;
  std::span<const CommandForm> forms;
  // The long names of the options that belong to this command alone.
  std::span<const char* const> options;
  // True when the command writes records for scripts with --json.
  bool json;
  // An option without which the command is refused (nullptr: none), and the reason given then.
  const char* required;
  const char* refusal;
  std::span<const CommandHelp> help;
};

// Every command of vu1ctl, in the order --help lists them (defined beside the commands).
std::span<const Command> Commands();

// The command called name; nullptr when there is none.
const Command* FindCommand(const QString& name);
// The form of command that args (the words after the name) match; nullptr when none does.
const CommandForm* MatchForm(const Command& command, const QStringList& args);
// The FILE argument of args for form (empty when none): the word after the form's own word.
QString FileArgument(const CommandForm& form, const QStringList& args);
// The fewest and the most words any form of command takes after the name.
int MinArgs(const Command& command);
int MaxArgs(const Command& command);
// A form as the operator writes it: "texts download [FILE]".
QString FormUsage(const Command& command, const CommandForm& form);
// The "Commands:" part of --help: each usage in a column of its own, its text beside it (below
// it when the usage is too long), further lines indented to the text's column.
QString CommandsHelp();
// The commands' names as a list for the help of the COMMAND argument: "find, texts ... or
// result".
QString CommandNames();
// The names of the commands that take --json, as a list: "find, testbook, capture or result".
QString JsonCommandNames();

}  // namespace vu1::cli
