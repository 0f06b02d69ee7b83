/*
 * Assembles one running tool from the serial link, the data files, the traffic record, the port,
 * the core tool and the shell, each built from members set up before it. chooseInstallation
 * switches the working folder, the port map and the logbook recorder, but only when no job runs
 * and no file of the tool is open. saveInstallationInfo writes an installation's info and applies
 * a changed port. A nested listener notes the texts file of finished loads and saves in the
 * installation's info. startTrace attaches a trace file to the traffic record.
 */
#include "host/running_tool.h"

#include <system_error>
#include <utility>

#include "host/installation_port.h"
#include "host/qt_text.h"
#include "platform/win1252.h"

namespace vu1::host {

namespace {

// Empty when folder is a folder (not a link) whose entries can be read; else why not.
std::string Unreadable(const std::filesystem::path& folder) {
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link is reported as a link instead of being
  // followed.
  const std::filesystem::file_status status = std::filesystem::symlink_status(folder, ec);
  if (ec) return ec.message();
  if (status.type() == std::filesystem::file_type::symlink) return "it is a symbolic link";
  if (status.type() != std::filesystem::file_type::directory) return "it is no folder";
  // Opening the iterator is enough to show that the entries can be read; no entry is visited.
  std::filesystem::directory_iterator entries(folder, ec);
  return ec ? ec.message() : std::string();
}

}  // namespace

RunningTool::RunningTool(PortMap ports, const std::filesystem::path& dataDir, Operator& op,
                         Log& log)
    : link_(ports),
      files_(dataDir),
      traffic_(clock_),
      port_(link_, traffic_),
      tool_(port_, files_, clock_, op, log),
      shell_(tool_, &link_),
      root_(dataDir),
      startPorts_(std::move(ports)) {
  tool_.traffic = &traffic_;
  // Notes about a network line go to the operator's log as Windows-1252.
  connect(&link_, &QtSerialLink::noted, this,
          [&log](const QString& line) { log.line(ToWin1252(line)); });
  tool_.jobs.addListener(&textsFileKeeper_);
}

// The listeners stop listening before they go; the shell goes before the tool and the trace
// file unhooks itself from the record before the record goes: the members' order sees to both.
RunningTool::~RunningTool() {
  tool_.jobs.removeListener(&textsFileKeeper_);
  if (logbook_) tool_.jobs.removeListener(logbook_.get());
}

std::string RunningTool::whyNoSwitch() const {
  for (int j = 0; j < kJobCount; ++j) {
    if (tool_.jobs.running(static_cast<Job>(j))) return "a job is still running";
  }
  return files_.anyOpen() ? "a file of the tool is still open" : std::string();
}

bool RunningTool::chooseInstallation(std::optional<InstallationFolder> installation,
                                     std::string* error) {
  if (std::string busy = whyNoSwitch(); !busy.empty()) {
    *error = std::move(busy);
    return false;
  }
  // With no installation, the tool returns to the data folder it started with.
  const std::filesystem::path folder = installation ? installation->folder : root_;
  if (const std::string why = Unreadable(folder); !why.empty()) {
    *error = "cannot work in " + Win1252ToUtf8(OperatorPath(folder).display()) + ": " + why;
    return false;
  }
  // The map is rebuilt from the start-up map each time, so an earlier installation's port does not
  // carry over.
  PortMap ports = startPorts_;
  if (QString why; installation && !UseInstallationPort(installation->info, &ports, &why)) {
    *error = why.toStdString();
    return false;
  }
  // The data folder is switched only after every check has passed, so a refusal leaves the tool as
  // it was.
  if (!files_.setDataDir(folder)) {
    *error = "a file of the tool is still open";
    return false;
  }
  // The old recorder's failures are added up before it goes. It leaves the listeners before it is
  // destroyed, and it goes before the file it writes to.
  if (logbook_) {
    tool_.jobs.removeListener(logbook_.get());
    logbookFailuresBefore_ += logbook_->failures();
    logbook_.reset();
    logbookFile_.reset();
  }
  if (installation) {
    logbookFile_ = std::make_unique<DiskLogbookFile>(folder / kLogbookFileName);
    logbook_ =
        std::make_unique<LogbookRecorder>(*logbookFile_, clock_, tool_.log, TechnicianName());
    // addFirstListener puts the logbook ahead of the other listeners.
    tool_.jobs.addFirstListener(logbook_.get());
  }
  link_.setPortMap(std::move(ports));
  installation_ = std::move(installation);
  return true;
}

Status RunningTool::saveInstallationInfo(InstallationInfo info) {
  if (!installation_) return Status::Error(Status::Kind::kInvalid, "no installation is chosen");
  // The port map is rebuilt only when the port has changed.
  const bool newPort = info.port != installation_->info.port;
  PortMap ports = startPorts_;
  if (QString why; newPort && !UseInstallationPort(info, &ports, &why)) {
    return Status::Error(Status::Kind::kInvalid, ToWin1252(why));
  }
  const Status saved = SaveInstallationInfo(installation_->folder, info);
  if (!saved.ok()) return saved;
  // The new map takes effect only once the info has been saved.
  if (newPort) link_.setPortMap(std::move(ports));
  installation_->info = std::move(info);
  return saved;
}

void RunningTool::TextsFileKeeper::jobReported(const JobReport& report) {
  // Only a load or save of texts that is done and has a chosen file is noted, and only while an
  // installation is chosen.
  const std::optional<InstallationFolder>& chosen = running_.installation_;
  if (!chosen || (report.job != Job::kTextsLoad && report.job != Job::kTextsSave) ||
      report.outcome != Outcome::kDone || !report.chosen) {
    return;
  }
  InstallationInfo info = chosen->info;
  info.textsFile = report.chosen->utf8();
  // An unchanged file name is not written again. A failure to save is only logged and does not
  // undo the job.
  if (info.textsFile == chosen->info.textsFile) return;
  const Status saved = running_.saveInstallationInfo(std::move(info));
  if (!saved.ok()) {
    running_.tool_.log.line("installation: the location text file is not noted in " +
                            std::string(kInstallationInfoFileName) + ": " + saved.message());
  }
}

bool RunningTool::startTrace(const QString& path, QString* error) {
  trace_ = TraceFile::start(path, traffic_, error);
  if (!trace_) return false;
  // A later failure of the trace file is announced as traceFailed, with the file's error.
  trace_->setOnFailed([this] { emit traceFailed(trace_->error()); });
  return true;
}

}  // namespace vu1::host
