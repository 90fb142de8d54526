/*
 * Each request goes through one process-wide function object: show calls it when it holds a target
 * and otherwise falls back to defaultSink, which runs a modal QMessageBox or prints the text and
 * answers at once. setSink and Gathered write that same object without a lock, so boxes and sink
 * changes belong on one thread. Gathered objects must end in the reverse order of their creation,
 * because each puts back the sink it found.
 */
#include "core/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "core/ModLingue.h"

namespace msgbox {
namespace {

// The static lives inside the function so that it exists from the first call, even one made while
// other static objects are being built.
Sink& currentSink() {
  static Sink sink;
  return sink;
}

const char* iconWord(Icon icon) {
  switch (icon) {
    case Icon::Information: return "information";
    case Icon::Warning: return "warning";
    case Icon::Critical: return "critical";
    case Icon::Question: return "question";
    default: return "message";
  }
}

bool canShowWidgets() {
  // The cast gives null both when there is no application object and when it is one without widget
  // support; Qt aborts if a widget is created in either state.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return false;
  // Nobody can answer a box on the offscreen or minimal platforms.
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void setSink(Sink sink) { currentSink() = std::move(sink); }

Answer defaultAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::OkCancel: return Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Yes;
    case Buttons::RetryCancel: return Retry;
    case Buttons::AbortRetryIgnore: return Abort;
    default: return Ok;
  }
}

Answer defaultAnswer(const Request& request) {
  // Answer{} is 0, a value no enumerator has, so it stands for "no preselection". A YesNo request
  // gives Yes, but No when No is preselected.
  return request.preselected != Answer{} ? request.preselected : defaultAnswer(request.buttons);
}

Answer defaultSink(const Request& request) {
  if (!canShowWidgets()) {
    std::fprintf(stderr, "[%s] %s: %s\n", iconWord(request.icon), request.title.c_str(), request.text.c_str());
    return defaultAnswer(request);
  }
  QMessageBox box(QApplication::activeWindow());
  // Without this Qt guesses the format, and text that looks like markup would be rendered instead
  // of shown literally.
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(ModLingue::TestoInterfaccia(request.title));
  box.setText(ModLingue::TestoInterfaccia(request.text));
  switch (request.icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton first = QMessageBox::Ok;
  switch (request.buttons) {
    case Buttons::Ok: buttons = QMessageBox::Ok; break;
    case Buttons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; first = QMessageBox::Yes; break;
    case Buttons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      first = QMessageBox::Yes;
      break;
    case Buttons::RetryCancel: buttons = QMessageBox::Retry | QMessageBox::Cancel; first = QMessageBox::Retry; break;
    case Buttons::AbortRetryIgnore:
      buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
      first = QMessageBox::Abort;
      break;
  }
  box.setStandardButtons(buttons);
  switch (request.preselected) {
    case Ok: first = QMessageBox::Ok; break;
    case Cancel: first = QMessageBox::Cancel; break;
    case Abort: first = QMessageBox::Abort; break;
    case Retry: first = QMessageBox::Retry; break;
    case Ignore: first = QMessageBox::Ignore; break;
    case Yes: first = QMessageBox::Yes; break;
    case No: first = QMessageBox::No; break;
    default: break;
  }
  // This must follow setStandardButtons, since Qt looks the default up among the buttons already
  // in the box.
  box.setDefaultButton(first);
  switch (box.exec()) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Cancel: return Cancel;
    case QMessageBox::Abort: return Abort;
    case QMessageBox::Retry: return Retry;
    case QMessageBox::Ignore: return Ignore;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default:
      // Closed with the close box: the answer Escape would give.
      return request.buttons == Buttons::Ok ? Ok : (request.buttons == Buttons::YesNo ? No : Cancel);
  }
}

Answer show(const Request& request) {
  // The sink is called through a reference, not a copy, so it must not replace the sink while it
  // runs: that would destroy the function being executed.
  const Sink& sink = currentSink();
  return sink ? sink(request) : defaultSink(request);
}

Answer show(Icon icon, const std::string& title, const std::string& text, Buttons buttons) {
  return show(Request{icon, title, text, buttons});
}

// The old sink is copied before the body replaces it, which lets gatherers nest. The lambda holds
// this object's address, so the object must stay where it is.
Gathered::Gathered() : before_(currentSink()) {
  currentSink() = [this](const Request& r) {
    boxes_.push_back(r);
    return defaultAnswer(r);
  };
}

Gathered::~Gathered() { currentSink() = std::move(before_); }

}  // namespace msgbox
