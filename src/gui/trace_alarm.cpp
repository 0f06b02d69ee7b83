#include "gui/trace_alarm.h"

#include <QDir>
#include <QMessageBox>

namespace vu1::gui {

void ShowTraceFailure(QWidget* window, const QString& path, TraceFailure what) {
  const QString text =
      what == TraceFailure::kNotCreated
          ? QStringLiteral("Die Mitschnitt-Datei %1 kann nicht angelegt werden")
          : QStringLiteral("Die Mitschnitt-Datei %1 kann nicht geschrieben werden");
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("VU1 Tool"),
                              text.arg(QDir::toNativeSeparators(path)), QMessageBox::Ok, window);
  box->setObjectName(QStringLiteral("traceFailure"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open(), not exec(): a nested event loop here would hold the handlers' input back.
  box->open();
}

}  // namespace vu1::gui
