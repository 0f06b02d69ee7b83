// The raster icons beside the SVG, one per size the icon theme looks for.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

TEST(DesktopIconsTest, EveryRasterSizeIsThereAtItsSize) {
  for (const int n : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(n);
    const QImage icon(
        QStringLiteral(QT_TESTCASE_SOURCEDIR "/packaging/icons/%1x%1/vu1tool.png").arg(n));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(n, n));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "the corner stays transparent";
  }
}

}  // namespace
