#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <cstdint>
#include <deque>
#include <optional>

#include "monitor/traffic_record.h"

namespace vu1::gui {

// The rows of the traffic monitor: a copy of the record's lines as far as the window has caught
// up (so that "Pause" holds them while the record goes on), in the columns Zeit, Richtung, Hex,
// Text and Bedeutung, with a note row where lines were dropped from the record before the window
// could show them. It holds at most as many lines as the record's history.
class TrafficModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTime, kDirection, kHex, kText, kMeaning, kColumnCount };
  // Data role of every cell: the row's direction (int of Direction), or -1 for a note row.
  static constexpr int kDirectionRole = Qt::UserRole + 1;

  explicit TrafficModel(int64_t originMs, QObject* parent = nullptr)
      : QAbstractTableModel(parent), originMs_(originMs) {}

  // Takes what is new in record since the last call: the newest row again when it has grown,
  // then the lines that followed it.
  void catchUp(const TrafficRecord& record);
  // Empties the rows; the next catchUp begins at the record's next line.
  void clear(const TrafficRecord& record);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    TrafficEntry entry;
    QString meaning;      // the names of the frames that ended in it
    uint64_t missed = 0;  // a note row for this many lines dropped; entry unused
  };

  int64_t originMs_;
  std::deque<Row> rows_;
  uint64_t nextSeq_ = 0;  // the sequence number of the next line to take
};

// Shows the rows of one direction, or of both (no direction); note rows always.
class DirectionFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setDirection(std::optional<Direction> dir);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::optional<Direction> dir_;
};

}  // namespace vu1::gui
