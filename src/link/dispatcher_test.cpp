/*
 * Checks that the tool, as the fixture builds it and before any time passes, receives in printer
 * mode.
 */
#include "link/dispatcher.h"

#include "support/tool_fixture.h"

namespace vu1::test {
namespace {

using DispatcherTest = ToolFixture;

TEST_F(DispatcherTest, StartsInPrinterMode) { EXPECT_EQ(tool.g.receiveMode, mode::kPrinter); }

}  // namespace
}  // namespace vu1::test
