#include "gui/traffic_model.h"

#include <algorithm>
#include <vector>

#include "host/qt_compat.h"
#include "host/qt_text.h"
#include "monitor/traffic_format.h"

namespace vu1::gui {

namespace {

// The record's history, and a note where the window missed lines.
constexpr size_t kMaxRows = kTrafficHistoryLines + 1;

}  // namespace

void TrafficModel::catchUp(const TrafficRecord& record) {
  // The newest row may have grown since (a line takes bytes until a pause ends it).
  if (!rows_.empty() && rows_.back().missed == 0) {
    Row& last = rows_.back();
    const TrafficEntry* now = record.find(last.entry.seq);
    if (now && (now->size != last.entry.size || now->nameCount != last.entry.nameCount)) {
      last.entry = *now;
      last.meaning = host::FromWin1252(NamesText(record, *now));
      const int row = int(rows_.size()) - 1;
      emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
  }
  uint64_t missed = 0;
  const std::vector<const TrafficEntry*> fresh = record.since(nextSeq_, &missed);
  nextSeq_ = record.nextSeq();
  if (fresh.empty() && missed == 0) return;
  const size_t added = fresh.size() + (missed > 0 ? 1 : 0);
  if (rows_.size() + added > kMaxRows) {
    // In one block: removing rows one by one would cost the view a pass each.
    const size_t drop = std::min(rows_.size(), rows_.size() + added - kMaxRows);
    beginRemoveRows({}, 0, int(drop) - 1);
    rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(drop));
    endRemoveRows();
  }
  const int first = int(rows_.size());
  beginInsertRows({}, first, first + int(added) - 1);
  if (missed > 0) rows_.push_back({TrafficEntry{}, QString(), missed});
  for (const TrafficEntry* e : fresh) {
    rows_.push_back({*e, host::FromWin1252(NamesText(record, *e)), 0});
  }
  endInsertRows();
}

void TrafficModel::clear(const TrafficRecord& record) {
  beginResetModel();
  rows_.clear();
  nextSeq_ = record.nextSeq();
  endResetModel();
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& row = rows_[size_t(index.row())];
  if (role == kDirectionRole) return row.missed > 0 ? -1 : int(row.entry.dir);
  if (role != Qt::DisplayRole) return {};
  if (row.missed > 0) {
    if (index.column() != kText) return {};
    return QStringLiteral("--- %1 \u00e4ltere Zeilen verworfen ---").arg(row.missed);
  }
  const TrafficEntry& e = row.entry;
  switch (index.column()) {
    case kTime:
      return host::FromWin1252(TimeText(e, originMs_));
    case kDirection:
      return compat::FromLatin1(DirectionText(e.dir));
    case kHex:
      return compat::FromLatin1(HexText(e.bytes()));
    case kText:
      return host::FromWin1252(BytesText(e.bytes()));
    case kMeaning:
      return row.meaning;
    default:
      return {};
  }
}

QVariant TrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kTime:
      return QStringLiteral("Zeit");
    case kDirection:
      return QStringLiteral("Richtung");
    case kHex:
      return QStringLiteral("Hex");
    case kText:
      return QStringLiteral("Text");
    case kMeaning:
      return QStringLiteral("Bedeutung");
    default:
      return {};
  }
}

void DirectionFilter::setDirection(std::optional<Direction> dir) {
  dir_ = dir;
  invalidateFilter();
}

bool DirectionFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (!dir_) return true;
  const int dir =
      sourceModel()->index(sourceRow, 0, sourceParent).data(TrafficModel::kDirectionRole).toInt();
  return dir < 0 || dir == int(*dir_);
}

}  // namespace vu1::gui
