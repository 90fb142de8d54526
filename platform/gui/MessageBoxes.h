#pragma once
// The plain message boxes and the common error box. Every box goes through
// a replaceable sink: the program shows real modal boxes (inside timer ticks
// too, parented to the window that opens them), tests answer them at once.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace gui {

// The runtime's button sets, icons and answers.
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbYesNo = 4;
inline constexpr int vbNoIcon = 0, vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;

struct MessageRequest {
  QWidget* parent = nullptr;
  QString text;
  QString title;
  int buttons = vbOKOnly;
  int icon = vbNoIcon;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the box and returns the answer (vbOK, vbCancel, vbYes, vbNo).
  virtual int show(const MessageRequest& request) = 0;
};

// Real modal boxes: plain text, never markup; Esc and Enter keep the
// platform's meaning only for the box's own buttons.
class QtMessageSink : public MessageSink {
 public:
  int show(const MessageRequest& request) override;
};

// For tests and headless runs: records every box and answers at once.
class RecordingMessageSink : public MessageSink {
 public:
  int show(const MessageRequest& request) override;
  std::vector<MessageRequest> shown;
  // Answer for each box; the first button of the set when not set.
  std::function<int(const MessageRequest&)> answer;
};

// MsgBox(text, buttons + icon, title) through the sink.
int MsgBox(MessageSink& sink, QWidget* parent, const QString& text, int style = vbOKOnly,
           const QString& title = {});

// The common error box: title "<program>: Error", exclamation icon, and the
// default pointer while it is open (a busy pointer is restored after).
void showErrorBox(MessageSink& sink, QWidget* parent, const QString& text, const QString& programTitle);

}  // namespace gui
