#pragma once
// One replaceable place where every message box of the application core ends
// up. The default shows a QMessageBox when a widget application runs on a
// real display and writes the box to standard error otherwise (no display,
// the offscreen platform of the tests, programs without widgets), so a
// headless run never blocks on a box nobody can answer. Tests install their
// own sink to capture the boxes and choose the answers.
#include <functional>
#include <string>
#include <vector>

namespace msgbox {

enum class Icon { None, Information, Warning, Critical, Question };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The answers keep the values the message boxes of the original runtime
// return, so callers may compare with them as the program always did.
enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Request {
  Icon icon = Icon::None;
  std::string title;  // 8-bit text, converted only when shown
  std::string text;   // 8-bit text; CR LF and lone CR are line breaks
  Buttons buttons = Buttons::Ok;
  // The button Enter and a box nobody can answer give; none: the first.
  // A question whose first answer would drop something the user may want
  // preselects the answer that changes nothing.
  Answer preselected{};
};

using Sink = std::function<Answer(const Request&)>;

// Replaces the sink; an empty function restores the default.
void setSink(Sink sink);

// Shows a box through the current sink and returns the answer.
Answer show(const Request& request);
Answer show(Icon icon, const std::string& title, const std::string& text,
            Buttons buttons = Buttons::Ok);

// The answer a box gives when nobody can answer it: its first button, as the
// original boxes preselect it.
Answer defaultAnswer(Buttons buttons);
// The same for a request: its preselected answer when it has one.
Answer defaultAnswer(const Request& request);

// The default sink itself (for sinks that only add to it).
Answer defaultSink(const Request& request);

// While it lives, the boxes shown are kept here instead of shown, each
// answered as nobody-answers would; then the sink before it is back. For a
// reader that reports every bad line of a file in a box of its own, where
// the user is better told once what is wrong with the file.
class Gathered {
 public:
  Gathered();
  ~Gathered();
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;
  const std::vector<Request>& boxes() const { return boxes_; }

 private:
  Sink before_;
  std::vector<Request> boxes_;
};

}  // namespace msgbox
