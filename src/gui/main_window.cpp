#include "gui/main_window.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QTime>
#include <QWindow>
#include <algorithm>
#include <type_traits>

#include "events/form1_events.h"
#include "gui/controls.h"
#include "gui/key_codes.h"
#include "gui/label_click.h"
#include "gui/location_text_validator.h"
#include "gui/logbook_window.h"
#include "gui/overview_window.h"
#include "gui/platform_shell.h"
#include "gui/port_tips.h"
#include "gui/progressive_text.h"
#include "host/installations.h"
#include "host/password_store.h"
#include "host/qt_compat.h"
#include "host/qt_serial_link.h"
#include "host/qt_text.h"
#include "link/commands.h"
#include "link/port_search.h"
#include "printer/printer_emulator.h"
#include "service/service_commands.h"
#include "testbook/book_download.h"
#include "testbook/view_options.h"
#include "texts/location_editor.h"
#include "texts/location_files.h"
#include "texts/location_transfer.h"

namespace vu1::gui {

namespace {

// True (and remembers now) when now differs from what was drawn last.
template <typename T>
bool Changed(std::optional<T>& last, const std::type_identity_t<T>& now) {
  if (last && *last == now) return false;
  last = now;
  return true;
}

// state is the core's bar (gui::ProgressBar() is what builds the widget).
void DrawBar(QProgressBar* bar, const vu1::ProgressBar& state) {
  // A maximum of 0 would turn the bar into a busy indicator.
  const int max = state.max > 0 ? state.max : 1;
  bar->setRange(0, max);
  bar->setValue(std::clamp(state.value, 0, max));
}

}  // namespace

MainWindow::MainWindow(host::Shell& shell, QWidget* parent)
    : QMainWindow(parent),
      shell_(shell),
      tool_(shell.tool()),
      w_(BuildForm1(*this)),
      settingsFile_(host::StoredPassword::DefaultSettingsFile()),
      places_(settingsFile_),
      statusBar_(*this, tool_,
                 {Job::kPortSearch, Job::kConnect, Job::kPortOpen, Job::kTextsDownload,
                  Job::kTextsUpload, Job::kTextsLoad, Job::kTextsSave, Job::kTestBook,
                  Job::kPrintJob, Job::kPrinterTextSave, Job::kServiceCommand},
                 true) {
  printerText_ = new ProgressiveText(w_.rtfDrucker, this);
  model_ = new LocationModel(tool_.form1.MSFlexGrid1, this);
  w_.MSFlexGrid1->setModel(model_);
  // Moving the current cell must not scroll the wide text column's start out of sight; draw()
  // scrolls to the row itself.
  w_.MSFlexGrid1->setAutoScroll(false);
  w_.MSFlexGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // A new table shape resets the view's columns; the widths are the grid's own.
  connect(model_, &QAbstractItemModel::modelReset, this, &MainWindow::setGridColumnWidths);
  setGridColumnWidths();
  connect(w_.txtOrt, &QLineEdit::textChanged, this, &MainWindow::showCharacterCount);
  places_.keepOnScreen(*this);

  // After a lost line the status bar offers to open the port again; the clock at its right end.
  reconnect_ = Button("btNeuVerbinden", QStringLiteral("Neu ver&binden"));
  reconnect_->setVisible(false);
  statusBar()->addPermanentWidget(reconnect_);
  QWidget::setTabOrder(w_.Command1, reconnect_);
  statusBar()->addPermanentWidget(w_.STclock1);
  // The window never waits for a network line's connection: it goes on in the background and
  // the opening ends as an input of its own.
  if (shell_.link()) shell_.link()->setOpenInBackground(true);
  wire();
  connect(&shell_, &host::Shell::changed, this, &MainWindow::draw);
  connect(&clockTimer_, &QTimer::timeout, this, &MainWindow::showClock);
  clockTimer_.start(1000);
  showClock();
  draw();

  // Keys go to the window's QWindow before any widget; watching it sees each key-down once.
  // A key that is a shortcut (Ctrl+O, Ctrl+S, Alt and a menu's or a button's letter) never gets
  // there: Qt hands it to the action, the menu bar or the button instead, where it is watched
  // too.
  winId();
  windowHandle()->installEventFilter(this);
  w_.mnuOpen->installEventFilter(this);
  w_.mnuSave->installEventFilter(this);
  menuBar()->installEventFilter(this);
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->installEventFilter(this);
}

void MainWindow::wire() {
  const auto click = [this](QPushButton* button, void (*handler)(Tool&)) {
    connect(button, &QPushButton::clicked, this, [this, handler] { shell_.deliver(handler); });
  };
  click(w_.cmdConnect, cmdConnect_Click);
  click(reconnect_, ReconnectLostPort);
  click(w_.cmdUnconnect, cmdUnconnect_Click);
  click(w_.Command1, Command1_Click);
  click(w_.cmdLichtOn, cmdLichtOn_Click);
  click(w_.cmdLichtOff, cmdLichtOff_Click);
  click(w_.cmdWerseinstellungen, cmdWerseinstellungen_Click);
  click(w_.cmdUhrzeit, cmdUhrzeit_Click);
  click(w_.cmdPortOpen, cmdPortOpen_Click);
  click(w_.Command2, Command2_Click);
  click(w_.cmdSendOrts, cmdSendOrts_Click);
  click(w_.cmdUploadOrtstexte, cmdUploadOrtstexte_Click);

  const auto menu = [this](QAction* action, void (*handler)(Tool&)) {
    connect(action, &QAction::triggered, this, [this, handler] { shell_.deliver(handler); });
  };
  menu(w_.mnuNeu, mnuNeu_Click);
  menu(w_.mnuOpen, mnuOpen_Click);
  menu(w_.mnuSave, mnuSave_Click);
  menu(w_.mnuEnd, mnuEnd_Click);

  // The grid: a click selects its row; so does moving the current cell with the keys. A move
  // that draw() made to follow the core is no selection of the operator's.
  const auto select = [this](const QModelIndex& index) {
    const Grid& grid = tool_.form1.MSFlexGrid1;
    if (!index.isValid() || (index.row() + 1 == grid.row && index.column() == grid.col)) return;
    shell_.deliver(
        [r = index.row() + 1, c = index.column()](Tool& t) { MSFlexGrid1_Click(t, r, c); });
  };
  connect(w_.MSFlexGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) {
    shell_.deliver(
        [r = index.row() + 1, c = index.column()](Tool& t) { MSFlexGrid1_Click(t, r, c); });
  });
  connect(w_.MSFlexGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [select](const QModelIndex& current) { select(current); });

  txtOrtRule_ = new LocationTextValidator(w_.txtOrt, [this] { showCharacterCount(); });
  w_.txtOrt->installEventFilter(this);
  connect(w_.txtOrt, &QLineEdit::textEdited, this, [this](const QString& text) {
    shell_.deliver([text = host::ToWin1252(text)](Tool& t) { txtOrt_Change(t, text); });
  });

  connect(w_.mnuAutomatisch, &QAction::triggered, this,
          [this] { shell_.deliver(mnuAutomatisch_Click); });
  for (int n = 1; n <= kMainPortMenuEntries; ++n) {
    connect(w_.mnuCom[size_t(n)], &QAction::triggered, this,
            [this, n] { shell_.deliver([n](Tool& t) { mnuCom_Click(t, n); }); });
  }
  connect(w_.mnuNeuSuchen, &QAction::triggered, this,
          [this] { shell_.deliver(mnuNeuSuchen_Click); });
  connect(w_.mnuComPort, &QMenu::aboutToShow, this, &MainWindow::refreshPortTips);
  connect(w_.mnuDatenSave, &QAction::triggered, this, [this] { shell_.deliver(SavePrinterText); });
  refreshPortTips();

  // Test book: the download, the view options "Standard" and "Fehler", and their labels, whose
  // click selects the option too.
  click(w_.cmdDownloadTestBook, cmdDownloadTestBook_Click);
  connect(w_.Option1, &QRadioButton::clicked, this, [this] { shell_.deliver(Option1_Click); });
  connect(w_.Option2, &QRadioButton::clicked, this, [this] { shell_.deliver(Option2_Click); });
  OnLabelClicked(findChild<QLabel*>(QStringLiteral("Label2")),
                 [this] { shell_.deliver(Label2_Click); });
  OnLabelClicked(findChild<QLabel*>(QStringLiteral("Label3")),
                 [this] { shell_.deliver(Label3_Click); });

  // The window "Übersicht", from the menu and from beside the download.
  connect(w_.mnuUebersicht, &QAction::triggered, this, &MainWindow::openOverview);
  connect(w_.cmdUebersicht, &QPushButton::clicked, this, &MainWindow::openOverview);
}

void MainWindow::openOverview() {
  // A window of its own (no parent): it stays open beside the main window, as Form3 does.
  if (!overview_) {
    overview_ = std::make_unique<OverviewWindow>(shell_, settingsFile_);
    overview_->setAttribute(Qt::WA_QuitOnClose, false);
    places_.manage(*overview_, *this);
    overview_->setInstallationName(installationName_);
  }
  overview_->open();
}

void MainWindow::setInstallationName(const QString& name) {
  installationName_ = name;
  if (overview_) overview_->setInstallationName(name);
}

void MainWindow::openLogbook(const std::filesystem::path& logbook, const QString& installation) {
  if (!logbook_) {
    logbook_ = std::make_unique<LogbookWindow>(shell_, host::TechnicianName());
    logbook_->setAttribute(Qt::WA_QuitOnClose, false);
    places_.manage(*logbook_, *this);
  }
  logbook_->open(logbook, installation);
}

MainWindow::~MainWindow() = default;

void MainWindow::setGridColumnWidths() {
  // The text column stretches over the rest of the grid by itself.
  w_.MSFlexGrid1->setColumnWidth(0, kAddressColumnPx);
}

void MainWindow::refreshPortTips() {
  ShowPortDevices(tool_.port, std::span(w_.mnuCom).subspan(1, kMainPortMenuEntries),
                  PortInUse(tool_));
}

void MainWindow::showClock() {
  w_.STclock1->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

void MainWindow::showCharacterCount() {
  // Bytes, as the unit and the files count them; the box holds Windows-1252 characters only.
  const qsizetype used = qsizetype(host::ToWin1252(w_.txtOrt->text()).size());
  const int dropped = txtOrtRule_ ? txtOrtRule_->dropped() : 0;
  // Red and bold while the text is longer than a location text can be (the table's text of a
  // file or a download), or when the latest key or paste did not go in whole.
  const bool over = used > kLocationTextChars || dropped > 0;
  QString count = QStringLiteral("%1/%2").arg(used).arg(kLocationTextChars);
  if (dropped > 0) count += QStringLiteral(" (%1 nicht eingef\u00fcgt)").arg(dropped);
  w_.lblZeichen->setText(count);
  QPalette palette = w_.lblZeichen->parentWidget()->palette();
  if (over) palette.setColor(QPalette::WindowText, OverLimitColor());
  w_.lblZeichen->setPalette(palette);
  QFont font = w_.lblZeichen->parentWidget()->font();
  font.setBold(over);
  w_.lblZeichen->setFont(font);
}

void MainWindow::draw() {
  statusBar_.draw();
  const Form1& f = tool_.form1;
  if (Changed(drawn_.lblStatus, f.lblStatus)) w_.lblStatus->setText(host::FromWin1252(f.lblStatus));
  if (Changed(drawn_.lblCOM, f.lblCOM)) w_.lblCOM->setText(host::FromWin1252(f.lblCOM));
  if (Changed(drawn_.lblStatus1, f.lblStatus1))
    w_.lblStatus1->setText(host::FromWin1252(f.lblStatus1));
  if (Changed(drawn_.lblAdress, f.lblAdress)) w_.lblAdress->setText(host::FromWin1252(f.lblAdress));
  // The box holds what the operator typed; only a change the core made is drawn, so the caret
  // stays where it is while typing.
  if (const QString text = host::FromWin1252(f.txtOrt); w_.txtOrt->text() != text) {
    txtOrtRule_->accept(text);  // the table's text goes in whole, a long one too
    w_.txtOrt->setText(text);
  }
  if (Changed(drawn_.bar1, {f.STprogressBar1.value, f.STprogressBar1.max})) {
    DrawBar(w_.STprogressBar1, f.STprogressBar1);
  }
  if (Changed(drawn_.bar2, {f.STprogressBar2.value, f.STprogressBar2.max})) {
    DrawBar(w_.STprogressBar2, f.STprogressBar2);
  }
  if (Changed(drawn_.options, {f.Option1, f.Option2})) {
    w_.Option1->setChecked(f.Option1);
    w_.Option2->setChecked(f.Option2);
  }
  if (Changed(drawn_.command1, {f.Command1.enabled, f.Command1.visible})) {
    w_.Command1->setEnabled(f.Command1.enabled);
    w_.Command1->setVisible(f.Command1.visible);
  }
  if (Changed(drawn_.lostPort, int(tool_.g.lostPort))) {
    reconnect_->setVisible(tool_.g.lostPort != 0);
    reconnect_->setToolTip(
        QStringLiteral("%1 wieder öffnen und die Verbindung zum VU1 neu aufbauen")
            .arg(host::FromWin1252(PortText(tool_.g.lostPort))));
  }
  if (Changed(drawn_.unconnect, {f.cmdUnconnect.enabled, f.cmdUnconnect.visible})) {
    w_.cmdUnconnect->setEnabled(f.cmdUnconnect.enabled);
    w_.cmdUnconnect->setVisible(f.cmdUnconnect.visible);
  }
  // Qt moves a check mark by itself when an entry is chosen; the core's marks win.
  if (w_.mnuAutomatisch->isChecked() != f.mnuAutomatischChecked) {
    w_.mnuAutomatisch->setChecked(f.mnuAutomatischChecked);
  }
  for (int n = 1; n <= kMainPortMenuEntries; ++n) {
    if (w_.mnuCom[size_t(n)]->isChecked() != f.mnuComChecked[size_t(n)]) {
      w_.mnuCom[size_t(n)]->setChecked(f.mnuComChecked[size_t(n)]);
    }
  }
  if (f.endRequested && !closing_) {
    closing_ = true;
    QTimer::singleShot(0, this, &QWidget::close);
  }
  if (Changed(drawn_.rtfRevision, f.rtfDruckerRevision)) {
    printerText_->load(f.rtfDrucker);
  }
  model_->refresh();
  const Grid& grid = f.MSFlexGrid1;
  if (Changed(drawn_.gridCell, {grid.row, grid.col, grid.rows, grid.cols}) && grid.row >= 1 &&
      grid.row < grid.rows && grid.col >= 0 && grid.col < grid.cols) {
    w_.MSFlexGrid1->setCurrentIndex(model_->index(grid.row - 1, grid.col));
    // The text column is wider than the view: keep its start (and the address) in sight.
    w_.MSFlexGrid1->scrollTo(model_->index(grid.row - 1, 0));
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == w_.txtOrt && event->type() == QEvent::KeyPress) return txtOrtKeyPress(event);
  if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    keyDown(key);
    // Ctrl+Tab switches the tabs wherever the focus is (the grid and the text would keep it).
    if (SwitchTab(*w_.SSTab1, key)) return true;
  } else if (event->type() == QEvent::Shortcut && watched != windowHandle()) {
    const QKeySequence keys = static_cast<QShortcutEvent*>(event)->key();
    if (!keys.isEmpty()) {
      const compat::KeyPress first = compat::FirstKey(keys);
      keyDown(QKeyEvent(QEvent::KeyPress, first.key, first.modifiers));
    }
  }
  return QMainWindow::eventFilter(watched, event);  // the controls still get the key
}

void MainWindow::keyDown(const QKeyEvent& key) {
  const int code = KeyDownCode(key);
  const int shift = ShiftState(key.modifiers());
  shell_.deliver([code, shift](Tool& t) { Form_KeyDown(t, code, shift); });
}

bool MainWindow::txtOrtKeyPress(QEvent* event) {
  const auto* pressed = static_cast<QKeyEvent*>(event);
  const QString text = pressed->text();
  if (text.isEmpty() || text == QStringLiteral("\x7f") || pressed->key() == Qt::Key_Tab ||
      pressed->key() == Qt::Key_Backtab) {
    return false;  // no character: moves, Delete, Tab to the next control
  }
  if (text.size() != 1 || !host::IsWin1252(text) || shell_.busy()) return true;
  int16_t key = static_cast<unsigned char>(host::ToWin1252(text)[0]);
  shell_.deliver([&key](Tool& t) { txtOrt_KeyPress(t, key); });
  return key == 0;  // swallowed by the handler (Enter)
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Unsaved location texts are asked about first, as "Beenden" does; Cancel keeps the window.
  bool mayClose = false;
  shell_.deliver([&mayClose](Tool& t) { mayClose = Form_QueryUnload(t); });
  if (!mayClose) {
    closing_ = false;
    event->ignore();
    return;
  }
  shell_.deliver(Form_Unload);
  event->accept();
  emit unloaded();
}

}  // namespace vu1::gui
