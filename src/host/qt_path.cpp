#include "host/qt_path.h"

#include <QFile>
#include <string>

namespace vu1::host {

std::optional<OperatorPath> ToOperatorPath(const QString& path) {
  // Half a surrogate pair has no UTF-8 and would be written as another character.
  if (path.isEmpty() || path.contains(QChar(u'\0')) || !path.isValidUtf16()) return std::nullopt;
#ifdef _WIN32
  return OperatorPath(std::filesystem::path(path.toStdWString()));
#else
  // Linux names are bytes, which Qt reads and writes as UTF-8.
  return OperatorPath(std::filesystem::path(QFile::encodeName(path).toStdString()));
#endif
}

QString FromOperatorPath(const OperatorPath& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native().native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native().native()));
#endif
}

}  // namespace vu1::host
