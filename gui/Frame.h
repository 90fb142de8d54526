#pragma once
// Frames: a captioned border that holds other controls.
#include <QWidget>

#include "gui/Control.h"

namespace gui {

class Frame : public QWidget, public Control {
  Q_OBJECT

 public:
  explicit Frame(QWidget* parent = nullptr);
  QWidget* widget() override { return this; }

  QString Caption() const { return caption_; }
  void setCaption(const QString& caption);
  void setCaptionText(const QString& text) override { setCaption(text); }
  // 0 none, 1 fixed single.
  void setBorderStyle(int style);

 protected:
  void paintEvent(QPaintEvent*) override;
  void applyColors() override;

 private:
  QString caption_;
  int border_ = 1;
};

}  // namespace gui
