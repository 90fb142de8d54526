// The entry of every test program that builds widgets: one QApplication for
// the whole run, on the offscreen platform so the tests run the same on a
// headless machine. It is never destroyed: the platform's teardown in the
// exit handlers crashes when windows outlive it, and reachable memory is no
// leak to the sanitizers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  static QApplication* applicazione = new QApplication(argc, argv);
  (void)applicazione;
  return RUN_ALL_TESTS();
}
