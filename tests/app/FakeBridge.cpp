#include "FakeBridge.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace fakebridge {

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> args(const std::string& mode) { return {"--fake-bridge=" + mode}; }

std::string answer(int instruction, int linkStatus, int result, const std::string& payload, int mode,
                   int port) {
  const size_t total = payload.size() + 8;
  std::string a;
  a += static_cast<char>((total >> 8) & 0xFF);
  a += static_cast<char>(total & 0xFF);
  a += static_cast<char>(instruction);
  a += static_cast<char>(linkStatus);
  a += '\0';
  a += static_cast<char>(mode);
  a += static_cast<char>(port);
  a += static_cast<char>(result);
  return a + payload;
}

namespace {

std::string readExactly(size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    const size_t r = std::fread(out.data() + got, 1, n - got, stdin);
    if (r == 0) break;
    got += r;
  }
  out.resize(got);
  return out;
}

void send(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Serves requests until the input ends, answering each as `mode` says.
[[noreturn]] void serve(const std::string& mode) {
  int count = 0;
  for (;;) {
    const std::string header = readExactly(8);
    if (header.size() < 8) std::_Exit(0);
    const size_t total = static_cast<unsigned char>(header[0]) + 256u * static_cast<unsigned char>(header[1]);
    const std::string payload = total > 8 ? readExactly(total - 8) : std::string();
    const int instruction = static_cast<unsigned char>(header[2]);
    if (count == 0 && instruction == 0 && payload == "ping") {
      // The test's handshake: the fake is up and reading. Not counted.
      send(answer(0, 1, 0, payload));
      continue;
    }
    ++count;
    const std::string good = answer(instruction, 1, 0, payload, 2, 3);

    if (mode == "echo") {
      send(good);
    } else if (mode == "log") {
      // Keeps every request, as hex, in requests.log beside the program.
      static const std::string logPath =
          std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/requests.log";
      std::ofstream log(logPath, std::ios::app);
      static const char* digits = "0123456789ABCDEF";
      std::string hex;
      for (unsigned char c : header + payload) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
      }
      log << hex << "\n";
      log.close();
      send(answer(instruction, 0, 0, payload));
      if (instruction == 1) std::_Exit(0);
    } else if (mode == "record") {
      // Answers with the whole request as its payload.
      send(answer(0, 1, 0, header + payload));
    } else if (mode == "split") {
      // One answer in three writes: through the header, inside the payload,
      // the rest.
      const size_t a = std::min<size_t>(5, good.size());
      const size_t b = std::min<size_t>(11, good.size());
      send(good.substr(0, a));
      pause(40);
      send(good.substr(a, b - a));
      pause(40);
      send(good.substr(b));
    } else if (mode == "duplicate") {
      // Each answer twice: the copy is stale by the time the next request
      // goes out.
      send(good + good);
    } else if (mode == "garbage-then-echo") {
      if (count == 1) {
        send(std::string("\x00\x03\xAA\x55\x01\x02\x03\x04\x05\x06\x07\x08", 12));
      } else {
        send(good);
      }
    } else if (mode == "huge-then-echo") {
      // A length field that announces far more than ever comes.
      if (count == 1) {
        send(std::string("\xFF\xF0\x06\x01\x00\x00\x00\x00\x41\x42", 10));
      } else {
        send(good);
      }
    } else if (mode == "late-answer-first") {
      // An answer to another request (one whose wait gave up) comes first.
      send(answer((instruction + 1) & 0xFF, 1, 0, "late") + good);
    } else if (mode == "status0") {
      send(answer(instruction, 0, 0, payload));
    } else if (mode == "silent") {
      // Reads everything and never answers.
    } else if (mode == "close-then-die") {
      // Its input closed before it ends, as a killed process's pipes are
      // closed before its parent hears of its end.
      send(good);
      std::fclose(stdin);
      pause(400);
      std::_Exit(3);
    } else if (mode == "die") {
      std::_Exit(3);
    } else if (mode == "die-midway") {
      send(good.substr(0, 6));
      std::_Exit(3);
    } else {
      std::_Exit(2);
    }
  }
}

// Chooses the fake-bridge mode before main() when the program was started
// with --fake-bridge=MODE.
int modeFromCommandLine() {
  // A copy of the test program installed under the bridge's name serves as
  // the bridge a start-up test runs.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  if (self.rfind("Linkhop", 0) == 0) serve("log");
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "--fake-bridge=";
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    const std::string arg = all.substr(start, end - start);
    if (arg.rfind(key, 0) == 0) serve(arg.substr(key.size()));
    start = end + 1;
  }
  return 0;
}

[[maybe_unused]] const int chosen = modeFromCommandLine();

}  // namespace
}  // namespace fakebridge
