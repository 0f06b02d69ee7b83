#include "gui/report_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <array>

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
constexpr double kLine = 14;     // a line of the first page's block
constexpr double kRowLine = 13;  // a row of the table
constexpr double kSignatureBlock = 4 * 28;
// Column widths of the table, summing to kContentWidth.
constexpr std::array<double, kReportColumnCount> kColumns = {48, 231, 36, 150, 46};

QString Text(const std::string& win1252) { return host::FromWin1252(win1252); }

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

// Rows per page: the first page below its block, the others from the top; the signature block
// goes below the last row or onto a page of its own.
struct Pagination {
  std::vector<std::pair<size_t, size_t>> rowsOfPage;  // [begin, end) into the shown rows
  bool signatureOwnPage = false;
  int pages() const { return int(rowsOfPage.size()) + (signatureOwnPage ? 1 : 0); }
};

double TableTop(bool firstPage, size_t infoLines) {
  return kBodyTop + (firstPage ? double(infoLines) * kLine + kLine : 0);
}

Pagination Paginate(size_t rows, size_t infoLines) {
  Pagination p;
  size_t done = 0;
  bool first = true;
  do {
    const double top = TableTop(first, infoLines) + kRowLine;  // the column captions
    const size_t fits = size_t((kBodyBottom - top) / kRowLine);
    const size_t take = std::min(fits, rows - done);
    p.rowsOfPage.emplace_back(done, done + take);
    done += take;
    first = false;
  } while (done < rows);
  const size_t lastRows = p.rowsOfPage.back().second - p.rowsOfPage.back().first;
  const double end =
      TableTop(p.rowsOfPage.size() == 1, infoLines) + kRowLine + double(lastRows) * kRowLine;
  p.signatureOwnPage = end + kSignatureBlock > kBodyBottom;
  return p;
}

class Painter {
 public:
  Painter(QPdfWriter& writer, const ReportInfo& info, int pages)
      : p_(&writer), writer_(writer), info_(info), pages_(pages) {
    normal_ = QFont(QStringLiteral("DejaVu Sans"));
    normal_.setPointSizeF(8.5);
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

  void line(double y, const QString& text, bool bold = false) {
    p_.setFont(bold ? bold_ : normal_);
    p_.drawText(QRectF(kMargin, y, kContentWidth, kLine), Qt::AlignLeft | Qt::AlignVCenter, text);
  }

  void tableRow(double y, const std::array<QString, kReportColumnCount>& cells, bool caption, bool mark) {
    if (mark) p_.fillRect(QRectF(kMargin, y, kContentWidth, kRowLine), QColor(255, 214, 214));
    p_.setFont(caption || mark ? bold_ : normal_);
    const QFontMetricsF metrics(p_.font(), p_.device());
    double x = kMargin;
    for (int c = 0; c < kReportColumnCount; ++c) {
      const double w = kColumns[size_t(c)];
      const QString shown = metrics.elidedText(cells[size_t(c)], Qt::ElideRight, w - 6);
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
      line(y, label);
      p_.drawLine(QPointF(kMargin + 110, y + kLine), QPointF(kMargin + 360, y + kLine));
      y += 28;
    }
  }

 private:
  QPainter p_;
  QPdfWriter& writer_;
  const ReportInfo& info_;
  int pages_;
  QFont normal_, bold_, title_;
};

}  // namespace

QByteArray ReportPdf(const Overview& overview, const std::vector<int>& rows,
                     const ReportInfo& info) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(QStringLiteral("VU1 Pr\u00fcfbericht"));
    writer.setCreator(QStringLiteral("VU1 Tool"));

    const std::vector<QString> infoLines = InfoLines(overview, info);
    const Pagination pages = Paginate(rows.size(), infoLines.size());
    Painter painter(writer, info, pages.pages());
    std::array<QString, kReportColumnCount> captions;
    for (int c = 0; c < kReportColumnCount; ++c) captions[size_t(c)] = Text(ColumnCaption(c));

    double y = 0;
    for (size_t page = 0; page < pages.rowsOfPage.size(); ++page) {
      painter.header(int(page) + 1);
      if (page == 0) {
        for (size_t i = 0; i < infoLines.size(); ++i) {
          painter.line(kBodyTop + double(i) * kLine, infoLines[i], i == 0);
        }
      }
      y = TableTop(page == 0, infoLines.size());
      painter.tableRow(y, captions, true, false);
      y += kRowLine;
      const auto [begin, end] = pages.rowsOfPage[page];
      for (size_t i = begin; i < end; ++i) {
        const OverviewRow& row = overview.rows[size_t(rows[i])];
        std::array<QString, kReportColumnCount> cells;
        for (int c = 0; c < kReportColumnCount; ++c) cells[size_t(c)] = Text(CellText(row, c));
        painter.tableRow(y, cells, false, row.fault);
        y += kRowLine;
      }
    }
    if (pages.signatureOwnPage) {
      painter.header(pages.pages());
      y = kBodyTop;
    }
    painter.signature(y);
  }
  return bytes;
}

}  // namespace vu1::gui
