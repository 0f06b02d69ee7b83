/*
 * Ties the main window's installation menu to the running tool: new, choose from the list, edit
 * and open the logbook, plus a status-bar field and the window title that name the installation.
 * start takes the installation from the command line, or else the one remembered in the settings
 * file. choose is the path later switches take. Both record the last job sequence number before
 * switching, so sayChosen reports only the text jobs of that switch, then save the choice and
 * refresh the field. watchLogbook follows the shell's changes and turns a rising logbook failure
 * count into a marked field and one warning per installation chosen.
 */
#include "gui/installation_menu.h"

#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <utility>

#include "gui/installation_dialogs.h"
#include "gui/job_status.h"
#include "gui/logbook_window.h"
#include "gui/main_window.h"
#include "gui/overview_window.h"
#include "gui/reason_text.h"
#include "host/installation_port.h"
#include "host/qt_path.h"
#include "host/qt_text.h"
#include "installation/logbook.h"
#include "platform/win1252.h"
#include "texts/location_table.h"

namespace vu1::gui {

namespace {

// The installation chosen last, and the data folder it lies in: another data folder (--data-dir)
// leaves it alone.
const QString kNameKey = QStringLiteral("installation/name");
// The remembered name counts only while this key equals the current data folder.
const QString kRootKey = QStringLiteral("installation/dataDir");
// Used for the window title and for every warning box.
const QString kTitle = QStringLiteral("VU1 Tool");

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// Plain text, so installation names are shown as written; the reason appears as informative text
// only when there is one.
void Warn(QWidget* parent, const QString& text, const QString& why) {
  QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  if (!why.isEmpty()) box.setInformativeText(why);
  box.exec();
}

}  // namespace

// The window becomes the parent of this object. The label has no parent until the status bar takes
// it in.
InstallationMenu::InstallationMenu(MainWindow& window, host::RunningTool& running,
                                   QString settingsFile)
    : QObject(&window),
      window_(window),
      running_(running),
      settingsFile_(std::move(settingsFile)),
      field_(new QLabel) {
  field_->setObjectName(QStringLiteral("lblAnlage"));
  field_->setTextFormat(Qt::PlainText);
  // Right of the connection, before the clock at the end.
  const Form1Widgets& w = window_.widgets();
  QStatusBar* bar = window_.statusBar();
  // The clock is removed and added again so the installation field sits before it; removeWidget
  // hides it, hence the show.
  bar->removeWidget(w.STclock1);
  bar->addPermanentWidget(field_);
  bar->addPermanentWidget(w.STclock1);
  w.STclock1->show();
  connect(w.mnuAnlageNeu, &QAction::triggered, this, &InstallationMenu::newInstallation);
  connect(w.mnuAnlageWaehlen, &QAction::triggered, this, &InstallationMenu::chooseFromList);
  connect(w.mnuAnlageBearbeiten, &QAction::triggered, this, &InstallationMenu::editCurrent);
  connect(w.mnuBetriebsbuch, &QAction::triggered, this, &InstallationMenu::openLogbook);
  // Every change of the shell is looked at, but watchLogbook acts only when the failure count has
  // moved.
  connect(&running_.shell(), &host::Shell::changed, this, &InstallationMenu::watchLogbook);
  // The count at start is the baseline, so failures from before the menu existed bring no warning.
  logbookFailuresSeen_ = running_.logbookFailures();
  show();
}

QMenu* InstallationMenu::menu() const { return window_.widgets().mnuAnlage; }

void InstallationMenu::start(std::optional<host::InstallationFolder> installation) {
  // The settings are read only when no installation was given and a settings file is set.
  if (!installation && !settingsFile_.isEmpty()) {
    const QSettings settings(settingsFile_, QSettings::IniFormat);
    const QString remembered = settings.value(kNameKey).toString();
    // A name remembered under another data folder is ignored, so a run with another --data-dir
    // does not pick it up.
    if (!remembered.isEmpty() && settings.value(kRootKey).toString() == rootText()) {
      installation = host::FindInstallation(running_.root(), remembered.toStdString());
      if (!installation) {
        running_.tool().log.line("installation \"" + Utf8ToWin1252(remembered.toStdString()) +
                                 "\" of the last run no longer exists in the data folder; "
                                 "working in the data folder itself");
      }
    }
  }
  // An installation whose info file was read only in part is logged and still chosen.
  if (installation && !installation->damage.empty()) {
    running_.tool().log.line(
        Utf8ToWin1252("installation \"" + installation->info.name + "\": " + installation->damage));
  }
  if (installation) {
    std::string error;
    if (!running_.chooseInstallation(std::move(installation), &error)) {
      running_.tool().log.line("installation not chosen: " + Utf8ToWin1252(error));
    } else {
      // Taken before the texts are loaded so sayChosen finds that load's job report.
      const uint64_t since = running_.tool().jobs.lastSeq();
      running_.shell().deliver([this](Tool&) { host::LoadInstallationTexts(running_); });
      sayChosen(since);
    }
  }
  // Runs whether or not an installation was chosen, so a stale name for this data folder is
  // cleared.
  remember();
  show();
  emit installationChanged();
}

host::SwitchOutcome InstallationMenu::choose(std::optional<host::InstallationFolder> installation,
                                             host::TextsOnSwitch texts) {
  const auto folderOf = [](const std::optional<host::InstallationFolder>& f) {
    return f ? f->folder : std::filesystem::path();
  };
  // The one chosen already: the table keeps what it shows, edits included.
  if (folderOf(installation) == folderOf(running_.installation()))
    return host::SwitchOutcome::kKept;
  // A non-empty whyNoSwitch refuses the switch before anything is delivered to the tool.
  if (!running_.whyNoSwitch().empty()) {
    Warn(&window_,
         QStringLiteral("Die Anlage kann nicht gewechselt werden, solange ein Auftrag l\u00e4uft."),
         GermanReason(Utf8(running_.whyNoSwitch())));
    return host::SwitchOutcome::kRefused;
  }
  host::SwitchOutcome outcome = host::SwitchOutcome::kKept;
  std::string error;
  // Taken before the switch so sayChosen reports only the text jobs the switch started.
  const uint64_t since = running_.tool().jobs.lastSeq();
  running_.shell().deliver([&](Tool&) {
    outcome = host::SwitchInstallation(running_, std::move(installation), &error, texts);
  });
  switch (outcome) {
    case host::SwitchOutcome::kSwitched:
      // A new installation starts without the previous one's logbook failure mark.
      logbookFailed_ = false;
      remember();
      show();
      sayChosen(since);
      // An open "Übersicht" shows the files of the folder the tool works in.
      if (OverviewWindow* overview = window_.overviewWindow(); overview && overview->isVisible()) {
        overview->reload();
      }
      // An open "Betriebsbuch" shows the chosen installation's logbook, or goes with it.
      if (LogbookWindow* logbook = window_.logbookWindow(); logbook && logbook->isVisible()) {
        if (running_.installation()) {
          openLogbook();
        } else {
          logbook->close();
        }
      }
      emit installationChanged();
      break;
    case host::SwitchOutcome::kRefused:
      Warn(&window_, QStringLiteral("Die Anlage kann nicht ge\u00f6ffnet werden."),
           GermanReason(Utf8(error)));
      break;
    case host::SwitchOutcome::kKept:
      break;
  }
  return outcome;
}

// Nothing is asked when the table holds no own location texts or the name already belongs to an
// installation: both load. Yes keeps the table's texts, No loads, and any other answer returns
// nothing, which the caller takes as Cancel.
std::optional<host::TextsOnSwitch> InstallationMenu::askKeepTexts(const std::string& name) {
  Tool& t = running_.tool();
  const int own = CountOwnLocationTexts(t);
  if (own == 0 || host::FindInstallation(running_.root(), name)) return host::TextsOnSwitch::kLoad;
  const QString question =
      QStringLiteral(
          "Die Tabelle enth\u00e4lt %1 Ortstexte.\r\nSollen sie f\u00fcr die neue Anlage "
          "\u201e%2\u201c \u00fcbernommen werden?")
          .arg(own)
          .arg(Utf8(name));
  // Starts as Cancel so an answer that never arrives cancels.
  int answer = kAnswerCancel;
  running_.shell().deliver([&](Tool& tool) {
    answer = tool.op.msgBox(host::ToWin1252(question), kMsgYesNoCancelYesFirst, "Neue Anlage");
  });
  switch (answer) {
    case kAnswerYes:
      return host::TextsOnSwitch::kKeep;
    case kAnswerNo:
      return host::TextsOnSwitch::kLoad;
    default:
      return std::nullopt;
  }
}

// since is the last job sequence number before the switch; only reports newer than it describe
// this switch.
void InstallationMenu::sayChosen(uint64_t since) {
  Tool& t = running_.tool();
  const std::optional<host::InstallationFolder>& current = running_.installation();
  const QString who = current
                          ? QStringLiteral("Anlage %1 gew\u00e4hlt").arg(Utf8(current->info.name))
                          : QStringLiteral("Datenordner gew\u00e4hlt (keine Anlage)");
  // The newest report of the texts made by the switch tells what the table holds now.
  const JobReport* texts = nullptr;
  // Takes the newer of the last load and the last save that came after since: with since 10, a
  // load at 12 and a save at 9, the load is reported.
  for (const Job job : {Job::kTextsLoad, Job::kTextsSave}) {
    const JobReport& r = t.jobs.latest(job);
    if (r.seq > since && (!texts || r.seq > texts->seq)) texts = &r;
  }
  QString note;
  QString path;  // the file the note names
  // No text job after since means there were no saved texts, and the table was initialised.
  if (!texts) {
    note = who + QStringLiteral(": keine gespeicherten Ortstexte, Tabelle initialisiert");
  } else if (texts->outcome != Outcome::kDone) {
    path = JobFile(*texts, t.files);
    note = who + QStringLiteral("; ") + JobText(*texts, path);
  } else if (texts->job == Job::kTextsSave) {
    path = texts->chosen ? host::FromOperatorPath(*texts->chosen) : QString();
    note = who + QStringLiteral(": Ortstexte der Tabelle \u00fcbernommen, gespeichert in ") + path;
  } else {
    note = who + QStringLiteral(": %1 Ortstexte geladen").arg(texts->count);
  }
  // path goes with the note, so the note can name its file.
  window_.showStatusNote(note, path);
}

void InstallationMenu::newInstallation() {
  // A new network port defaults to a COM number that FreePortNumber picks from the ports given at
  // start.
  InstallationDialog dialog(&window_, host::FreePortNumber(running_.startPorts()));
  if (dialog.exec() != QDialog::Accepted) return;
  const InstallationInfo typed = dialog.info();
  // Asked before the folder is made: Cancel leaves everything as it was.
  const std::optional<host::TextsOnSwitch> texts = askKeepTexts(typed.name);
  if (!texts) return;
  std::string error;
  std::optional<host::InstallationFolder> found =
      host::OpenInstallation(running_.root(), typed.name, &error);
  if (!found) {
    Warn(&window_, QStringLiteral("Die Anlage kann nicht angelegt werden."),
         GermanReason(Utf8(error)));
    return;
  }
  if (!found->damage.empty()) {
    // The name is taken by a folder whose info file could not be read whole: it is that
    // installation, and the technician learns what is wrong with the file.
    running_.tool().log.line(
        Utf8ToWin1252("installation \"" + found->info.name + "\": " + found->damage));
    Warn(&window_,
         QStringLiteral("Die Anlage \u201e%1\u201c gibt es schon; ihre Anlage.ini konnte nicht "
                        "ganz gelesen werden.")
             .arg(Utf8(found->info.name)),
         Utf8(found->damage));
  }
  // Only a folder made just now takes the typed address, notes and port; an existing one keeps its
  // own.
  if (found->created && (!typed.address.empty() || !typed.notes.empty() || !typed.port.empty())) {
    InstallationInfo info = found->info;
    info.address = typed.address;
    info.notes = typed.notes;
    info.port = typed.port;
    // found->info is updated only after the save succeeds, so the chosen installation carries what
    // was written.
    if (const Status saved = host::SaveInstallationInfo(found->folder, info); saved.ok()) {
      found->info = std::move(info);
    } else {
      Warn(
          &window_,
          QStringLiteral("Adresse, Notizen und Netzwerk-Port der Anlage wurden nicht gespeichert."),
          GermanReason(saved.message()));
    }
  }
  // Only a new installation takes the table's texts; one that exists has its own.
  const host::TextsOnSwitch textsOfIt = found->created ? *texts : host::TextsOnSwitch::kLoad;
  choose(std::move(found), textsOfIt);
}

// The current name preselects its row; choosing the data folder's row passes nothing, which
// switches to the data folder.
void InstallationMenu::chooseFromList() {
  const std::optional<host::InstallationFolder>& current = running_.installation();
  InstallationListDialog dialog(
      host::ListInstallations(running_.root(), running_.tool().log),
      current ? std::optional<std::string>(current->info.name) : std::nullopt, &window_);
  if (dialog.exec() != QDialog::Accepted) return;
  choose(dialog.chosen());
}

// Without a chosen installation there is nothing to edit. The name is never taken from the dialog.
void InstallationMenu::editCurrent() {
  if (!running_.installation()) return;
  InstallationDialog dialog(running_.installation()->info, &window_,
                            host::FreePortNumber(running_.startPorts()));
  if (dialog.exec() != QDialog::Accepted) return;
  // Starts from the current info so fields the dialog does not show are kept.
  InstallationInfo info = running_.installation()->info;
  const InstallationInfo typed = dialog.info();
  info.address = typed.address;
  info.notes = typed.notes;
  // A new port is used from now on, as if the installation had been chosen with it.
  info.port = typed.port;
  if (const Status saved = running_.saveInstallationInfo(std::move(info)); !saved.ok()) {
    Warn(&window_, QStringLiteral("Die Anlage wurde nicht gespeichert."),
         GermanReason(saved.message()));
  }
}

// The logbook lies in the installation's folder under kLogbookFileName.
void InstallationMenu::openLogbook() {
  const std::optional<host::InstallationFolder>& current = running_.installation();
  if (!current) return;
  window_.openLogbook(current->folder / kLogbookFileName, Utf8(current->info.name));
}

// Refreshes the title, the status field and the enabled state of the two menu entries that need an
// installation.
void InstallationMenu::show() {
  const std::optional<host::InstallationFolder>& current = running_.installation();
  window_.setWindowTitle(current ? kTitle + QStringLiteral(" \u2013 ") + Utf8(current->info.name)
                                 : kTitle);
  QString text = current ? QStringLiteral("Anlage: ") + Utf8(current->info.name)
                         : QStringLiteral("keine Anlage");
  // While a logbook write has failed, the field says so and its tooltip shows the error instead of
  // the folder.
  if (logbookFailed_) {
    field_->setText(text + QStringLiteral(" \u2013 Betriebsbuch nicht geschrieben!"));
    field_->setToolTip(host::FromWin1252(running_.logbookError()));
    field_->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
  } else {
    field_->setText(text);
    field_->setToolTip(current ? QString::fromStdU16String(current->folder.u16string())
                               : QString());
    field_->setStyleSheet(QString());
  }
  window_.widgets().mnuAnlageBearbeiten->setEnabled(current.has_value());
  window_.widgets().mnuBetriebsbuch->setEnabled(current.has_value());
  window_.setInstallationName(current ? Utf8(current->info.name) : QString());
}

// The data folder as UTF-16 text, the form kept under kRootKey and compared with it.
QString InstallationMenu::rootText() const {
  return QString::fromStdU16String(running_.root().u16string());
}

// With no installation, the keys are removed only when they belong to this data folder, so a
// choice remembered for another folder survives.
void InstallationMenu::remember() {
  if (settingsFile_.isEmpty()) return;
  QSettings settings(settingsFile_, QSettings::IniFormat);
  const std::optional<host::InstallationFolder>& current = running_.installation();
  if (current) {
    settings.setValue(kNameKey, Utf8(current->info.name));
    settings.setValue(kRootKey, rootText());
  } else if (settings.value(kRootKey).toString() == rootText()) {
    settings.remove(kNameKey);
    settings.remove(kRootKey);
  }
}

// Acts only when the failure count has changed since it was last seen.
void InstallationMenu::watchLogbook() {
  const uint64_t failures = running_.logbookFailures();
  if (failures == logbookFailuresSeen_) return;
  logbookFailuresSeen_ = failures;
  // Only the first failure since the last switch brings a warning; later ones just refresh the
  // field.
  const bool first = !logbookFailed_;
  logbookFailed_ = true;
  show();
  if (!first) return;
  const QString why = GermanReason(running_.logbookError());
  // Not inside the input that reported the job: the box comes after it.
  QTimer::singleShot(0, this, [this, why] {
    Warn(&window_,
         QStringLiteral("Das Ergebnis wurde nicht ins Betriebsbuch der Anlage geschrieben."), why);
  });
}

}  // namespace vu1::gui
