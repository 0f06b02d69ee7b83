#include "gui/report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "gui/logbook_text.h"
#include "host/qt_text.h"
#include "report/history.h"

namespace vu1::gui {

namespace {

// The page in points (the writer's resolution is 72 dpi).
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
constexpr double kMargin = 42;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kBodyTop = kMargin + 30;  // below the header
constexpr double kBodyBottom = kPageHeight - kMargin;
constexpr double kLine = 14;     // a line of text
constexpr double kRowLine = 13;  // a row of the table
constexpr double kSignatureBlock = 4 * 28;

QString Text(const std::string& win1252) { return host::FromWin1252(win1252); }

// The font of the report's text; bold and larger for captions and the title.
QFont BodyFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(8.5);
  return font;
}

// "VU1 Prüfbericht – Klinikum Süd – 14.01.2013 06:30": what an archive lists the report by.
QString ReportTitle(const Overview& ov, const ReportInfo& info) {
  QString title = QStringLiteral("VU1 Pr\u00fcfbericht");
  if (!info.installation.isEmpty()) title += QStringLiteral(" \u2013 ") + info.installation;
  return title + QStringLiteral(" \u2013 ") + Text(DateTimeText(ov.results.date));
}

// The lines of the first page above the table.
std::vector<QString> InfoLines(const Overview& ov, const ReportInfo& info) {
  const TestResults& r = ov.results;
  const std::string date = DateTimeText(r.date);
  std::vector<QString> lines;
  lines.push_back(QStringLiteral("Anlage : %1").arg(info.installation));
  lines.push_back(QStringLiteral("Typ : %1").arg(Text(SourceText(r))));
  lines.push_back(
      QStringLiteral("Pr\u00fcfdatum : %1 Uhrzeit : %2")
          .arg(Text(date.substr(0, date.find(' '))), Text(date.substr(date.find(' ') + 1))));
  lines.push_back(
      QStringLiteral("Erste Adresse : %1 letzte Adresse : %2").arg(r.first).arg(r.last));
  lines.push_back(QStringLiteral("Datei : %1").arg(Text(r.path)));
  const OverviewCounts& c = ov.counts;
  lines.push_back(QStringLiteral("Gepr\u00fcft : %1   ohne Fehler : %2   mit Fehler : %3")
                      .arg(c.tested)
                      .arg(c.withoutFault)
                      .arg(c.withFault));
  for (const FaultCount& f : c.perText) {
    const QString text = f.text.empty() ? QStringLiteral("(ohne Text)") : Text(f.text);
    lines.push_back(QStringLiteral("    %1 : %2").arg(text).arg(f.count));
  }
  lines.push_back(info.faultsOnly ? QStringLiteral("Tabelle : nur Fehler")
                                  : QStringLiteral("Tabelle : alle Adressen"));
  return lines;
}

// What the report is made of, top to bottom: lines of text, table rows, and the signature block.
struct Item {
  enum Kind { kLine, kGap, kCaption, kRow, kSignature, kPageBreak } kind = kLine;
  QString text;  // kLine
  bool bold = false;
  std::vector<QString> cells;            // kCaption, kRow
  const std::vector<double>* columns{};  // kCaption, kRow: their widths
  bool mark = false;                     // kRow: a fault
};

// An item that is only its kind: a gap, the signature block.
Item Only(Item::Kind kind) {
  Item item;
  item.kind = kind;
  return item;
}

double Height(const Item& item) {
  switch (item.kind) {
    case Item::kCaption:
    case Item::kRow:
      return kRowLine;
    case Item::kSignature:
      return kSignatureBlock;
    case Item::kPageBreak:
      return 0;
    default:
      return kLine;
  }
}

struct Placed {
  int page = 0;  // from 0
  double y = 0;
  const Item* item = nullptr;
};

// Places the items on pages from kBodyTop down. A table row that starts a page gets its table's
// captions again above it; a caption never ends a page alone; the signature block stays whole.
std::vector<Placed> Layout(const std::vector<Item>& items) {
  std::vector<Placed> placed;
  int page = 0;
  double y = kBodyTop;
  const Item* caption = nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.kind == Item::kPageBreak) {
      if (y > kBodyTop) {
        ++page;
        y = kBodyTop;
      }
      caption = nullptr;
      continue;
    }
    if (item.kind == Item::kCaption) caption = &item;
    if (item.kind == Item::kLine || item.kind == Item::kGap) caption = nullptr;
    // A caption needs its first row below it.
    const double need = Height(item) + (item.kind == Item::kCaption ? kRowLine : 0);
    if (y + need > kBodyBottom && y > kBodyTop) {
      ++page;
      y = kBodyTop;
      if (item.kind == Item::kRow && caption) {
        placed.push_back(Placed{page, y, caption});
        y += kRowLine;
      }
    }
    if (item.kind == Item::kGap && y == kBodyTop) continue;  // no gap at the top of a page
    placed.push_back(Placed{page, y, &item});
    y += Height(item);
  }
  return placed;
}

class Painter {
 public:
  Painter(QPdfWriter& writer, const ReportInfo& info, int pages)
      : p_(&writer), writer_(writer), info_(info), pages_(pages) {
    normal_ = BodyFont();
    bold_ = normal_;
    bold_.setBold(true);
    title_ = bold_;
    title_.setPointSizeF(12);
  }

  void header(int page) {
    if (page > 1) writer_.newPage();
    p_.setFont(title_);
    p_.drawText(QRectF(kMargin, kMargin, kContentWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                info_.installation.isEmpty()
                    ? QStringLiteral("VU1 Pr\u00fcfbericht")
                    : QStringLiteral("VU1 Pr\u00fcfbericht \u2013 %1").arg(info_.installation));
    p_.setFont(normal_);
    p_.drawText(QRectF(kMargin, kMargin, kContentWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Seite %1 von %2").arg(page).arg(pages_));
    p_.drawLine(QPointF(kMargin, kMargin + 22), QPointF(kMargin + kContentWidth, kMargin + 22));
  }

  void draw(double y, const Item& item) {
    switch (item.kind) {
      case Item::kLine:
        line(y, item.text, item.bold);
        break;
      case Item::kCaption:
      case Item::kRow:
        tableRow(y, item);
        break;
      case Item::kSignature:
        signature(y);
        break;
      case Item::kGap:
      case Item::kPageBreak:
        break;
    }
  }

 private:
  void line(double y, const QString& text, bool bold) {
    p_.setFont(bold ? bold_ : normal_);
    p_.drawText(QRectF(kMargin, y, kContentWidth, kLine), Qt::AlignLeft | Qt::AlignVCenter, text);
  }

  void tableRow(double y, const Item& row) {
    const bool caption = row.kind == Item::kCaption;
    if (row.mark) p_.fillRect(QRectF(kMargin, y, kContentWidth, kRowLine), QColor(255, 214, 214));
    p_.setFont(caption || row.mark ? bold_ : normal_);
    const QFontMetricsF metrics(p_.font(), p_.device());
    double x = kMargin;
    for (size_t c = 0; c < row.cells.size() && c < row.columns->size(); ++c) {
      const double w = (*row.columns)[c];
      const QString shown = metrics.elidedText(row.cells[c], Qt::ElideRight, w - 6);
      p_.drawText(QRectF(x + 2, y, w - 4, kRowLine), Qt::AlignLeft | Qt::AlignVCenter, shown);
      x += w;
    }
    if (caption) {
      p_.drawLine(QPointF(kMargin, y + kRowLine), QPointF(kMargin + kContentWidth, y + kRowLine));
    }
  }

  void signature(double y) {
    const QString labels[] = {QStringLiteral("Pr\u00fcfer (Name) :"), QStringLiteral("Datum :"),
                              QStringLiteral("Unterschrift :")};
    y += 20;
    for (const QString& label : labels) {
      line(y, label, false);
      p_.drawLine(QPointF(kMargin + 110, y + kLine), QPointF(kMargin + 360, y + kLine));
      y += 28;
    }
  }

  QPainter p_;
  QPdfWriter& writer_;
  const ReportInfo& info_;
  int pages_;
  QFont normal_, bold_, title_;
};

Item Line(const QString& text, bool bold = false) {
  Item item;
  item.text = text;
  item.bold = bold;
  return item;
}

Item Row(Item::Kind kind, const std::vector<double>& columns, std::vector<QString> cells,
         bool mark = false) {
  Item item;
  item.kind = kind;
  item.columns = &columns;
  item.cells = std::move(cells);
  item.mark = mark;
  return item;
}

// The list of the test's faults (address, location, result) below the lines already in items,
// on the rest of the first page: what the technician takes round the building. Faults that do
// not fit are counted in its last line; the table of every address follows on the next page.
void FaultList(const Overview& ov, std::vector<Item>& items) {
  static const std::vector<double> kFaultColumns = {48, 263, 200};  // kContentWidth
  static constexpr int kShown[] = {kColAddress, kColLocation, kColResult};
  items.push_back(Only(Item::kGap));
  items.push_back(Line(QStringLiteral("Fehlerliste"), true));
  std::vector<const OverviewRow*> faults;
  for (const OverviewRow& row : ov.rows) {
    if (row.fault) faults.push_back(&row);
  }
  if (faults.empty()) {
    items.push_back(Line(QStringLiteral("keine Adresse mit Fehler")));
    return;
  }
  double used = 0;
  for (const Item& item : items) used += Height(item);
  const double room = kBodyBottom - kBodyTop - used - kRowLine;  // below the captions
  size_t fit = size_t(std::max(0.0, room / kRowLine));
  // Else the last line counts the rest.
  if (fit < faults.size()) fit = size_t(std::max(0.0, (room - kLine) / kRowLine));
  std::vector<QString> captions;
  for (int c : kShown) captions.push_back(Text(ColumnCaption(c)));
  items.push_back(Row(Item::kCaption, kFaultColumns, captions));
  for (size_t i = 0; i < faults.size() && i < fit; ++i) {
    std::vector<QString> cells;
    for (int c : kShown) cells.push_back(Text(CellText(*faults[i], c)));
    items.push_back(Row(Item::kRow, kFaultColumns, cells, true));
  }
  if (fit < faults.size()) {
    items.push_back(Line(QStringLiteral("\u2026 und %1 weitere Adressen mit Fehler, siehe Tabelle")
                             .arg(faults.size() - fit)));
  }
}

// The section of the addresses repeatedly faulty across the folder's tests, in address order.
void RepeatedFaults(const Overview& ov, std::vector<Item>& items) {
  static const std::vector<double> kRepeatedColumns = {48, 231, 92, 70, 70};  // kContentWidth
  static constexpr int kShown[] = {kColAddress, kColLocation, kColFaultTests, kColFirstFault,
                                   kColLastFault};
  items.push_back(Only(Item::kGap));
  items.push_back(Line(QStringLiteral("Wiederholt fehlerhaft"), true));
  items.push_back(
      Line(QStringLiteral("Adressen mit Fehler in mindestens %1 der letzten %2 Pr\u00fcfungen "
                          "(Pr\u00fcfungen im Verlauf : %3)")
               .arg(kRepeatedFaultMin)
               .arg(kRepeatedFaultWindow)
               .arg(ov.counts.testsFollowed)));
  if (ov.counts.repeated == 0) {
    items.push_back(Line(QStringLiteral("keine")));
    return;
  }
  std::vector<QString> captions;
  for (int c : kShown) captions.push_back(Text(ColumnCaption(c)));
  items.push_back(Row(Item::kCaption, kRepeatedColumns, captions));
  for (const OverviewRow& row : ov.rows) {
    if (!row.faultHistory.repeated) continue;
    std::vector<QString> cells;
    for (int c : kShown) cells.push_back(Text(CellText(row, c)));
    items.push_back(Row(Item::kRow, kRepeatedColumns, cells, row.fault));
  }
}

// text in lines no wider than width: broken at blanks where it can be, inside a word where one
// word is wider, and at every line break of its own.
std::vector<QString> Wrap(const QString& text, const QFontMetricsF& metrics, double width) {
  std::vector<QString> lines;
  for (const QString& paragraph : QString(text)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .split(QRegularExpression(QStringLiteral("[\r\n]")))) {
    QString line;
    for (const QString& word : paragraph.split(QChar(' '))) {
      const QString joined = line.isEmpty() ? word : line + QChar(' ') + word;
      if (metrics.horizontalAdvance(joined) <= width) {
        line = joined;
        continue;
      }
      if (!line.isEmpty()) lines.push_back(line);
      line = word;
      while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
        qsizetype fit = 1;
        while (fit < line.size() && metrics.horizontalAdvance(line.left(fit + 1)) <= width) ++fit;
        lines.push_back(line.left(fit));
        line = line.mid(fit);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The installation's logbook lines of the reported period, oldest first, to the minute; a failed
// job marked.
// A failed job's row is drawn in bold, so its details are wrapped in bold.
void LogbookSection(const ReportLogbook& logbook, const QFontMetricsF& normal,
                    const QFontMetricsF& bold, std::vector<Item>& items) {
  static const std::vector<double> kLogColumns = {100, 62, 66, 283};  // kContentWidth
  items.push_back(Only(Item::kGap));
  items.push_back(Line(QStringLiteral("Betriebsbuch"), true));
  const LogbookPeriod& p = logbook.period;
  items.push_back(Line(
      p.after ? QStringLiteral("Zeitraum : nach der Pr\u00fcfung vom %1 bis %2")
                    .arg(Text(DateTimeText(*p.after)), Text(DateText(p.until)))
              : QStringLiteral("Zeitraum : bis %1 (alle Eintr\u00e4ge bis zur ersten Pr\u00fcfung)")
                    .arg(Text(DateText(p.until)))));
  if (logbook.older > 0) {
    items.push_back(
        Line(QStringLiteral("%1 \u00e4ltere Eintr\u00e4ge des Zeitraums nicht aufgef\u00fchrt")
                 .arg(logbook.older)));
  }
  if (!logbook.failure.isEmpty()) {
    items.push_back(Line(
        QStringLiteral("Betriebsbuch nicht vollst\u00e4ndig gelesen : %1").arg(logbook.failure)));
  }
  if (logbook.entries.empty()) {
    items.push_back(Line(QStringLiteral("keine Eintr\u00e4ge")));
    return;
  }
  items.push_back(Row(Item::kCaption, kLogColumns,
                      {LogbookCaption(kLogTime), LogbookCaption(kLogTechnician),
                       LogbookCaption(kLogKind), LogbookCaption(kLogDetails)}));
  for (const LogbookEntry& e : logbook.entries) {
    const bool failed = LogbookFailure(e);
    const std::vector<QString> details =
        Wrap(LogbookCell(e, kLogDetails), failed ? bold : normal, kLogColumns.back() - 6);
    items.push_back(Row(Item::kRow, kLogColumns,
                        {LogbookCell(e, kLogTime).left(16), LogbookCell(e, kLogTechnician),
                         LogbookCell(e, kLogKind), details.front()},
                        failed));
    for (size_t i = 1; i < details.size(); ++i) {
      items.push_back(Row(Item::kRow, kLogColumns, {{}, {}, {}, details[i]}, failed));
    }
  }
}

}  // namespace

QByteArray ReportPdf(const Overview& overview, const std::vector<int>& rows,
                     const ReportInfo& info) {
  // Column widths of the table, summing to kContentWidth.
  static const std::vector<double> kColumns = {48, 231, 36, 150, 46};
  std::vector<Item> items;
  const std::vector<QString> infoLines = InfoLines(overview, info);
  for (size_t i = 0; i < infoLines.size(); ++i) items.push_back(Line(infoLines[i], i == 0));
  // A table of the faults alone is the list of faults itself.
  if (!info.faultsOnly) {
    FaultList(overview, items);
    items.push_back(Only(Item::kPageBreak));
  } else {
    items.push_back(Only(Item::kGap));
  }
  std::vector<QString> captions;
  for (int c = 0; c < kReportColumnCount; ++c) captions.push_back(Text(ColumnCaption(c)));
  items.push_back(Row(Item::kCaption, kColumns, captions));
  for (int i : rows) {
    const OverviewRow& row = overview.rows[size_t(i)];
    std::vector<QString> cells;
    for (int c = 0; c < kReportColumnCount; ++c) cells.push_back(Text(CellText(row, c)));
    items.push_back(Row(Item::kRow, kColumns, cells, row.fault));
  }
  RepeatedFaults(overview, items);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // Archived for years: PDF/A-1b, its fonts embedded, its metadata in the document.
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(ReportTitle(overview, info));
    writer.setCreator(QStringLiteral("VU1 Tool"));

    // The logbook's texts are wrapped as the writer will draw them.
    if (info.logbook) {
      QFont bold = BodyFont();
      bold.setBold(true);
      LogbookSection(*info.logbook, QFontMetricsF(BodyFont(), &writer),
                     QFontMetricsF(bold, &writer), items);
    }
    items.push_back(Only(Item::kSignature));
    const std::vector<Placed> placed = Layout(items);
    Painter painter(writer, info, placed.back().page + 1);
    int page = -1;
    for (const Placed& p : placed) {
      while (page < p.page) painter.header(++page + 1);
      painter.draw(p.y, *p.item);
    }
  }
  return bytes;
}

}  // namespace vu1::gui
