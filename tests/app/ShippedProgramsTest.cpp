// End to end, each shipped program as a user starts it: the staged program
// itself, offscreen, in a private copy of the runtime tree, with the real
// bridge and the simulated ECU behind a link named as COM1. The test looks
// on as the user would, through the remote hands preloaded into the program
// (hands/RemoteHands.cpp): the windows, the pages shown, the texts of the
// dashboard, and clicks at buttons; the simulated ECU's traffic log says
// what went over the wire.
//
// The three main programs each find the simulated ECU of their product,
// identify it and read it whole (the search strip gives way to the
// dashboard), poll it (a value changed in the ECU shows on the dashboard),
// open two of their pages from their buttons and close with exit status 0,
// their bridge with them. The launcher lights the tile of the product it
// finds, and a click on it hands over to the main program, which connects
// on that port.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/FileCodificati.h"
#include "ecu/ModBlckProcedure.h"
#include "integration/BridgeRig.h"
#include "platform/Process.h"
#include "platform/Pty.h"
#include "platform/Wait.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

fs::path Stage() { return rig::Stage(); }

std::string Read(const fs::path& p) { return rig::LeggiFile(p); }

// Polls `ok` every 100 ms for up to `seconds`.
template <class F>
bool Eventually(F ok, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (ok()) return true;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// A page a button of the program opens: the widget clicked, the form shown.
struct Page {
  const char* button;
  const char* form;
};

struct Program {
  const char* name;    // the staged program
  const char* title;   // its main window's title
  const char* defs;    // its block-definition file: the simulated ECU is of its product
  const char* bridge;  // its bridge
  const char* language;
  const char* seed;  // the simulated ECU's configuration
  Page pages[2];
};

const Program kMain[] = {
    {"CorvidOBD_KVR", "CorvidOBD KVR 5.71.04 - 03/03/2015", "SetObd.ini", "LinkhopQ", "dqn.con", "06 LPG_ZR100-MAPPA.xqn",
     {{"FRM_KVRMenu/BUT_Round(1)", "FRM_KVRMain"}, {"FRM_KVRMenuTop2/BUT_Menu(3)", "FrmError"}}},
    {"CorvidVRX_KVR", "CorvidVRX KVR 5.71.04 - 03/03/2015", "SetVrx.ini", "LinkhopV", "dvr.con", "06 LPG_ZR100-MAPPA.xvx",
     {{"FRM_KVRMenu/BUT_Round(0)", "FRM_KVRCommutazione"}, {"FRM_KVRMenuTopEx/BUT_Menu(7)", "FRM_KVRMap"}}},
    {"KVRMKA", "KVR MKA 5.71.04 - 03/03/2015", "SetObd.ini", "Linkhop", "diz.con", "06 LPG_ZR100-MAPPA.xqn",
     {{"FRM_KVRMenu/BUT_Round(0)", "FRM_KVRCommutazione"}, {"FRM_KVRMenuTop/BUT_Menu(1)", "FRM_KVRSensori"}}},
};

// The private runtime tree: the staged programs linked in (a program finds
// its bridge and its data beside itself, so a copy under a name of its own
// keeps every file it writes in the test's folder), the data copied.
class Installation {
 public:
  Installation() {
    std::string t = (fs::temp_directory_path() / "shipped-XXXXXX").string();
    root = ::mkdtemp(t.data());
    bin = root / "inst" / "bin";
    fs::create_directories(bin);
    for (const auto& e : fs::directory_iterator(Stage() / "bin")) {
      const std::string n = e.path().filename().string();
      if (!e.is_regular_file() || e.is_symlink() || n == "PortMap.ini" || n == "PortCom.ini") continue;
      std::error_code ec;
      // Programs are never written to: a hard link spares copying them.
      if (access(e.path().c_str(), X_OK) == 0) fs::create_hard_link(e.path(), bin / n, ec);
      if (access(e.path().c_str(), X_OK) != 0 || ec) fs::copy_file(e.path(), bin / n);
    }
    fs::copy(Stage() / "lng", root / "inst" / "lng", fs::copy_options::recursive);
    // The makers' list lives there; without the folder the files page lists no file.
    fs::copy(Stage() / "Data", root / "inst" / "Data", fs::copy_options::recursive);
    fs::create_directories(root / "home" / "Documents");
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root, bin;
};

// The remote hands of one program.
class Hands {
 public:
  explicit Hands(std::string path) : path_(std::move(path)) {}
  bool Connect(double seconds) {
    return Eventually([&] { return fs::exists(path_) && c_.connect(path_); }, seconds);
  }
  // The answer without its "OK "; "ERR ..." as it came.
  std::string Ask(const std::string& line) {
    const std::string r = c_.request(line, 20000);
    return r.rfind("OK", 0) == 0 ? r.substr(std::min<size_t>(3, r.size())) : (r.empty() ? "ERR no answer" : r);
  }
  bool Shown(const std::string& widget) { return Ask("state " + widget).rfind("visible=1", 0) == 0; }
  std::string Text(const std::string& widget) {
    const std::string s = Ask("state " + widget);
    const size_t t = s.find(" text=");
    return t == std::string::npos ? s : s.substr(t + 6);
  }
  std::string path_;

 private:
  platform::LineSocketClient c_;
};

std::string Screenshots() {
  fs::create_directories("screenshots");
  return fs::absolute("screenshots").string();
}

// How many lines of the traffic log are `line` (its command-name lines).
size_t Count(const std::string& log, const std::string& line) {
  std::istringstream in(log);
  size_t n = 0;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    n += l == line;
  }
  return n;
}

// The reads of a connection, by the names the traffic log gives them.
const char* const kFullRead[] = {
    "CMD_READ_FIRMWARE", "CMD_READ_MEM1",          "CMD_READ_MEM2",          "CMD_READ_MEM3",
    "CMD_READ_DCOL",     "CMD_READ_RIT_COMM",      "CMD_READ_COMP_RID_TEMP", "CMD_READ_COMP_GAS_TEMP",
    "CMD_READ_COMP_PRES_GAS", "CMD_READ_CMP_SMAG", "CMD_READ_TBL_COR",       "CMD_READ_MEM5",
    "CMD_READ_EMUS",     "CMD_READ_OBD_DATA",      "CMD_READ_OBD_DAT2",      "CMD_READ_MEM6",
    "CMD_READ_DINST",    "CMD_READ_COMP_MULTIAIR", "CMD_READ_RPML",          "CMD_READ_TINJL",
    "CMD_READ_CAMP_RIS", "CMD_READ_CAMP_GAS",      "CMD_READ_CAMP_BEN",      "CMD_READ_CAMP_IST"};

// The processes running an executable of `folder`, by pid, with it.
std::vector<std::pair<pid_t, fs::path>> ProcessesOf(const fs::path& folder) {
  std::vector<std::pair<pid_t, fs::path>> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec2;
    const fs::path exe = fs::read_symlink(e.path() / "exe", ec2);
    if (!ec2 && exe.parent_path() == folder) found.emplace_back(std::stoi(pid), exe);
  }
  return found;
}

bool Runs(const fs::path& exe) {
  for (const auto& [pid, path] : ProcessesOf(exe.parent_path()))
    if (path == exe) return true;
  return false;
}

class ShippedPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(Hook())) << Hook();
    // The program started by the launcher is this test's to wait for once
    // the launcher has ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override {
    // Whatever of the private tree still runs after a failure: each by its
    // pid, the path being this test's own.
    for (const auto& [pid, exe] : ProcessesOf(inst.bin)) {
      platform::endProcess(pid, 3000);
      (void)waitpid(pid, nullptr, WNOHANG);
    }
  }
  // Whether a process of the private tree has `device` open.
  bool Holds(const fs::path& device) {
    for (const auto& [pid, exe] : ProcessesOf(inst.bin)) {
      std::error_code ec;
      for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (std::error_code ec2; fs::read_symlink(fd.path(), ec2) == device) return true;
    }
    return false;
  }
  static fs::path Hook() { return fs::canonical("/proc/self/exe").parent_path() / "libkvr_test_hands.so"; }

  // The simulated ECU of the program's product, behind a link as a real
  // cable's by-id path, with its traffic log and control channel.
  void StartEcu(const Program& p) {
    sock = (inst.root / "sim.sock").string();
    log = inst.root / "sim.log";
    ASSERT_TRUE(sim.avvia({"--defs", (inst.bin / p.defs).string(), "--seed",
                           (inst.root / "inst" / "lng" / p.seed).string(), "--control", sock, "--log", log.string(),
                           "--set", "seed_random=1"}));
    ASSERT_TRUE(control.connect(sock));
    rig::ScriviRighe(inst.bin / "PortMap.ini", {"[COM1]", sim.pty});
  }
  std::string Sim(const std::string& c) { return control.request(c, 10000); }

  // Start with the program's standard error in `errors` (where its message
  // boxes go on the offscreen platform).
  void StartWritingErrors(platform::ChildProcess& child, const std::string& program, const fs::path& errors) {
    const int saved = ::dup(2);
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    Start(child, program);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
  }
  // Starts a staged program of the private tree as the user would, with the
  // hands preloaded; the environment it sees is the user's own, and of the
  // machine's serial devices none (the test's own only, by the port table).
  void Start(platform::ChildProcess& child, const std::string& program) {
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    Env e("HOME", (inst.root / "home").string());
    Env x("XDG_CONFIG_HOME", (inst.root / "home" / ".config").string());
    Env h("KVR_HANDS", hands.path_);
    fs::create_directories(inst.root / "dev");
    Env d("KVR_HANDS_DEV", (inst.root / "dev").string());
    Env l("LD_PRELOAD", Hook().string());
    // The sanitizer runtime is not first in a preloaded process's list.
    Env a("ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0");
    ASSERT_TRUE(child.start((inst.bin / program).string(), {}, inst.root.string()));
  }

  // A main program started on its own, its language chosen, COM1 its port.
  void StartMain(platform::ChildProcess& program, const Program& p) {
    std::ofstream(inst.root / "inst" / "lng" / p.language, std::ios::binary) << "0\r\n";
    StartEcu(p);
    rig::ScriviRighe(inst.bin / "PortCom.ini", {"1"});
    Start(program, p.name);
  }
  static std::function<int()> ExitOf(platform::ChildProcess& child) {
    return [&child] {
      (void)Eventually([&] { return !child.running(); }, 60);
      return child.running() ? -2 : child.exitCode();
    };
  }

  // Connected, read whole, polling: what the main window shows of it.
  void SeesTheEcu(Hands& hands, const Program& p) {
    ASSERT_TRUE(hands.Connect(60)) << p.name << " did not come up";
    // The port search strip shows while it searches, the dashboard once the
    // ECU is identified and read whole.
    ASSERT_TRUE(Eventually([&] { return hands.Shown("FRM_KVRDashBoard"); }, 120))
        << hands.Ask("windows") << "\n" << Read(log).substr(0, 3000);
    EXPECT_FALSE(hands.Shown("FRM_KVRPortSearch"));
    EXPECT_EQ(hands.Ask("windows"), std::string("MDIFrm|") + p.title) << "a message box or a stray window";
    // The identification, then every read of the full read: the blocks,
    // the map, its axes and the four tables.
    const std::string traffic = Read(log);
    for (const char* read : kFullRead) EXPECT_GT(Count(traffic, read), 0u) << read;

    // Live data: what the ECU holds shows on the dashboard and follows it,
    // the poll reading block 1 all along.
    const size_t before = Count(Read(log), "CMD_READ_MEM1");
    const auto start = Clock::now();
    for (const char* v : {"77", "78", "79"}) {
      ASSERT_EQ(Sim(std::string("set 1:42=") + v + " hold").rfind("OK", 0), 0u);
      EXPECT_TRUE(Eventually([&] { return hands.Text("FRM_KVRDashBoard/LABDXH(1)") == v; }, 15))
          << hands.Text("FRM_KVRDashBoard/LABDXH(1)");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Every 50 ms while idle; a loaded machine may miss a good part of them.
    EXPECT_GT(Count(Read(log), "CMD_READ_MEM1") - before, static_cast<size_t>(seconds * 5)) << seconds << " s";
  }

  // Closes the main window as its close box does; the program ends with
  // status 0 and its bridge with it.
  void Closes(Hands& hands, const std::function<int()>& exitStatus, const char* bridge) {
    ASSERT_EQ(hands.Ask("close MDIFrm"), "");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(Eventually([&] { return !Runs(inst.bin / bridge); }, 20)) << bridge << " outlived its program";
  }

  struct Env {
    Env(const char* k, const std::string& v) : key(k) {
      if (const char* o = std::getenv(k)) old = o, had = true;
      setenv(k, v.c_str(), 1);
    }
    ~Env() {
      if (had) setenv(key, old.c_str(), 1);
      else unsetenv(key);
    }
    const char* key;
    std::string old;
    bool had = false;
  };

  Installation inst;
  rig::Ecusim sim;
  platform::LineSocketClient control;
  std::string sock;
  fs::path log;
  Hands hands{(inst.root / "hands.sock").string()};
};

class MainProgram : public ShippedPrograms, public ::testing::WithParamInterface<Program> {};

TEST_P(MainProgram, FindsReadsPollsOpensTwoPagesAndCloses) {
  const Program& p = GetParam();
  platform::ChildProcess program;
  StartMain(program, p);
  SeesTheEcu(hands, p);
  if (HasFatalFailure()) return program.kill(3000);

  const std::string shots = Screenshots();

  for (const Page& page : p.pages) {
    SCOPED_TRACE(page.button);
    ASSERT_EQ(hands.Ask(std::string("click ") + page.button), "");
    EXPECT_TRUE(Eventually([&] { return hands.Shown(page.form); }, 20)) << hands.Ask("shown AreaPagine");

    EXPECT_EQ(hands.Ask("shot MDIFrm " + shots + "/program-" + p.name + "-" + page.form + ".png"), "");
  }
  Closes(hands, ExitOf(program), p.bridge);
}

INSTANTIATE_TEST_SUITE_P(Programs, MainProgram, ::testing::ValuesIn(kMain),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulated cable pulled out and plugged in again comes back under a
// new pseudo-terminal behind the same link, as a real cable under its by-id
// path: the program searches, finds the ECU on the same COM port again and
// polls it, with no edit of the port table.
TEST_F(ShippedPrograms, MainProgramReconnectsAfterTheCableIsReplugged) {
  const Program& p = kMain[0];
  platform::ChildProcess program;
  StartMain(program, p);
  SeesTheEcu(hands, p);
  if (HasFatalFailure()) return;
  const std::string table = Read(inst.bin / "PortMap.ini");
  const size_t before = Count(Read(log), "CMD_READ_FIRMWARE");

  const fs::path first = fs::read_symlink(sim.pty);
  // The cable must come back under another number, as it may on a real
  // machine. A terminal's number stays taken while anything holds it open,
  // even after its master has gone: the test holds the lost one itself, so
  // the number is not free again whatever else the machine opens or closes
  // meanwhile. It never reads or writes there.
  struct Held {
    int fd;
    ~Held() {
      if (fd >= 0) ::close(fd);
    }
  } held{::open(first.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
  ASSERT_GE(held.fd, 0) << first;
  ASSERT_EQ(Sim("unplug").rfind("OK", 0), 0u);
  EXPECT_FALSE(fs::exists(sim.pty));
  EXPECT_TRUE(Eventually([&] { return hands.Shown("FRM_KVRPortSearch"); }, 30)) << "the loss went unseen";
  ASSERT_TRUE(Eventually([&] { return !Holds(first); }, 30)) << "the bridge kept the lost terminal open";
  ASSERT_EQ(Sim("replug").rfind("OK", 0), 0u);
  ASSERT_TRUE(fs::exists(sim.pty));
  EXPECT_NE(fs::read_symlink(sim.pty), first);
  EXPECT_TRUE(Eventually([&] { return hands.Shown("FRM_KVRDashBoard") && !hands.Shown("FRM_KVRPortSearch"); }, 60))
      << hands.Ask("shown AreaPagine");
  EXPECT_GT(Count(Read(log), "CMD_READ_FIRMWARE"), before) << "identified again";
  ASSERT_EQ(Sim("set 1:42=81 hold").rfind("OK", 0), 0u);
  EXPECT_TRUE(Eventually([&] { return hands.Text("FRM_KVRDashBoard/LABDXH(1)") == "81"; }, 15));
  EXPECT_EQ(Read(inst.bin / "PortMap.ini"), table);
  EXPECT_EQ(Read(inst.bin / "PortCom.ini").find('1') != std::string::npos, true);
  Closes(hands, ExitOf(program), p.bridge);
}

// A first start on a display nobody looks at (the demo command's virtual
// display): asked by KVR_PICTURE, the program saves its screen, so the
// language question it waits on is seen there; once it is answered, a later
// picture shows the program connected to the ECU.
TEST_F(ShippedPrograms, TheFirstStartOnADisplayNobodySeesIsSeenInItsPicture) {
  const Program& p = kMain[0];
  fs::remove(inst.root / "inst" / "lng" / p.language);
  StartEcu(p);
  rig::ScriviRighe(inst.bin / "PortCom.ini", {"1"});
  const fs::path picture = inst.root / "screen.png";
  platform::ChildProcess program;
  {
    Env e("KVR_PICTURE", picture.string());
    Start(program, p.name);
  }
  ASSERT_TRUE(hands.Connect(60));
  ASSERT_TRUE(Eventually([&] { return hands.Shown("FrmLingua"); }, 60)) << hands.Ask("windows");
  // What a picture viewer opens: the whole screen, not one colour, never
  // half written.
  const auto seen = [&](QImage& image, const fs::file_time_type& after) {
    std::error_code ec;
    return Eventually([&] {
      if (!fs::exists(picture) || fs::last_write_time(picture, ec) <= after) return false;
      image = QImage(QString::fromStdString(picture.string()));
      return !image.isNull();
    }, 20);
  };
  QImage question, connected;
  ASSERT_TRUE(seen(question, fs::file_time_type::min()));
  EXPECT_GE(question.width(), 640);
  EXPECT_GE(question.height(), 480);
  EXPECT_FALSE(fs::exists(picture.string() + ".part"));
  const std::string shots = Screenshots();
  question.save(QString::fromStdString(shots + "/first-start-picture-language.png"));

  ASSERT_EQ(hands.Ask("click text:English"), "");
  ASSERT_TRUE(Eventually([&] { return hands.Shown("FRM_KVRDashBoard"); }, 120)) << hands.Ask("windows");
  EXPECT_FALSE(hands.Shown("FrmLingua"));
  std::error_code ec;
  ASSERT_TRUE(seen(connected, fs::last_write_time(picture, ec)));
  EXPECT_NE(connected, question) << "the picture follows the screen";
  connected.save(QString::fromStdString(shots + "/first-start-picture-connected.png"));
  EXPECT_EQ(Read(inst.root / "inst" / "lng" / p.language).substr(0, 1), "0");
  Closes(hands, ExitOf(program), p.bridge);
}

// The boxes a program wrote to its standard error (one line each, with its
// icon's word in brackets; a box's further lines follow it).
std::vector<std::string> Boxes(const std::string& said) {
  std::vector<std::string> boxes;
  std::istringstream in(said);
  for (std::string l; std::getline(in, l);) {
    bool starts = false;
    for (const char* icon : {"[message] ", "[information] ", "[warning] ", "[critical] ", "[question] "})
      starts = starts || l.rfind(icon, 0) == 0;
    if (starts) boxes.push_back(l);
    else if (!boxes.empty() && !l.empty() && (l.rfind("File:", 0) == 0 || l.rfind("Folder:", 0) == 0))
      boxes.back() += "\n" + l;
  }
  return boxes;
}

// Damaged data files at start, on a working cable, each in one box that
// says in the user's words which file in which folder: block definitions
// that cannot be read end the program instead of a search of the ECU for
// ever; a dictionary or configuration file that cannot be read whole leaves
// the program going on to the ECU.
TEST_F(ShippedPrograms, DamagedDataFilesAtStartAreNamedAndNeverLeaveAnEndlessSearch) {
  const Program& p = kMain[0];
  std::ofstream(inst.root / "inst" / "lng" / p.language, std::ios::binary) << "0\r\n";
  StartEcu(p);
  rig::ScriviRighe(inst.bin / "PortCom.ini", {"1"});
  std::mt19937 rnd(39);
  std::string random;
  for (int i = 0; i < 4096; ++i) random += static_cast<char>(rnd() & 0xFF);
  struct Case {
    const char* name;
    fs::path file;
    std::function<std::string(const std::string&)> damage;
    bool ends;  // the program ends after its box
    const char* says;
  };
  const fs::path defs = inst.bin / p.defs, dictionary = inst.root / "inst" / "lng" / "dqn.diz",
                 config = inst.root / "inst" / "lng" / "ConfigScObd.ini";
  const auto quarter = [](const std::string& s) { return s.substr(0, s.size() / 4); };
  const char* const kLists = "The program's lists of injectors, sensors and settings cannot be read whole";
  const Case cases[] = {
      {"block definitions empty", defs, [](const std::string&) { return std::string(); }, true,
       "The block definitions file cannot be read"},
      {"block definitions cut in half", defs, [](const std::string& s) { return s.substr(0, s.size() / 2); }, true,
       "The block definitions file cannot be read"},
      {"block definitions random", defs, [&](const std::string&) { return random; }, true,
       "The block definitions file cannot be read"},
      {"dictionary empty", dictionary, [](const std::string&) { return std::string(); }, false,
       "The language dictionary cannot be read"},
      {"dictionary random", dictionary, [&](const std::string&) { return random; }, false,
       "The language dictionary cannot be read"},
      {"dictionary cut at a quarter", dictionary, quarter, false, "The language dictionary cannot be read whole"},
      {"lists of parts and settings cut at a quarter", config, quarter, false, kLists},
      {"lists of parts and settings random", config, [&](const std::string&) { return random; }, false, kLists},
      {"lists of parts and settings cut after [Path Default]", config,
       [](const std::string& s) { return s.substr(0, s.find("[Path Default]") + 14); }, false, kLists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = Read(c.file);
    { std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.damage(whole); }
    const fs::path errors = inst.root / "errors.txt";
    platform::ChildProcess program;
    StartWritingErrors(program, p.name, errors);
    if (HasFatalFailure()) return;
    Hands h(hands.path_);
    if (c.ends) {
      // Its box, then the end: no window, no search, its bridge gone.
      EXPECT_EQ(ExitOf(program)(), 1) << Read(errors);
      EXPECT_TRUE(Eventually([&] { return !Runs(inst.bin / p.bridge); }, 20));
    } else {
      ASSERT_TRUE(h.Connect(60));
      EXPECT_TRUE(Eventually([&] { return h.Shown("FRM_KVRDashBoard"); }, 120)) << h.Ask("windows");
      Closes(h, ExitOf(program), p.bridge);
    }
    const std::string said = Read(errors);
    const std::vector<std::string> boxes = Boxes(said);
    ASSERT_EQ(boxes.size(), 1u) << said;
    EXPECT_NE(boxes[0].find(c.says), std::string::npos) << said;
    EXPECT_NE(boxes[0].find("\nFile: " + c.file.filename().string() + "\r\nFolder: " + c.file.parent_path().string()),
              std::string::npos)
        << said;
    for (const char* internal : {"LeggiTipo", "_Err", "Subscript", "mismatch"})
      EXPECT_EQ(boxes[0].find(internal), std::string::npos) << said;
    { std::ofstream(c.file, std::ios::binary | std::ios::trunc) << whole; }
  }
  EXPECT_EQ(Count(Read(log), "CMD_READ_FIRMWARE") > 0, true) << "the dictionary's starts reached the ECU";
}

// Whether the cursor stands in the widget (its window's focus, active or not).
bool Focused(Hands& h, const std::string& widget) {
  return h.Ask("state " + widget).find(" focus=1 ") != std::string::npos;
}

// The sections of a configuration file by name (the last of each), each
// with its line.
std::map<std::string, std::string> Sections(const fs::path& file) {
  return ModMain::LeggiSezioni(ModBlck::LeggiFileTesto(file.string()));
}

// The earlier edition's configuration file as the earlier edition saves it:
// the staged KVRMKA, on its ECU, saves through its files page as a user
// does. The main program's check takes that file as whole, and the main
// program, opening it through its own files page on another car's ECU,
// gives that ECU what the file holds.
TEST_F(ShippedPrograms, TheEarlierEditionsSavedFileOpensInTheMainProgram) {
  const Program& earlier = kMain[2];
  const Program& main = kMain[0];
  const fs::path data = inst.root / "home" / "Documents" / "KVR_Data";
  auto savedFiles = [&] {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data, ec))
      if (e.path().extension() == ".cqn") found.push_back(e.path());
    return found;
  };
  // The files page, from the home menu, in either program.
  auto openFilesPage = [](Hands& h) {
    ASSERT_EQ(h.Ask("click FRM_KVRMenu/BUT_Round(5)"), "");
    ASSERT_TRUE(Eventually([&] { return h.Shown("FRM_KVRLoadSave"); }, 20)) << h.Ask("shown AreaPagine");
  };

  platform::ChildProcess program;
  const fs::path errors = inst.root / "errors.txt";
  std::ofstream(inst.root / "inst" / "lng" / earlier.language, std::ios::binary) << "0\r\n";
  StartEcu(earlier);
  rig::ScriviRighe(inst.bin / "PortCom.ini", {"1"});
  StartWritingErrors(program, earlier.name, errors);
  // Values of its own, so that no other car's file could pass for it: in
  // the map, the changeover delays, the compensations, the lambda
  // emulation, the OBD adaptation, the adaptive map and its locked cells.
  std::string adaptive;
  for (int i = 0; i < 240; ++i) adaptive += "0123456789ABCDEF"[i % 16], adaptive += "37"[i % 2];
  std::vector<std::string> own = {"set 6:1=3500", "set 7:1=4",  "set 8:1=-3", "set 11:1=1234", "set 13:1=-7",
                                  "set 14:0=7",   "lock 5 on", "lock 77 on", "table TRisultExt=" + adaptive};
  for (int c = 0; c < 24; c += 5) own.push_back("map 7," + std::to_string(c) + "=" + std::to_string(150 + c));
  for (const std::string& c : own) ASSERT_EQ(Sim(c).rfind("OK", 0), 0u) << c;
  SeesTheEcu(hands, earlier);
  if (HasFatalFailure()) return;
  openFilesPage(hands);
  if (HasFatalFailure()) return;
  ASSERT_EQ(hands.Ask("click FRM_KVRLoadSave/CmdSave"), "");
  // The page is ready once the cursor stands in the maker's field: it
  // empties the fields before, and the link's poll may run in between.
  ASSERT_TRUE(Eventually([&] { return Focused(hands, "FRM_KVRLoadSave/CmbCostruttori"); }, 20))
      << hands.Ask("state FRM_KVRLoadSave/CmbCostruttori");
  for (const auto& [field, text] : {std::pair{"CmbCostruttori", "OLDCAR"}, std::pair{"TxtModello", "MKA"}}) {
    const std::string widget = std::string("FRM_KVRLoadSave/") + field;
    ASSERT_EQ(hands.Ask("type " + widget + " " + text), "");
    ASSERT_TRUE(Eventually([&] { return hands.Text(widget) == text; }, 10))
        << hands.Ask("state " + widget);
  }
  ASSERT_EQ(hands.Ask("click FRM_KVRLoadSave/CmdOk"), "");
  ASSERT_TRUE(Eventually([&] { return savedFiles().size() == 1; }, 60)) << hands.Ask("windows") << Read(errors);
  const fs::path saved = savedFiles()[0];
  // An answer from the program's own thread: the save has returned.
  ASSERT_NE(hands.Ask("pid"), "ERR no answer");
  Closes(hands, ExitOf(program), earlier.bridge);
  EXPECT_TRUE(Boxes(Read(errors)).empty()) << Read(errors);

  const std::vector<std::string> lines = ModBlck::LeggiFileTesto(saved.string());
  const ModMain::ControlloFileConfigurazione check = ModMain::ControllaFileConfigurazione(lines);
  EXPECT_EQ(check.stato, ModMain::StatoFileConfigurazione::Integro) << check.sezione;
  const auto file = Sections(saved);

  // Another car: the CNG template, on a cable of its own.
  rig::Ecusim other;
  platform::LineSocketClient otherControl;
  const std::string otherSock = (inst.root / "other.sock").string();
  ASSERT_TRUE(other.avvia({"--defs", (inst.bin / main.defs).string(), "--seed",
                           (inst.root / "inst" / "lng" / "02 CNG_ZR200.xqn").string(), "--control", otherSock,
                           "--log", log.string() + ".other", "--set", "seed_random=1"}));
  ASSERT_TRUE(otherControl.connect(otherSock));
  rig::ScriviRighe(inst.bin / "PortMap.ini", {"[COM1]", other.pty});
  const fs::path dump = inst.root / "other.cqn";
  auto ecuHolds = [&] {
    if (otherControl.request("dump-ram " + dump.string(), 10000).rfind("OK", 0) != 0) return std::string("no dump");
    const auto ecu = Sections(dump);
    std::string differs;
    // Everything an open gives the ECU from a file of this ECU's firmware
    // (the adaptive map's petrol samples are cleared instead, the MultiAir
    // line goes only to a firmware that has it).
    for (const char* name :
         {"[BLK_2]", "[BLK_3]", "[BLK_5]", "[BLK_6]", "[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]",
          "[RIT_COM]", "[COM_GAS]", "[COM_RID]", "[COM_PRESS]", "[COM_SMAG]", "[EMULA_LAMBDA]", "[OBD_DATA]",
          "[OBD_DATA_DAT2]", "[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]", "[TRisultExt]",
          "[BitBloccaMappa]", "[OBD_DATA_DAT3]", "[OBD_ERR]"}) {
      const auto f = file.find(name), e = ecu.find(name);
      if (f == file.end() || e == ecu.end() || f->second != e->second) differs += std::string(" ") + name;
    }
    return differs;
  };
  const std::string before = ecuHolds();
  for (const char* differs : {" [BLK_3]", " [BLK_6]", " [MAP_0]", " [MAP_4]", " [RIT_COM]", " [COM_GAS]", " [COM_RID]",
                              " [COM_PRESS]", " [COM_SMAG]", " [EMULA_LAMBDA]", " [OBD_DATA_DAT2]", " [TRisultExt]",
                              " [BitBloccaMappa]"})
    ASSERT_NE(before.find(differs), std::string::npos) << "the other car's ECU held" << differs << " already";

  Hands opens(hands.path_);
  platform::ChildProcess opener;
  std::ofstream(inst.root / "inst" / "lng" / main.language, std::ios::binary) << "0\r\n";
  StartWritingErrors(opener, main.name, errors);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(opens.Connect(60));
  ASSERT_TRUE(Eventually([&] { return opens.Shown("FRM_KVRDashBoard"); }, 120)) << opens.Ask("windows");
  openFilesPage(opens);
  if (HasFatalFailure()) return;
  ASSERT_EQ(opens.Ask("click FRM_KVRLoadSave/CmdApriTutto"), "");
  ASSERT_TRUE(Eventually([&] { return Focused(opens, "FRM_KVRLoadSave/LstFile"); }, 20))
      << opens.Ask("state FRM_KVRLoadSave/LstFile");
  ASSERT_EQ(opens.Ask("item FRM_KVRLoadSave/LstFile " + saved.filename().string()), "");
  ASSERT_EQ(opens.Ask("click FRM_KVRLoadSave/CmdOk"), "");
  std::string differs;
  EXPECT_TRUE(Eventually([&] { return (differs = ecuHolds()).empty(); }, 90)) << differs;
  Closes(opens, ExitOf(opener), main.bridge);
  EXPECT_TRUE(Boxes(Read(errors)).empty()) << Read(errors);
}

// The launcher finds the simulated ECU of the main product, lights that
// product's tile, and a click on it writes the port and starts the program,
// which then connects there.
TEST_F(ShippedPrograms, LauncherLightsTheTileAndHandsOverToTheMainProgram) {
  const Program& p = kMain[0];
  std::ofstream(inst.root / "inst" / "lng" / p.language, std::ios::binary) << "0\r\n";
  StartEcu(p);
  platform::ChildProcess launcher;
  Start(launcher, "Lodestar");
  ASSERT_TRUE(hands.Connect(60)) << "Lodestar did not come up";
  const std::string tile = "text:CorvidOBD KVR";
  ASSERT_TRUE(Eventually([&] { return hands.Ask("state " + tile).rfind("visible=1 enabled=1 bold=1", 0) == 0; }, 90))
      << hands.Ask("state " + tile) << "\n" << hands.Ask("windows");
  for (const char* other : {"text:CorvidVRX KVR", "text:KVR MKA"})
    EXPECT_EQ(hands.Ask(std::string("state ") + other).rfind("visible=1 enabled=0 bold=0", 0), 0u) << other;
  EXPECT_EQ(hands.Ask("shot * " + Screenshots() + "/program-Lodestar-found.png"), "");
  ASSERT_EQ(hands.Ask("click " + tile), "");

  // The launcher writes the port, waits, starts the program and ends.
  EXPECT_TRUE(Eventually([&] { return !launcher.running(); }, 30));
  EXPECT_EQ(launcher.exitCode(), 0);
  EXPECT_EQ(Read(inst.bin / "PortCom.ini"), " 1 \r\n");
  EXPECT_EQ(Read(inst.bin / "PortMap.ini"), "[COM1]\r\n" + sim.pty + "\r\n") << "a port of the machine's was seen";

  Hands main(hands.path_ + "+");
  int pid = 0;
  SeesTheEcu(main, p);
  if (!HasFatalFailure()) pid = std::atoi(main.Ask("pid").c_str());
  ASSERT_GT(pid, 0);
  Closes(
      main,
      [&] {
        int status = 0;
        // The launcher has ended: the program is this process's child now.
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      },
      p.bridge);
}

}  // namespace
