/*
 * Serves the core's location grid to Qt views, reading every cell from the grid on each request
 * and caching only its shape and the revision last reported. Callers poll refresh(), which
 * compares revisions. A new shape resets the model. Otherwise one dataChanged spans the first to
 * the last changed address row, and a changed grid row 0 raises headerDataChanged.
 */
#include "gui/location_model.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <utility>

#include "host/qt_text.h"
#include "texts/location_table.h"

namespace vu1::gui {

QColor OverLimitColor() { return QColor(0xc0, 0x00, 0x00); }

LocationModel::LocationModel(const Grid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      revision_(grid.revision),
      rows_(grid.rows),
      cols_(grid.cols) {}

int LocationModel::rowCount(const QModelIndex& parent) const {
  // Grid row 0 holds the headers, so a grid of 1000 rows gives 999 view rows; a grid with no rows
  // gives none rather than -1.
  return parent.isValid() || rows_ < 1 ? 0 : rows_ - 1;
}

int LocationModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant LocationModel::data(const QModelIndex& index, int role) const {
  // Bounds come from the grid itself, not from the cached shape, so a request made after the grid
  // shrank but before refresh() returns nothing instead of reading past its end.
  if (!index.isValid() || index.row() + 1 >= grid_.rows || index.column() >= grid_.cols) return {};
  switch (role) {
    case Qt::DisplayRole:
      return host::FromWin1252(grid_.cell(index.row() + 1, index.column()));
    case Qt::BackgroundRole:
      if (index.column() == 0) return QApplication::palette().brush(QPalette::Button);
      return {};
    case Qt::ForegroundRole:
      if (isLongText(index)) return OverLimitColor();
      return {};
    case Qt::ToolTipRole:
      if (!isLongText(index)) return {};
      return QStringLiteral("%1 Zeichen, l\u00e4nger als %2: zum VU1 gehen nur die ersten %2")
          .arg(Trim(grid_.cell(index.row() + 1, index.column())).size())
          .arg(kLocationFieldChars);
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? QVariant(Qt::AlignCenter)
                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant LocationModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) {
    if (grid_.rows < 1 || section < 0 || section >= grid_.cols) return {};
    return host::FromWin1252(grid_.cell(0, section));
  }
  return section + 1;
}

bool LocationModel::isLongText(const QModelIndex& index) const {
  return index.column() == 1 && IsLongLocationText(grid_.cell(index.row() + 1, 1));
}

Qt::ItemFlags LocationModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (index.column() == 0) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool LocationModel::refresh() {
  if (grid_.revision == revision_) return false;
  const uint64_t seen = std::exchange(revision_, grid_.revision);
  if (grid_.rows != rows_ || grid_.cols != cols_) {
    beginResetModel();
    rows_ = grid_.rows;
    cols_ = grid_.cols;
    endResetModel();
    return true;
  }
  // Only the rows that changed: a download changes one row per record, mostly out of sight,
  // and a view repaints only what it shows of them.
  int first = rows_, last = -1;
  for (int r = 0; r < rows_; ++r) {
    // Rows whose revision is newer than the one last reported changed since the last call; with
    // grid rows 40 and 42 set, first is 40 and last is 42.
    if (grid_.rowRevision[size_t(r)] > seen) {
      first = std::min(first, r);
      last = r;
    }
  }
  // Grid row 0 is the header row: it is reported as headers and then left out of the data range.
  if (first == 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  first = std::max(first, 1);
  if (first <= last && cols_ > 0) {
    // Grid rows map to view rows one lower, so grid rows 40 to 42 become view rows 39 to 41; the
    // range also covers unchanged rows lying between them.
    emit dataChanged(index(first - 1, 0), index(last - 1, cols_ - 1),
                     {Qt::DisplayRole, Qt::ForegroundRole, Qt::ToolTipRole});
  }
  return true;
}

}  // namespace vu1::gui
