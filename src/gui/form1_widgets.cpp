#include "gui/form1_widgets.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "gui/controls.h"
#include "gui/fixed_font.h"

namespace vu1::gui {

namespace {

// Room for a window's frame and title bar, which the window system adds around the window.
constexpr QSize kFrameAllowance(8, 40);

// A status label: whatever it says wraps within its frame and never widens the window, whose
// smallest size is set by the fixed captions.
QLabel* StatusLabel(const char* name) {
  QLabel* label = Label(name, QStringLiteral("- -"));
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// A panel for the frames beside the grid or the printer text, added to layout: it keeps the width
// its frames ask for and leaves the rest of a wider window to the grid or the text.
QWidget* SidePanel(QBoxLayout& layout) {
  auto* panel = new QWidget;
  panel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  layout.addWidget(panel);
  return panel;
}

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
  // The arrow keys move through the addresses; Tab leaves the grid like any other control.
  w.MSFlexGrid1->setTabKeyNavigation(false);
  w.MSFlexGrid1->setWordWrap(false);
  // The text column fills the grid; the grid is never so narrow that a whole location text
  // would not show beside the address.
  w.MSFlexGrid1->horizontalHeader()->setStretchLastSection(true);
  const QFontMetrics metrics(w.MSFlexGrid1->font());
  // The address, the text with the cell's margins, the scroll bar and the view's frame.
  w.MSFlexGrid1->setMinimumWidth(kAddressColumnPx +
                                 metrics.averageCharWidth() * kLocationTextChars + 12 +
                                 w.MSFlexGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                 2 * w.MSFlexGrid1->frameWidth());
  layout->addWidget(w.MSFlexGrid1, 1);

  // Beside the grid two columns of frames: status and service, then the editor and the
  // transfers.
  auto* right = new QHBoxLayout(SidePanel(*layout));
  right->setContentsMargins(0, 0, 0, 0);
  auto* first = new QVBoxLayout;
  auto* second = new QVBoxLayout;
  right->addLayout(first);
  right->addLayout(second);

  QGroupBox* frame4 = Frame("Frame4", QStringLiteral("Status "));
  auto* statusLayout = new QVBoxLayout(frame4);
  w.lblStatus = StatusLabel("lblStatus");
  w.lblCOM = StatusLabel("lblCOM");
  statusLayout->addWidget(w.lblStatus);
  statusLayout->addWidget(w.lblCOM);
  first->addWidget(frame4);

  QGroupBox* frame2 = Frame("Frame2", QStringLiteral("Service "));
  auto* serviceLayout = new QVBoxLayout(frame2);
  w.cmdConnect = Button("cmdConnect", QStringLiteral("Co&nnect "));
  w.cmdWerseinstellungen = Button("cmdWerseinstellungen", QStringLiteral("&Werkseinstellungen"));
  w.cmdUhrzeit = Button("cmdUhrzeit", QStringLiteral("&Uhrzeit / Datum setzen"));
  w.cmdLichtOn = Button("cmdLichtOn", QStringLiteral("Licht E&in"));
  w.cmdLichtOff = Button("cmdLichtOff", QStringLiteral("Lic&ht Aus"));
  w.cmdUnconnect = Button("cmdUnconnect", QStringLiteral("Unconnec&t"));
  // Red in every state, disabled included, whatever the style.
  w.cmdUnconnect->setStyleSheet(QStringLiteral(
      "QPushButton { background-color: red; border: 1px solid #800000; padding: 4px; }"));
  for (QPushButton* b : {w.cmdConnect, w.cmdWerseinstellungen, w.cmdUhrzeit, w.cmdLichtOn,
                         w.cmdLichtOff, w.cmdUnconnect}) {
    serviceLayout->addWidget(b);
  }
  // No stretch inside: the frame keeps the height of its buttons, whatever the window's height.
  first->addWidget(frame2);
  first->addStretch();

  QGroupBox* frame3 = Frame("Frame3", QStringLiteral("EDIT "));
  auto* editLayout = new QGridLayout(frame3);
  w.lblAdress = Label("lblAdress", QStringLiteral("Adresse : "));
  w.txtOrt =
      Captioned(new QLineEdit, "txtOrt", QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse"));
  // Wide enough for a whole location text.
  w.txtOrt->setMinimumWidth(w.txtOrt->fontMetrics().averageCharWidth() * kLocationTextChars + 12);
  w.lblZeichen = Label("lblZeichen", QStringLiteral("0/%1").arg(kLocationTextChars));
  w.lblZeichen->setToolTip(
      QStringLiteral("Ein Ortstext hat h\u00f6chstens %1 Zeichen").arg(kLocationTextChars));
  w.Command2 = Button("Command2", QStringLiteral("&ENTER"));
  QLabel* label1 = Label("Label1", QStringLiteral("Ortstext der ausgew\u00e4hlten Adresse eingeben "
                                                  "und mit <ENTER> best\u00e4tigen"));
  label1->setWordWrap(true);
  editLayout->addWidget(w.lblAdress, 0, 0, 1, 2);
  // The count at the right end of the address's line, above the box it counts: there a longer
  // one ("30/30 (5 nicht eingefügt)") has the frame's width and never widens the window.
  w.lblZeichen->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  editLayout->addWidget(w.lblZeichen, 0, 0, 1, 2, Qt::AlignRight);
  editLayout->addWidget(w.txtOrt, 1, 0);
  editLayout->addWidget(w.Command2, 1, 1);
  editLayout->addWidget(label1, 2, 0, 1, 2);
  second->addWidget(frame3);

  QGroupBox* frame1 = Frame("Frame1", QStringLiteral("Ortstexte "));
  auto* textsLayout = new QVBoxLayout(frame1);
  QGroupBox* frame9 = Frame("Frame9", QStringLiteral("Fortschritt "));
  auto* progressLayout = new QVBoxLayout(frame9);
  w.STprogressBar1 = ProgressBar("STprogressBar1");
  progressLayout->addWidget(w.STprogressBar1);
  w.cmdSendOrts = Button("cmdSendOrts", QStringLiteral("U&pload (PC -> VU1)"));
  w.cmdUploadOrtstexte = Button("cmdUploadOrtstexte", QStringLiteral("&Download (VU1 -> PC)"));
  textsLayout->addWidget(frame9);
  textsLayout->addWidget(w.cmdSendOrts);
  textsLayout->addWidget(w.cmdUploadOrtstexte);
  second->addWidget(frame1);
  second->addStretch();
  return tab;
}

QWidget* BuildPrinterTab(Form1Widgets& w) {
  auto* tab = new QWidget;
  auto* layout = new QHBoxLayout(tab);
  auto* left = new QVBoxLayout(SidePanel(*layout));
  left->setContentsMargins(0, 0, 0, 0);

  QGroupBox* frame5 = Frame("Frame5", QStringLiteral("Pr\u00fcfbuch "));
  auto* bookLayout = new QVBoxLayout(frame5);
  w.cmdDownloadTestBook = Button("cmdDownloadTestBook", QStringLiteral("Down&load (VU1 -> PC)"));
  w.cmdUebersicht = Button("cmdUebersicht", QStringLiteral("&\u00dcbersicht\u2026"));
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
  viewLayout->addWidget(w.Option2, 0, 2);
  viewLayout->addWidget(label3, 0, 3);
  viewLayout->setColumnMinimumWidth(2, 24);
  viewLayout->setColumnStretch(3, 1);
  bookLayout->addWidget(frame7);

  QGroupBox* frame8 = Frame("Frame8", QStringLiteral("Status "));
  auto* bookStatusLayout = new QVBoxLayout(frame8);
  w.lblStatus1 = StatusLabel("lblStatus1");
  bookStatusLayout->addWidget(w.lblStatus1);
  bookLayout->addWidget(frame8);

  QGroupBox* frame6 = Frame("Frame6", QStringLiteral("Fortschritt "));
  auto* bookProgressLayout = new QVBoxLayout(frame6);
  w.STprogressBar2 = ProgressBar("STprogressBar2");
  bookProgressLayout->addWidget(w.STprogressBar2);
  bookLayout->addWidget(frame6);
  left->addWidget(frame5);
  left->addStretch();

  // Beside the test book, the emulator's status over what the unit printed.
  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1);
  QGroupBox* frame11 = Frame("Frame11", QStringLiteral("Status "));
  auto* emulatorLayout = new QHBoxLayout(frame11);
  w.cmdPortOpen = Button("cmdPortOpen", QStringLiteral("E&mulator Ein"));
  w.lblEmulator = Label("lblEmulator", QStringLiteral("Emulator ist ein"));
  emulatorLayout->addWidget(w.cmdPortOpen);
  emulatorLayout->addWidget(w.lblEmulator, 1);
  right->addWidget(frame11);

  QGroupBox* frame10 = Frame("Frame10", QStringLiteral("VU1 Ausgabe "));
  auto* outputLayout = new QVBoxLayout(frame10);
  w.rtfDrucker = Captioned(new QPlainTextEdit, "rtfDrucker", QStringLiteral("VU1 Ausgabe"));
  w.rtfDrucker->setReadOnly(true);
  w.rtfDrucker->setLineWrapMode(QPlainTextEdit::NoWrap);
  w.rtfDrucker->setFont(FixedPitchFont());
  w.rtfDrucker->setUndoRedoEnabled(false);
  outputLayout->addWidget(w.rtfDrucker);
  right->addWidget(frame10, 1);
  return tab;
}

void BuildMenus(QMainWindow& window, Form1Widgets& w) {
  QMenuBar* bar = window.menuBar();
  QMenu* file = Named(bar->addMenu(QStringLiteral("&Ortstexte")), "mnuFile");
  w.mnuNeu = Entry(file, "mnuNeu", QStringLiteral("Ortstexte &initialisieren"));
  w.mnuOpen = Entry(file, "mnuOpen", QStringLiteral("Ortstexte &laden"));
  w.mnuSave = Entry(file, "mnuSave", QStringLiteral("Ortstexte &speichern"));
  w.mnuOpen->setShortcut(QKeySequence::Open);
  w.mnuSave->setShortcut(QKeySequence::Save);
  file->addSeparator()->setObjectName(QStringLiteral("mnuTrenn"));
  w.mnuEnd = Entry(file, "mnuEnd", QStringLiteral("&Beenden"));

  w.mnuComPort = Named(bar->addMenu(QStringLiteral("&COM Port")), "mnuComPort");
  w.mnuComPort->setToolTipsVisible(true);
  w.mnuAutomatisch = Entry(w.mnuComPort, "mnuAutomatisch", QStringLiteral("&Automatisch"));
  w.mnuAutomatisch->setCheckable(true);
  w.mnuAutomatisch->setChecked(true);
  for (int n = 1; n < int(w.mnuCom.size()); ++n) {
    const QByteArray name = "mnuCom" + QByteArray::number(n);
    w.mnuCom[size_t(n)] = Entry(w.mnuComPort, name.constData(), PortCaption(n));
    w.mnuCom[size_t(n)]->setCheckable(true);
  }
  w.mnuComPort->addSeparator();
  w.mnuNeuSuchen = Entry(w.mnuComPort, "mnuNeuSuchen", QStringLiteral("Neu &suchen"));
  w.mnuNeuSuchen->setStatusTip(QStringLiteral(
      "Den VU1 an COM1 bis COM30 suchen und mit dem ersten verbinden, der antwortet"));
  w.mnuMonitor = Entry(w.mnuComPort, "mnuMonitor", QStringLiteral("&Monitor\u2026"));

  QMenu* printer = Named(bar->addMenu(QStringLiteral("&VU1 Druckeremulator")), "mnuAdr");
  w.mnuDatenSave = Entry(printer, "mnuDatenSave", QStringLiteral("&Daten speichern"));
  w.mnuUebersicht = Entry(printer, "mnuUebersicht", QStringLiteral("&\u00dcbersicht\u2026"));

  w.mnuAnlage = Named(bar->addMenu(QStringLiteral("&Anlage")), "mnuAnlage");
  w.mnuAnlageNeu = Entry(w.mnuAnlage, "mnuAnlageNeu", QStringLiteral("&Neue Anlage\u2026"));
  w.mnuAnlageWaehlen =
      Entry(w.mnuAnlage, "mnuAnlageWaehlen", QStringLiteral("Anlage &w\u00e4hlen\u2026"));
  w.mnuAnlageBearbeiten =
      Entry(w.mnuAnlage, "mnuAnlageBearbeiten", QStringLiteral("Anlage &bearbeiten\u2026"));
  w.mnuAnlage->addSeparator();
  w.mnuBetriebsbuch = Entry(w.mnuAnlage, "mnuBetriebsbuch", QStringLiteral("Be&triebsbuch\u2026"));
}

// Tab runs through the controls of the shown tab as the technician works with them: the grid,
// the editor and "ENTER", the service buttons, the transfers; then the buttons in the status
// bar and the tabs themselves, and round again. At start the grid has the focus, so the arrow
// keys choose an address at once.
void SetTabOrder(const Form1Widgets& w) {
  QWidget* const order[] = {
      w.SSTab1->tabBar(),    w.MSFlexGrid1,          w.txtOrt,      w.Command2,
      w.cmdConnect,          w.cmdWerseinstellungen, w.cmdUhrzeit,  w.cmdLichtOn,
      w.cmdLichtOff,         w.cmdUnconnect,         w.cmdSendOrts, w.cmdUploadOrtstexte,
      w.cmdDownloadTestBook, w.cmdUebersicht,        w.Option1,     w.Option2,
      w.cmdPortOpen,         w.rtfDrucker,           w.Command1};
  for (size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
  w.MSFlexGrid1->setFocus();
}

}  // namespace

Form1Widgets BuildForm1(QMainWindow& window) {
  Form1Widgets w;
  window.setObjectName(QStringLiteral("Form1"));
  window.setWindowTitle(QStringLiteral("VU1 Tool"));

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 0);  // the tabs have a frame of their own
  w.SSTab1 = Named(new QTabWidget, "SSTab1");
  w.SSTab1->addTab(BuildLocationTab(w), QStringLiteral("VU1 Ortstexte "));
  w.SSTab1->addTab(BuildPrinterTab(w), QStringLiteral("VU1 Druckeremulator"));
  layout->addWidget(w.SSTab1, 1);

  // Command1 and the clock stand in the status bar at the window's foot, which the window's
  // job status bar fills in; the clock goes to its right end there.
  w.Command1 = Button("Command1", QStringLiteral("Command&1"));
  w.STclock1 = Label("STclock1", QString());
  w.STclock1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  window.statusBar()->addWidget(w.Command1);
  window.setCentralWidget(central);

  BuildMenus(window, w);
  SetTabOrder(w);
  // The size the window was drawn for, within the screen it opens on, its frame included (a
  // laptop's screen at a scale of 150 % has less room).
  QSize size(968, 564 + window.menuBar()->sizeHint().height());
  if (const QScreen* screen = window.screen()) {
    size = size.boundedTo(screen->availableGeometry().size() - QSize(kFrameAllowance));
  }
  window.resize(size.expandedTo(window.minimumSizeHint()));
  return w;
}

}  // namespace vu1::gui
