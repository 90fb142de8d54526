// The libftdi backend as far as it can be seen without a cable.
#include <gtest/gtest.h>

#include "platform/Ftdi.h"

TEST(Ftdi, ClosingHandsTheInterfaceBackToTheSerialDriver) {
  EXPECT_TRUE(platform::libFtdiReattachesSerialDriver());
}

TEST(Ftdi, WithoutADeviceNothingOpens) {
  auto backend = platform::makeLibFtdiBackend();
  int n = -1;
  platform::FtStatus st = backend->deviceCount(n);
  // A failed count is accepted too; the checks after this block must hold either way.
  if (st == platform::kFtOk) {
    // With a device present, index 0 could open, so the failures expected below would not apply.
    if (n > 0) GTEST_SKIP() << n << " FTDI devices are plugged in";
    EXPECT_EQ(n, 0);
  }
  std::unique_ptr<platform::FtdiDevice> device;
  EXPECT_NE(backend->open(0, device), platform::kFtOk);
  EXPECT_EQ(device, nullptr);
  std::string serial, description;
  EXPECT_NE(backend->deviceTexts(0, serial, description), platform::kFtOk);
}
