#include "gui/job_status.h"

#include <QStatusBar>

#include "gui/reason_text.h"
#include "host/qt_path.h"
#include "host/qt_text.h"

namespace vu1::gui {

namespace {

QString Why(const JobReport& r) { return GermanReason(r.why); }

// "123 von 999 Ortstexten", or the count alone when the total is not known.
QString Of(const JobReport& r, const QString& things) {
  if (r.total > 0) return QStringLiteral("%1 von %2 %3").arg(r.count).arg(r.total).arg(things);
  return QStringLiteral("%1 %2").arg(r.count).arg(things);
}

QString Running(const JobReport& r, const QString& where) {
  switch (r.job) {
    case Job::kPortSearch:
      return QStringLiteral("Suche den VU1 an COM1 bis COM30 \u2026");
    case Job::kConnect:
      return QStringLiteral("Verbindungsanfrage an COM %1 gesendet \u2026").arg(r.port);
    case Job::kPortOpen:  // a network line being connected
      return QStringLiteral("verbinde mit %1 \u2026").arg(host::FromWin1252(r.what));
    case Job::kTextsDownload:
      return QStringLiteral("Download: %1 empfangen").arg(Of(r, QStringLiteral("Ortstexten")));
    case Job::kTextsUpload:
      return QStringLiteral("Upload: %1 vom VU1 \u00fcbernommen")
          .arg(Of(r, QStringLiteral("Ortstexten")));
    case Job::kTestBook:
      return QStringLiteral("Pr\u00fcfbuch-Eintrag angefordert \u2026");
    case Job::kPrintJob:
      return QStringLiteral("Druckauftrag: %1 Bytes empfangen, in %2").arg(r.count).arg(where);
    case Job::kGetResult:
      return QStringLiteral("Get Result: %1 empfangen").arg(Of(r, QStringLiteral("Ergebnissen")));
    case Job::kExtCommand:
      return QStringLiteral("%1 gesendet, warte auf Antwort \u2026").arg(host::FromWin1252(r.what));
    default:
      return {};
  }
}

QString Done(const JobReport& r, const QString& where) {
  switch (r.job) {
    case Job::kPortSearch:
      return QStringLiteral("VU1 an COM %1 gefunden").arg(r.port);
    case Job::kConnect:
      return QStringLiteral("%1 an COM %2 verbunden").arg(host::FromWin1252(r.what)).arg(r.port);
    case Job::kPortOpen:
      return QStringLiteral("COM %1 ge\u00f6ffnet").arg(r.port);
    case Job::kTextsDownload:
      return QStringLiteral("Download komplett: %1 Ortstexte in %2").arg(r.count).arg(where);
    case Job::kTextsUpload:
      return QStringLiteral("Upload komplett: %1 Ortstexte vom VU1 \u00fcbernommen").arg(r.count);
    case Job::kTextsLoad:
      return QStringLiteral("%1 Ortstexte geladen aus %2").arg(r.count).arg(where);
    case Job::kTextsSave:
      return QStringLiteral("Ortstexte gespeichert in %1").arg(where);
    case Job::kTestBook:
      return QStringLiteral("Pr\u00fcfbuch-Eintrag gespeichert in %1: %2 Adressen, %3 mit Fehler")
          .arg(where)
          .arg(r.count)
          .arg(r.faults);
    case Job::kPrintJob:
      return QStringLiteral("Druckauftrag gespeichert in %1 (%2 Bytes)").arg(where).arg(r.count);
    case Job::kPrinterTextSave:
      return QStringLiteral("Druckertext gespeichert in %1").arg(where);
    case Job::kGetResult:
      return QStringLiteral("Ergebnisse gespeichert in %1: %2 Adressen, %3 mit Fehler")
          .arg(where)
          .arg(r.count)
          .arg(r.faults);
    case Job::kExtCommand:
      return QStringLiteral("%1: VU1 hat geantwortet").arg(host::FromWin1252(r.what));
    case Job::kServiceCommand:
      return QStringLiteral("%1 gesendet").arg(host::FromWin1252(r.what));
  }
  return {};
}

// The name of the job in the words of its control, for the texts of a failure.
QString Name(const JobReport& r) {
  switch (r.job) {
    case Job::kPortSearch:
      return QStringLiteral("Portsuche");
    case Job::kConnect:
      return QStringLiteral("Verbindungsanfrage");
    case Job::kPortOpen:
      return QStringLiteral("COM %1").arg(r.port);
    case Job::kTextsDownload:
      return QStringLiteral("Download");
    case Job::kTextsUpload:
      return QStringLiteral("Upload");
    case Job::kTextsLoad:
      return QStringLiteral("Ortstexte laden");
    case Job::kTextsSave:
      return QStringLiteral("Ortstexte speichern");
    case Job::kTestBook:
      return QStringLiteral("Pr\u00fcfbuch-Download");
    case Job::kPrintJob:
      return QStringLiteral("Druckauftrag");
    case Job::kPrinterTextSave:
      return QStringLiteral("Daten speichern");
    case Job::kGetResult:
    case Job::kExtCommand:
    case Job::kServiceCommand:
      return host::FromWin1252(r.what);
  }
  return {};
}

// How far a transfer got, for a job that counts records: " nach 123 von 999 Ortstexten".
QString HowFar(const JobReport& r) {
  switch (r.job) {
    case Job::kTextsDownload:
    case Job::kTextsUpload:
      return QStringLiteral(" nach ") + Of(r, QStringLiteral("Ortstexten"));
    case Job::kGetResult:
      return QStringLiteral(" nach ") + Of(r, QStringLiteral("Ergebnissen"));
    case Job::kPrintJob:
      return QStringLiteral(" nach %1 Bytes").arg(r.count);
    default:
      return {};
  }
}

// A download that did not complete leaves VU1_Orte.txt as it was and keeps what arrived in a
// file of its own: "; Tabelle unvollständig, VU1_Orte.txt unverändert, Empfangenes in FILE".
QString DownloadKept(const JobReport& r, const QString& where) {
  QString text = QStringLiteral("; ");
  if (r.count < r.total) text += QStringLiteral("Tabelle unvollst\u00e4ndig, ");
  text += QStringLiteral("VU1_Orte.txt unver\u00e4ndert");
  if (!r.file.empty() && r.outcome != Outcome::kFileError) {
    text += QStringLiteral(", Empfangenes in ") + where;
  }
  return text;
}

// The outcome of a download that did not complete.
QString DownloadFailed(const JobReport& r) {
  switch (r.outcome) {
    case Outcome::kRefused:
      return QStringLiteral("Download unvollst\u00e4ndig: VU1 meldete das Ende") + HowFar(r);
    case Outcome::kCancelled:
      return QStringLiteral("Download abgebrochen") + HowFar(r);
    default:
      return {};
  }
}

}  // namespace

QString JobFile(const JobReport& r, const FileStore& files) {
  if (r.chosen) return host::FromOperatorPath(*r.chosen);
  if (r.file.empty()) return {};
  return host::FromWin1252(files.whereIs(r.file));
}

namespace {

// A command that found no port open (port 0): what the technician does about it, in the words of
// the window that sent it. The external PC window opens its port from its own menu alone.
QString NoPortText(const JobReport& r, const QString& name) {
  const QString text =
      QStringLiteral("%1 nicht gesendet: kein COM-Port ge\u00f6ffnet \u2013 ").arg(name);
  if (r.job == Job::kGetResult || r.job == Job::kExtCommand) {
    return text + QStringLiteral("COM-Port im Men\u00fc \u201eCOM Port\u201c w\u00e4hlen");
  }
  return text + QStringLiteral(
                    "COM-Port im Men\u00fc \u201eCOM Port\u201c w\u00e4hlen oder "
                    "\u201eNeu suchen\u201c");
}

// The text of an outcome for every job alike.
QString OutcomeText(const JobReport& r, const QString& where) {
  const QString name = Name(r);
  switch (r.outcome) {
    case Outcome::kRunning:
      return Running(r, where);
    case Outcome::kDone:
      return Done(r, where);
    case Outcome::kLineLost:
      if (r.job == Job::kConnect) {
        // The connection itself ended (ConnectionLost), named by the unit that had answered.
        return r.what.empty()
                   ? QStringLiteral("Verbindung an COM %1 verloren, Port geschlossen").arg(r.port)
                   : QStringLiteral("Verbindung zum %1 an COM %2 verloren, Port geschlossen")
                         .arg(host::FromWin1252(r.what))
                         .arg(r.port);
      }
      return QStringLiteral("%1 abgebrochen: Verbindung verloren%2").arg(name, HowFar(r));
    case Outcome::kNoAnswer:
      return QStringLiteral("Keine Antwort vom VU1: %1 abgebrochen%2").arg(name, HowFar(r));
    case Outcome::kFileError:
      if (r.file.empty() && !r.chosen)
        return QStringLiteral("%1: Dateifehler: %2").arg(name, Why(r));
      return QStringLiteral("%1: Datei %2 nicht vollst\u00e4ndig geschrieben: %3")
          .arg(name, where, Why(r));
    case Outcome::kPortError:
      if (r.port == 0) return NoPortText(r, name);
      return QStringLiteral("%1 nicht gesendet: %2").arg(name, Why(r));
    case Outcome::kRefused:
      return QStringLiteral("%1 abgelehnt: %2").arg(name, Why(r));
    case Outcome::kCancelled:
      return QStringLiteral("%1: Datei %2 nicht \u00fcberschrieben").arg(name, where);
  }
  return {};
}

// Long location texts the job met: "; 2 Ortstexte länger als 30 Zeichen, ...".
QString LongTexts(const JobReport& r) {
  if (r.longTexts <= 0) return {};
  QString text = r.longTexts == 1
                     ? QStringLiteral("; 1 Ortstext l\u00e4nger als 30 Zeichen")
                     : QStringLiteral("; %1 Ortstexte l\u00e4nger als 30 Zeichen").arg(r.longTexts);
  switch (r.job) {
    case Job::kTextsUpload:
      return text + QStringLiteral(", davon nur die ersten 30 gesendet");
    case Job::kTextsDownload:
    case Job::kTextsLoad:
      return text + QStringLiteral(", ganz behalten und rot markiert");
    default:
      return {};
  }
}

}  // namespace

QString JobText(const JobReport& r, const QString& where) {
  // A logbook line of an older version names VU1_Orte.txt itself, which it wrote into: it says
  // nothing of a kept file.
  const bool wroteDownloadFile =
      QString::fromStdString(r.file).endsWith(QStringLiteral("VU1_Orte.txt"), Qt::CaseInsensitive);
  if (r.job == Job::kTextsDownload && r.outcome != Outcome::kRunning &&
      r.outcome != Outcome::kDone && !wroteDownloadFile) {
    QString text = DownloadFailed(r);
    if (text.isEmpty()) text = OutcomeText(r, where);
    return text + DownloadKept(r, where) + LongTexts(r);
  }
  return OutcomeText(r, where) + LongTexts(r);
}

QString ConnectionText(Tool& tool) {
  if (!tool.port.isOpen()) {
    // After a lost line the field says what the job status beside it says.
    if (tool.g.lostPort != 0) {
      return QStringLiteral("nicht verbunden \u2013 COM %1 verloren").arg(tool.g.lostPort);
    }
    return QStringLiteral("nicht verbunden");
  }
  const int n = tool.port.selectedPort();
  QString text = QStringLiteral("COM %1").arg(n);
  if (const std::string device = tool.port.deviceName(n); !device.empty()) {
    text += QStringLiteral(" (%1)").arg(host::FromWin1252(device));
  }
  const JobReport& connect = tool.jobs.latest(Job::kConnect);
  if (connect.seq != 0 && connect.port == n) {
    switch (connect.outcome) {
      case Outcome::kDone:
        return text + QStringLiteral(" \u2013 ") + host::FromWin1252(connect.what);
      case Outcome::kRunning:
        return text + QStringLiteral(" \u2013 warte auf Antwort");
      default:
        return text + QStringLiteral(" \u2013 VU1 antwortet nicht");
    }
  }
  return text;
}

JobStatusBar::JobStatusBar(QMainWindow& window, Tool& tool, std::initializer_list<Job> jobs,
                           bool showConnection)
    : tool_(tool), jobs_(jobs), message_(new StatusMessage) {
  QStatusBar* bar = window.statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  message_->setObjectName(QStringLiteral("jobStatus"));
  bar->addWidget(message_, 1);
  if (showConnection) {
    connection_ = new QLabel;
    connection_->setObjectName(QStringLiteral("connectionStatus"));
    connection_->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(connection_);
  }
  draw();
}

void JobStatusBar::showNote(const QString& text, const QString& path) {
  note_ = text;
  notePath_ = path;
  noteSeq_ = tool_.jobs.lastSeq();
  draw();
}

void JobStatusBar::draw() {
  const JobReport* latest = nullptr;
  for (Job job : jobs_) {
    const JobReport& r = tool_.jobs.latest(job);
    if (r.seq != 0 && (!latest || r.seq > latest->seq)) latest = &r;
  }
  if (!note_.isEmpty() && tool_.jobs.lastSeq() != noteSeq_) {
    note_.clear();  // a job has said something newer
  }
  if (!note_.isEmpty()) {
    message_->setMessage(note_, notePath_);
  } else if (latest) {
    const QString where = JobFile(*latest, tool_.files);
    message_->setMessage(JobText(*latest, where), where);
  } else {
    message_->setMessage({}, {});
  }
  if (connection_) {
    // The device's name may come from the system's port list: asked only when the port, its
    // state or the connect request changed, not after every received chunk.
    const JobReport& connect = tool_.jobs.latest(Job::kConnect);
    const ConnectionKey key{tool_.port.isOpen(), tool_.port.selectedPort(), connect.seq,
                            tool_.g.lostPort};
    if (key != drawnConnection_) {
      drawnConnection_ = key;
      connection_->setText(ConnectionText(tool_));
    }
  }
}

}  // namespace vu1::gui
