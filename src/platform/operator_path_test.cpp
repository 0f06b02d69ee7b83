#include "platform/operator_path.h"

#include <gtest/gtest.h>

namespace vu1 {
namespace {

// The path stays as chosen; only the texts that show it convert, and say where they could not.
TEST(OperatorPathTest, KeepsTheNameAndShowsItInTheToolsText) {
  const OperatorPath path =
      OperatorPath::FromUtf8("/home/op/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 M\xC3\xA4rz.txt");
  EXPECT_EQ(path.native(),
            std::filesystem::path(u8"/home/op/\u043E\u0442\u0447\u0451\u0442 M\u00E4rz.txt"));
  EXPECT_EQ(path.utf8(), "/home/op/\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 M\xC3\xA4rz.txt");
  EXPECT_EQ(path.display(), "/home/op/????? M\xE4rz.txt");  // Windows-1252, for showing only
  EXPECT_FALSE(path.empty());
  EXPECT_TRUE(OperatorPath().empty());
  EXPECT_EQ(path, OperatorPath(path.native()));
}

#ifndef _WIN32
// A Linux name is bytes: those that are no UTF-8 show as "?" in messages, while the path itself
// keeps them.
TEST(OperatorPathTest, BytesThatAreNoUtf8ShowAsQuestionMarks) {
  const OperatorPath path(std::filesystem::path("/tmp/a\xFF\xC3.txt"));
  EXPECT_EQ(path.native().native(), "/tmp/a\xFF\xC3.txt");
  EXPECT_EQ(path.utf8(), "/tmp/a??.txt");
  EXPECT_EQ(path.display(), "/tmp/a??.txt");
}
#endif

}  // namespace
}  // namespace vu1
