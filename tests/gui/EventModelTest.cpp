// The event model the pages rely on: a timer's handler waits in a nested
// loop while the other timer and clicks go on, and the re-entrancy flags
// keep each timer out of itself; forms that exist once used; stay-on-top.
#include <QTest>

#include "GuiTestSupport.h"
#include "platform/Wait.h"
#include "gui/FormRegistry.h"
#include "gui/FormTimer.h"
#include "gui/MessageBoxes.h"
#include "gui/PictureStore.h"
#include "gui/WindowHelpers.h"

using namespace gui;

TEST(EventModel, TheOtherTimerRunsInsideAWaitAndNeitherReentersItself) {
  FormTimer timer1, timer2;
  // The second timer is the faster one, so it falls due many times while the first one's handler
  // is waiting.
  timer1.setInterval(20);
  timer2.setInterval(10);
  int timer1InCorso = 0, timer2InCorso = 0;
  int timer1Runs = 0, timer1Refused = 0, timer2DuringWait = 0;
  bool waiting = false;
  QObject::connect(&timer1, &FormTimer::Timer, [&] {
    // The guard marks the flag for as long as the handler runs; a tick arriving during the wait
    // finds it set and must leave at once.
    ReentryGuard guard(timer1InCorso);
    if (!guard.entered()) {
      ++timer1Refused;
      return;
    }
    ++timer1Runs;
    waiting = true;
    platform::waitMicros(200000);  // an operation's answer wait
    waiting = false;
    // Stops the timer after its single run; otherwise a later tick could raise timer1Runs above 1.
    timer1.setEnabled(false);
  });
  QObject::connect(&timer2, &FormTimer::Timer, [&] {
    ReentryGuard guard(timer2InCorso);
    if (!guard.entered()) return;
    if (waiting) ++timer2DuringWait;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return timer1Runs == 1 && !waiting; }, 10000));
  EXPECT_EQ(timer1Runs, 1);
  // A wait of 200 ms has room for about 20 ticks at 10 ms; asking for only 3 leaves slack for a
  // loaded machine.
  EXPECT_GE(timer2DuringWait, 3);
  EXPECT_EQ(timer1InCorso, 0);
}

TEST(EventModel, FormsExistOnlyOnceUsed) {
  FormRegistry forms;
  EXPECT_FALSE(forms.isLoaded<QWidget>());
  // Asking for the loaded form must not create it; only instance does.
  EXPECT_EQ(forms.loaded<QWidget>(), nullptr);
  QWidget& first = forms.instance<QWidget>();
  EXPECT_TRUE(forms.isLoaded<QWidget>());
  EXPECT_EQ(&forms.instance<QWidget>(), &first);
  QPointer<QWidget> watch(&first);
  forms.unload<QWidget>();
  EXPECT_FALSE(forms.isLoaded<QWidget>());
  // No event loop runs here, so the deferred deletion is delivered by hand; only then does the
  // watching pointer become null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

TEST(EventModel, PicturesFallBackToTheStoredOne) {
  PictureStore store;
  QPixmap ok(16, 16);
  ok.fill(Qt::green);
  store.set("IMG_OK", ok);
  // Equal cache keys show that it is the stored pixmap itself, not one that merely looks alike.
  EXPECT_EQ(store.fromFile("/nonexistent/lamp.bmp", "IMG_OK").cacheKey(), ok.cacheKey());
  EXPECT_TRUE(store.get("missing").isNull());
}

TEST(EventModel, StayOnTopKeepsTheWindowShown) {
  QWidget w;
  w.show();
  setAlwaysOnTop(&w, true);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Qt hides a window when its flags change, so the helper has to show it again.
  EXPECT_TRUE(w.isVisible());
  setAlwaysOnTop(&w, false);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(EventModel, BoxesShowTheDefaultPointerOverAnHourglass) {
  // Starts with a shape that neither cursor uses, so the check fails if the callback is not run.
  Qt::CursorShape during = Qt::BlankCursor;
  {
    BusyCursor busy;
    withDefaultPointer(msgbox::Request{}, [&](const msgbox::Request& r) {
      during = QApplication::overrideCursor()->shape();
      return msgbox::defaultAnswer(r.buttons);
    });
    EXPECT_EQ(during, Qt::ArrowCursor);
    // The arrow was only laid over the hourglass: once the box is answered the hourglass is back,
    // and it goes when busy leaves its scope.
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
