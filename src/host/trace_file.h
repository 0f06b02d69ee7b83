#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

#include "monitor/traffic_record.h"

namespace vu1::host {

// --trace FILE: every write and received chunk of a traffic record as a line of FILE (in lines of
// up to 16 bytes; UTF-8, LF), written and flushed as it is recorded, so that a trace survives a
// crash up to its last byte.
class TraceFile {
 public:
  // Creates (replaces) path and hooks it to record, which must outlive it; path "-" is standard
  // output. Empty with *error set (the system's reason) when path cannot be created.
  static std::unique_ptr<TraceFile> start(const QString& path, TrafficRecord& record,
                                          QString* error);
  ~TraceFile();

  // False once a write failed (the disk is full, say); the reason is in error(). Nothing is
  // written after a failure, so the file never holds a trace with a gap in it.
  bool ok() const { return error_.isEmpty(); }
  QString error() const { return error_; }
  // Runs once, when the first write fails, so that a program can say so at once rather than
  // only at its end.
  void setOnFailed(std::function<void()> onFailed) { onFailed_ = std::move(onFailed); }

 private:
  explicit TraceFile(TrafficRecord& record) : record_(record) {}
  void write(Direction dir, std::string_view bytes, int64_t ms);

  TrafficRecord& record_;
  QFile file_;
  QString name_;  // the path, or "standard output"
  QString error_;
  std::function<void()> onFailed_;
};

}  // namespace vu1::host
