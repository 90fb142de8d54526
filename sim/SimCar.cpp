/*
 * Plays the diagnostic side of a simulated car: request bytes go in, and reply bytes with a delay
 * in milliseconds come out. The settings fix protocol, PID list, trouble codes and identity texts
 * once, while live readings come from the engine model at each request. A set-up request may
 * change the protocol, and with it the headers by which later requests are addressed. step() has
 * to be called as time passes, since it ages the warning lamp and turns a lasting fuel trim fault
 * into a code. Stored codes, the freeze frame and the lamp time are shared state that service 04
 * clears together.
 */
#include "sim/SimCar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "sim/SimFaults.h"
#include "sim/SimImage.h"

namespace sim {

namespace {

// Each value is cut to its low 8 bits, so callers can pass plain ints such as c >> 8 without
// casting.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b & 0xFF));
  return s;
}

const std::string kNoAnswer = bytes({0x00, 0xFF, 0xFF});

}  // namespace

// Packs a five-character code into 16 bits: two bits for the letter, two for the first digit,
// twelve for the three hex digits. "C1234" gives 1 << 14 | 1 << 12 | 0x234 = 0x5234. On failure
// out keeps its old value.
bool CarModel::parseCode(const std::string& text, uint16_t& out) {
  if (text.size() != 5) return false;
  static const std::string letters = "PCBU";
  size_t sys = letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  if (sys == std::string::npos || text[1] < '0' || text[1] > '3') return false;
  long long rest = 0;
  if (!parseNumber("0x" + text.substr(2), rest)) return false;
  out = static_cast<uint16_t>(sys << 14 | (text[1] - '0') << 12 | rest);
  return true;
}

CarModel::CarModel(const Settings& settings, const EngineModel& engine) : set_(settings), eng_(engine) {
  auto get = [&](const char* key) -> std::string {
    auto it = set_.car.find(key);
    return it == set_.car.end() ? std::string() : it->second;
  };
  long long n = 0;
  if (parseNumber(get("protocol"), n)) protocol_ = static_cast<int>(n);
  if (parseNumber(get("banks"), n)) banks_ = std::clamp(static_cast<int>(n), 1, 2);
  std::string list = get("pids");
  if (list.empty()) {
    // 0x20 is listed although it is itself a bitmap PID: it sets the last bit of the PID 00
    // bitmap, which tells the tester to ask for the next range. A list from the settings has to
    // name 20 itself to get that bit.
    pids_ = {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
             0x11, 0x13, 0x14, 0x15, 0x1C, 0x1F, 0x20, 0x21, 0x2F, 0x33};
    if (banks_ == 2) pids_.insert(pids_.end(), {0x08, 0x09, 0x18, 0x19});
  } else {
    std::istringstream in(list);
    // Entries are hex without a prefix; those that do not parse or fall outside 01 to FF are
    // skipped.
    for (std::string p; in >> p;)
      if (parseNumber("0x" + p, n) && n > 0 && n < 256) pids_.push_back(static_cast<int>(n));
  }
  auto codes = [&](const char* key, std::vector<uint16_t>& into) {
    std::istringstream in(get(key));
    uint16_t c = 0;
    for (std::string w; in >> w;)
      if (parseCode(w, c)) into.push_back(c);
  };
  // Comes after pids_ is filled, because the freeze frame taken below keeps only supported PIDs.
  codes("dtc", stored_);
  codes("pending", pending_);
  // A car that starts with stored codes holds the freeze frame of the first.
  if (!stored_.empty()) captureFreeze(stored_.front());
  if (!get("vin").empty()) vin_ = get("vin");
  if (!get("calid").empty()) calid_ = get("calid");
  if (!get("cvn").empty()) cvn_ = hexToBytes(get("cvn"));
  plainCanVin_ = get("vin_form") == "plain";
}

// Index 0 is the engine and index 1 the gearbox; request() and supported() rely on this order.
// Every header is four bytes long, because request() takes the last four bytes of a message as the
// header.
std::vector<std::string> CarModel::headers() const {
  if (!isCan()) return {bytes({0x48, 0x6B, 0x10, 0x00}), bytes({0x48, 0x6B, 0x18, 0x00})};
  if (protocol_ == 7 || protocol_ == 8) return {bytes({0x18, 0xDA, 0xF1, 0x10}), bytes({0x18, 0xDA, 0xF1, 0x18})};
  return {bytes({0x00, 0x00, 0x07, 0xE8}), bytes({0x00, 0x00, 0x07, 0xE9})};
}

bool CarModel::answers(const std::string& header) const {
  auto h = headers();
  return std::find(h.begin(), h.end(), header) != h.end();
}

bool CarModel::supported(int pid, int header) const {
  if (header == 1) return pid == 0x01 || pid == 0x0D;  // the gearbox knows little
  if (pid == 0x06 && noPid06_ == 0) return false;
  return std::find(pids_.begin(), pids_.end(), pid) != pids_.end();
}

// Fills the four data bytes and returns false if this unit does not support the PID. Bytes a PID
// does not use stay 0.
bool CarModel::pidValue(int pid, uint8_t v[4], int header) const {
  v[0] = v[1] = v[2] = v[3] = 0;
  if (pid % 0x20 == 0) {
    // Supported-PID bitmap of pid+1 .. pid+0x20; bit 0 of D = a higher range.
    bool any = false;
    for (int p = pid + 1; p <= pid + 0x20; ++p) {
      if (!supported(p, header)) continue;
      any = true;
      int bit = p - pid - 1;
      // PID 0x0C in the range of PID 00 has bit 11, so it sets 0x80 >> 3 = 0x10 in v[1].
      v[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    // PID 00 answers even with an empty bitmap; higher ranges need a supported PID in them or
    // their own entry in the list.
    return pid == 0 || any || supported(pid, header);
  }
  if (!supported(pid, header)) return false;
  const double trimS = eng_.stft(), trimL = eng_.ltft();
  // 0 % is 128 and +25 % is 160. The clamp matters at the top: +100 % would give 256 and wrap to
  // 0.
  auto trimByte = [](double pct) { return static_cast<uint8_t>(std::clamp(std::lround(128 + pct * 1.28), 0L, 255L)); };
  const double coolant = eng_.coolant();
  switch (pid) {
    // The count stops at 127 so that it cannot run into the lamp bit, 0x80.
    case 0x01: v[0] = static_cast<uint8_t>((mil() ? 0x80 : 0) | std::min<size_t>(stored_.size(), 127)), v[1] = 0x07, v[2] = 0x65; break;
    case 0x03: {
      // 0 with the engine stopped, 02 in closed loop, otherwise open loop: 01 up to 40 degrees
      // coolant, 04 above.
      uint8_t st = !eng_.running() ? 0 : eng_.closedLoop() ? 0x02 : (coolant <= 40 ? 0x01 : 0x04);
      v[0] = st;
      v[1] = banks_ == 2 ? st : 0;
      break;
    }
    case 0x04: v[0] = static_cast<uint8_t>(std::lround(eng_.load() * 255 / 100)); break;
    // Throttle position is derived from load: 50 % load gives 40 %, sent as 102.
    case 0x11: v[0] = static_cast<uint8_t>(std::lround(std::min(100.0, eng_.load() * 0.8) * 255 / 100)); break;
    // The offset of 40 lets one byte hold -40 to 215 degrees; 90 degrees is sent as 130.
    case 0x05: v[0] = static_cast<uint8_t>(std::clamp(std::lround(coolant + 40), 0L, 255L)); break;
    case 0x0F: v[0] = static_cast<uint8_t>(std::clamp(std::lround(set_.ambientC + 40), 0L, 255L)); break;
    case 0x06: case 0x08: v[0] = trimByte(trimS); break;
    case 0x07: case 0x09: v[0] = trimByte(trimL); break;
    case 0x0B: v[0] = static_cast<uint8_t>(std::min(255.0, eng_.mapMbar() / 10)); break;
    case 0x0C: {
      // Quarter revolutions, high byte first: 850 rpm is 3400, sent as 0D 48.
      long r = std::lround(eng_.rpm() * 4);
      v[0] = static_cast<uint8_t>(r >> 8), v[1] = static_cast<uint8_t>(r);
      break;
    }
    case 0x0D: v[0] = static_cast<uint8_t>(std::min(255.0, eng_.speedKmh())); break;
    case 0x0E: v[0] = static_cast<uint8_t>((10 + 64) * 2); break;
    case 0x13: v[0] = banks_ == 2 ? 0x33 : 0x03; break;
    case 0x14: case 0x15: case 0x18: case 0x19:
      v[0] = static_cast<uint8_t>(eng_.oxygenMv() / 5);
      v[1] = trimByte(trimS);
      break;
    case 0x1C: v[0] = 0x06; break;
    case 0x1F: {
      long s = std::lround(std::min(65535.0, eng_.runSeconds()));
      v[0] = static_cast<uint8_t>(s >> 8), v[1] = static_cast<uint8_t>(s);
      break;
    }
    case 0x21: {
      long d = std::lround(std::min(65535.0, milOnFor_ * eng_.speedKmh() / 3600));
      v[0] = static_cast<uint8_t>(d >> 8), v[1] = static_cast<uint8_t>(d);
      break;
    }
    case 0x2F: v[0] = static_cast<uint8_t>(std::lround(eng_.tank() * 255 / 100)); break;
    case 0x33: v[0] = 101; break;
    default: break;
  }
  return true;
}

// Builds the service 09 reply, or an empty string for an unknown type, which request() turns into
// a refusal. Texts are padded with zeros or cut to their fixed length.
std::string CarModel::vehicleInfo(int type) const {
  auto pad = [](std::string s, size_t n) {
    s.resize(n, '\0');
    return s;
  };
  // Three leading zeros bring the 17 characters to 20 bytes, exactly five K-line messages, the
  // count that type 01 reports.
  const std::string vin = std::string(3, '\0') + pad(vin_, 17);
  const std::string calid = pad(calid_, 16);
  const std::string cvn = pad(cvn_, 4);
  std::string out;
  if (isCan()) {
    switch (type) {
      case 0x00: return bytes({0x49, 0x00, 0xFC, 0x00, 0x00, 0x00});
      case 0x02: return bytes({0x49, 0x02, 0x01}) + (plainCanVin_ ? pad(vin_, 17) : vin);
      case 0x04: return bytes({0x49, 0x04, 0x01}) + calid;
      case 0x06: return bytes({0x49, 0x06, 0x01}) + cvn;
      case 0x01: case 0x03: case 0x05: return bytes({0x49, type, 0x01});
    }
    return {};
  }
  // K-line: messages of four data bytes, one after another.
  auto messages = [&](const std::string& data) {
    // Each message carries its own 49, type and a number from 1, so the 20 VIN bytes become 35
    // bytes in all.
    for (size_t i = 0; i * 4 < data.size(); ++i)
      out += bytes({0x49, type, static_cast<int>(i + 1)}) + pad(data.substr(i * 4, 4), 4);
    return out;
  };
  switch (type) {
    case 0x00: return bytes({0x49, 0x00, 0x01, 0xFC, 0x00, 0x00, 0x00});
    case 0x02: return messages(vin);
    case 0x04: return messages(calid);
    case 0x06: return messages(cvn);
    case 0x01: return bytes({0x49, 0x01, 5});
    case 0x03: return bytes({0x49, 0x03, 4});
    case 0x05: return bytes({0x49, 0x05, 1});
  }
  return {};
}

// Reading past the end of the request yields 0, so short requests need no length checks of their
// own.
CarModel::Answer CarModel::request(const std::string& p) {
  auto u = [&](size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; };
  const bool can = isCan();
  const double answerMs = can ? 30 : 60;
  if (p.empty()) return {kNoAnswer, answerMs};

  if (u(0) == 0x00) {
    // Protocol set-up: 00 F code try.
    int code = u(2);
    bool speaks = eng_.keyOn() && behaviour_ != "silent" && (set_.obdAcceptAny || code == protocol_);
    bool canCode = code >= 4 && code <= 8;
    // Even a failed try takes its time, depending on the protocol code asked for.
    if (!speaks) return {bytes({0x00, 0xFF, 0xFF, 0x00}), canCode ? 300.0 : code == 3 ? 1500.0 : 3000.0};
    // Must come before headers() is called below, since the headers depend on the protocol.
    if (set_.obdAcceptAny) protocol_ = code;
    std::string data = bytes({0x00, u(1), protocol_, static_cast<int>(headers().size()) - 1});
    for (const auto& h : headers()) data += h;
    return {data, canCode ? 150.0 : code == 3 ? 400.0 : 2600.0};
  }

  const int service = u(0);
  // A request under four bytes gets an empty header, which answers() rejects.
  const std::string header = p.size() >= 4 ? p.substr(p.size() - 4) : std::string();
  if (!eng_.keyOn() || !answers(header) || behaviour_ == "silent") return {kNoAnswer, answerMs};
  const int hi = header == headers()[0] ? 0 : 1;
  if (behaviour_ == "negative") return {bytes({0x7F, service, 0x11}), answerMs};
  const int reply = behaviour_ == "wrong-service" ? service + 0x41 : service + 0x40;

  switch (service) {
    case 0x01: {
      int pid = u(1);
      uint8_t v[4];
      if (!pidValue(pid, v, hi)) return {bytes({0x7F, 0x01, 0x12}), answerMs};
      return {bytes({reply, pid, v[0], v[1], v[2], v[3]}), answerMs};
    }
    case 0x02: {
      int pid = u(1);
      std::array<uint8_t, 4> v{};
      // PID 02 returns the code that caused the freeze frame, or zeros if there is none. Other
      // PIDs come from the captured values; only the bitmaps are worked out live.
      if (pid == 0x02) v = {static_cast<uint8_t>(freezeCode_ >> 8), static_cast<uint8_t>(freezeCode_), 0, 0};
      else if (auto it = freeze_.find(pid); it != freeze_.end()) v = it->second;
      else if (pid % 0x20 == 0) pidValue(pid, v.data(), hi);
      else return {bytes({0x7F, 0x02, 0x12}), answerMs};  // not in the freeze frame
      return {bytes({reply, pid, 0x00, v[0], v[1], v[2], v[3]}), answerMs};
    }
    case 0x03:
    case 0x07: {
      const auto& list = service == 0x03 ? stored_ : pending_;
      std::string data = bytes({reply});
      for (uint16_t c : list) data += bytes({c >> 8, c & 0xFF});
      // Codes go out in groups of three, filled up with zeros: four codes are sent as six, and an
      // empty list as one group of zeros.
      size_t codes = list.size();
      while (codes == 0 || codes % 3 != 0) data += bytes({0, 0}), ++codes;
      return {hi == 0 ? data : bytes({reply, 0, 0, 0, 0, 0, 0}), answerMs};
    }
    case 0x04:
      if (set_.obdClearNeedsEngineOff && eng_.running()) return {bytes({0x7F, 0x04, 0x22}), answerMs};
      clearAll();
      return {bytes({reply}), answerMs};
    case 0x09: {
      std::string info = vehicleInfo(u(1));
      if (info.empty()) return {bytes({0x7F, 0x09, 0x12}), answerMs};
      if (reply != 0x49) info[0] = static_cast<char>(reply);
      return {info, answerMs};
    }
  }
  return {bytes({0x7F, service, 0x11}), answerMs};
}

// A code already in the list is ignored, so step() can call this on every tick.
void CarModel::addCode(uint16_t code, bool pending) {
  auto& list = pending ? pending_ : stored_;
  if (std::find(list.begin(), list.end(), code) != list.end()) return;
  list.push_back(code);
  if (!pending) captureFreeze(code);
}

void CarModel::captureFreeze(uint16_t code) {
  // The first stored code keeps the frame until it is cleared; code 0 marks the frame as free.
  if (freezeCode_ != 0) return;
  freezeCode_ = code;
  for (int pid : {0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11}) {
    std::array<uint8_t, 4> v{};
    if (pidValue(pid, v.data())) freeze_[pid] = v;
  }
}

void CarModel::clearCode(uint16_t code) {
  stored_.erase(std::remove(stored_.begin(), stored_.end(), code), stored_.end());
  pending_.erase(std::remove(pending_.begin(), pending_.end(), code), pending_.end());
  // The freeze frame outlives single codes and goes only with the last stored one.
  if (stored_.empty()) freezeCode_ = 0, freeze_.clear();
}

// trimFor_ is left running, so a trim fault that still lasts brings its code back at the next
// step.
void CarModel::clearAll() {
  stored_.clear();
  pending_.clear();
  freezeCode_ = 0;
  freeze_.clear();
  milOnFor_ = 0;
}

void CarModel::step(double dt) {
  if (mil()) milOnFor_ += dt;
  // A fuel trim at its limit for 30 s makes a pending lean or rich code,
  // stored 30 s later.
  double total = eng_.stft() + eng_.ltft();
  // The trims count as a sum, so 10 % short and 15 % long reach the limit together. One step below
  // it, or with the engine stopped, restarts the count.
  if (eng_.running() && std::abs(total) >= 24.9) trimFor_ += dt;
  else trimFor_ = 0;
  // The sign picks the code: a positive trim adds fuel and means lean, 0171; otherwise rich, 0172.
  uint16_t code = total > 0 ? 0x0171 : 0x0172;
  if (trimFor_ >= 30) addCode(code, true);
  if (trimFor_ >= 60) {
    addCode(code, false);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), code), pending_.end());
  }
}

}  // namespace sim
