#include "platform/Ports.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "platform/TextFile.h"

namespace platform {

namespace {

constexpr int kMaxPortNumber = 255;  // the bridge carries the port in one byte
const char* const kMapFile = "PortMap.ini";

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// "[COMn]" with n from 1 to 255 (blanks around it and any case of "com"
// allowed); 0 when the line is no such header.
int headerNumber(const std::string& raw) {
  const std::string line = trim(raw);
  if (line.size() < 6 || line.front() != '[' || line.back() != ']') return 0;
  std::string com = line.substr(1, 3);
  for (char& c : com) c = static_cast<char>(c & ~0x20);
  if (com != "COM") return 0;
  const std::string digits = line.substr(4, line.size() - 5);
  if (digits.empty() || digits.size() > 3 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return 0;
  }
  int n = std::stoi(digits);
  return n >= 1 && n <= kMaxPortNumber ? n : 0;
}

// A device line must be an absolute path of printable bytes: anything else
// in the file (garbage, a truncated entry) is not taken as a device.
bool plausibleDevice(const std::string& path) {
  if (path.size() < 2 || path.front() != '/') return false;
  return std::none_of(path.begin(), path.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Number -> device of the file's lines; a number listed twice takes its
// last entry, as the other settings files do.
std::map<int, std::string> parseMap(const std::vector<std::string>& lines) {
  std::map<int, std::string> map;
  for (size_t i = 0; i < lines.size(); ++i) {
    int n = headerNumber(lines[i]);
    if (n == 0 || i + 1 >= lines.size() || headerNumber(lines[i + 1]) != 0) continue;
    std::string device = trim(lines[i + 1]);
    ++i;
    if (plausibleDevice(device)) map[n] = device;
  }
  return map;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool isBluetooth(const std::string& device) {
  return startsWith(std::filesystem::path(device).filename().string(), "rfcomm");
}

// A /dev/ttySn node exists for every possible on-board port; only those the
// kernel found a UART for (a bound driver and a known UART type) are ports.
bool realUart(const std::string& sysTtyRoot, const std::string& name) {
  const std::string dir = sysTtyRoot + "/" + name;
  struct stat st {};
  if (::stat((dir + "/device/driver").c_str(), &st) != 0) return false;
  auto type = readFileBytes(dir + "/type", 64);
  if (!type) return false;
  std::string t = trim(*type);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
  return t != "0" && t.find_first_not_of('0') != std::string::npos;  // 0 = unknown
}

bool serialName(const std::string& name, const std::string& sysTtyRoot) {
  for (const char* prefix : {"ttyUSB", "ttyACM", "rfcomm"}) {
    if (startsWith(name, prefix) && name.size() > std::char_traits<char>::length(prefix)) return true;
  }
  return startsWith(name, "ttyS") && name.size() > 4 &&
         name.find_first_not_of("0123456789", 4) == std::string::npos && realUart(sysTtyRoot, name);
}

// Name order with the trailing number compared as a number, so ttyUSB2
// comes before ttyUSB10.
bool nameBefore(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t d = s.find_last_not_of("0123456789") + 1;  // npos + 1 == 0
    std::string digits = s.substr(d);
    // Leading zeros and overlong digit runs compare by length then text.
    size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "" : digits.substr(nz);
    return std::make_pair(s.substr(0, d), digits);
  };
  auto [pa, na] = split(a);
  auto [pb, nb] = split(b);
  if (pa != pb) return pa < pb;
  if (na.size() != nb.size()) return na.size() < nb.size();
  if (na != nb) return na < nb;
  return a < b;
}

std::vector<std::string> presentSerialDevices(const std::string& devRoot, const std::string& sysTtyRoot) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(devRoot.c_str());
  if (dir == nullptr) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (serialName(name, sysTtyRoot)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), nameBefore);
  std::vector<std::string> paths;
  for (const auto& n : names) paths.push_back(devRoot + "/" + n);
  return paths;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string canonicalOrSelf(const std::string& path) {
  std::error_code ec;
  auto c = std::filesystem::canonical(path, ec);
  return ec ? path : c.string();
}

}  // namespace

std::vector<PortEntry> portTable(const std::string& binFolder, const std::string& devRoot,
                                 const std::string& sysTtyRoot) {
  const std::string file = binFolder.empty() ? std::string() : binFolder + "/" + kMapFile;

  // The file as it stands. Only a file that does not exist may be made new:
  // one that exists but cannot be read is never overwritten.
  std::optional<std::string> bytes;
  bool mayWrite = false;
  if (!file.empty()) {
    bytes = readFileBytes(file);
    struct stat st {};
    mayWrite = bytes.has_value() || (::lstat(file.c_str(), &st) != 0 && errno == ENOENT);
  }
  std::map<int, std::string> listed = bytes ? parseMap(splitLines(*bytes)) : std::map<int, std::string>();

  // A device listed under any name (a symbolic link included) keeps that
  // number and gets no second one.
  std::vector<std::string> listedReal;
  for (const auto& [n, device] : listed) listedReal.push_back(canonicalOrSelf(device));

  std::string appended;
  int next = 1;
  for (const auto& device : presentSerialDevices(devRoot, sysTtyRoot)) {
    const std::string real = canonicalOrSelf(device);
    bool known = std::any_of(listed.begin(), listed.end(),
                             [&](const auto& entry) { return entry.second == device; }) ||
                 std::find(listedReal.begin(), listedReal.end(), real) != listedReal.end();
    if (known) continue;
    while (next <= kMaxPortNumber && listed.count(next) != 0) ++next;
    if (next > kMaxPortNumber) break;  // no number left to give
    listed[next] = device;
    listedReal.push_back(real);
    appended += "[COM" + std::to_string(next) + "]\r\n" + device + "\r\n";
  }

  if (!appended.empty() && mayWrite) {
    std::string content = bytes.value_or(std::string());
    if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += "\r\n";
    writeFileBytes(file, content + appended);  // a read-only folder is not an error
  }

  std::vector<PortEntry> table;
  for (const auto& [n, device] : listed) {
    PortEntry e;
    e.number = n;
    e.device = device;
    e.bluetooth = isBluetooth(device);
    e.present = exists(device);
    table.push_back(std::move(e));
  }
  return table;
}

std::string portDevice(const std::string& binFolder, int number, const std::string& devRoot,
                       const std::string& sysTtyRoot) {
  for (const auto& e : portTable(binFolder, devRoot, sysTtyRoot)) {
    if (e.number == number) return e.device;
  }
  return {};
}

std::string portLabel(const PortEntry& entry) {
  return "COM" + std::to_string(entry.number) + " (" + entry.device + ")";
}

}  // namespace platform
