#include "TestSupport.h"

#include <QApplication>
#include <algorithm>

namespace testsupport {

void ensureApplication() {
  static const bool finestre = [] {
    ModMain::Finestre = ModMain::FinestreProvvisorie();
    return true;
  }();
  (void)finestre;
  if (QCoreApplication::instance()) return;
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kvr_app_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing the platform down in the exit handlers, after
  // the plugin's own statics, crashes; the process ends right after anyway.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

CapturedBoxes::CapturedBoxes() {
  msgbox::setSink([this](const msgbox::Request& r) {
    boxes_.push_back(r);
    return msgbox::defaultAnswer(r.buttons);
  });
}

CapturedBoxes::~CapturedBoxes() { msgbox::setSink({}); }

std::vector<std::string> CapturedBoxes::texts() const {
  std::vector<std::string> t;
  for (const auto& b : boxes_) t.push_back(b.text);
  return t;
}

std::string CapturedBoxes::joined() const {
  std::string all;
  for (const auto& b : boxes_) all += b.text + "\n";
  return all;
}

bool CapturedBoxes::shown(const std::string& text) const {
  return std::any_of(boxes_.begin(), boxes_.end(), [&](const msgbox::Request& r) { return r.text == text; });
}

}  // namespace testsupport

// Fontconfig keeps a cache for the life of the process that it never frees;
// the leak checker of the sanitizer build would report it at every exit of a
// test that drew text. Only that library's own allocations are passed over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
