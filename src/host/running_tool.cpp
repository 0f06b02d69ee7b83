#include "host/running_tool.h"

#include <utility>

#include "host/qt_text.h"

namespace vu1::host {

RunningTool::RunningTool(PortMap ports, const std::filesystem::path& dataDir, Operator& op,
                         Log& log)
    : link_(std::move(ports)),
      files_(dataDir),
      traffic_(clock_.monotonicMs()),
      port_(link_, traffic_, clock_),
      tool_(port_, files_, clock_, op, log),
      shell_(tool_, &link_) {
  tool_.traffic = &traffic_;
  connect(&link_, &QtSerialLink::noted, this,
          [&log](const QString& line) { log.line(ToWin1252(line)); });
}

// The logbook stops listening before it goes; the shell goes before the tool and the trace file
// unhooks itself from the record before the record goes: the members' order sees to both.
RunningTool::~RunningTool() {
  if (logbook_) tool_.jobs.removeListener(logbook_.get());
}

void RunningTool::keepLogbook(const std::filesystem::path& file, std::string technician) {
  if (logbook_) tool_.jobs.removeListener(logbook_.get());
  logbookFile_ = std::make_unique<DiskLogbookFile>(file);
  logbook_ =
      std::make_unique<LogbookRecorder>(*logbookFile_, clock_, tool_.log, std::move(technician));
  tool_.jobs.addFirstListener(logbook_.get());
}

bool RunningTool::startTrace(const QString& path, QString* error) {
  trace_ = TraceFile::start(path, traffic_, error);
  if (!trace_) return false;
  trace_->setOnFailed([this] { emit traceFailed(trace_->error()); });
  return true;
}

}  // namespace vu1::host
