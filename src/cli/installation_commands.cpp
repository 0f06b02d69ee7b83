#include "cli/installation_commands.h"

#include <QDir>
#include <cinttypes>
#include <filesystem>
#include <string>

#include "cli/session.h"
#include "cli/terminal_text.h"
#include "host/installations.h"
#include "host/logbook_file.h"
#include "installation/field_text.h"
#include "installation/logbook.h"
#include "platform/win1252.h"

namespace vu1::cli {

namespace {

// The log of the logbook's readers: a damaged line is always worth a line on standard error.
class ErrLog : public Log {
 public:
  explicit ErrLog(std::FILE* err) : err_(err) {}
  void line(std::string_view text) override {
    std::fputs(ForStream(err_, "vu1ctl: " + Win1252ToUtf8(text) + "\n").c_str(), err_);
  }

 private:
  std::FILE* err_;
};

// A text of the logbook on one line: its control characters escaped, the rest as it stands.
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? EscapeField(std::string_view(&c, 1)) : std::string(1, c);
  }
  return out;
}

std::string TimeText(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return buf;
}

// One logbook entry as a line of text (English, as everything vu1ctl prints): when, who, what,
// and the details the entry holds. Control characters are escaped, so a note cannot fake a
// line.
std::string EntryLine(const LogbookEntry& e) {
  std::string line = TimeText(e.time) + "  " + OneLine(e.technician) + "  ";
  if (!e.job) return line + "note: " + OneLine(e.note);
  line += std::string(JobWord(*e.job)) + " " + OutcomeWord(e.outcome);
  std::string details;
  const auto add = [&details](const std::string& part) {
    details += (details.empty() ? "" : ", ") + part;
  };
  if (!e.what.empty()) add(OneLine(e.what));
  if (e.port) add("COM" + std::to_string(e.port));
  if (e.count || e.total) {
    add(std::to_string(e.count) + (e.total ? " of " + std::to_string(e.total) : std::string()));
  }
  if (e.job == Job::kTestBook || e.job == Job::kGetResult) {
    add(std::to_string(e.faults) + (e.faults == 1 ? " fault" : " faults"));
  }
  if (!e.file.empty()) add(OneLine(e.file));
  if (!e.why.empty()) add(OneLine(e.why));
  return details.empty() ? line : line + " (" + details + ")";
}

}  // namespace

int ChooseInstallation(const CliOptions& options, const QString& dataDir, std::FILE* err,
                       std::optional<host::InstallationFolder>* chosen) {
  chosen->reset();
  if (options.anlage.isEmpty()) return kExitDone;
  std::string error;
  std::optional<host::InstallationFolder> found = host::OpenInstallation(
      std::filesystem::path(dataDir.toStdU16String()), options.anlage.toStdString(), &error);
  if (!found) {
    std::fputs(ForStream(err, "vu1ctl: --anlage: " + error + "\n").c_str(), err);
    const bool badName = !CheckInstallationName(options.anlage.toStdString()).ok();
    return badName ? kExitUsage : kExitPort;
  }
  if (!found->damage.empty()) {
    std::fputs(
        ForStream(err, "vu1ctl: installation \"" + found->info.name + "\": " + found->damage + "\n")
            .c_str(),
        err);
  }
  if (found->created) {
    const QString folder = QString::fromStdU16String(found->folder.u16string());
    std::fputs(ForStream(err, "vu1ctl: new installation \"" + found->info.name + "\" in " +
                                  folder.toStdString() + "\n")
                   .c_str(),
               err);
  }
  *chosen = std::move(found);
  return kExitDone;
}

int ListInstallationsCommand(Session& s) {
  ErrLog log(s.err());
  const std::filesystem::path root(
      QDir::toNativeSeparators(QDir(s.options().dataDir).absolutePath()).toStdU16String());
  for (const host::InstallationSummary& i : host::ListInstallations(root, log)) {
    std::string line = OneLine(i.folder.info.name) + "\tlast visit " +
                       (i.lastVisit ? TimeText(*i.lastVisit) : std::string("never")) +
                       "\tlast test ";
    if (i.lastTest) {
      line += TimeText(*i.lastTest) + ", " + std::to_string(i.lastTestFaults) +
              (i.lastTestFaults == 1 ? " fault" : " faults");
    } else {
      line += "none";
    }
    s.write(s.out(), ForStream(s.out(), line + "\n"));
  }
  return kExitDone;
}

int LogbookCommand(Session& s) {
  host::DiskLogbookFile book(s.folder() / kLogbookFileName);
  if (!s.options().add.isEmpty()) {
    const std::string note = s.options().add.toStdString();
    // Only the note itself is a usage error: the file refuses a link in the logbook's place as
    // invalid too, and that is a file error.
    if (const Status valid = CheckLogbookNote(note); !valid.ok()) {
      return s.fail(kExitUsage, "the note was not added: " + Win1252ToUtf8(valid.message()));
    }
    const Status added = AddLogbookNote(book, s.tool().clock, host::TechnicianName(), note);
    if (!added.ok()) {
      return s.fail(kExitPort, "the note was not added: " + Win1252ToUtf8(added.message()));
    }
    return kExitDone;
  }
  ErrLog log(s.err());
  const Status read = ReadLogbook(book, log, [&s](const LogbookEntry& e) {
    s.write(s.out(), ForStream(s.out(), EntryLine(e) + "\n"));
  });
  if (!read.ok()) return s.fail(kExitPort, Win1252ToUtf8(read.message()));
  return kExitDone;
}

}  // namespace vu1::cli
