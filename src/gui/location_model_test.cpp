/*
 * Checks that LocationModel::refresh reports by grid revision. Nothing new gives false, and two
 * changed address rows give one dataChanged over their span. A header change gives only
 * headerDataChanged, and a shape change gives a reset.
 */
#include "gui/location_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace vu1::gui {
namespace {

TEST(LocationModelTest, ReportsOnlyTheRowsThatChanged) {
  Grid grid;
  grid.resize(1000, 2);
  LocationModel model(grid);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  EXPECT_FALSE(model.refresh());  // nothing new
  grid.setCell(40, 1, " Flur");
  grid.setCell(42, 1, " Keller");
  EXPECT_TRUE(model.refresh());
  ASSERT_EQ(changed.count(), 1);
  // Grid row 40 is view row 39, and the range ends at grid row 42, view row 41.
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 39);  // view row r is grid row r + 1
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 41);
  EXPECT_EQ(header.count(), 0);
  EXPECT_EQ(model.index(41, 1).data().toString(), QStringLiteral(" Keller"));

  grid.setCell(0, 1, "Ortsangabe");
  model.refresh();
  EXPECT_EQ(header.count(), 1);
  EXPECT_EQ(changed.count(), 1);  // no address row changed

  grid.resize(10, 2);
  model.refresh();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 9);
}

}  // namespace
}  // namespace vu1::gui
