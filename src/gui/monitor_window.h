#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "monitor/traffic_record.h"

namespace vu1::gui {

// The traffic monitor ("Monitor", from the menu "COM Port"): every byte sent to and received from
// the unit, a line of up to 16 bytes each with its time in milliseconds, direction, hex and text.
// It never slows the line: the record is filled by the core as bytes pass, and the window adds
// what is new to its view in one batch per tick of its timer, never per byte. The view holds as
// many lines as the record's history; what the window missed (dropped from the history or
// cleared before it was shown) is marked by a note.
//
// "Pause" holds the view (the record goes on, and "Pause" again catches up); "Löschen" empties
// the record and the view; "Speichern" writes what the record holds as UTF-8 text.
class MonitorWindow : public QWidget {
  Q_OBJECT

 public:
  // record must outlive the window.
  explicit MonitorWindow(TrafficRecord& record, QWidget* parent = nullptr);

  // Adds what is new in the record to the view; the timer calls it while the window is shown.
  void catchUp();
  // Writes the record's history as text to path; false (and *error) when that failed.
  bool saveTo(const QString& path, QString* error) const;

  QPlainTextEdit* view() const { return view_; }
  QPushButton* pauseButton() const { return pause_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* saveButton() const { return save_; }

 public slots:
  void showAndRaise();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void clearAll();
  void saveWithDialog();

  TrafficRecord& record_;
  QPlainTextEdit* view_;
  QPushButton* pause_;
  QPushButton* clear_;
  QPushButton* save_;
  QTimer tick_;
  uint64_t shownUpTo_ = 0;  // the sequence number of the next entry to show
};

}  // namespace vu1::gui
