#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "monitor/traffic_record.h"

namespace vu1::gui {

// The rows of the traffic monitor: a copy of the record's rows, one per frame, as far as the
// window has caught up (so that "Pause" holds them while the record goes on), in the columns
// Zeit, Richtung, Bytes, Bedeutung, Hex and Text, with a note row where rows were dropped from the
// record before the window could show them. It holds at most as many rows as the record's
// history. Hex and Text show the start of a long frame; detail() has all of it.
class TrafficModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTime, kDirection, kSize, kMeaning, kHex, kText, kColumnCount };
  // Data role of every cell: the row's direction (int of Direction), or -1 for a note row.
  static constexpr int kDirectionRole = Qt::UserRole + 1;
  // Data role of every cell: what a search looks in (the meaning, and all the row's bytes as
  // text and in hex); empty for a note row.
  static constexpr int kSearchRole = Qt::UserRole + 2;
  // The most bytes a Hex or Text cell shows.
  static constexpr size_t kCellBytes = 64;

  using QAbstractTableModel::QAbstractTableModel;

  // Takes what is new in record since the last call: the rows still open at the last call again
  // when they have grown or ended, then the rows that followed.
  void catchUp(const TrafficRecord& record);
  // Empties the rows; the next catchUp begins at the record's next row.
  void clear(const TrafficRecord& record);
  // The row in full (FormatRow: head line and every byte in hex and as text); empty for a note
  // row or no row.
  QString detail(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    TrafficRow row;
    std::string bytes;
    uint64_t missed = 0;  // a note row for this many rows dropped; row and bytes unused
  };
  // The index of the row with sequence number seq, or -1.
  int indexOf(uint64_t seq) const;

  std::deque<Row> rows_;
  std::vector<uint64_t> open_;  // the rows held while they were open, by sequence number
  uint64_t nextSeq_ = 0;        // the sequence number of the next row to take
};

// Shows the rows of one direction, or of both (no direction), and of those the rows whose
// meaning, text or hex hold the search text (any case); note rows always.
class TrafficFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setDirection(std::optional<Direction> dir);
  void setSearch(const QString& text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  std::optional<Direction> dir_;
  QString search_;
};

}  // namespace vu1::gui
