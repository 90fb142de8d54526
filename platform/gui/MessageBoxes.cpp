#include "platform/gui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace gui {

namespace {

QMessageBox::Icon qtIcon(int icon) {
  switch (icon) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int firstButton(int buttons) { return buttons == vbYesNo ? vbYes : vbOK; }

}  // namespace

int QtMessageSink::show(const MessageRequest& r) {
  QMessageBox box(qtIcon(r.icon), r.title, r.text, QMessageBox::NoButton, r.parent);
  box.setTextFormat(Qt::PlainText);
  if (r.buttons == vbYesNo) {
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
  } else {
    box.addButton(QMessageBox::Ok);
    if (r.buttons == vbOKCancel) box.addButton(QMessageBox::Cancel);
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Ok: return vbOK;
    default:  // closed by the title bar: the runtime answers Cancel or No
      return r.buttons == vbYesNo ? vbNo : (r.buttons == vbOKCancel ? vbCancel : vbOK);
  }
}

int RecordingMessageSink::show(const MessageRequest& request) {
  shown.push_back(request);
  return answer ? answer(request) : firstButton(request.buttons);
}

int MsgBox(MessageSink& sink, QWidget* parent, const QString& text, int style, const QString& title) {
  MessageRequest r;
  r.parent = parent;
  r.text = text;
  r.title = title;
  r.buttons = style & 7;
  r.icon = style & 0x70;
  return sink.show(r);
}

void showErrorBox(MessageSink& sink, QWidget* parent, const QString& text, const QString& programTitle) {
  const bool overridden = QApplication::overrideCursor() != nullptr;
  if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  MsgBox(sink, parent, text, vbOKOnly | vbExclamation, programTitle + ": Error");
  if (overridden) QApplication::restoreOverrideCursor();
}

}  // namespace gui
