#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "gui/traffic_model.h"
#include "monitor/traffic_record.h"

namespace vu1::gui {

// The traffic monitor ("Monitor", from the menu "COM Port"): every byte sent to and received from
// the unit, a line of up to 16 bytes that went one way without a pause, in the columns Zeit,
// Richtung, Hex, Text and Bedeutung (the frames of the protocol the line ends). It never slows the
// line: the record is filled by the core as bytes pass, and the window takes what is new in one
// batch per tick of its timer, never per byte. The table holds as many lines as the record's
// history; what the window missed (dropped from the history or cleared before it was shown) is
// marked by a note row.
//
// "Pause" holds the view (the record goes on) and reads "Weiter" until it is pressed again, which
// catches up; "Löschen" empties the record and the view; "Speichern" writes what the record holds
// as UTF-8 text, to a name with ".txt" added when it has no extension; the box beside them shows
// one direction or both.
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
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* saveButton() const { return save_; }
  QComboBox* directionBox() const { return direction_; }

 public slots:
  void showAndRaise();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void clearAll();
  void saveWithDialog();

  TrafficRecord& record_;
  TrafficModel model_;
  DirectionFilter filter_;
  QTableView* view_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QComboBox* direction_;
  QTimer tick_;
};

}  // namespace vu1::gui
