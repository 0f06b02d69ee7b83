/*
 * Checks that a JsonLine is pure ASCII and reads back unchanged. The record holds text decoded
 * from Windows-1252 bytes, a file name beyond the basic plane, a negative number, a bool and a
 * null. The test checks every byte before the line feed, looks for the expected escapes, then
 * parses the line with QJsonDocument and compares each value.
 */
#include "cli/json_line.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "host/qt_text.h"

namespace vu1::cli {
namespace {

TEST(JsonLineTest, WhatTheUnitSendsIsEscapedToPureAsciiAndReadsBackTheSame) {
  // Windows-1252 from the unit: NUL, ESC, 0x9B (a CSI in Latin-1, U+203A here), DEL, umlauts, the
  // euro sign, quotes and a backslash; and a file name beyond the basic plane.
  const QString unit = host::FromWin1252(std::string("T\xFCr\0\x1B[2J\x9B\x7F\x80\"\\\n\t", 15));
  const QString name = QStringLiteral("/tmp/\U0001F600 ordner/\u043e\u0442\u0447\u0451\u0442.txt");
  const std::string line = JsonLine("address")
                               .add("location", unit)
                               .add("file", name)
                               .add("code", int64_t(-1))
                               .add("fault", true)
                               .add("none", std::optional<QString>())
                               .line();
  ASSERT_EQ(line.back(), '\n');
  // The final line feed is excluded; it is the only byte allowed outside printable ASCII.
  for (const char c : line.substr(0, line.size() - 1)) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(static_cast<unsigned char>(c));
  }
  EXPECT_TRUE(line.starts_with("{\"format\":1,\"type\":\"address\",\"location\":")) << line;
  EXPECT_NE(line.find("\"T\\u00FCr\\u0000\\u001B[2J\\u203A\\u007F\\u20AC\\\"\\\\\\n\\t\""),
            std::string::npos)
      << line;
  // U+1F600 lies beyond U+FFFF, so it must appear as its surrogate pair, each half escaped.
  EXPECT_NE(line.find("\\uD83D\\uDE00"), std::string::npos) << line;

  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonObject o = doc.object();
  EXPECT_EQ(o.value(QStringLiteral("format")).toInt(), kJsonFormat);
  EXPECT_EQ(o.value(QStringLiteral("location")).toString(), unit);
  EXPECT_EQ(o.value(QStringLiteral("file")).toString(), name);
  EXPECT_EQ(o.value(QStringLiteral("code")).toInt(), -1);
  EXPECT_TRUE(o.value(QStringLiteral("fault")).toBool());
  EXPECT_TRUE(o.value(QStringLiteral("none")).isNull());
  // Seven keys: format, type, location, file, code, fault and none.
  EXPECT_EQ(o.keys().size(), 7);
}

}  // namespace
}  // namespace vu1::cli
