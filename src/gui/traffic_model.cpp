/*
 * Copies the rows of a TrafficRecord into a deque on each catchUp(): rows still open at the last
 * call are refreshed, then the new rows are appended, a note row stands where the record reports
 * rows missed, and the oldest rows go in one block when the total would pass kMaxRows. data()
 * gives each column's text and two custom roles, direction and search text, which TrafficFilter
 * reads to pick rows by direction and by a case-insensitive search, always letting note rows
 * through. clear() empties the model and moves its start to the record's next sequence number.
 */
#include "gui/traffic_model.h"

#include <algorithm>

#include "host/qt_compat.h"
#include "host/qt_text.h"
#include "monitor/traffic_format.h"

namespace vu1::gui {

namespace {

// The record's history, and a note where the window missed rows.
constexpr size_t kMaxRows = kTrafficHistoryRows + 1;

// The start of a long row's bytes for a cell, marked as cut.
QString Cell(const std::string& bytes, std::string (*format)(std::string_view)) {
  // substr stops at kCellBytes (64): a 100-byte row shows its first 64 bytes formatted, followed
  // by " …", while a 10-byte row shows whole and gets no mark.
  const std::string_view shown = std::string_view(bytes).substr(0, TrafficModel::kCellBytes);
  QString text = host::FromWin1252(format(shown));
  if (shown.size() < bytes.size()) text += QStringLiteral(" \u2026");
  return text;
}

}  // namespace

// A binary search, which assumes rows_ is ordered by sequence number; a note row is never a match,
// since its row holds no frame.
int TrafficModel::indexOf(uint64_t seq) const {
  const auto it = std::lower_bound(rows_.begin(), rows_.end(), seq,
                                   [](const Row& r, uint64_t s) { return r.row.seq < s; });
  if (it == rows_.end() || it->missed > 0 || it->row.seq != seq) return -1;
  return int(it - rows_.begin());
}

void TrafficModel::catchUp(const TrafficRecord& record) {
  // A row open at the last look may have grown or ended since.
  std::vector<uint64_t> stillOpen;
  // For each sequence number still open at the last call: when its row is in the model and in the
  // record and its size, state or name changed, the copy is replaced and its whole row repainted.
  // It stays in open_ only while the record still has it open.
  for (const uint64_t seq : open_) {
    const int at = indexOf(seq);
    const TrafficRow* now = record.find(seq);
    if (at < 0 || !now) continue;  // dropped meanwhile: it stays as it was shown
    Row& held = rows_[size_t(at)];
    if (now->size != held.row.size || now->state != held.row.state || now->name != held.row.name) {
      held.row = *now;
      held.bytes = record.bytesOf(*now);
      emit dataChanged(index(at, 0), index(at, kColumnCount - 1));
    }
    if (now->state == RowState::kOpen) stillOpen.push_back(seq);
  }
  open_ = std::move(stillOpen);

  uint64_t missed = 0;
  const uint64_t from = nextSeq_;
  // since() returns the rows from sequence number from onward and sets missed to how many of them
  // the record had already dropped.
  const std::vector<const TrafficRow*> fresh = record.since(from, &missed);
  nextSeq_ = record.nextSeq();
  if (fresh.empty() && missed == 0) return;
  // The new rows plus one note row when any were missed.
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
  if (missed > 0) {
    Row note;
    // The note row gets from as its sequence number so it stays in order before the rows that
    // follow it.
    note.row.seq = from;  // before the rows that follow it
    note.missed = missed;
    rows_.push_back(std::move(note));
  }
  for (const TrafficRow* r : fresh) {
    rows_.push_back({*r, record.bytesOf(*r), 0});
    if (r->state == RowState::kOpen) open_.push_back(r->seq);
  }
  endInsertRows();
}

void TrafficModel::clear(const TrafficRecord& record) {
  beginResetModel();
  rows_.clear();
  open_.clear();
  // Rows already in the record are skipped: the next catchUp starts after them.
  nextSeq_ = record.nextSeq();
  endResetModel();
}

QString TrafficModel::detail(int row) const {
  if (row < 0 || row >= int(rows_.size()) || rows_[size_t(row)].missed > 0) return {};
  const Row& r = rows_[size_t(row)];
  return host::FromWin1252(FormatRow(r.row, r.bytes));
}

int TrafficModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int TrafficModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[size_t(index.row())];
  // -1 marks a note row, which TrafficFilter lets through without checking direction or search.
  if (role == kDirectionRole) return r.missed > 0 ? -1 : int(r.row.dir);
  if (role == kSearchRole) {
    if (r.missed > 0) return QString();
    // The search covers all bytes of the row, not only the first 64 shown in a cell, with meaning,
    // text and hex joined by newlines.
    return host::FromWin1252(RowMeaning(r.row) + "\n" + BytesText(r.bytes) + "\n" +
                             HexText(r.bytes));
  }
  if (role == Qt::TextAlignmentRole && index.column() == kSize) {
    return QVariant::fromValue(int(Qt::AlignRight | Qt::AlignVCenter));
  }
  if (role != Qt::DisplayRole) return {};
  if (r.missed > 0) {
    // A note row shows only in the Bedeutung column, e.g. 7 missed rows give "--- 7 ältere Zeilen
    // verworfen ---".
    if (index.column() != kMeaning) return {};
    return QStringLiteral("--- %1 \u00e4ltere Zeilen verworfen ---").arg(r.missed);
  }
  switch (index.column()) {
    case kTime:
      return compat::FromLatin1(TimeOfDayText(r.row.dayMs));
    case kDirection:
      return compat::FromLatin1(DirectionText(r.row.dir));
    case kSize:
      return QString::number(r.bytes.size());
    case kMeaning:
      return host::FromWin1252(RowMeaning(r.row));
    case kHex:
      return Cell(r.bytes, &HexText);
    case kText:
      return Cell(r.bytes, &BytesText);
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
    case kSize:
      return QStringLiteral("Bytes");
    case kMeaning:
      return QStringLiteral("Bedeutung");
    case kHex:
      return QStringLiteral("Hex");
    case kText:
      return QStringLiteral("Text");
    default:
      return {};
  }
}

void TrafficFilter::setDirection(std::optional<Direction> dir) {
  dir_ = dir;
  // invalidateFilter() makes the proxy run filterAcceptsRow again for every row.
  invalidateFilter();
}

void TrafficFilter::setSearch(const QString& text) {
  search_ = text;
  invalidateFilter();
}

bool TrafficFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  // Column 0 is enough: both roles give the same value in every cell of a row.
  const QModelIndex cell = sourceModel()->index(sourceRow, 0, sourceParent);
  const int dir = cell.data(TrafficModel::kDirectionRole).toInt();
  if (dir < 0) return true;
  if (dir_ && dir != int(*dir_)) return false;
  // An empty search accepts every row of the chosen direction.
  return search_.isEmpty() ||
         cell.data(TrafficModel::kSearchRole).toString().contains(search_, Qt::CaseInsensitive);
}

}  // namespace vu1::gui
