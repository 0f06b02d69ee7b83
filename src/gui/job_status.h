#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <vector>

#include "app/tool.h"
#include "gui/status_message.h"

namespace vu1::gui {

// Where the job's file lies: the path the operator chose, or where files keeps the tool's file
// ("C:\NAME"); empty for a job without a file.
QString JobFile(const JobReport& report, const FileStore& files);
// What the status bar at the foot of a window says about a job, where standing for the job's
// file (JobFile; the logbook names a job of the past whose file need not lie in today's data
// folder): while it runs, how far it got; once it ended, its outcome in the window's words, with
// the file it wrote, the counts that matter (long location texts too) and, for a failure, the
// reason in German (GermanReason).
QString JobText(const JobReport& report, const QString& where);

// The permanent field of the main window's status bar: the port and its device, and whether a
// unit answered the latest connect request as a TQ-1 or TQ-2; "nicht verbunden" while no port
// is open, naming the port that was lost when one was.
QString ConnectionText(Tool& tool);

// The status bar at the foot of a window: the latest of its jobs (how far it got while it runs,
// its outcome once it ended) and, for the main window, the connection as a permanent field,
// since the status label of the window is overwritten by every key press. The window's draw()
// calls draw() after every input.
class JobStatusBar {
 public:
  // window and tool must outlive the bar; jobs are the jobs the window starts.
  JobStatusBar(QMainWindow& window, Tool& tool, std::initializer_list<Job> jobs,
               bool showConnection);

  void draw();
  // Shows text in place of the latest job's outcome until the next job reports: what the window
  // did by itself, which is no job of the tool (an installation chosen). path is the file text
  // names, if any (kept whole as a job's file is).
  void showNote(const QString& text, const QString& path = {});
  StatusMessage* message() const { return message_; }
  QLabel* connection() const { return connection_; }

 private:
  Tool& tool_;
  std::vector<Job> jobs_;
  StatusMessage* message_;
  QLabel* connection_ = nullptr;
  // What the connection field was drawn from: port open, its number, the connect report's seq,
  // the port lost last.
  using ConnectionKey = std::tuple<bool, int, uint64_t, int>;
  std::optional<ConnectionKey> drawnConnection_;
  QString note_;          // shown while no job reported after it; empty: none
  QString notePath_;      // the file the note names
  uint64_t noteSeq_ = 0;  // the number of the latest report when the note came
};

}  // namespace vu1::gui
