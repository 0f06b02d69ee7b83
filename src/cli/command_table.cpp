/*
 * Answers questions about the list Commands() returns. It finds a command by name, picks the form
 * its argument words match, gives the range of argument counts and builds usages and the
 * "Commands:" part of --help. Every function walks the list in its order, so the first matching
 * form wins and help follows the list order.
 */
#include "cli/command_table.h"

#include <algorithm>

namespace vu1::cli {

namespace {

// Where the help texts of the commands start; a usage needs two blanks before it.
constexpr qsizetype kHelpIndent = 2;
constexpr qsizetype kHelpColumn = 26;

// A form's fixed word counts as one argument before its FILE arguments.
int Words(const CommandForm& form) { return form.word ? 1 : 0; }

}  // namespace

const Command* FindCommand(const QString& name) {
  for (const Command& c : Commands()) {
    if (name == QLatin1String(c.name)) return &c;
  }
  return nullptr;
}

const CommandForm* MatchForm(const Command& command, const QStringList& args) {
  for (const CommandForm& form : command.forms) {
    // A form with a word matches only when the first argument is exactly that word; a form without
    // one takes every argument as a FILE.
    if (form.word && (args.isEmpty() || args.front() != QLatin1String(form.word))) continue;
    // "texts download out.txt" gives args {download, out.txt}; the download form has a word, so
    // files is 1, inside 0..1.
    const qsizetype files = args.size() - Words(form);
    if (files >= form.minFiles && files <= form.maxFiles) return &form;
  }
  return nullptr;
}

QString FileArgument(const CommandForm& form, const QStringList& args) {
  // value gives an empty string past the end of the list, so a form given no FILE yields "".
  return args.value(Words(form));
}

int MinArgs(const Command& command) {
  // -1 stands for "no form seen yet"; a command without forms is clamped to 0.
  int n = -1;
  for (const CommandForm& f : command.forms) {
    n = n < 0 ? Words(f) + f.minFiles : std::min(n, Words(f) + f.minFiles);
  }
  return std::max(n, 0);
}

int MaxArgs(const Command& command) {
  int n = 0;
  for (const CommandForm& f : command.forms) n = std::max(n, Words(f) + f.maxFiles);
  return n;
}

QString FormUsage(const Command& command, const CommandForm& form) {
  QString usage = QLatin1String(command.name);
  if (form.word) usage += QLatin1Char(' ') + QLatin1String(form.word);
  for (int i = 0; i < form.minFiles; ++i) usage += QStringLiteral(" FILE");
  // Only one "[FILE]" is written, however much maxFiles exceeds minFiles.
  if (form.maxFiles > form.minFiles) usage += QStringLiteral(" [FILE]");
  return usage;
}

QString CommandsHelp() {
  const QString indent(kHelpColumn, QLatin1Char(' '));
  QString out = QStringLiteral("Commands:\n");
  for (const Command& c : Commands()) {
    for (const CommandHelp& h : c.help) {
      const QString usage = QString(kHelpIndent, QLatin1Char(' ')) + QLatin1String(h.usage);
      const QStringList lines = QString::fromLatin1(h.text).split(QLatin1Char('\n'));
      // A usage stays beside its text only if at least two blanks remain before column 26, so at
      // most 24 characters with the indent: "  find" (6) is padded to 26, while the longer
      // testbook usage gets its own line.
      if (usage.size() <= kHelpColumn - 2) {
        out += usage.leftJustified(kHelpColumn) + lines.front() + QLatin1Char('\n');
      } else {
        out += usage + QLatin1Char('\n') + indent + lines.front() + QLatin1Char('\n');
      }
      for (qsizetype i = 1; i < lines.size(); ++i) out += indent + lines[i] + QLatin1Char('\n');
    }
  }
  return out;
}

namespace {

QString NameList(bool jsonOnly) {
  QStringList names;
  for (const Command& c : Commands()) {
    if (!jsonOnly || c.json) names << QLatin1String(c.name);
  }
  // Needs at least one name. The last name is joined with "or" and the others with commas, e.g.
  // "find, testbook, capture or result".
  const QString last = names.takeLast();
  return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

}  // namespace

QString CommandNames() { return NameList(false); }

QString JsonCommandNames() { return NameList(true); }

}  // namespace vu1::cli
