/*
 * Answers request frames as a gas ECU would, out of a RAM image that an engine model, a car model
 * and a learning step keep changing. execute() first moves the clock, then handle() chooses a
 * read, write, table, diagnosis or update command by mode and command byte. Saving copies RAM to
 * flash; a power cycle copies it back, except for what persistentCopy() carries over. The update
 * commands lead to a silence, after which restartAfterUpdate() takes the identity from the written
 * bytes. The last part turns memory into configuration lines and back.
 */
#include "sim/SimEcu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/FirmwareImage.h"
#include "core/ModGlobFunct.h"

namespace sim {

namespace {

// Write commands and the block each one writes.
struct WriteCommand {
  uint8_t cmd;
  int block;
};
// A block without an entry here, such as 1, 4, 10, 18 or 21, cannot be written by a frame.
constexpr WriteCommand kWrites[] = {{0x10, 2},  {0x11, 3},  {0x2C, 5},  {0x3D, 6},  {0x39, 7},  {0x3A, 8},
                                    {0x3B, 9},  {0x42, 11}, {0x45, 12}, {0x5E, 13}, {0x63, 14}, {0x6F, 15},
                                    {0x77, 16}, {0x52, 17}, {0x93, 19}, {0x9C, 20}};

int blockForWrite(uint8_t cmd) {
  for (const auto& w : kWrites)
    if (w.cmd == cmd) return w.block;
  return -1;
}

uint8_t xorOf(const std::string& s) {
  uint8_t x = 0;
  for (char c : s) x ^= static_cast<uint8_t>(c);
  return x;
}



// 0x15 gives 15. A nibble above 9 is not refused but carries on: 0x1A gives 20, so callers clamp
// what they get.
int fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 15); }
// Keeps the last two decimal digits, so a byte is never overrun: 15 gives 0x15.
uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// Moves the BCD build date (day, month, year low at data bytes 2, 3, 5) by
// one day.
void shiftDate(std::string& id, int days) {
  // `days` is meant to be +1 or -1, since the carry crosses one month end at most. 1 March 2015
  // less a day gives day 0, which becomes 28 February; 31 December plus a day becomes 1 January of
  // the next year.
  int d = fromBcd(static_cast<uint8_t>(id[2])), m = fromBcd(static_cast<uint8_t>(id[3]));
  int y = 2000 + fromBcd(static_cast<uint8_t>(id[5]));
  auto monthDays = [](int mm, int yy) {
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (yy % 4 == 0 && yy % 100 != 0) || yy % 400 == 0;
    return mm == 2 && leap ? 29 : len[std::clamp(mm, 1, 12) - 1];
  };
  // Bytes that form no valid date are first pulled into range, so the step starts from a real day.
  m = std::clamp(m, 1, 12);
  d = std::clamp(d, 1, monthDays(m, y));
  d += days;
  if (d < 1) {
    if (--m < 1) m = 12, --y;
    d = monthDays(m, y);
  } else if (d > monthDays(m, y)) {
    d = 1;
    if (++m > 12) m = 1, ++y;
  }
  // Day 20 would put a blank into the text the programs split at blanks.
  if (d == 20) d += days;
  // BCD 20 is the byte 0x20, the blank, so the step is repeated in the same direction: 19 goes on
  // to 21, and 21 goes back to 19.
  id[2] = static_cast<char>(toBcd(d));
  id[3] = static_cast<char>(toBcd(m));
  id[5] = static_cast<char>(toBcd(y % 100));
}

// Moves the BCD minor version by one, with carry into the major.
void shiftVersion(std::string& id, int by) {
  int major = fromBcd(static_cast<uint8_t>(id[0])), minor = fromBcd(static_cast<uint8_t>(id[1]));
  // Major and minor are joined to one decimal number so that the carry comes by itself: 05 71 is
  // 571, one less is 570; 05 99 plus one is 600, stored as 06 00. The clamp keeps each half within
  // two BCD digits.
  int v = std::clamp(major * 100 + minor + by, 1, 9999);
  if (v % 100 == 20) v += by;  // 0x20 would read as a blank
  // The same blank would arise in the major byte, so 1999 plus one passes over 2000 to 2100.
  if (v / 100 == 20) v += 100 * by;
  id[0] = static_cast<char>(toBcd(v / 100));
  id[1] = static_cast<char>(toBcd(v % 100));
}

std::string defaultIdentity(int hw) {
  static const char* gens[] = {"MKA", "MKB", "MKC"};
  std::string id("\x05\x71\x03\x03\x20\x15\x20", 7);
  id += std::string("CORVID Q4 ") + gens[std::clamp(hw, 0, 2)] + " ";
  // Padded with blanks to the 38 bytes that the constructor and the image readers take as the
  // length of an identity.
  id.resize(38, ' ');
  return id;
}

// Block values the ECU owns: writes never change them.
bool ecuOwned(int b, int v) {
  // Value 0 beside it stays writable; value 1 keeps what the ECU has there when a whole block 2
  // arrives.
  if (b == 2) return v == 1;
  // The OBD link's readings: stepObdLink() writes value 0 and places within 26 to 52, which a
  // block write must not overwrite.
  if (b == 12) return v == 0 || (v >= 26 && v <= 52);
  // The values of block 15 the ECU keeps as its own, whatever a write holds.
  if (b == 15) return (v >= 60 && v <= 65) || v == 68 || v == 69;
  return false;
}

}  // namespace

std::string answerFrame(uint8_t cmd, uint8_t status, const std::string& data) {
  std::string f;
  f.push_back('\x42');
  f.push_back('\x01');
  // The length byte counts itself, command, status, data and XOR, so it is the data size plus 4,
  // and more than 251 data bytes would wrap it. Without data, command 0x21 with status 5 becomes
  // 42 01 04 21 05 63, where 63 is the XOR of the five bytes before it.
  f.push_back(static_cast<char>(data.size() + 4));
  f.push_back(static_cast<char>(cmd));
  f.push_back(static_cast<char>(status));
  f += data;
  f.push_back(static_cast<char>(xorOf(f)));
  return f;
}

SimulatedEcu::SimulatedEcu(const Settings& settings, const ModBlck::BlockDefinitions& defs,
                           const VersionThresholds& thresholds)
    : settings_(settings),
      defs_(defs),
      thresholds_(thresholds),
      image_(),
      engine_(image_, settings_),
      car_(settings_, engine_),
      learning_(image_, engine_) {
  image_.build(defs_.Blocchi);
  image_.applyDefaults();
  // A copy of the starting configuration, to which restartAfterUpdate() returns. It has to be
  // taken after build and defaults, or an update would restore an unprepared memory.
  seed_ = image_.ram;
  engine_.noteSeededDeadTime();

  // Identity: the ident setting, else the first [FIRMWARE] entry of the
  // hardware generation, else a built-in one of the same shape.
  std::string id = hexToBytes(settings_.ident);
  // A setting of any other length counts as not given.
  if (id.size() != 38) {
    id.clear();
    for (size_t i = 0; i < defs_.TabellaFirmware.size(); ++i) {
      // The generation list may be shorter than the firmware list; an entry without one gets -1.
      int hw = i < defs_.TabellaFirmwareHw.size() ? defs_.TabellaFirmwareHw[i] : -1;
      const std::string& f = defs_.TabellaFirmware[i];
      // A stored frame needs 5 head bytes, the 38 identity bytes and the XOR, 44 in all. The first
      // fitting entry wins.
      if (hw == settings_.hw && f.size() >= 6 + 38) {
        id = f.substr(5, 38);
        break;
      }
    }
  }
  if (id.size() != 38) id = defaultIdentity(settings_.hw);
  ident_ = id;
  if (settings_.boot) mode_ = Mode::Boot;
  engine_.publish();
}

// The override of a boot fault switch comes first, then the first 6-byte frame listed for this
// hardware generation. Failing both, a frame without data is built whose status byte is the
// generation, held within 0 to 2.
std::string SimulatedEcu::bootIdentity() const {
  if (!bootIdentOverride_.empty()) return bootIdentOverride_;
  for (size_t i = 0; i < defs_.TabellaIdentitaBoot.size(); ++i) {
    int hw = i < defs_.TabellaIdentitaBootHw.size() ? defs_.TabellaIdentitaBootHw[i] : -1;
    if (hw == settings_.hw && defs_.TabellaIdentitaBoot[i].size() == 6) return defs_.TabellaIdentitaBoot[i];
  }
  return answerFrame(0x21, static_cast<uint8_t>(std::clamp(settings_.hw, 0, 2)));
}

void SimulatedEcu::event(const std::string& text) {
  if (onEvent) onEvent(text);
}

int SimulatedEcu::firmwareVersion() const {
  // The two BCD bytes are joined without decoding: 05 71 gives 0x0571. Order is kept, so the
  // result can be compared with thresholds written in the same form.
  return static_cast<uint8_t>(ident_[0]) * 256 + static_cast<uint8_t>(ident_[1]);
}

bool SimulatedEcu::addFault(const std::string& switchText, std::string* error) {
  FaultSwitch f;
  if (!FaultSwitches::parse(switchText, f, error)) return false;
  // Answer switches are just stored. The others change the state at once through
  // applyStateSwitch(), which decides itself whether to keep them too.
  if (FaultSwitches::isAnswerSwitch(f.name)) {
    faults_.add(f);
    return true;
  }
  applyStateSwitch(f);
  return true;
}

void SimulatedEcu::applyStateSwitch(const FaultSwitch& f) {
  event("fault " + f.switchText);
  // The three boot switches differ only in what bootIdentity() will answer: the given bytes, a
  // frame with status 5, which the built-in answer does not use, or the normal one. They return
  // before the list below, so they are not kept there.
  if (f.name == "boot" || f.name == "boot-id" || f.name == "boot-unknown") {
    mode_ = Mode::Boot;
    if (f.name == "boot-id") bootIdentOverride_ = hexToBytes(f.arg);
    else if (f.name == "boot-unknown") bootIdentOverride_ = std::string("\x42\x01\x04\x21\x05\x63", 6);
    else bootIdentOverride_.clear();
    return;
  }
  if (f.name == "fw") {
    if (f.arg == "older") shiftVersion(ident_, -1);
    else if (f.arg == "newer") shiftVersion(ident_, +1);
    else if (f.arg == "older-build") shiftDate(ident_, -1);
    else if (f.arg == "newer-build") shiftDate(ident_, +1);
    else if (f.arg == "old-gen") {
      int below = (settings_.hw == 0 ? thresholds_.secondGenMka : thresholds_.secondGenMkb) - 1;
      // The number as four BCD-looking hex digits, one below the threshold.
      if ((below & 0xFF) > 0x99) below = (below & 0xFF00) | 0x99;
      // Together the two steps turn hex digits above 9 into 9. A threshold of 0x0500 less one is
      // 0x04FF and becomes 0x0499; 0x0510 less one is 0x050F and becomes 0x0509.
      if ((below & 0x0F) > 9) below = (below & 0xFFF0) | 9;
      ident_[0] = static_cast<char>(below >> 8);
      ident_[1] = static_cast<char>(below & 0xFF);
    }
    return;
  }
  if (f.name == "key") {
    engine_.setKey(f.arg != "off");
    return;
  }
  if (f.name == "stall") {
    engine_.stopEngine();
    return;
  }
  if (f.name == "car") car_.setBehaviour(f.arg);
  if (f.name == "car.no-pid06") {
    long long k = 0;
    if (parseNumber(f.arg, k)) car_.setNoPid06(static_cast<int>(k));
  }
  if (f.name == "car.protocol") {
    long long k = 0;
    if (parseNumber(f.arg, k)) car_.setProtocol(static_cast<int>(k));
  }
  if (f.name == "refuse-changeover") engine_.setRefuseChangeover(true);
  if (f.name == "injector-stuck") engine_.setInjectorStuck(true);
  faults_.add(f);  // kept: read by the commands that honour it
  // A new hold takes effect now and not first at the next frame.
  applyHolds();
}

void SimulatedEcu::applyHolds() {
  for (const auto& f : faults_.findAll("hold")) {
    // B:V=X
    int b = 0, v = 0;
    long long x = 0;
    // Text without both marks, or with '=' before ':', is passed over, as are parts that are no
    // numbers. In "2:1=3" the colon is at 1 and '=' at 3, so the block is 2, the value 1 and the
    // content 3.
    size_t colon = f.arg.find(':'), eq = f.arg.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) continue;
    long long bb = 0, vv = 0;
    if (!parseNumber(f.arg.substr(0, colon), bb) || !parseNumber(f.arg.substr(colon + 1, eq - colon - 1), vv) ||
        !parseNumber(f.arg.substr(eq + 1), x))
      continue;
    b = static_cast<int>(bb), v = static_cast<int>(vv);
    image_.setValue(b, v, static_cast<double>(x));
  }
}

void SimulatedEcu::advanceTo(int64_t nowUs) {
  nowUs_ = nowUs;
  // The end of the silence after an update is noticed here, not by a timer: the restart runs with
  // the first call that reaches that time, before engine and car move on.
  if (restartPending_ && nowUs >= silentUntilUs_) restartAfterUpdate();
  // The engine and the 100 ms jobs (car, OBD link, learning) move together,
  // so a long step of the clock still lets each job see the engine move.
  if (lastObdUs_ < 0) lastObdUs_ = nowUs;
  // The mark moves in whole 100 ms ticks and not to nowUs, so the remainder is not lost: a step of
  // 250 ms runs two ticks, and the left-over 50 ms count towards the next one.
  while (nowUs - lastObdUs_ >= 100000) {
    lastObdUs_ += 100000;
    engine_.advanceTo(lastObdUs_);
    timedEvents(lastObdUs_);
    car_.step(0.1 * settings_.timeScale);
    // The profile comes before the link step, so the protocol and header it writes already count
    // in the same tick.
    stepProfiloApprendimento(lastObdUs_);
    bool link = stepObdLink();
    if (mode_ == Mode::Run) learning_.step(0.1, link);
  }
  // Covers the rest below 100 ms. Holds come last, so that nothing the engine or the link has just
  // written outlives them.
  engine_.advanceTo(nowUs);
  timedEvents(nowUs);
  applyHolds();
}

// A request equal in all its bytes wins over one that shares only the command byte, so blocks with
// the same command can differ in their payload. In the second pass the lowest block number wins;
// -1 means none.
int SimulatedEcu::blockForRead(const std::string& frame, uint8_t cmd) const {
  for (int b = 0; b < image_.blockCount(); ++b)
    if (!image_.layout(b).request.empty() && image_.layout(b).request == frame) return b;
  for (int b = 0; b < image_.blockCount(); ++b) {
    const std::string& r = image_.layout(b).request;
    if (r.size() >= 4 && static_cast<uint8_t>(r[3]) == cmd) return b;
  }
  return -1;
}

void LeggiChiaviFunzioni(const std::vector<std::string>& righe, VersionThresholds& t) {
  // A key's value is the line after it, so a key on the last line is ignored. The bound is written
  // with i + 1 because size() - 1 would wrap on an empty list. A repeated key takes its last
  // value.
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    std::string k = righe[i];
    while (!k.empty() && (k.back() == '\r' || k.back() == ' ')) k.pop_back();
    std::string v = righe[i + 1];
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
    if (k == "[TESTER]") t.tester = v;
    if (k == "[CANC_ERR_SEL]") t.cancErrSel = v;
  }
}

namespace {

// The product word of an identity: the third blank-separated word of the
// identity's bytes (the year's 0x20 opens it).
std::string parolaProdotto(const std::string& id) {
  // An identity starting 05 71 03 03 20 15 20 splits into the bytes before the first blank, then
  // the single byte 15, then the first word of the text, which is the one wanted.
  std::istringstream in(id);
  std::string w;
  for (int i = 0; i < 3 && in >> w; ++i) {
  }
  return w;
}

// At least the version of the feature's frame: same product, then major,
// minor, year, month, day.
bool versioneAlmeno(const std::string& id, const std::string& frameHex) {
  // No key in the file means that the feature counts as present, while a key too short to hold a
  // version makes the answer false.
  if (frameHex.empty()) return true;
  const std::string f = hexToBytes(frameHex);
  if (f.size() < 12 || id.size() < 6) return false;
  // Cuts off the 5 head bytes and the XOR, which leaves the bytes in the same layout as ident_.
  const std::string t = f.substr(5, f.size() - 6);
  if (parolaProdotto(t) != parolaProdotto(id)) return false;
  auto chiave = [](const std::string& s) {
    auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    // Arrays compare from the front, so a later field counts only when all before it are equal.
    // With the same version, month and year, day 03 is older than day 04 and the feature is
    // refused. BCD bytes keep their order without decoding.
    return std::array<int, 5>{b(0), b(1), b(4) * 256 + b(5), b(3), b(2)};
  };
  return chiave(id) >= chiave(t);
}

}  // namespace

bool SimulatedEcu::featureAllowed(uint8_t cmd, int block) const {
  // Version checks apply only in strict mode or with the "features" switch; otherwise each feature
  // is allowed.
  if (settings_.features != "strict" && !faults_.has("features")) return true;
  const int v = firmwareVersion();
  const int hw = settings_.hw;
  // The thresholds for blocks 16 and 17 concern generation 0 alone; later hardware passes whatever
  // its version.
  const bool newMka = hw != 0 || v >= thresholds_.newMka;
  const bool datiIn = hw != 0 || v >= thresholds_.datiIn;
  const bool second = v >= (hw == 0 ? thresholds_.secondGenMka : thresholds_.secondGenMkb);
  if (block == 16) return newMka;
  if (block == 17) return datiIn;
  if ((cmd >= 0x64 && cmd <= 0x68) || (cmd >= 0x84 && cmd <= 0x89)) return second;
  // Blocks 18 to 21 follow the feature keys; without them in the file the
  // features count as present.
  if (block == 18 || block == 19) return versioneAlmeno(ident_, thresholds_.tester);
  if (block == 20 || block == 21) return versioneAlmeno(ident_, thresholds_.cancErrSel);
  return true;
}

SimulatedEcu::Reply SimulatedEcu::execute(const std::string& frame, int64_t nowUs) {
  advanceTo(nowUs);
  // Shorter than three head bytes, command and XOR: there is no command byte to answer to, so the
  // reply carries no frame.
  if (frame.size() < 5) return Reply{true, {}, 0};
  const uint8_t cmd = static_cast<uint8_t>(frame[3]);
  const std::string payload = frame.substr(4, frame.size() - 5);
  Reply r = handle(cmd, frame, payload, nowUs);
  // A held value that the command has just overwritten is put back before the next frame can read
  // it.
  applyHolds();
  // A handler that returns delay 0 asks for the configured normal delay, not for an immediate
  // answer.
  if (r.delayMs == 0) r.delayMs = settings_.answerDelayMs;
  return r;
}

SimulatedEcu::Reply SimulatedEcu::handle(uint8_t cmd, const std::string& frame, const std::string& payload,
                                         int64_t nowUs) {
  auto notDone = [&]() { return Reply{false, answerFrame(cmd, kStatusNotDone), 0}; };
  auto ack = [&](double delay = 0) { return Reply{false, answerFrame(cmd, kStatusOk), delay}; };

  // The identity is answered in each mode, but outside RUN it is the boot loader's, which is how a
  // program can tell the two apart.
  if (cmd == 0x21) {
    if (mode_ != Mode::Run) return Reply{false, bootIdentity(), 0};
    return Reply{false, answerFrame(cmd, kStatusOk, ident_), 0};
  }
  // Sent on before the mode check below, because an update goes on in modes where other commands
  // are refused.
  if (cmd == 0x06 || cmd == 0x07 || cmd == 0x08 || cmd == 0x0A) return firmwareCommand(cmd, payload, nowUs);

  const int readBlockIndex = blockForRead(frame, cmd);
  if (mode_ != Mode::Run) {
    // A boot loader still answers the production-data read: the update
    // reads block 5 before it starts.
    if (readBlockIndex == 5 && payload.empty()) return readBlock(5, cmd);
    return notDone();
  }

  // Whole-frame matches of a block read come first, then the fixed write
  // commands, then block reads by command byte.
  if (readBlockIndex >= 0 && image_.layout(readBlockIndex).request == frame) return readBlock(readBlockIndex, cmd);
  int wb = blockForWrite(cmd);
  if (wb >= 0) return writeBlock(wb, cmd, payload);
  // Block 0 is excluded: it answers to its complete request frame but not to the command byte
  // alone.
  if (readBlockIndex >= 0 && readBlockIndex != 0) {
    // A request of 5 bytes has no payload, so a payload here means another command than the read.
    if (!payload.empty() && image_.layout(readBlockIndex).request.size() == 5) return notDone();
    return readBlock(readBlockIndex, cmd);
  }

  Memory& m = image_.ram;
  // Gives 0 beyond the end of the payload, so a handler may look before it has checked the size.
  auto u8 = [&](size_t i) { return i < payload.size() ? static_cast<uint8_t>(payload[i]) : 0; };
  auto bytes = [](const auto& arr, size_t from, size_t n) {
    return std::string(reinterpret_cast<const char*>(arr.data()) + from, n);
  };
  // Piece reads and writes of the map and the axes: offset (lo, hi), count.
  auto pieceRead = [&](auto& arr) -> Reply {
    if (payload.size() != 3) return notDone();
    // The offset comes low byte first: 6E 00 6E means 110 bytes from offset 110, the second map
    // piece of a configuration file.
    size_t off = u8(0) + 256u * u8(1), n = u8(2);
    // An answer carries at most 251 data bytes: its length byte would wrap.
    if (off + n > arr.size() || n > 251) return notDone();
    return Reply{false, answerFrame(cmd, kStatusOk, bytes(arr, off, n)), 0};
  };
  auto pieceWrite = [&](auto& arr) -> Reply {
    if (payload.size() < 3) return notDone();
    size_t off = u8(0) + 256u * u8(1), n = u8(2);
    // Size and range are both checked before the copy, so a refused piece changes nothing.
    if (payload.size() != 3 + n || off + n > arr.size()) return notDone();
    std::copy(payload.begin() + 3, payload.end(), arr.begin() + static_cast<long>(off));
    return ack();
  };
  // One zero byte precedes the cells; seedMemory() drops it again when it reads such a frame from
  // a file.
  auto tableRead = [&](const std::array<uint8_t, kObdCells>& t) {
    return Reply{false, answerFrame(cmd, kStatusOk, std::string(1, '\0') + bytes(t, 0, kObdCells)), 0};
  };

  switch (cmd) {
    case 0x14:  // clear the ECU errors
      if (!payload.empty()) return notDone();
      engine_.clearFaults();
      return ack();
    case 0x15:  // save to flash
      if (!payload.empty()) return notDone();
      saveToFlash();
      // The copy is already made; only the answer waits, as long as a real save would keep the
      // program waiting.
      return ack(longDelay(1500));
    case 0x12: return pieceRead(m.map);
    case 0x13: return pieceWrite(m.map);
    case 0x4B: return pieceRead(m.rpmVector);
    case 0x4C: return pieceWrite(m.rpmVector);
    case 0x4E: return pieceRead(m.tinjVector);
    case 0x4F: return pieceWrite(m.tinjVector);
    case 0x31:
      if (!payload.empty()) return notDone();
      return Reply{false, answerFrame(cmd, kStatusOk, bytes(m.cb, 0, kConfigBytes)), 0};
    case 0x32:
      if (payload.size() != kConfigBytes) return notDone();
      std::copy(payload.begin(), payload.end(), m.cb.begin());
      return ack();
    case 0x1B: return tableRead(m.obd[TBenz]);
    case 0x1C: return tableRead(m.obd[TGas]);
    case 0x1F: return tableRead(m.obd[TIsto]);
    case 0x20: return tableRead(m.obd[TRisult]);
    case 0x1D: m.obd[TBenz].fill(0); return ack();
    case 0x1E: m.obd[TGas].fill(0); return ack();
    case 0x3F: m.obd[TIsto].fill(0); return ack();
    case 0x40:
      // Unlike the read of the same table, the write carries the cells alone, without a leading
      // byte.
      if (payload.size() != kObdCells) return notDone();
      std::copy(payload.begin(), payload.end(), m.obd[TRisult].begin());
      return ack();
    case 0x64: case 0x65: case 0x66: case 0x67: {
      // The first byte chooses one half of the table: 0 for cells 0 to 119, 1 for those from 120
      // on. Other numbers are refused, as they would point past the table.
      if (!featureAllowed(cmd, -1) || payload.size() != 1 || u8(0) > 1) return notDone();
      static const int which[] = {TGasExt, TBenzExt, TIstoExt, TRisultExt};
      const auto& t = m.ext[which[cmd - 0x64]];
      // The half's number goes back in front of its 120 bytes, so the reader can match answer and
      // request.
      return Reply{false, answerFrame(cmd, kStatusOk, std::string(1, static_cast<char>(u8(0))) + bytes(t, u8(0) * 120u, 120)), 0};
    }
    case 0x68: case 0x89: {
      // 121 bytes are the half's number and its 120 cells.
      if (!featureAllowed(cmd, -1) || payload.size() != 121 || u8(0) > 1) return notDone();
      auto& t = m.ext[cmd == 0x68 ? TRisultExt : TBenzExt];
      std::copy(payload.begin() + 1, payload.end(), t.begin() + u8(0) * 120);
      return ack();
    }
    case 0x84:
      if (!featureAllowed(cmd, -1) || payload.size() != kLockMaskBytes) return notDone();
      std::copy(payload.begin(), payload.end(), m.lockMask.begin());
      return ack();
    case 0x85:
      if (!featureAllowed(cmd, -1) || !payload.empty()) return notDone();
      return Reply{false, answerFrame(cmd, kStatusOk, bytes(m.lockMask, 0, kLockMaskBytes)), 0};
    case 0x86: case 0x87: case 0x88: {
      if (!featureAllowed(cmd, -1) || !payload.empty()) return notDone();
      static const int which[] = {TGasExt, TBenzExt, TIstoExt};
      m.ext[which[cmd - 0x86]].fill(0);
      return ack();
    }
    case 0x5C: return diagnosis(cmd, payload, nowUs);
    case 0x0B: {
      CarModel::Answer a = car_.request(payload);
      // The car's delay is capped at 3000 ms before longDelay() is applied.
      return Reply{false, answerFrame(cmd, kStatusOk, a.data), longDelay(std::min(3000.0, a.delayMs))};
    }
    default: break;
  }
  return notDone();
}

// The learning profile: the OBD link set up as the initialisation leaves it
// (the car's protocol and first header, OBD data and OBD adaptation on),
// then, after gas_after_s seconds of petrol, the request for gas.
void SimulatedEcu::stepProfiloApprendimento(int64_t nowUs) {
  if (!settings_.obdLearning || mode_ != Mode::Run) return;
  // A negative start time marks the first call, so the link is set up once and later changes by a
  // program stay.
  if (inizioApprendimentoUs_ < 0) {
    inizioApprendimentoUs_ = nowUs;
    const std::vector<std::string> h = car_.headers();
    // The same values that stepObdLink() compares with the car: protocol in 12:1, header in 12:14
    // to 17, and bit 0x04 of 2:2 as its switch.
    image_.setValue(12, 1, car_.protocol());
    if (!h.empty())
      for (int i = 0; i < 4; ++i) image_.setValue(12, 14 + i, static_cast<uint8_t>(h[0][static_cast<size_t>(i)]));
    image_.setBit(2, 2, 0x04, true);
    image_.setBit(2, 2, 0x08, true);
  }
  // Time is counted at the simulation's speed: with timeScale 10 and 60 s of petrol the request
  // comes after 6 s of clock time. The flag lets it happen once, so a later change of 2:0 is not
  // undone.
  if (settings_.gasAfterS >= 0 && !gasRichiesto_ &&
      (nowUs - inizioApprendimentoUs_) / 1e6 * settings_.timeScale >= settings_.gasAfterS) {
    gasRichiesto_ = true;
    image_.setValue(2, 0, 3);
  }
}

void SimulatedEcu::timedEvents(int64_t nowUs) {
  // Should both edges be waiting, key-off is dealt with first.
  if (engine_.takeKeyOffEdge()) onKeyEdge(false);
  if (engine_.takeKeyOnEdge()) onKeyEdge(true);
  // -1 means that no switch-off is waiting. writeBlock() sets the time one second ahead when a
  // program asks for it.
  if (milClearAtUs_ >= 0 && nowUs >= milClearAtUs_) {
    // The MIL switch-off request: the car's codes go, then the bit.
    milClearAtUs_ = -1;
    car_.clearAll();
    image_.setBit(2, 2, 0x40, false);
  }
}

void SimulatedEcu::onKeyEdge(bool on) {
  if (!on && settings_.saveAtKeyOff) saveToFlash();
  // Selective erase of the car's codes listed in block 20 at a key edge.
  int64_t flags = image_.value(20, 0);
  // The two edges have separate flags in 20:0: 0x10 arms the erase at key-on, 0x02 the one at
  // key-off. The codes are in values 2 to 26, and 0 marks a free place.
  if ((on && (flags & 0x10)) || (!on && (flags & 0x02))) {
    for (int v = 2; v <= 26; ++v)
      if (int64_t code = image_.value(20, v)) car_.clearCode(static_cast<uint16_t>(code));
  }
}

bool SimulatedEcu::stepObdLink() {
  if (mode_ != Mode::Run) return false;
  std::string header;
  for (int v = 14; v <= 17; ++v) header.push_back(static_cast<char>(image_.value(12, v)));
  const int proto = static_cast<int>(image_.value(12, 1));
  // The link needs the key on, OBD data switched on in 2:2, the car's own protocol, and a header
  // that the car answers to. Protocol 11 is accepted with any car.
  const bool link = engine_.keyOn() && image_.bit(2, 2, 0x04) && (proto == car_.protocol() || proto == 11) &&
                    car_.answers(header);
  if (!link) {
    // Only the number of answering ECUs goes to 0; the other readings keep their last values.
    image_.setValue(12, 0, 0);
  } else {
    uint8_t v[4];
    image_.setValue(12, 0, static_cast<double>(car_.headers().size()));
    car_.pidValue(0x03, v);
    image_.setValue(12, 26, v[0]);
    image_.setValue(12, 27, v[1]);
    const int trimValues[4] = {30, 34, 38, 42};
    // PIDs 0x06 to 0x09. An unsupported trim becomes 128, which means 0 % in the coding of these
    // PIDs; a 0 would read as -100 %.
    for (int i = 0; i < 4; ++i) image_.setValue(12, trimValues[i], car_.pidValue(0x06 + i, v) ? v[0] : 128);
    // Finds the correction cell for the present load point. With step 64, a value of 300 in 1:48
    // gives 300 / 64 - 1 = row 3; 2000 rpm gives 2000 / 512 - 1 = column 2; the cell is 3 x 8 + 2
    // = 26. The clamps catch the -1 of the lowest range and anything above the table.
    const int s = image_.bit(3, 33, 0x40) ? 128 : 64;
    int row = std::clamp(static_cast<int>(image_.value(1, 48)) / s - 1, 0, 14);
    int col = std::clamp(static_cast<int>(engine_.rpm()) / 512 - 1, 0, 7);
    image_.setRaw(12, 32, image_.ram.obd[TRisult][static_cast<size_t>(row * 8 + col)]);
    for (int bank = 0; bank < 2; ++bank) {
      // The second bank is looked for at PID 0x18 first and at 0x15 only if that fails. Its
      // results go to values 50 and 52, those of the first bank to 46 and 48.
      bool ok = car_.pidValue(bank == 0 ? 0x14 : 0x18, v) || (bank == 1 && car_.pidValue(0x15, v));
      image_.setValue(12, 46 + 4 * bank, ok ? v[0] : 0);
      image_.setValue(12, 48 + 4 * bank, ok ? v[1] : 0);
    }
    // The scan tool's monitored PIDs, every other tick.
    if (++obdTicks_ % 2 == 0) {
      int answered = 0;
      for (int slot = 0; slot < 16; ++slot) {
        int pid = static_cast<int>(image_.value(19, slot));
        // A freed slot or one the car cannot answer holds no stale bytes.
        const bool ok = pid > 0 && car_.pidValue(pid, v);
        if (ok) ++answered;
        // Each slot has four bytes from value 4 x slot + 3 on, so slot 2 fills values 11 to 14.
        for (int i = 0; i < 4; ++i) image_.setValue(18, 4 * slot + 3 + i, ok ? v[i] : 0);
      }
      image_.setValue(18, 0, answered);
    }
  }
  // From here on the work is done without a link too, so block 21 follows the car's stored codes
  // in each RUN tick.
  const auto& codes = car_.stored();
  // 0x04: a stored code is on the gas ECU's erase list and an erase at a
  // key edge is armed, so the gas ECU will clear it.
  bool daCancellare = false;
  if (image_.value(20, 0) & (0x10 | 0x02))
    for (uint16_t code : codes)
      for (int v = 2; v <= 26; ++v)
        if (image_.value(20, v) == code) daCancellare = true;
  image_.setValue(21, 0,
                  0x08 | (codes.empty() ? 0 : 0x01) | (engine_.keyOn() ? 0x02 : 0) | (daCancellare ? 0x04 : 0));
  // Block 21 has 14 places for codes, in values 2 to 15; further codes are neither counted nor
  // listed. Free places are set to 0, so a cleared code does not linger.
  image_.setValue(21, 1, static_cast<double>(std::min<size_t>(codes.size(), 14)));
  for (int i = 0; i < 14; ++i) image_.setValue(21, 2 + i, i < static_cast<int>(codes.size()) ? codes[static_cast<size_t>(i)] : 0);
  return link;
}

SimulatedEcu::Reply SimulatedEcu::readBlock(int b, uint8_t cmd) {
  if (!featureAllowed(cmd, b)) return Reply{false, answerFrame(cmd, kStatusNotDone), 0};
  return Reply{false, answerFrame(cmd, kStatusOk, image_.data(b)), 0};
}

SimulatedEcu::Reply SimulatedEcu::writeBlock(int b, uint8_t cmd, const std::string& payload) {
  if (!image_.hasBlock(b) || !featureAllowed(cmd, b)) return Reply{false, answerFrame(cmd, kStatusNotDone), 0};
  // Read before unpackWrite() replaces it, because its two lowest bits must survive: 0x0C written
  // over 0x01 leaves 0x0D.
  const int64_t old5 = image_.value(2, 5);
  if (!image_.unpackWrite(b, payload, [&](int v) { return ecuOwned(b, v); }))
    return Reply{false, answerFrame(cmd, kStatusNotDone), 0};

  if (b == 2) {
    // The acquisition-running bits belong to the ECU.
    image_.setValue(2, 5, static_cast<double>((image_.value(2, 5) & ~0x03) | (old5 & 0x03)));
    // 65535 is no count but a request to start again: the counter and its companion value both go
    // to 0. Values 4 and 11 work the same way.
    if (image_.value(2, 3) == 65535) image_.setValue(2, 3, 0), image_.setValue(2, 10, 0);
    if (image_.value(2, 4) == 65535) image_.setValue(2, 4, 0), image_.setValue(2, 11, 0);
    int64_t interval = image_.value(2, 9);
    // Bit 15 of the interval is a reset flag and must not stay in the stored number: 0x81F4 leaves
    // an interval of 0x01F4 = 500 and clears values 7 and 10.
    if (interval & 0x8000) {
      image_.setValue(2, 9, static_cast<double>(interval & 0x7FFF));
      image_.setValue(2, 7, 0);
      image_.setValue(2, 10, 0);
    }
    // A time already running is kept, so a program that writes block 2 repeatedly cannot push the
    // erase further away.
    if (image_.bit(2, 2, 0x40) && milClearAtUs_ < 0) milClearAtUs_ = nowUs_ + 1000000;
    engine_.onBlock2Written();
  } else if (b == 3) {
    engine_.onBlock3Written();
  }
  engine_.publish();
  return Reply{false, answerFrame(cmd, kStatusOk), 0};
}

SimulatedEcu::Reply SimulatedEcu::diagnosis(uint8_t cmd, const std::string& payload, int64_t) {
  auto notDone = [&]() { return Reply{false, answerFrame(cmd, kStatusNotDone), 0}; };
  if (payload.size() != 1) return notDone();
  // 4 acquires the injection sequence and leaves its result in block 15; 1 to 3 are tests that
  // answer with eight data bytes.
  const int sub = static_cast<uint8_t>(payload[0]);
  if (sub == 4) {
    // Injection-sequence acquisition.
    int status = 0;
    if (const FaultSwitch* f = faults_.find("seq-fail")) {
      long long n = 1;
      parseNumber(f->arg, n);
      status = static_cast<int>(n);
    } else if (!engine_.keyOn() || engine_.rpm() < 200) {
      // Status 1 stands for key off or fewer than 200 rpm, status 2 for an engine that is turning
      // but not in fuel state 0.
      status = 1;
    } else if (engine_.fuelState() != 0) {
      status = 2;
    }
    image_.setValue(15, 77, status);
    if (status == 0) {
      // Held within 1 to 8, as the result has eight places.
      int n = std::clamp(static_cast<int>(image_.value(3, 1)), 1, 8);
      std::vector<int> order = settings_.firingOrder;
      if (order.empty()) {
        // Cylinders count from 0, so 0, 2, 3, 1 is the usual order 1-3-4-2. A configured order
        // goes before these, and other cylinder counts simply run in sequence.
        if (n == 4) order = {0, 2, 3, 1};
        else if (n == 6) order = {0, 4, 2, 5, 1, 3};
        else if (n == 8) order = {0, 4, 3, 7, 5, 2, 6, 1};
        else for (int i = 0; i < n; ++i) order.push_back(i);
      }
      for (int i = 0; i < 8; ++i) image_.setValue(15, 78 + i, i < static_cast<int>(order.size()) ? order[i] : 0);
    }
    // The answer is OK even when the acquisition failed; the outcome has to be read from 15:77.
    return Reply{false, answerFrame(cmd, kStatusOk, std::string(1, '\0')), longDelay(2500)};
  }
  if (sub < 1 || sub > 3) return notDone();
  // The tests need a running engine in fuel state 0; otherwise the answer has status 0xFD and no
  // data.
  if (!engine_.keyOn() || !engine_.running() || engine_.fuelState() != 0)
    return Reply{false, answerFrame(cmd, 0xFD), longDelay(400)};
  std::string data(8, '\0');
  if (sub == 1) {
    if (const FaultSwitch* f = faults_.find("selftest-status")) {
      long long s = 0xFB;
      parseNumber(f->arg, s);
      selftestRequests_ = 0;
      return Reply{false, answerFrame(cmd, static_cast<uint8_t>(s)), longDelay(400)};
    }
    int busy = settings_.selftestBusy;
    if (const FaultSwitch* f = faults_.find("selftest-busy")) {
      long long n = busy;
      parseNumber(f->arg, n);
      busy = static_cast<int>(n);
    }
    // With a busy count of 3, the first three requests answer 1 in the first byte, the fourth
    // answers 0, and the counter is ready for the next test.
    if (selftestRequests_ < busy) {
      ++selftestRequests_;
      data[0] = 1;
    } else {
      selftestRequests_ = 0;
    }
  } else {
    const FaultSwitch* f = faults_.find(sub == 2 ? "cyltest" : "pressuretest");
    if (f) {
      std::stringstream in(f->arg);
      std::string item;
      // The list is taken in cylinder order: "0,1,0" marks the second one. Cylinders left out stay
      // 0, and entries past the eighth are ignored.
      for (size_t i = 0; i < 8 && std::getline(in, item, ','); ++i) {
        long long x = 0;
        parseNumber(item, x);
        data[i] = static_cast<char>(x);
      }
    }
    // The ECU tests only the cylinders block 15 enables for the test: a
    // procedure that failed to set them sees no failure there.
    if (sub == 2)
      for (int i = 0; i < 8; ++i)
        if (image_.value(15, 15 + i) != 1) data[static_cast<size_t>(i)] = 0;
    if (sub == 3) engine_.holdPressure(settings_.testPressureMbar, 15);
  }
  return Reply{false, answerFrame(cmd, kStatusOk, data), longDelay(400)};
}

SimulatedEcu::Reply SimulatedEcu::firmwareCommand(uint8_t cmd, const std::string& payload, int64_t nowUs) {
  auto notDone = [&]() { return Reply{false, answerFrame(cmd, kStatusNotDone), 0}; };
  auto ack = [&](double delay) { return Reply{false, answerFrame(cmd, kStatusOk), delay}; };
  switch (cmd) {
    case 0x06:
      // Also erased or half written: after an update cut off there, the
      // boot loader must take a new one.
      if (!payload.empty()) return notDone();
      mode_ = Mode::Prog;
      // The engine model stands still until restartAfterUpdate() or powerCycle() releases it.
      engine_.setFrozen(true);
      event("state PROG");
      return ack(longDelay(200));
    case 0x07:
      // An erase needs command 0x06 first, unless the ECU is already in its boot loader.
      if (!payload.empty() || (mode_ != Mode::Prog && mode_ != Mode::Boot)) return notDone();
      firmware_.clear();
      mode_ = Mode::Erased;
      event("state ERASED");
      return ack(longDelay(3000));
    case 0x08: {
      // Four head bytes and 128 data bytes, and only after an erase. The address is in payload
      // bytes 1 to 3, high byte first: 01 02 03 is 0x010203.
      if (payload.size() != 4 + 128 || (mode_ != Mode::Erased && mode_ != Mode::Writing)) return notDone();
      uint32_t addr = static_cast<uint8_t>(payload[1]) << 16 | static_cast<uint8_t>(payload[2]) << 8 |
                      static_cast<uint8_t>(payload[3]);
      if (!settings_.flashZones.empty()) {
        bool inside = false;
        std::stringstream in(settings_.flashZones);
        // The zones are a comma-separated list of hex ranges with both ends included, and all 128
        // bytes must fit into a single one. With 1000-1FFF a block at 0x1F80 ends at 0x1FFF and
        // passes, one at 0x1FC0 does not. Unreadable entries are skipped.
        for (std::string zone; std::getline(in, zone, ',');) {
          size_t dash = zone.find('-');
          long long a = 0, b = 0;
          if (dash == std::string::npos || !parseNumber("0x" + zone.substr(0, dash), a) ||
              !parseNumber("0x" + zone.substr(dash + 1), b))
            continue;
          inside |= addr >= a && addr + 127 <= b;
        }
        if (!inside) return notDone();
      }
      for (size_t i = 0; i < 128; ++i) firmware_[addr + static_cast<uint32_t>(i)] = static_cast<uint8_t>(payload[4 + i]);
      mode_ = Mode::Writing;
      return ack(10);
    }
    case 0x0A:
      // The end command needs WRITING, so at least one data block must have been accepted since
      // the erase.
      if (!payload.empty() || mode_ != Mode::Writing) return notDone();
      restartPending_ = true;
      // Milliseconds become microseconds here. A restartMs of 0 or more replaces the usual
      // silence; advanceTo() performs the restart when it is over.
      silentUntilUs_ = nowUs + static_cast<int64_t>(
                                   (settings_.restartMs >= 0 ? settings_.restartMs : longDelay(200) + longDelay(1000)) * 1000);
      event("state RESTART");
      return ack(longDelay(200));
  }
  return notDone();
}

// `idAddress` changes only if the file names a valid 24-bit address, so the caller presets it with
// its default. Where records overlap, the later one wins.
std::map<uint32_t, uint8_t> SimulatedEcu::readImage(const std::vector<std::string>& lines, long& idAddress) {
  std::map<uint32_t, uint8_t> image;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "[AdrFrmwarEcu]" && i + 1 < lines.size()) {
      long long a = 0;
      std::string v = lines[i + 1];
      // If the text is all blanks, find_last_not_of gives npos, npos + 1 is 0, and the whole text
      // goes.
      v.erase(v.find_last_not_of(' ') + 1);
      if (parseNumber("0x" + v, a) && a >= 0 && a < 0x1000000) idAddress = static_cast<long>(a);
      continue;
    }
    int32_t addr = 0;
    std::string data;
    if (lines[i].rfind("S2", 0) != 0 || !ModMain::LeggiRecordS2(lines[i], addr, data)) continue;
    for (size_t k = 0; k < data.size(); ++k) image[static_cast<uint32_t>(addr) + static_cast<uint32_t>(k)] = static_cast<uint8_t>(data[k]);
  }
  return image;
}

bool SimulatedEcu::identityFromImage(const std::vector<std::string>& lines) {
  long at = settings_.idAddress;
  auto image = readImage(lines, at);
  std::string id;
  for (uint32_t i = 0; i < 38; ++i) {
    auto it = image.find(static_cast<uint32_t>(at) + i);
    // One byte missing from the 38 and the method gives up with nothing changed, since address and
    // identity are stored only after the loop.
    if (it == image.end()) return false;
    id.push_back(static_cast<char>(it->second));
  }
  // Remembered because restartAfterUpdate() looks for the new identity at this address.
  settings_.idAddress = at;
  ident_ = id;
  return true;
}

void SimulatedEcu::expectImage(const std::vector<std::string>& lines) {
  long at = settings_.idAddress;
  expected_ = readImage(lines, at);
}

int SimulatedEcu::imageDifferences(bool report) {
  // -1 tells "nothing to compare with" from 0, "all equal".
  if (expected_.empty()) return -1;
  int differences = 0;
  for (const auto& [addr, want] : expected_) {
    auto it = firmware_.find(addr);
    // An address that was never written counts as 0xFF, the erased state, so a missing byte
    // differs only if the image wants something else there.
    uint8_t got = it == firmware_.end() ? 0xFF : it->second;
    if (got == want) continue;
    // At most 20 events are sent, but the counting goes on.
    if (++differences <= 20 && report) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "image differs at %06X: %02X written, %02X expected", addr, got, want);
      event(buf);
    }
  }
  // Bytes written outside the image differ too: another image's data.
  for (const auto& [addr, got] : firmware_)
    if (got != 0xFF && !expected_.count(addr)) ++differences;
  return differences;
}

void SimulatedEcu::setProductionSerial(long serial) {
  // Written to all three copies; otherwise a power cycle, or the return to the seed after an
  // update, would bring the old serial back.
  image_.setRaw(image_.ram, 5, 0, serial);
  image_.setRaw(image_.flash, 5, 0, serial);
  image_.setRaw(seed_, 5, 0, serial);
}

void SimulatedEcu::restartAfterUpdate() {
  restartPending_ = false;
  if (!expected_.empty()) event("image check: " + std::to_string(imageDifferences(true)) + " differences");
  std::string id;
  bool blank = true;
  for (uint32_t i = 0; i < 38; ++i) {
    auto it = firmware_.find(static_cast<uint32_t>(settings_.idAddress) + i);
    uint8_t b = it == firmware_.end() ? 0xFF : it->second;
    // Stays true only if all 38 identity bytes are 0xFF, written so or not written at all.
    blank &= b == 0xFF;
    id.push_back(static_cast<char>(b));
  }
  engine_.setFrozen(false);
  // Without an identity there is no firmware to start, so the ECU stays in the boot loader and its
  // configuration is left alone.
  if (blank) {
    mode_ = Mode::Boot;
    event("state BOOT");
    return;
  }
  ident_ = id;
  mode_ = Mode::Run;
  bootIdentOverride_.clear();
  // Settings go back to the seed, while persistentCopy() saves errors, production data and
  // counters from the old RAM. Flash then gets the same content, so a later power cycle does not
  // revive the settings from before the update.
  if (!settings_.keepConfigAfterFlash) {
    Memory kept = image_.ram;
    image_.ram = seed_;
    persistentCopy(kept, image_.ram);
    image_.flash = image_.ram;
  }
  event("state RUN");
}

void SimulatedEcu::persistentCopy(const Memory& from, Memory& to) const {
  // Kept like EEPROM: errors, production data, installer archive, and the
  // running-hour and service counters of block 2.
  for (int b : {4, 5, 17})
    if (static_cast<size_t>(b) < from.blocks.size() && static_cast<size_t>(b) < to.blocks.size()) to.blocks[b] = from.blocks[b];
  // Copied as raw numbers, so no multiplier or rounding can alter a counter on its way.
  for (int v : {3, 4, 7, 9, 10, 11}) image_.setRaw(to, 2, v, image_.raw(from, 2, v));
}

void SimulatedEcu::saveToFlash() {
  image_.flash = image_.ram;
  event("flash saved");
}

void SimulatedEcu::resetFor(int64_t nowUs, double ms) {
  // Nothing is answered before the end of the silence, so the RAM may be
  // reloaded at once: no one can tell the two apart.
  powerCycle();
  // A longer silence already running is not cut short, and a negative time counts as 0.
  silentUntilUs_ = std::max(silentUntilUs_, nowUs + static_cast<int64_t>(std::max(0.0, ms) * 1000));
  event("reset, silent " + std::to_string(static_cast<long>(ms)) + " ms");
}

void SimulatedEcu::powerCycle() {
  // The old RAM must be put aside before flash overwrites it, as persistentCopy() takes from it
  // what survives a loss of power.
  Memory kept = image_.ram;
  image_.ram = image_.flash;
  persistentCopy(kept, image_.ram);
  // PROG has changed no firmware yet, so the ECU comes back running. ERASED, WRITING and BOOT
  // stay, because there is no complete firmware to start.
  if (mode_ == Mode::Prog) mode_ = Mode::Run;
  engine_.setFrozen(false);
  engine_.publish();
  event("power cycle");
}

}  // namespace sim

// ---- Configuration files: seed and state ----

namespace sim {

namespace {

// Sections of a configuration file that hold a block's answer frame.
struct BlockSection {
  const char* name;
  int block;
};
// Section numbers are not block numbers: [BLK_6] holds block 15, while the real block 6 is
// [RIT_COM]. [BLK_5] is missing here because it holds the configuration bytes, which are no block.
constexpr BlockSection kBlockSections[] = {
    {"[COLL]", 5},          {"[BLK_2]", 2},         {"[BLK_3]", 3},          {"[BLK_6]", 15},
    {"[RIT_COM]", 6},       {"[COM_RID]", 7},       {"[COM_GAS]", 8},        {"[COM_PRESS]", 9},
    {"[COM_SMAG]", 13},     {"[COM_MULTIAIR]", 16}, {"[EMULA_LAMBDA]", 11},  {"[OBD_DATA]", 12},
    {"[OBD_DATA_DAT2]", 14}, {"[ERROR_ECU]", 4},    {"[FREEZE_FRAME]", 10},  {"[BLK_DINST]", 17},
    {"[OBD_DATA_VAR]", 18}, {"[OBD_DATA_DAT3]", 19}, {"[OBD_ERR]", 20},      {"[OBD_INFO_ERR]", 21}};

struct Piece {
  const char* name;
  uint8_t cmd;
  size_t offset, count;
};
// The pieces join without gaps: four of 110 bytes and a last one of 112 make the 552 cells of the
// map.
constexpr Piece kMapPieces[] = {{"[MAP_0]", 0x12, 0, 110},   {"[MAP_1]", 0x12, 110, 110}, {"[MAP_2]", 0x12, 220, 110},
                                {"[MAP_3]", 0x12, 330, 110}, {"[MAP_4]", 0x12, 440, 112}};
constexpr Piece kRpmPieces[] = {{"[VET_RPM_0]", 0x4B, 0, 64}, {"[VET_RPM_1]", 0x4B, 64, 64}};
constexpr Piece kTinjPieces[] = {{"[VET_TINJ_0]", 0x4E, 0, 90}, {"[VET_TINJ_1]", 0x4E, 90, 90}};

struct TableSection {
  const char* name;
  uint8_t cmd;
  int table;
};
constexpr TableSection kObdSections[] = {
    {"[TBenz]", 0x1B, TBenz}, {"[TGas]", 0x1C, TGas}, {"[TIsto]", 0x1F, TIsto}, {"[TRisult]", 0x20, TRisult}};
// The command is 0 and unused, because these sections hold bare hex without an answer frame.
constexpr TableSection kExtSections[] = {
    {"[TGasExt]", 0, TGasExt}, {"[TBenzExt]", 0, TBenzExt}, {"[TIstoExt]", 0, TIstoExt}, {"[TRisultExt]", 0, TRisultExt}};

// The last occurrence of each section's data line.
std::map<std::string, std::string> sectionsOf(const std::vector<std::string>& lines) {
  // A name is recognised only if ']' is the last character, so the lines must come without line
  // ends or trailing blanks.
  std::map<std::string, std::string> out;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].size() > 2 && lines[i].front() == '[' && lines[i].back() == ']') out[lines[i]] = lines[i + 1];
  return out;
}

// The data of an answer frame (without its 5-byte head and XOR).
std::string frameData(const std::string& hex) {
  std::string f = hexToBytes(hex);
  // Anything shorter than head and XOR yields no data, so the section then changes nothing in
  // memory.
  return f.size() >= 6 ? f.substr(5, f.size() - 6) : std::string();
}

template <class Arr>
void fill(Arr& arr, size_t offset, const std::string& bytes, size_t count) {
  // Stops at whichever ends first, the count, the bytes or the array; a short section leaves the
  // remaining cells as they were.
  for (size_t i = 0; i < count && i < bytes.size() && offset + i < arr.size(); ++i)
    arr[offset + i] = static_cast<uint8_t>(bytes[i]);
}

template <class Arr>
std::string slice(const Arr& arr, size_t offset, size_t count) {
  // Does not check its range: offset and count must lie within the array, as they do for the piece
  // tables above.
  return std::string(reinterpret_cast<const char*>(arr.data()) + offset, count);
}

}  // namespace

// Lays the sections over the memory it is given: what the file leaves out keeps its content, so
// the caller decides what lies underneath.
static void seedMemory(const std::map<std::string, std::string>& s, Memory& m) {
  auto has = [&](const char* name) { return s.count(name) != 0; };
  for (const auto& bs : kBlockSections) {
    if (!has(bs.name) || static_cast<size_t>(bs.block) >= m.blocks.size()) continue;
    std::string d = frameData(s.at(bs.name));
    std::string& blk = m.blocks[bs.block];
    // The block keeps its length: shorter data changes only its start, and surplus bytes are
    // dropped.
    for (size_t i = 0; i < d.size() && i < blk.size(); ++i) blk[i] = d[i];
  }
  if (has("[BLK_5]")) fill(m.cb, 0, frameData(s.at("[BLK_5]")), kConfigBytes);
  for (const auto& p : kMapPieces)
    if (has(p.name)) fill(m.map, p.offset, frameData(s.at(p.name)), p.count);
  for (const auto& p : kRpmPieces)
    if (has(p.name)) fill(m.rpmVector, p.offset, frameData(s.at(p.name)), p.count);
  for (const auto& p : kTinjPieces)
    if (has(p.name)) fill(m.tinjVector, p.offset, frameData(s.at(p.name)), p.count);
  for (const auto& t : kObdSections) {
    if (!has(t.name)) continue;
    std::string d = frameData(s.at(t.name));
    if (!d.empty()) fill(m.obd[t.table], 0, d.substr(1), kObdCells);  // one leading unused byte
  }
  for (const auto& t : kExtSections)
    if (has(t.name)) fill(m.ext[t.table], 0, hexToBytes(s.at(t.name)), kExtCells);
  if (has("[BitBloccaMappa]")) fill(m.lockMask, 0, hexToBytes(s.at("[BitBloccaMappa]")), kLockMaskBytes);
}

void SimulatedEcu::seedFromConfigLines(const std::vector<std::string>& lines) {
  // RAM, flash and the seed all get the configuration, so a power cycle and an update both return
  // to it. Holds are applied after the two copies, so a forced value does not become part of what
  // is restored.
  seedMemory(sectionsOf(lines), image_.ram);
  image_.flash = image_.ram;
  seed_ = image_.ram;
  applyHolds();
  engine_.noteSeededDeadTime();
  engine_.publish();
}

// The sections in the order of the programs' online save.
constexpr const char* kOnlineOrder[] = {
    "[FW]",           "[COLL]",         "[BLK_1]",          "[BLK_2]",         "[BLK_3]",        "[BLK_5]",
    "[BLK_6]",        "[MAP_0]",        "[MAP_1]",          "[MAP_2]",         "[MAP_3]",        "[MAP_4]",
    "[RIT_COM]",      "[COM_GAS]",      "[COM_RID]",        "[COM_PRESS]",     "[COM_SMAG]",     "[EMULA_LAMBDA]",
    "[TBenz]",        "[TGas]",         "[TRisult]",        "[TIsto]",         "[TBenzExt]",     "[TGasExt]",
    "[TRisultExt]",   "[TIstoExt]",     "[BitBloccaMappa]", "[OBD_DATA]",      "[OBD_DATA_DAT2]", "[ERROR_ECU]",
    "[FREEZE_FRAME]", "[VET_RPM_0]",    "[VET_RPM_1]",      "[VET_TINJ_0]",    "[VET_TINJ_1]",   "[BLK_DINST]",
    "[COM_MULTIAIR]", "[OBD_DATA_VAR]", "[OBD_DATA_DAT3]",  "[OBD_ERR]",       "[OBD_INFO_ERR]"};

std::vector<std::string> SimulatedEcu::configLines(const Memory& m, const std::string& title) const {
  std::vector<std::string> out = {"[INFO]", title, "[NOTE]", ""};
  auto frame = [&](uint8_t cmd, const std::string& data) { return ModGlobFunct::StringaInHex(answerFrame(cmd, 0, data)); };
  auto blockFrame = [&](int b) {
    if (static_cast<size_t>(b) >= m.blocks.size()) return std::string();
    // The command byte in the frame is that of the block's own read request, or 0 if it has none.
    const std::string& r = image_.layout(b).request;
    return frame(r.size() >= 4 ? static_cast<uint8_t>(r[3]) : 0, m.blocks[b]);
  };
  auto line = [&](const std::string& name) -> std::string {
    if (name == "[FW]") return frame(0x21, ident_);
    if (name == "[BLK_1]") return blockFrame(1);
    if (name == "[BLK_5]") return frame(0x31, slice(m.cb, 0, kConfigBytes));
    if (name == "[BitBloccaMappa]") return ModGlobFunct::StringaInHex(slice(m.lockMask, 0, kLockMaskBytes));
    for (const auto& bs : kBlockSections)
      if (name == bs.name) return blockFrame(bs.block);
    for (const auto& p : kMapPieces)
      if (name == p.name) return frame(p.cmd, slice(m.map, p.offset, p.count));
    for (const auto& p : kRpmPieces)
      if (name == p.name) return frame(p.cmd, slice(m.rpmVector, p.offset, p.count));
    for (const auto& p : kTinjPieces)
      if (name == p.name) return frame(p.cmd, slice(m.tinjVector, p.offset, p.count));
    // Puts the leading byte in front that seedMemory() removes on reading.
    for (const auto& t : kObdSections)
      if (name == t.name) return frame(t.cmd, std::string(1, '\0') + slice(m.obd[t.table], 0, kObdCells));
    for (const auto& t : kExtSections)
      if (name == t.name) return ModGlobFunct::StringaInHex(slice(m.ext[t.table], 0, kExtCells));
    return std::string();
  };
  // Each section is a name line followed by one data line, even if that is empty, so sectionsOf()
  // can pair them up again.
  for (const char* name : kOnlineOrder) {
    out.push_back(name);
    out.push_back(line(name));
  }
  return out;
}

std::vector<std::string> SimulatedEcu::stateLines() const {
  // The state saved is the one a power cycle would leave: flash, with the persistent parts taken
  // from RAM. RAM changes that were not saved to flash are not in it.
  Memory m = image_.flash;
  persistentCopy(image_.ram, m);
  std::vector<std::string> out = configLines(m, "ecusim state");
  out.push_back("[SIM_STATE]");
  // The modes are sorted as powerCycle() does it: PROG counts as running, and an erased or
  // half-written ECU comes back in its boot loader.
  out.push_back(mode_ == Mode::Run || mode_ == Mode::Prog ? "RUN" : "BOOT");
  out.push_back("[SIM_IDENT]");
  out.push_back(ModGlobFunct::StringaInHex(ident_));
  return out;
}

std::vector<std::string> SimulatedEcu::ramLines() const { return configLines(image_.ram, "ecusim working memory"); }

bool SimulatedEcu::loadStateLines(const std::vector<std::string>& lines) {
  auto s = sectionsOf(lines);
  // A plain configuration file lacks this section and is refused before anything has changed.
  if (!s.count("[SIM_STATE]")) return false;
  seedMemory(s, image_.ram);
  // The seed is not replaced, so an update still returns to the configuration from before this
  // call.
  image_.flash = image_.ram;
  std::string id = hexToBytes(s["[SIM_IDENT]"]);
  // An identity given in the settings goes before the saved one, and one of the wrong length is
  // ignored.
  if (id.size() == 38 && settings_.ident.empty()) ident_ = id;
  if (s["[SIM_STATE]"] == "BOOT") mode_ = Mode::Boot;
  // Held values are put back over the loaded ones, in RAM only, since flash has been copied
  // already.
  applyHolds();
  engine_.noteSeededDeadTime();
  engine_.publish();
  return true;
}

}  // namespace sim
