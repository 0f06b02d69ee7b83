#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

#include "app/tool.h"
#include "host/installations.h"
#include "host/logbook_file.h"
#include "host/port_map.h"
#include "host/qt_clock.h"
#include "host/qt_serial_link.h"
#include "host/shell.h"
#include "host/trace_file.h"
#include "installation/logbook.h"
#include "monitor/monitored_port.h"
#include "monitor/traffic_record.h"
#include "platform/file_store.h"

namespace vu1::host {

// The running tool, wired in the one way every program runs it: the serial link on a port map,
// the files in the data folder, the system clock, the traffic record (and, when asked for, the
// trace file) with the monitored port in front of the link, the Tool on them and its Shell.
// vu1tool, vu1ctl, the end-to-end tests and the benchmarks build it; only the operator and the
// log differ per program, so they are passed in. Lives on the event thread.
class RunningTool : public QObject {
  Q_OBJECT

 public:
  // dataDir must exist (it stands for drive C:, and is the root of the installations): the tool
  // works in it until an installation is chosen. op and log must outlive the running tool.
  RunningTool(PortMap ports, const std::filesystem::path& dataDir, Operator& op, Log& log);
  ~RunningTool() override;

  // Starts writing every recorded byte to path (--trace), replacing the file. False with *error
  // set (English, with the system's reason) when path cannot be created; the tool then runs
  // without a trace. Called once, before the tool is loaded.
  bool startTrace(const QString& path, QString* error);
  // Works from now on in installation's folder: the tool's own files are there, and the final
  // outcome of every job is written to its logbook (by TechnicianName()) before any other
  // listener of the tool's jobs hears of it. With nothing, works in the root again and keeps no
  // logbook. A location text file the operator saves or loads while an installation is chosen
  // is named in its info file (InstallationInfo::textsFile).
  // The port the installation remembers (InstallationInfo::port) replaces its number in the
  // port map the tool was started with, unless that map was given by hand (UseInstallationPort);
  // the root has the map the tool was started with.
  // Refused with *error (English) while a job runs or a file of the tool is open (its file
  // would stay behind in the old folder), when the folder is no folder that can be read
  // (with the system's reason), and when the remembered port is malformed: then nothing changes.
  bool chooseInstallation(std::optional<InstallationFolder> installation, std::string* error);
  // Replaces the chosen installation's info (its address, notes, port) in its info file
  // (SaveInstallationInfo); kInvalid when none is chosen. A port that differs from the one it
  // remembers goes into the port map as chooseInstallation puts it there, once it is saved: the
  // next selectPort reaches it, an open port stays open as it is. A malformed one is refused
  // as chooseInstallation refuses it (kInvalid, nothing saved, the map unchanged).
  Status saveInstallationInfo(InstallationInfo info);
  // Why chooseInstallation would be refused now whatever the folder (English); empty when not.
  std::string whyNoSwitch() const;
  // The installation the tool works in; nothing while it works in the root.
  const std::optional<InstallationFolder>& installation() const { return installation_; }
  const std::filesystem::path& root() const { return root_; }
  // The port map the tool was started with, before any installation's port.
  const PortMap& startPorts() const { return startPorts_; }

  // Empty while no trace runs or it is written in full; else why a write failed (English).
  QString traceError() const { return trace_ ? trace_->error() : QString(); }
  // Why an outcome could not be written to the logbook (Windows-1252); empty when none failed
  // since the installation was chosen.
  std::string logbookError() const { return logbook_ ? logbook_->failure() : std::string(); }
  // How many outcomes could not be written to a logbook since the start, over every
  // installation: a reader that remembers it sees each new failure.
  uint64_t logbookFailures() const {
    return logbookFailuresBefore_ + (logbook_ ? logbook_->failures() : 0);
  }

  QtSerialLink& link() { return link_; }
  DiskFileStore& files() { return files_; }
  const DiskFileStore& files() const { return files_; }
  TrafficRecord& traffic() { return traffic_; }
  Tool& tool() { return tool_; }
  Shell& shell() { return shell_; }

 signals:
  // A write to the trace file failed (once per run; nothing more is traced). Emitted from inside
  // the input that recorded the bytes: connect it queued to show a dialog.
  void traceFailed(const QString& error);

 private:
  QtSerialLink link_;
  DiskFileStore files_;
  QtClock clock_;
  // Every byte over the line is recorded for the traffic monitor and the trace file.
  TrafficRecord traffic_;
  std::unique_ptr<TraceFile> trace_;
  MonitoredPort port_;
  Tool tool_;
  Shell shell_;
  // Names the location text file the operator saved or loaded in the installation's info file.
  class TextsFileKeeper : public JobListener {
   public:
    explicit TextsFileKeeper(RunningTool& running) : running_(running) {}
    void jobReported(const JobReport& report) override;

   private:
    RunningTool& running_;
  };

  std::filesystem::path root_;
  PortMap startPorts_;  // the map the tool was started with, before any installation's port
  std::optional<InstallationFolder> installation_;
  std::unique_ptr<DiskLogbookFile> logbookFile_;
  std::unique_ptr<LogbookRecorder> logbook_;
  uint64_t logbookFailuresBefore_ = 0;
  TextsFileKeeper textsFileKeeper_{*this};
};

}  // namespace vu1::host
