/*
 * Presents a chosen, ordered subset of logbook entries as a table. show() swaps the entry list and
 * the row indices inside a model reset, and each cell is then built on demand from LogbookCell.
 * Failed jobs are shaded and entries without a job are set in italics.
 */
#include "gui/logbook_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "gui/logbook_text.h"

namespace vu1::gui {

LogbookModel::LogbookModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both members change inside one reset, so no view reads an old row index against the new entries.
void LogbookModel::show(const std::deque<LogbookEntry>* entries, std::vector<size_t> rows) {
  beginResetModel();
  entries_ = entries;
  rows_ = std::move(rows);
  endResetModel();
}

int LogbookModel::rowCount(const QModelIndex& parent) const {
  // Without entries the table stays empty whatever rows holds, which keeps data() from calling
  // entry() on a null pointer.
  return parent.isValid() || !entries_ ? 0 : int(rows_.size());
}

int LogbookModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kLogColumnCount;
}

QVariant LogbookModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const LogbookEntry& e = entry(index.row());
  switch (role) {
    case Qt::DisplayRole: {
      QString text = LogbookCell(e, index.column());
      // CR LF is replaced first so it becomes one separator, not two.
      text.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
      text.replace(QChar('\n'), QStringLiteral(" / "));
      text.replace(QChar('\r'), QStringLiteral(" / "));
      return text;
    }
    case Qt::ToolTipRole:
      // A tool tip takes markup: the text is escaped, its line breaks kept.
      if (index.column() != kLogDetails) return {};
      return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
          .arg(LogbookCell(e, index.column()).toHtmlEscaped());
    case Qt::BackgroundRole:
      return LogbookFailure(e) ? QVariant(QBrush(QColor(255, 214, 214))) : QVariant();
    case Qt::FontRole:
      if (!e.job) {
        QFont italic;
        italic.setItalic(true);
        return italic;
      }
      return {};
    default:
      return {};
  }
}

QVariant LogbookModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return LogbookCaption(section);
}

}  // namespace vu1::gui
