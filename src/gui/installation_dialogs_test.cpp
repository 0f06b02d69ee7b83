#include "gui/installation_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "gui/gui_test_support.h"

namespace vu1::gui {
namespace {

InstallationInfo Halle(const std::string& port) {
  InstallationInfo info{"Halle", "Am Hafen 7", "Tor 2", "C:\\texte\\halle.txt"};
  info.port = port;
  return info;
}

// A line --port would refuse, or one that is no network line, keeps the dialog open with the
// reason in the window's words and the field marked until it is edited.
TEST(InstallationDialogTest, ANetworkPortThatThePortOptionRefusesIsRefusedAndMarked) {
  const struct {
    const char* typed;
    QString why;
  } cases[] = {
      {"tcp://10.20.30.40",
       QStringLiteral(
           "Nach dem Host fehlt der TCP-Port: HOST:PORT, z.\u00a0B. tcp://192.168.1.20:4001.")},
      {"tcp://10.20.30.40:65536",
       QStringLiteral("Der TCP-Port muss eine Zahl von 1 bis 65535 sein.")},
      {"tcp://vu1 nord:4001",
       QStringLiteral("Der Host ist weder ein Rechnername noch eine IP-Adresse (eine "
                      "IPv6-Adresse steht in eckigen Klammern: tcp://[fd00::20]:4001).")},
      {"rfc2217://[10.1.1.1]:4001",
       QStringLiteral("In den eckigen Klammern steht keine IPv6-Adresse.")},
      {"/dev/ttyUSB0", QStringLiteral("Bitte tcp://HOST:PORT oder rfc2217://HOST:PORT eingeben, "
                                      "z.\u00a0B. tcp://192.168.1.20:4001 \u2013 oder das Feld "
                                      "leer lassen.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    InstallationDialog dialog(Halle(""), nullptr, 3);
    dialog.txtPort->setText(QString::fromUtf8(c.typed));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.lblFehler->text(), c.why);
    EXPECT_FALSE(dialog.txtPort->styleSheet().isEmpty()) << "marked";
    EXPECT_EQ(dialog.txtPort->accessibleDescription(), c.why);
    dialog.txtPort->insert(QStringLiteral("x"));
    EXPECT_TRUE(dialog.txtPort->styleSheet().isEmpty()) << "an edit takes the mark away";
  }
}

// What OK takes: a network line on the number chosen (blanks around it dropped), nothing for an
// empty field, and the installation's own value, byte for byte, while the fields stay as shown:
// also a value the field would refuse and one that is no port value at all.
TEST(InstallationDialogTest, ThePortIsTheTypedLineOnItsNumberOrAsTheInstallationHadIt) {
  const struct {
    const char* had;
    const char* shown;  // in the field
    int shownNumber;
    const char* typed;  // nullptr: the field is left alone
    int number;         // 0: the number is left alone
    const char* stored;
  } cases[] = {
      {"", "", 3, "  tcp://10.20.30.40:4001 ", 0, "COM3=tcp://10.20.30.40:4001"},
      {"", "", 3, "RFC2217://vu1.example:7001", 12, "COM12=RFC2217://vu1.example:7001"},
      {"", "", 3, "   ", 0, ""},
      {"COM5=tcp://10.20.30.40:4001", "tcp://10.20.30.40:4001", 5, "", 0, ""},
      {"COM5=tcp://10.20.30.40:4001", "tcp://10.20.30.40:4001", 5, nullptr, 2,
       "COM2=tcp://10.20.30.40:4001"},
      {"com5=tcp://10.20.30.40:4001", "tcp://10.20.30.40:4001", 5, nullptr, 0,
       "com5=tcp://10.20.30.40:4001"},
      {"com7=/dev/ttyS9", "/dev/ttyS9", 7, nullptr, 0, "com7=/dev/ttyS9"},
      {"COM2=tcp://10.20.30.40", "COM2=tcp://10.20.30.40", 3, nullptr, 0, "COM2=tcp://10.20.30.40"},
      // Typed back as it was shown: as the installation had it.
      {"com5=tcp://h:1", "tcp://h:1", 5, "tcp://h:1", 5, "com5=tcp://h:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.had) + " / " + (c.typed ? c.typed : "(left)"));
    InstallationDialog dialog(Halle(c.had), nullptr, 3);
    EXPECT_EQ(dialog.txtPort->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(dialog.spnPort->value(), c.shownNumber);
    if (c.typed) dialog.txtPort->setText(QString::fromUtf8(c.typed));
    if (c.number) dialog.spnPort->setValue(c.number);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.lblFehler->text().toStdString();
    const InstallationInfo typed = dialog.info();
    EXPECT_EQ(typed.port, c.stored);
    EXPECT_EQ(typed.address, "Am Hafen 7");
    EXPECT_EQ(typed.notes, "Tor 2");
  }
}

}  // namespace
}  // namespace vu1::gui
