/*
 * Opens a trace destination and hooks it to a TrafficRecord, so that each recorded piece is
 * formatted, turned into UTF-8 and written with a flush. The destination is either a truncated
 * file or standard output, whose handle is left open. The destructor clears the sink before the
 * object goes away. After the first failed write, ok() turns false and every later write is
 * dropped.
 */
#include "host/trace_file.h"

#include <unistd.h>

#include <string>

#include "monitor/traffic_format.h"
#include "platform/win1252.h"

namespace vu1::host {

std::unique_ptr<TraceFile> TraceFile::start(const QString& path, TrafficRecord& record,
                                            QString* error) {
  std::unique_ptr<TraceFile> trace(new TraceFile(record));
  // "-": standard output, left open for the program's other output.
  const bool toStdout = path == QLatin1String("-");
  trace->name_ = toStdout ? QStringLiteral("standard output") : path;
  trace->file_.setFileName(path);
  const bool opened = toStdout ? trace->file_.open(STDOUT_FILENO, QIODevice::WriteOnly,
                                                   QFileDevice::DontCloseHandle)
                               : trace->file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
  if (!opened) {
    *error = QStringLiteral("cannot create the trace file %1: %2")
                 .arg(trace->name_, trace->file_.errorString());
    return nullptr;
  }
  // The raw pointer in the sink stays valid because the destructor clears the sink before this
  // object is freed.
  TraceFile* self = trace.get();
  record.setSink(
      [self](Direction dir, std::string_view bytes, int64_t ms) { self->write(dir, bytes, ms); });
  return trace;
}

TraceFile::~TraceFile() { record_.setSink(nullptr); }

void TraceFile::write(Direction dir, std::string_view bytes, int64_t ms) {
  if (!ok()) return;
  const std::string line = Win1252ToUtf8(FormatPiece(ms, record_.originMs(), dir, bytes)) + "\n";
  // A short write and a failed flush both count as failure. error_ is never empty after this, so
  // ok() stops every later call and onFailed_ runs only once.
  if (file_.write(line.data(), qint64(line.size())) != qint64(line.size()) || !file_.flush()) {
    error_ = QStringLiteral("trace file %1 not written: %2").arg(name_, file_.errorString());
    if (onFailed_) onFailed_();
  }
}

}  // namespace vu1::host
