/*
 * Builds the external PC window, connects its buttons and port entries to core handlers through
 * the Shell, and redraws it from the core's Form3 state whenever the Shell signals a change. The
 * constructor's order matters: build creates the widgets that the status bar, wire and draw all
 * use, and the first draw makes the window start from the core's state. draw keeps the last values
 * it drew, so it only touches a widget when its value has changed.
 */
#include "gui/ext_pc_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>
#include <span>

#include "extpc/ext_pc_commands.h"
#include "gui/controls.h"
#include "gui/fixed_font.h"
#include "gui/port_tips.h"
#include "host/qt_text.h"

namespace vu1::gui {

ExtPcWindow::ExtPcWindow(host::Shell& shell, QWidget* parent)
    : QMainWindow(parent), shell_(shell), tool_(shell.tool()) {
  build();
  statusBar_ = std::make_unique<JobStatusBar>(
      *this, tool_, std::initializer_list<Job>{Job::kPortOpen, Job::kGetResult, Job::kExtCommand},
      false);
  wire();
  // Escape goes through close(), so it reaches closeEvent and unloads the form just as the close
  // button does.
  CloseOnEscape(*this);
  connect(&shell_, &host::Shell::changed, this, &ExtPcWindow::draw);
  draw();
}

void ExtPcWindow::build() {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("VU1 Tool ext. PC"));

  auto* central = new QWidget;
  auto* layout = new QHBoxLayout(central);
  auto* left = new QVBoxLayout;
  layout->addLayout(left);

  QGroupBox* frame8 = Frame("Frame8", QStringLiteral("Status "));
  auto* statusLayout = new QVBoxLayout(frame8);
  // The status may carry whatever the unit sent: never markup.
  w_.lblStatus1 = Label("lblStatus1", QStringLiteral("- -"));
  w_.lblStatus1->setMinimumWidth(220);
  statusLayout->addWidget(w_.lblStatus1);
  left->addWidget(frame8);

  QGroupBox* frame3 = Frame("Frame3", QStringLiteral("VU1 Commands "));
  auto* commandLayout = new QVBoxLayout(frame3);
  w_.btConnect = Button("btConnect", QStringLiteral("Co&nnect"));
  w_.btGetStatus = Button("btGetStatus", QStringLiteral("&Get Status"));
  w_.btGetResult = Button("btGetResult", QStringLiteral("Get &Result"));
  w_.btstartCheck = Button("btstartCheck", QStringLiteral("&Start Check"));
  for (QPushButton* b : {w_.btConnect, w_.btGetStatus, w_.btGetResult, w_.btstartCheck}) {
    commandLayout->addWidget(b);
  }
  left->addWidget(frame3);
  left->addStretch();

  QGroupBox* frame2 = Frame("Frame2", QStringLiteral("VU1 "));
  auto* outputLayout = new QVBoxLayout(frame2);
  // The text view has no caption of its own, so it is given one for screen readers.
  w_.rtfVU1 = Captioned(new QPlainTextEdit, "rtfVU1", QStringLiteral("VU1"));
  w_.rtfVU1->setReadOnly(true);
  w_.rtfVU1->setLineWrapMode(QPlainTextEdit::NoWrap);
  w_.rtfVU1->setFont(FixedPitchFont());
  // The text is only ever replaced as a whole, so there is nothing to undo.
  w_.rtfVU1->setUndoRedoEnabled(false);
  outputLayout->addWidget(w_.rtfVU1);
  layout->addWidget(frame2, 1);
  setCentralWidget(central);

  w_.mnuComPort = Named(menuBar()->addMenu(QStringLiteral("&COM Port")), "mnuComPort");
  w_.mnuComPort->setToolTipsVisible(true);
  // Entry n is stored at w_.mnuCom[n] and slot 0 stays null. The array has 16 slots, so
  // kExtPortMenuEntries must stay at 15 or below.
  for (int n = 1; n <= kExtPortMenuEntries; ++n) {
    QAction* entry = w_.mnuComPort->addAction(PortCaption(n));
    entry->setObjectName(QStringLiteral("mnuCom%1").arg(n));
    entry->setCheckable(true);
    w_.mnuCom[size_t(n)] = entry;
  }
  resize(720, 480);
}

void ExtPcWindow::wire() {
  // Every click reaches the core only as a handler run through shell_.deliver.
  const auto click = [this](QPushButton* button, void (*handler)(Tool&)) {
    connect(button, &QPushButton::clicked, this, [this, handler] { shell_.deliver(handler); });
  };
  click(w_.btConnect, btConnect_Click);
  click(w_.btGetStatus, btGetStatus_Click);
  click(w_.btGetResult, btGetResult_Click);
  click(w_.btstartCheck, btstartCheck_Click);
  for (int n = 1; n <= kExtPortMenuEntries; ++n) {
    // n is captured by value, so each entry passes its own port number.
    connect(w_.mnuCom[size_t(n)], &QAction::triggered, this,
            [this, n] { shell_.deliver([n](Tool& t) { Form3_mnuCom_Click(t, n); }); });
  }
  const auto showDevices = [this] {
    // The subspan skips the empty slot 0, so the span's first element is COM1.
    ShowPortDevices(tool_.port, std::span(w_.mnuCom).subspan(1, kExtPortMenuEntries),
                    PortInUse(tool_));
  };
  connect(w_.mnuComPort, &QMenu::aboutToShow, this, showDevices);
  // This first fill gives each entry its device column before the menu is ever opened.
  showDevices();
}

void ExtPcWindow::draw() {
  statusBar_->draw();
  const Form3& f = tool_.form3;
  // The optional starts empty, so the first draw always sets the text.
  if (drawnStatus_ != f.lblStatus1) {
    drawnStatus_ = f.lblStatus1;
    w_.lblStatus1->setText(host::FromWin1252(f.lblStatus1));
  }
  // A revision number is compared instead of the whole result text.
  if (drawnRevision_ != f.rtfVU1Revision) {
    drawnRevision_ = f.rtfVU1Revision;
    w_.rtfVU1->setPlainText(host::PlainTextFromWin1252(f.rtfVU1));
  }
  // Qt moves a check mark by itself when an entry is chosen; the core's marks win.
  for (int n = 1; n <= kExtPortMenuEntries; ++n) {
    if (w_.mnuCom[size_t(n)]->isChecked() != f.mnuComChecked[size_t(n)]) {
      w_.mnuCom[size_t(n)]->setChecked(f.mnuComChecked[size_t(n)]);
    }
  }
  // The window is shown last, so it appears with its contents already drawn.
  DrawShown(*this, f.window, drawnShows_);
}

void ExtPcWindow::closeEvent(QCloseEvent* event) {
  // Form3_Unload clears the form's state, so the next show starts again with "- -" and an empty
  // result.
  event->accept();
  shell_.deliver(Form3_Unload);
}

}  // namespace vu1::gui
