// The real ecusim program: its announcement, an identification exchange on
// its pseudo-terminal, the control channel, and the symlink's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SimTestDefs.h"
#include "ecu/ModBlckProcedure.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/TextFile.h"

using namespace simtest;
namespace fs = std::filesystem;

namespace {

// The fallback is a relative path, so without KVR_STAGE the tests must run from the folder that
// holds build/stage.
std::string stageBin() {
  const char* stage = std::getenv("KVR_STAGE");
  return std::string(stage ? stage : "build/stage") + "/bin";
}

// Reads one line of the child's standard output, waiting up to `ms`.
std::string readLine(platform::ChildProcess& child, std::string& buffer, int ms) {
  // A steady clock keeps the timeout right even if the system time is changed during the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // The buffer is searched before the pipe is read, because one read may bring several lines.
    // Whatever follows the newline stays for the next call, so a child must keep the same buffer
    // for its whole life.
    size_t nl = buffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return line;
    }
    // A timeout returns an empty string, just as an empty line would, and leaves any partial line
    // in the buffer. Callers notice it because their comparison with the expected text fails.
    if (std::chrono::steady_clock::now() > deadline) return {};
    platform::waitReadable({child.readFd()}, 100);
    buffer += child.read(4096);
  }
}


}  // namespace

TEST(SimProgram, AnnouncesItsPtyAndAnswersIdentification) {
  TempDir dir;
  std::string defsPath = (dir.path / "SetObd.ini").string();
  // The definitions must be on disk before the child starts, since it gets just their path.
  ASSERT_TRUE(platform::writeLines(defsPath, defsLines()));
  std::string link = (dir.path / "ecu").string();
  std::string control = (dir.path / "ctl").string();

  platform::ChildProcess child;
  ASSERT_TRUE(child.start(stageBin() + "/ecusim", {"--defs", defsPath, "--link", link, "--control", control, "--fast",
                                                   "--set", "seed_random=1"}));
  std::string out;
  std::string first = readLine(child, out, 20000);
  ASSERT_EQ(first.rfind("ECUSIM PTY /dev/", 0), 0u) << first;
  // "ECUSIM PTY " is 11 characters long, so the path keeps its leading /dev/.
  std::string path = first.substr(11);
  EXPECT_EQ(readLine(child, out, 20000), "ECUSIM READY");
  EXPECT_EQ(fs::read_symlink(link).string(), path);

  platform::RawDevice port;
  ASSERT_TRUE(port.open(link));
  ASSERT_TRUE(port.write(request(0x21, std::string(54, '\0'))));
  // 44 bytes are the five of the head, 38 of identification and the check byte.
  std::string answer = port.readExactly(44, 10000);
  EXPECT_EQ(answer, identFrame(2)) << hexOf(answer);

  // Closing and reopening the port, as the bridge does at every connection.
  port.close();
  ASSERT_TRUE(port.open(path));
  ASSERT_TRUE(port.write(request(0x0C)));
  // Command 0x0C reads block 1: 95 data bytes plus the six around them.
  EXPECT_EQ(port.readExactly(101, 10000).size(), 101u);

  platform::LineSocketClient ctl;
  ASSERT_TRUE(ctl.connect(control));
  EXPECT_EQ(ctl.request("fault silent").rfind("OK", 0), 0u);
  ASSERT_TRUE(port.write(request(0x0C)));
  // No byte may come within half a second. The full timeout is spent here whenever the test
  // passes.
  EXPECT_EQ(port.readExactly(1, 500), "") << "silenced through the control channel";
  EXPECT_EQ(ctl.request("status").rfind("OK RUN key=on", 0), 0u);

  // Unplugged, the line has no device to open: a link left behind would name
  // a freed terminal number another program may take. Replugged, the link
  // names the new terminal, which answers.
  port.close();
  // The silence is lifted before the terminal is replaced, otherwise the identification after the
  // replug would go unanswered.
  EXPECT_EQ(ctl.request("fault clear").rfind("OK", 0), 0u);
  EXPECT_EQ(ctl.request("unplug").rfind("OK", 0), 0u);
  // symlink_status looks at the link itself. A plain exists would follow it, find no terminal
  // behind it and report false even if the link had been left there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "no device while unplugged";
  EXPECT_EQ(ctl.request("replug").rfind("OK", 0), 0u);
  std::string again = readLine(child, out, 20000);
  ASSERT_EQ(again.rfind("ECUSIM PTY /dev/", 0), 0u) << again;
  EXPECT_EQ(fs::read_symlink(link).string(), again.substr(11));
  // Opened through the link this time, which proves that it leads to the new terminal and not
  // merely that its text is right.
  ASSERT_TRUE(port.open(link));
  ASSERT_TRUE(port.write(request(0x21, std::string(54, '\0'))));
  EXPECT_EQ(port.readExactly(44, 10000), identFrame(2));

  child.kill(5000);
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
}

TEST(SimProgram, ScriptStateFileAndTrafficLog) {
  TempDir dir;
  std::string defsPath = (dir.path / "SetObd.ini").string();
  ASSERT_TRUE(platform::writeLines(defsPath, defsLines()));
  std::string state = (dir.path / "state.cqn").string();
  std::string script = (dir.path / "script.txt").string();
  std::string log = (dir.path / "RxTx.TXT").string();
  ASSERT_TRUE(platform::writeLines(script, {"# a comment", "at 0 set 3:2=33"}));

  // Both runs start with identical arguments, so what differs between them comes from the files.
  // The checks inside are EXPECT because a fatal assertion cannot be used in a function that
  // returns a value. A first line that is too short gives an empty path, and opening the port then
  // fails the test.
  auto start = [&](platform::ChildProcess& child, std::string& out) {
    EXPECT_TRUE(child.start(stageBin() + "/ecusim", {"--defs", defsPath, "--state", state, "--script", script, "--log",
                                                     log, "--profile", std::string(std::getenv("KVR_SOURCE_DIR") ? std::getenv("KVR_SOURCE_DIR") : ".") + "/sim/profiles/tests"}));
    std::string first = readLine(child, out, 20000);
    EXPECT_EQ(readLine(child, out, 20000), "ECUSIM READY");
    return first.size() > 11 ? first.substr(11) : std::string();
  };
  {
    platform::ChildProcess child;
    std::string out;
    std::string path = start(child, out);
    platform::RawDevice port;
    ASSERT_TRUE(port.open(path));
    // Wait for the script's line, then save to flash.
    std::string blk3;
    // The script runs on the child's own time, so the block is read again, up to 100 times, until
    // the value shows.
    for (int i = 0; i < 100; ++i) {
      port.write(request(0x0E));
      blk3 = port.readExactly(81, 5000);
      // Value 2 of block 3 is the third single byte after the five-byte head, hence index 7. 81 is
      // 75 data bytes plus six.
      if (blk3.size() == 81 && blk3[7] == 33) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(static_cast<int>(blk3.at(7)), 33);
    ASSERT_TRUE(port.write(request(0x15)));
    // Waiting for the answer makes sure the save command was handled before the child is stopped.
    // Six bytes are a frame without data.
    EXPECT_EQ(port.readExactly(6, 10000), sim::answerFrame(0x15, 0));
    child.kill(5000);
  }
  auto saved = platform::readLines(state);
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(std::find(saved->begin(), saved->end(), "[SIM_STATE]"), saved->end());
  auto logLines = platform::readLines(log);
  ASSERT_TRUE(logLines.has_value());
  EXPECT_NE(std::find(logLines->begin(), logLines->end(), "CMD_SAVE_FLASH"), logLines->end());

  // A new run with the state file starts from the saved flash copy, the
  // script's value included even before the script runs again.
  ASSERT_TRUE(platform::writeLines(script, {}));
  platform::ChildProcess child;
  std::string out;
  std::string path = start(child, out);
  platform::RawDevice port;
  ASSERT_TRUE(port.open(path));
  ASSERT_TRUE(port.write(request(0x0E)));
  std::string blk3 = port.readExactly(81, 10000);
  ASSERT_EQ(blk3.size(), 81u);
  EXPECT_EQ(blk3[7], 33);
  child.kill(5000);
}

TEST(SimProgram, ControlSocketSetsAMapCellAndDumpsTheRamTheProgramsRead) {
  TempDir dir;
  std::string defsPath = (dir.path / "SetObd.ini").string();
  ASSERT_TRUE(platform::writeLines(defsPath, defsLines()));
  std::string control = (dir.path / "ctl").string();
  std::string dump = (dir.path / "ram dump.cqn").string();  // a blank in the path too

  platform::ChildProcess child;
  // Declared after the child and so destroyed before it, while the reference is still valid. The
  // running check makes it do nothing after a normal quit.
  struct Reap {
    platform::ChildProcess& c;
    ~Reap() {
      if (c.running()) c.kill(5000);
    }
  } reap{child};  // also when an assertion ends the test early
  ASSERT_TRUE(child.start(stageBin() + "/ecusim", {"--defs", defsPath, "--control", control, "--fast"}));
  std::string out;
  std::string first = readLine(child, out, 20000);
  ASSERT_EQ(first.rfind("ECUSIM PTY /dev/", 0), 0u) << first;
  ASSERT_EQ(readLine(child, out, 20000), "ECUSIM READY");

  platform::LineSocketClient ctl;
  ASSERT_TRUE(ctl.connect(control));
  // An untouched cell reads 128, which also serves below as the expected value of the neighbour.
  EXPECT_EQ(ctl.request("map 5,10"), "OK 128");
  EXPECT_EQ(ctl.request("map 5,10=77"), "OK 77");
  EXPECT_EQ(ctl.request("map 5,10"), "OK 77");
  // The second number is the column. The refusal must name the valid range and leave the map
  // alone.
  EXPECT_EQ(ctl.request("map 5,24=1"), "ERR no map column 24 (0 to 23)");
  EXPECT_EQ(ctl.request("dump-ram " + dump), "OK " + dump);
  // A dump that cannot be written must come back as an error on the channel, and the simulator has
  // to keep running for the reads that follow.
  EXPECT_EQ(ctl.request("dump-ram " + (dir.path / "no-folder" / "x.cqn").string()).rfind("ERR cannot write ", 0), 0u);

  // The ECU answers the map read with the cell.
  platform::RawDevice port;
  ASSERT_TRUE(port.open(first.substr(11)));
  // The payload asks for 0x6E, or 110, bytes from offset 0x00DC, or 220, low byte first. Cell 5,10
  // is map byte 235, so it lies 15 bytes into this piece, after the five-byte head. The answer is
  // 110 + 6 = 116 bytes long.
  ASSERT_TRUE(port.write(request(0x12, std::string("\xDC\x00\x6E", 3))));
  std::string piece2 = port.readExactly(116, 10000);
  ASSERT_EQ(piece2.size(), 116u);
  EXPECT_EQ(static_cast<uint8_t>(piece2[5 + 15]), 77) << "map byte 10 x 23 + 5";

  // The dump, read back with the programs' own map reader.
  ModBlck::MappaGas mappa{};
  std::vector<int32_t> retta;
  ASSERT_TRUE(ModMain::LeggiMappeDaFile(dump, mappa, retta));
  EXPECT_EQ(mappa[5][10], 77);
  // The neighbour in the same row kept its value, so the command changed this cell and did not
  // shift or fill the row.
  EXPECT_EQ(mappa[5][9], 128);
  EXPECT_EQ(ctl.request("quit"), "OK quit");
  // The answer to quit comes before the process has ended, so it gets up to about five seconds to
  // go.
  for (int i = 0; i < 100 && child.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(child.running());
}
