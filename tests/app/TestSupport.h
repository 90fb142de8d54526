#pragma once
// What the app tests share: one widget application for the whole test
// program, the start-path windows it starts with, and a message-box sink
// that records every box instead of showing it.
#include <string>
#include <vector>

#include "FinestreProvvisorie.h"
#include "core/MessageBoxSink.h"

namespace testsupport {

// Creates the application on first use (offscreen under ctest), and makes
// the start show the test windows of FinestreProvvisorie.h.
void ensureApplication();

// Records the boxes shown while it lives; restores the default sink after.
class CapturedBoxes {
 public:
  CapturedBoxes();
  ~CapturedBoxes();
  const std::vector<msgbox::Request>& boxes() const { return boxes_; }
  std::vector<std::string> texts() const;
  bool shown(const std::string& text) const;
  // Every text, one box a line, for a failure's message.
  std::string joined() const;
  void clear() { boxes_.clear(); }

 private:
  std::vector<msgbox::Request> boxes_;
};

}  // namespace testsupport
