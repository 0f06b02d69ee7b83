#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "gui/traffic_model.h"
#include "monitor/traffic_record.h"

namespace vu1::gui {

// The traffic monitor ("Monitor", from the menu "COM Port"): every byte sent to and received from
// the unit, one row per frame of the protocol (a command, a location text record, a test-book
// header or entry, a result block, a print line, an answer; stray bytes by burst), in the columns
// Zeit (the time of day of its first byte, with milliseconds), Richtung, Bytes, Bedeutung (the
// frame's name), Hex and Text (the start of a long frame). The detail pane below shows the
// selected row in full: every byte in hex and as text, side by side, selectable. It never slows
// the line: the record is filled by the core as bytes pass, and the window takes what is new in
// one batch per tick of its timer, never per byte; a frame still under way grows in its row. The
// table holds as many rows as the record's history; what the window missed (dropped from the
// history or cleared before it was shown) is marked by a note row.
//
// "Pause" holds the view (the record goes on) and reads "Weiter" until it is pressed again, which
// catches up; "Löschen" empties the record and the view; "Speichern" writes what the record holds
// (FormatHistory) as UTF-8 text, to a name with ".txt" added when it has no extension; "Suchen"
// shows only the rows whose meaning, text or hex hold what is typed; "Richtung" shows one
// direction or both.
class MonitorWindow : public QWidget {
  Q_OBJECT

 public:
  // record must outlive the window.
  explicit MonitorWindow(TrafficRecord& record, QWidget* parent = nullptr);

  // Adds what is new in the record to the view; the timer calls it while the window is shown.
  void catchUp();
  // Writes the record's history as text to path; false (and *error) when that failed.
  bool saveTo(const QString& path, QString* error) const;

  QTableView* view() const { return view_; }
  QPlainTextEdit* detailPane() const { return detail_; }
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* saveButton() const { return save_; }
  QLineEdit* searchField() const { return search_; }
  QComboBox* directionBox() const { return direction_; }

 public slots:
  void showAndRaise();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void clearAll();
  void saveWithDialog();
  // Shows the current row in the detail pane (empty when there is none).
  void showDetail();

  TrafficRecord& record_;
  TrafficModel model_;
  TrafficFilter filter_;
  QTableView* view_;
  QPlainTextEdit* detail_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QLineEdit* search_;
  QComboBox* direction_;
  QTimer tick_;
};

}  // namespace vu1::gui
