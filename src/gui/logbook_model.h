#pragma once

#include <QAbstractTableModel>
#include <deque>
#include <vector>

#include "installation/logbook.h"

namespace vu1::gui {

// The logbook lines the window "Betriebsbuch" shows, as a Qt table in the columns of
// LogbookCell: the chosen lines newest first, a job that did not end as asked marked (light
// red), a note in italics. A cell shows a text on one line (line breaks as " / "); its tool tip
// and the CSV hold it whole. Texts are shown as they stand, never as markup.
class LogbookModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit LogbookModel(QObject* parent = nullptr);

  // Shows rows (indices into entries, in the order shown); entries must outlive the model or
  // the next call.
  void show(const std::deque<LogbookEntry>* entries, std::vector<size_t> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The entry shown at row r.
  const LogbookEntry& entry(int r) const { return (*entries_)[rows_[size_t(r)]]; }

 private:
  const std::deque<LogbookEntry>* entries_ = nullptr;
  std::vector<size_t> rows_;
};

}  // namespace vu1::gui
