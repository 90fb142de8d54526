// The demo command (scripts/run.sh) on a machine with and without a display,
// run from a copy of the script in a folder of the test's own, beside
// stand-ins for the install, the build, the simulated ECU and the program
// that write down that they ran.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Leggi(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Scrivi(const fs::path& p, const std::string& testo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << testo;
  fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

// True while the process lives (a zombie no longer runs).
bool Vivo(long pid) {
  const std::string stato = Leggi("/proc/" + std::to_string(pid) + "/stat");
  if (stato.empty()) return false;
  const size_t chiusa = stato.rfind(')');
  return chiusa == std::string::npos || chiusa + 2 >= stato.size() || stato[chiusa + 2] != 'Z';
}

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cartella_.isValid());
    radice_ = cartella_.path().toStdString();
    registro_ = radice_ / "ran.log";
    const char* sorgenti = std::getenv("KVR_SOURCE_DIR");
    ASSERT_NE(sorgenti, nullptr);
    fs::create_directories(radice_ / "scripts");
    fs::copy_file(fs::path(sorgenti) / "scripts/run.sh", radice_ / "scripts/run.sh");
    const std::string log = registro_.string();
    // The install brings xvfb-run, as the packages do on a fresh machine:
    // a stand-in that runs its command on display :99.
    strumenti_ = radice_ / "usr-bin";
    Scrivi(radice_ / "scripts/deps.sh",
           "echo deps >> '" + log + "'\n"
           "mkdir -p '" + strumenti_.string() + "'\n"
           "printf '#!/bin/sh\\nwhile [ \"${1#-}\" != \"$1\" ]; do shift; done\\n"
           "export DISPLAY=:99 XAUTHORITY=/tmp/xvfb-run.T3st/Xauthority\\nexec \"$@\"\\n' > '" +
               (strumenti_ / "xvfb-run").string() + "'\n"
           "chmod +x '" + (strumenti_ / "xvfb-run").string() + "'\n");
    Scrivi(radice_ / "scripts/build.sh", "echo build >> '" + log + "'\n");
    // The simulated ECU: points its link and waits to be ended.
    Scrivi(radice_ / "build/stage/bin/ecusim",
           "#!/bin/sh\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = --link ] && link=$2; shift; done\n"
           "echo \"ecusim $$\" >> '" + log + "'\n"
           "ln -sf /dev/null \"$link\"\n"
           "trap 'exit 0' TERM\n"
           "while :; do sleep 0.05; done\n");
    // The programs: each writes down its language choice as it finds it at
    // its start, and where it is asked to save its screen.
    for (const char* programma : {"CorvidOBD_KVR", "CorvidVRX_KVR"})
      Scrivi(radice_ / "build/stage/bin" / programma,
             "#!/bin/sh\necho program >> '" + log + "'\n"
             "for f in dqn dvr; do [ -f \"$(dirname \"$0\")/../lng/$f.con\" ] && "
             "printf '%s=%s\\n' $f \"$(tr -d '\\r\\n' < \"$(dirname \"$0\")/../lng/$f.con\")\" >> '" + log + "'; done\n"
             "echo \"picture=$KVR_PICTURE\" >> '" + log + "'\n");
    fs::create_directories(radice_ / "build/stage/lng");
  }

  // Runs the script with DISPLAY as given (empty: no display at all), or
  // the command line `riga` from the repository's folder, as a user types it.
  int Esegui(const QString& display, const std::string& riga = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("XAUTHORITY");
    env.remove("KVR_PICTURE");
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    env.insert("PATH", QString::fromStdString(strumenti_.string()) + ":" + env.value("PATH"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(radice_.string()));
    if (riga.empty()) p.start("bash", {QString::fromStdString((radice_ / "scripts/run.sh").string())});
    else p.start("bash", {"-c", QString::fromStdString(riga)});
    EXPECT_TRUE(p.waitForFinished(20000));
    uscita_ = p.readAllStandardOutput().toStdString();
    errori_ = p.readAllStandardError().toStdString();
    return p.exitCode();
  }

  QTemporaryDir cartella_;
  fs::path radice_;
  fs::path strumenti_;
  fs::path registro_;
  std::string uscita_;
  std::string errori_;
};

// On a fresh machine without a display: what the program needs is
// installed first, the virtual display's runner among it, then one line
// says how to run it there, and that line, typed as it stands, works: the
// language question nobody could click there is answered before the
// program starts, and the program saves its screen for the user.
TEST_F(RunScript, WithoutADisplayItInstallsThenNamesTheCommandThatWorks) {
  EXPECT_NE(Esegui({}), 0);
  ASSERT_FALSE(errori_.empty());
  EXPECT_EQ(errori_.find('\n'), errori_.size() - 1) << errori_;
  EXPECT_NE(errori_.find("needs a desktop session"), std::string::npos) << errori_;
  // Installed, but not built, and no simulated ECU started (so none left over).
  EXPECT_EQ(Leggi(registro_), "deps\n");
  const size_t comando = errori_.find("xvfb-run -a bash scripts/run.sh");
  ASSERT_NE(comando, std::string::npos) << errori_;
  const std::string consiglio = errori_.substr(comando, errori_.find(" (", comando) - comando);
  EXPECT_EQ(consiglio, "xvfb-run -a bash scripts/run.sh --language en");
  EXPECT_NE(errori_.find("build/run/screen.png"), std::string::npos) << errori_;

  // The advice typed as it stands goes on to the program on the virtual
  // display, and ends the simulated ECU after it.
  fs::remove(registro_);
  EXPECT_EQ(Esegui({}, consiglio), 0) << errori_;
  const std::string fatto = Leggi(registro_);
  ASSERT_EQ(fatto.rfind("deps\nbuild\necusim ", 0), 0u) << fatto;
  EXPECT_NE(fatto.find("\nprogram\ndqn=0\npicture=" + (radice_ / "build/run/screen.png").string() + "\n"),
            std::string::npos)
      << fatto;
  EXPECT_NE(uscita_.find("build/run/screen.png (open it"), std::string::npos) << uscita_;
  EXPECT_EQ(uscita_.find("asks for its language"), std::string::npos) << uscita_;
  const long pid = std::stol(fatto.substr(fatto.find("ecusim ") + 7));
  for (int i = 0; i < 100 && Vivo(pid); ++i) QThread::msleep(20);
  EXPECT_FALSE(Vivo(pid));
}

// On a desktop: a first start without a choice says in the terminal that
// the program waits for its language and how to answer it from there; a
// choice given is written for that product before its start; a language
// the programs do not have is refused before anything is installed.
TEST_F(RunScript, TheFirstStartsLanguageIsSaidOrAnsweredFromTheCommandLine) {
  // A display number no server of the machine holds: the script finds no
  // virtual display behind it.
  EXPECT_EQ(Esegui(":4713"), 0) << errori_;
  EXPECT_NE(uscita_.find("asks for its language (English or Italiano)"), std::string::npos) << uscita_;
  EXPECT_NE(uscita_.find("--language en or --language it"), std::string::npos) << uscita_;
  EXPECT_EQ(uscita_.find("screen.png"), std::string::npos) << "a desktop shows the window itself: " << uscita_;
  EXPECT_NE(Leggi(registro_).find("\nprogram\npicture=\n"), std::string::npos) << Leggi(registro_);

  struct Caso {
    const char* riga;
    const char* trovato;  // what the program found at its start
  };
  for (const Caso& c : {Caso{"bash scripts/run.sh --language it", "\nprogram\ndqn=1\n"},
                        Caso{"bash scripts/run.sh vrx --language=en", "\nprogram\ndqn=1\ndvr=0\n"},
                        Caso{"bash scripts/run.sh", "\nprogram\ndqn=1\ndvr=0\n"}}) {
    SCOPED_TRACE(c.riga);
    fs::remove(registro_);
    EXPECT_EQ(Esegui(":4713", c.riga), 0) << errori_;
    EXPECT_NE(Leggi(registro_).find(c.trovato), std::string::npos) << Leggi(registro_);
    // Once chosen, nothing more is said about it.
    EXPECT_EQ(uscita_.find("asks for its language"), std::string::npos) << uscita_;
  }

  fs::remove(registro_);
  EXPECT_EQ(Esegui(":4713", "bash scripts/run.sh --language fr"), 2);
  EXPECT_NE(errori_.find("--language takes en or it"), std::string::npos) << errori_;
  EXPECT_EQ(Leggi(registro_), "") << "nothing installed, built or started";
}

}  // namespace
