#pragma once
// Pseudo-terminals for the simulated ECU, and the small pieces of the serial
// line and local sockets it needs (raw byte I/O, waiting on several
// descriptors, a Unix control socket). The simulator sits on the master side;
// the programs open the slave path as if it were a serial port.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The master side of a pseudo-terminal. The slave is set raw (no echo, no
// CR/LF translation) and one slave descriptor stays open for the lifetime of
// the terminal, so the master never sees a hang-up when a client closes and
// reopens the port.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Opens a new terminal; false (with error() set) when none could be had.
  bool open();
  // Closes both sides: a client that has the slave open sees a hang-up.
  void close();
  bool isOpen() const { return master_ >= 0; }

  const std::string& slavePath() const { return slavePath_; }
  int fd() const { return master_; }
  const std::string& error() const { return error_; }

  // What the client wrote, up to `max` bytes, without blocking; empty when
  // nothing waits.
  std::string read(size_t max = 4096);
  // Writes every byte (waiting for room when the terminal's buffer is full,
  // at most `timeoutMs`). False when the terminal is closed or stays full.
  bool write(const std::string& bytes, int timeoutMs = 2000);

 private:
  int master_ = -1;
  int slaveKeep_ = -1;
  std::string slavePath_;
  std::string error_;
};

// A serial device (or a pty slave) opened raw and non-blocking: the client
// side, for tests and tools that talk to the simulator.
class RawDevice {
 public:
  RawDevice() = default;
  ~RawDevice();
  RawDevice(const RawDevice&) = delete;
  RawDevice& operator=(const RawDevice&) = delete;

  bool open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  std::string read(size_t max = 4096);
  bool write(const std::string& bytes);
  // Reads until `count` bytes came or `timeoutMs` passed; returns what came.
  std::string readExactly(size_t count, int timeoutMs);

 private:
  int fd_ = -1;
};

// Waits until one of `fds` (entries below 0 are ignored) has data to read or
// is hung up, or `timeoutMs` passed (-1 waits for ever). Returns one flag per
// entry; all false on time-out or when a signal interrupted the wait.
std::vector<bool> waitReadable(const std::vector<int>& fds, int timeoutMs);

// Standard input as a control channel for a person at a terminal.
bool stdinIsTerminal();
// What waits on standard input now, without blocking (descriptor 0).
std::string readStdin();

// A listening Unix-domain stream socket that serves line-oriented clients
// (the simulator's control channel). Everything is non-blocking.
class LineSocketServer {
 public:
  LineSocketServer() = default;
  ~LineSocketServer();
  LineSocketServer(const LineSocketServer&) = delete;
  LineSocketServer& operator=(const LineSocketServer&) = delete;

  // Listens on `path` (an old socket file there is replaced).
  bool listen(const std::string& path);
  void close();
  // Descriptors to wait on: the listener and each client.
  std::vector<int> fds() const;

  struct Line {
    int client;        // descriptor of the client that sent it
    std::string text;  // without the line end
  };
  // Accepts new clients and reads complete lines from every client.
  std::vector<Line> poll();
  // Sends a line (a line end is added) to a client; a failing client is
  // dropped.
  void reply(int client, const std::string& text);

 private:
  struct Client {
    int fd;
    std::string pending;
  };
  int listen_ = -1;
  std::string path_;
  std::vector<Client> clients_;
};

// A client of a LineSocketServer (tests): connect, send a line, read one back.
class LineSocketClient {
 public:
  ~LineSocketClient();
  bool connect(const std::string& path);
  // Sends the line and waits up to `timeoutMs` for the answer line; empty
  // when none came.
  std::string request(const std::string& line, int timeoutMs = 5000);

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace platform
