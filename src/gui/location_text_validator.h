#pragma once

#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <functional>

namespace vu1::gui {

// The rule of the location text editor txtOrt as the box's validator: only characters that
// Windows-1252 holds (the unit and the files take nothing else), and no edit makes the text
// longer than 30 characters (LimitEditorEdit). A key or a paste that would is cut to what fits;
// how many characters it left out is kept (dropped()) and told to onEdit after every edit, so
// that the count above the box can say it.
class LocationTextValidator : public QValidator {
 public:
  // Watches box, whose validator it becomes; onEdit is called after each edit the operator made.
  LocationTextValidator(QLineEdit* box, std::function<void()> onEdit);

  State validate(QString& input, int& pos) const override;

  // The window is about to put text into the box as the table's own: it goes in whole (a long
  // text loaded or downloaded too), and nothing is left out any more.
  void accept(const QString& text);
  // Characters the latest edit left out; 0 when it went in whole.
  int dropped() const { return dropped_; }

 private:
  std::function<void()> onEdit_;
  QString accepted_;         // the box's text before the edit under way
  mutable QString cut_;      // what the latest cut edit left, while the box takes it over
  mutable int dropped_ = 0;  // see dropped()
};

}  // namespace vu1::gui
