#include "installation/installation.h"

#include <gtest/gtest.h>

namespace vu1 {
namespace {

TEST(Installation, FolderNamesAreOneHarmlessComponent) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Klinikum Nord", "Klinikum Nord"},
      {"Müller & Söhne", "Müller & Söhne"},
      {"../x", "_x"},
      {"..", "_"},
      {"...", "_"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"C:\\Windows", "C__Windows"},
      {"  .hidden", "hidden"},
      {"name. . ", "name"},
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"Com1", "_Com1"},
      {"COM10", "COM10"},
      {"Console", "Console"},
      {"a*b?c\"d<e>f|g:h", "a_b_c_d_e_f_g_h"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstallationFolderName(c.name), c.folder) << c.name;
  }
  // A long name is cut between characters, not inside one.
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "ä";
  const std::string folder = InstallationFolderName(longName);
  EXPECT_LE(folder.size(), kInstallationMaxFolder);
  EXPECT_EQ(folder.size() % 2, 0u);
  EXPECT_EQ(folder.substr(0, 4), "ää");
}

TEST(Installation, NamesThatCannotBeAreRefused) {
  for (const std::string& bad :
       {std::string(), std::string("   "), std::string("a\nb"), std::string("tab\there"),
        std::string("\xC4rger"), std::string(kInstallationMaxName + 1, 'a')}) {
    EXPECT_EQ(CheckInstallationName(bad).kind(), Status::Kind::kInvalid) << bad;
  }
  EXPECT_TRUE(CheckInstallationName("../x").ok());  // its folder is made safe, the name is kept
}

TEST(Installation, InfoFileKeepsTheRealName) {
  const InstallationInfo info{"a/b: ../Süd\\", "Hauptstr. 1\n12345 Stadt", "=notes=\x01",
                              "/home/x/Orte\tSüd.txt"};
  const std::string text = EncodeInstallationInfo(info);
  EXPECT_EQ(text.find("Hauptstr. 1\n"), std::string::npos);
  const std::optional<InstallationInfo> back = DecodeInstallationInfo(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, info.name);
  EXPECT_EQ(back->address, info.address);
  EXPECT_EQ(back->notes, info.notes);
  EXPECT_EQ(text.find("port="), std::string::npos) << "no port, no line";
  EXPECT_EQ(back->port, "");
  EXPECT_EQ(back->textsFile, info.textsFile);
  // A file that never named its texts reads without one.
  EXPECT_EQ(DecodeInstallationInfo("name=X\n")->textsFile, "");
  EXPECT_TRUE(DecodeInstallationInfo("later=1\r\nname=X\r\n"));
  InstallationInfo remote = info;
  remote.port = "COM5=rfc2217://[fd00::20]:4001";
  EXPECT_EQ(DecodeInstallationInfo(EncodeInstallationInfo(remote))->port, remote.port);
  for (const char* bad :
       {"", "address=x\n", "name=\n", "name=a\\q\n", "garbage\n", "name=\xC4\n", "name=a\\xff\n"}) {
    EXPECT_FALSE(DecodeInstallationInfo(bad)) << bad;
  }
}

}  // namespace
}  // namespace vu1
