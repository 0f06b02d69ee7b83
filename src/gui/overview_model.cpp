/*
 * Presents a chosen subset of an overview's rows to a Qt table view. show() keeps a pointer to the
 * overview and a list of indices into its rows, and rowCount, data and flags read through both.
 * When an overview is set but the index list is empty, the model has one italic row carrying
 * NoRowsText(). Cells come from the core's Windows-1252 cell texts, and fault rows get a light red
 * background and bold font.
 */
#include "gui/overview_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "host/qt_text.h"

namespace vu1::gui {

QString NoRowsText() { return QStringLiteral("Keine Eintr\u00e4ge f\u00fcr diesen Filter"); }

OverviewModel::OverviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void OverviewModel::show(const Overview* overview, std::vector<int> rows) {
  // Same overview and same indices: no reset, so the selection and scroll position stay, and the
  // changed signal covers every cell so edited location texts redraw. It is skipped while the
  // no-rows line is shown, whose text never changes.
  if (overview == overview_ && rows == rows_) {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    return;
  }
  beginResetModel();
  overview_ = overview;
  rows_ = std::move(rows);
  endResetModel();
}

int OverviewModel::rowCount(const QModelIndex& parent) const {
  // Without an overview there are no rows at all, not even the no-rows line.
  if (parent.isValid() || !overview_) return 0;
  return showsNoRows() ? 1 : int(rows_.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const {
  // Guards index.row() before row() indexes rows_.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (showsNoRows()) {
    if (role == Qt::DisplayRole && index.column() == 0) {
      return NoRowsText();
    }
    if (role == Qt::FontRole) {
      QFont italic;
      italic.setItalic(true);
      return italic;
    }
    return {};
  }
  const OverviewRow& r = row(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return host::FromWin1252(CellText(r, index.column()));
    case Qt::BackgroundRole:
      return r.fault ? QVariant(QBrush(QColor(255, 214, 214))) : QVariant();
    case Qt::FontRole:
      if (r.fault) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex& index) const {
  // The row that says there is nothing cannot be chosen.
  if (showsNoRows()) return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  return QAbstractTableModel::flags(index);
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return host::FromWin1252(ColumnCaption(section));
}

}  // namespace vu1::gui
