#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <cstdint>

#include "app/form1.h"

namespace vu1::gui {

// The colour of a location text, or of the editor's count, that is longer than 30 characters.
QColor OverLimitColor();

// The location text table MSFlexGrid1 as a Qt table, read straight from the core's Grid: view
// row r is grid row r + 1 (addresses 1 to 999), the column headers are grid row 0 ("Adresse",
// "Ortsangabe"), and column 0, the address, looks and behaves like a fixed column (header colours,
// not selectable). Texts are drawn as they stand, Windows-1252 decoded, never as markup; a text
// longer than 30 characters is drawn in OverLimitColor(), its tool tip saying what an upload
// sends of it.
class LocationModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // grid must outlive the model.
  explicit LocationModel(const Grid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Tells the views what changed since the last call, judged by the grid's revision: a new
  // shape resets the model, new cells are reported as changed. Returns true when anything did.
  bool refresh();

 private:
  // True for a cell of the text column that holds a long text; index must be valid.
  bool isLongText(const QModelIndex& index) const;

  const Grid& grid_;
  uint64_t revision_;
  int rows_;
  int cols_;
};

}  // namespace vu1::gui
