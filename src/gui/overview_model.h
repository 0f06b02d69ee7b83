#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "report/overview.h"

namespace vu1::gui {

// The rows of the overview that the operator sees, as a Qt table: the columns "Adresse",
// "Ortsangabe", "Code", "Prüfresultat" and "Fehler", then the address across the folder's tests
// ("Fehler in Prüfungen", "Erster Fehler", "Letzter Fehler"), drawn from the core's cell texts, and
// every row with a fault marked (a light red background and bold text). Texts are shown as they
// stand, never as markup. Results whose filter leaves no row show one row that says so
// (NoRowsText(), in the first column; the view lets it span the table).
// "Keine Einträge für diesen Filter".
QString NoRowsText();

class OverviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit OverviewModel(QObject* parent = nullptr);

  // Shows rows (indices into overview.rows, in order) of overview; overview must outlive the
  // model or the next call. A new selection of rows resets the model; the same rows again only
  // report their cells as changed (the location texts follow the table).
  void show(const Overview* overview, std::vector<int> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // True while the one row says that the filter leaves nothing to show.
  bool showsNoRows() const { return overview_ && rows_.empty(); }
  // The overview row shown at view row r; r must be a row of results (not showsNoRows()).
  const OverviewRow& row(int r) const { return overview_->rows[size_t(rows_[size_t(r)])]; }

 private:
  const Overview* overview_ = nullptr;
  std::vector<int> rows_;
};

}  // namespace vu1::gui
