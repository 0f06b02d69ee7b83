#pragma once

#include <QString>

class QWidget;

namespace vu1::gui {

// What went wrong with the trace file (--trace).
enum class TraceFailure { kNotCreated, kNotWritten };

// Tells the operator in the window that the trace file at path is not being written: a box
// modal to window only, shown without waiting for it, so that the line and the timers go on
// while it is open. vu1tool calls it (the log has the reason in English); window must not be
// null.
void ShowTraceFailure(QWidget* window, const QString& path, TraceFailure what);

}  // namespace vu1::gui
