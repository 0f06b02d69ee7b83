#include "gui/form1_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

#include "gui/controls.h"
#include "gui/fixed_font.h"

namespace vu1::gui {

namespace {

QAction* Entry(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  return action;
}

QWidget* BuildLocationTab(Form1Widgets& w) {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);

  w.MSFlexGrid1 = Captioned(new QTableView, "MSFlexGrid1", QStringLiteral("Ortstexte"));
  w.MSFlexGrid1->verticalHeader()->hide();
  w.MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  w.MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  w.MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  w.MSFlexGrid1->setWordWrap(false);
  layout->addWidget(w.MSFlexGrid1, 1);

  auto* right = new QGridLayout;
  layout->addLayout(right);

  QGroupBox* frame4 = Frame("Frame4", QStringLiteral("Status "));
  auto* statusLayout = new QVBoxLayout(frame4);
  w.lblStatus = Label("lblStatus", QStringLiteral("- -"));
  w.lblCOM = Label("lblCOM", QStringLiteral("- -"));
  statusLayout->addWidget(w.lblStatus);
  statusLayout->addWidget(w.lblCOM);
  right->addWidget(frame4, 0, 0, 1, 2);

  QGroupBox* frame2 = Frame("Frame2", QStringLiteral("Service "));
  auto* serviceLayout = new QVBoxLayout(frame2);
  w.cmdConnect = Button("cmdConnect", QStringLiteral("Connect "));
  w.cmdWerseinstellungen = Button("cmdWerseinstellungen", QStringLiteral("Werkseinstellungen"));
  w.cmdUhrzeit = Button("cmdUhrzeit", QStringLiteral("Uhrzeit / Datum setzen"));
  w.cmdLichtOn = Button("cmdLichtOn", QStringLiteral("Licht Ein"));
  w.cmdLichtOff = Button("cmdLichtOff", QStringLiteral("Licht Aus"));
  w.cmdUnconnect = Button("cmdUnconnect", QStringLiteral("Unconnect"));
  // Red in every state, disabled included, whatever the style.
  w.cmdUnconnect->setStyleSheet(QStringLiteral(
      "QPushButton { background-color: red; border: 1px solid #800000; padding: 4px; }"));
  for (QPushButton* b : {w.cmdConnect, w.cmdWerseinstellungen, w.cmdUhrzeit, w.cmdLichtOn,
                         w.cmdLichtOff, w.cmdUnconnect}) {
    serviceLayout->addWidget(b);
  }
  serviceLayout->addStretch();
  right->addWidget(frame2, 1, 0, 2, 1);

  QGroupBox* frame3 = Frame("Frame3", QStringLiteral("EDIT "));
  auto* editLayout = new QGridLayout(frame3);
  w.lblAdress = Label("lblAdress", QStringLiteral("Adresse : "));
  w.txtOrt =
      Captioned(new QLineEdit, "txtOrt", QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse"));
  w.Command2 = Button("Command2", QStringLiteral("ENTER"));
  QLabel* label1 = Label("Label1", QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse eingeben "
                                                  "und mit <ENTER> best\u00e4tigen"));
  label1->setWordWrap(true);
  editLayout->addWidget(w.lblAdress, 0, 0, 1, 2);
  editLayout->addWidget(w.txtOrt, 1, 0);
  editLayout->addWidget(w.Command2, 1, 1);
  editLayout->addWidget(label1, 2, 0, 1, 2);
  right->addWidget(frame3, 1, 1);

  QGroupBox* frame1 = Frame("Frame1", QStringLiteral("Ortstexte "));
  auto* textsLayout = new QVBoxLayout(frame1);
  QGroupBox* frame9 = Frame("Frame9", QStringLiteral("Fortschritt "));
  auto* progressLayout = new QVBoxLayout(frame9);
  w.STprogressBar1 = ProgressBar("STprogressBar1");
  progressLayout->addWidget(w.STprogressBar1);
  w.cmdSendOrts = Button("cmdSendOrts", QStringLiteral("Upload (PC -> VU1)"));
  w.cmdUploadOrtstexte = Button("cmdUploadOrtstexte", QStringLiteral("Download (VU1 -> PC)"));
  textsLayout->addWidget(frame9);
  textsLayout->addWidget(w.cmdSendOrts);
  textsLayout->addWidget(w.cmdUploadOrtstexte);
  right->addWidget(frame1, 2, 1);
  right->setRowStretch(3, 1);
  return tab;
}

QWidget* BuildPrinterTab(Form1Widgets& w) {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  QGroupBox* frame5 = Frame("Frame5", QStringLiteral("Pr\u00fcfbuch "));
  auto* bookLayout = new QVBoxLayout(frame5);
  w.cmdDownloadTestBook = Button("cmdDownloadTestBook", QStringLiteral("Download (VU1 -> PC)"));
  w.cmdUebersicht = Button("cmdUebersicht", QStringLiteral("\u00dcbersicht\u2026"));
  auto* bookButtons = new QHBoxLayout;
  bookButtons->addWidget(w.cmdDownloadTestBook, 1);
  bookButtons->addWidget(w.cmdUebersicht);
  bookLayout->addLayout(bookButtons);

  QGroupBox* frame7 = Frame("Frame7", QStringLiteral("Darstellung "));
  auto* viewLayout = new QGridLayout(frame7);
  // The options' captions stand in labels beside them (a click on one selects its option).
  w.Option1 = Captioned(new QRadioButton, "Option1", QStringLiteral("Standard"));
  w.Option2 = Captioned(new QRadioButton, "Option2", QStringLiteral("Fehler"));
  QLabel* label2 = Label("Label2", QStringLiteral("Standard"));
  QLabel* label3 = Label("Label3", QStringLiteral("Fehler"));
  label2->setBuddy(w.Option1);
  label3->setBuddy(w.Option2);
  w.Option1->setChecked(true);
  viewLayout->addWidget(w.Option1, 0, 0);
  viewLayout->addWidget(label2, 0, 1);
  viewLayout->addWidget(w.Option2, 1, 0);
  viewLayout->addWidget(label3, 1, 1);
  viewLayout->setColumnStretch(1, 1);
  bookLayout->addWidget(frame7);

  QGroupBox* frame8 = Frame("Frame8", QStringLiteral("Status "));
  auto* bookStatusLayout = new QVBoxLayout(frame8);
  w.lblStatus1 = Label("lblStatus1", QStringLiteral("- -"));
  bookStatusLayout->addWidget(w.lblStatus1);
  bookLayout->addWidget(frame8);

  QGroupBox* frame6 = Frame("Frame6", QStringLiteral("Fortschritt "));
  auto* bookProgressLayout = new QVBoxLayout(frame6);
  w.STprogressBar2 = ProgressBar("STprogressBar2");
  bookProgressLayout->addWidget(w.STprogressBar2);
  bookLayout->addWidget(frame6);
  left->addWidget(frame5);

  QGroupBox* frame11 = Frame("Frame11", QStringLiteral("Status "));
  auto* emulatorLayout = new QVBoxLayout(frame11);
  w.cmdPortOpen = Button("cmdPortOpen", QStringLiteral("Emulator Ein"));
  w.lblEmulator = Label("lblEmulator", QStringLiteral("Emulator ist ein"));
  emulatorLayout->addWidget(w.cmdPortOpen);
  emulatorLayout->addWidget(w.lblEmulator);
  left->addWidget(frame11);
  left->addStretch();

  QGroupBox* frame10 = Frame("Frame10", QStringLiteral("VU1 Ausgabe "));
  auto* outputLayout = new QVBoxLayout(frame10);
  w.rtfDrucker = Captioned(new QPlainTextEdit, "rtfDrucker", QStringLiteral("VU1 Ausgabe"));
  w.rtfDrucker->setReadOnly(true);
  w.rtfDrucker->setLineWrapMode(QPlainTextEdit::NoWrap);
  w.rtfDrucker->setFont(FixedPitchFont());
  w.rtfDrucker->setUndoRedoEnabled(false);
  outputLayout->addWidget(w.rtfDrucker);
  layout->addWidget(frame10, 1);
  return tab;
}

void BuildMenus(QMainWindow& window, Form1Widgets& w) {
  QMenuBar* bar = window.menuBar();
  QMenu* file = Named(bar->addMenu(QStringLiteral("Ortstexte")), "mnuFile");
  w.mnuNeu = Entry(file, "mnuNeu", QStringLiteral("Ortstexte initialisieren"));
  w.mnuOpen = Entry(file, "mnuOpen", QStringLiteral("Ortstexte laden"));
  w.mnuSave = Entry(file, "mnuSave", QStringLiteral("Ortstexte speichern"));
  file->addSeparator()->setObjectName(QStringLiteral("mnuTrenn"));
  w.mnuEnd = Entry(file, "mnuEnd", QStringLiteral("Beenden"));

  w.mnuComPort = Named(bar->addMenu(QStringLiteral("COM Port")), "mnuComPort");
  w.mnuComPort->setToolTipsVisible(true);
  w.mnuAutomatisch = Entry(w.mnuComPort, "mnuAutomatisch", QStringLiteral("Automatisch"));
  w.mnuAutomatisch->setCheckable(true);
  w.mnuAutomatisch->setChecked(true);
  for (int n = 1; n < int(w.mnuCom.size()); ++n) {
    const QByteArray name = "mnuCom" + QByteArray::number(n);
    w.mnuCom[size_t(n)] = Entry(w.mnuComPort, name.constData(), QStringLiteral("COM%1").arg(n));
    w.mnuCom[size_t(n)]->setCheckable(true);
  }
  w.mnuComPort->addSeparator();
  w.mnuMonitor = Entry(w.mnuComPort, "mnuMonitor", QStringLiteral("Monitor\u2026"));

  QMenu* printer = Named(bar->addMenu(QStringLiteral("VU1 Druckeremulator")), "mnuAdr");
  w.mnuDatenSave = Entry(printer, "mnuDatenSave", QStringLiteral("Daten speichern"));
  w.mnuUebersicht = Entry(printer, "mnuUebersicht", QStringLiteral("\u00dcbersicht\u2026"));
}

}  // namespace

Form1Widgets BuildForm1(QMainWindow& window) {
  Form1Widgets w;
  window.setObjectName(QStringLiteral("Form1"));
  window.setWindowTitle(QStringLiteral("VU1 Tool"));

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  w.SSTab1 = Named(new QTabWidget, "SSTab1");
  w.SSTab1->addTab(BuildLocationTab(w), QStringLiteral("VU1 Ortstexte "));
  w.SSTab1->addTab(BuildPrinterTab(w), QStringLiteral("VU1 Druckeremulator"));
  layout->addWidget(w.SSTab1, 1);

  auto* bottom = new QHBoxLayout;
  w.Command1 = Button("Command1", QStringLiteral("Command1"));
  w.STclock1 = Label("STclock1", QString());
  w.STclock1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bottom->addWidget(w.Command1);
  bottom->addStretch();
  bottom->addWidget(w.STclock1);
  layout->addLayout(bottom);
  window.setCentralWidget(central);

  BuildMenus(window, w);
  window.resize(968, 564 + window.menuBar()->sizeHint().height());
  return w;
}

}  // namespace vu1::gui
