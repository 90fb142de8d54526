// The one read of a configuration file or firmware image: lines ended by
// CR LF or by LF alone give the same lines, plain or encoded, and a file
// far too large is refused from its size before a byte of it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/FileCodificati.h"

namespace {

// The encoded form of the lines, each followed by `fine`.
std::string inFormaCodificata(const std::vector<std::string>& righe, const std::string& fine) {
  std::string b = ModCript::CriptaRiga(ModCript::kParolaChiave) + fine;
  for (const auto& r : righe) b += ModCript::CriptaRiga(r) + fine;
  return b;
}

std::string conFine(const std::vector<std::string>& righe, const std::string& fine) {
  std::string b;
  for (const auto& r : righe) b += r + fine;
  return b;
}

}  // namespace

TEST(FileTesto, LfAndCrLfGiveTheSameLinesPlainOrEncoded) {
  const std::vector<std::string> testo = {"[INFO]", "", "  blanks kept  ", "[FW]", "4201", "a\rb"};
  auto attese = testo;
  attese.push_back("");  // the final line end
  struct Caso {
    const char* nome;
    std::string bytes;
    bool codificato;
  } casi[] = {
      {"plain CR LF", conFine(testo, "\r\n"), false},
      {"plain LF", conFine(testo, "\n"), false},
      {"encoded CR LF", inFormaCodificata(testo, "\r\n"), true},
      {"encoded LF", inFormaCodificata(testo, "\n"), true},
      // An encoder that splits at CR LF only kept the LF text's lines in one.
      {"encoded LF text in one line",
       ModCript::CriptaRiga(ModCript::kParolaChiave) + "\r\n" + ModCript::CriptaRiga(conFine(testo, "\n")), true},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    bool codificato = !c.codificato;
    EXPECT_EQ(ModBlck::RigheDaByte(c.bytes, &codificato), attese);
    EXPECT_EQ(codificato, c.codificato);
  }
  // Mixed line ends in one file, no final one, and no bytes at all.
  EXPECT_EQ(ModBlck::DividiRighe("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(ModBlck::RigheDaByte("").empty());
}

TEST(FileTesto, OneReadTellsWhatTheFileIs) {
  // Each test process has a temporary folder of its own.
  const std::string cartella = ::testing::TempDir() + "/file_testo";
  std::filesystem::create_directories(cartella);
  using E = ModBlck::FileTesto::Esito;

  const std::string lf = cartella + "/lf.cqn";
  std::ofstream(lf, std::ios::binary) << "[INFO]\nx\n";
  const ModBlck::FileTesto letto = ModBlck::LeggiFileTesto(lf, 1000);
  EXPECT_EQ(letto.esito, E::Letto);
  EXPECT_EQ(letto.righe, (std::vector<std::string>{"[INFO]", "x", ""}));
  EXPECT_EQ(letto.dimensione, 9u);

  // A sparse file of 300 MB: refused from its size, nothing of it read.
  const std::string grande = cartella + "/big.cqn";
  std::ofstream(grande, std::ios::binary) << "[INFO]\r\n";
  std::filesystem::resize_file(grande, 300ull << 20);
  const ModBlck::FileTesto troppo = ModBlck::LeggiFileTesto(grande, 1u << 20);
  EXPECT_EQ(troppo.esito, E::TroppoGrande);
  EXPECT_EQ(troppo.dimensione, 300ull << 20);
  EXPECT_TRUE(troppo.righe.empty());
  // One byte over the limit is too large, the limit itself is not.
  EXPECT_EQ(ModBlck::LeggiFileTesto(lf, 8).esito, E::TroppoGrande);
  EXPECT_EQ(ModBlck::LeggiFileTesto(lf, 9).esito, E::Letto);

  EXPECT_EQ(ModBlck::LeggiFileTesto(cartella + "/none.cqn", 1000).esito, E::Mancante);
  EXPECT_EQ(ModBlck::LeggiFileTesto(cartella, 1000).esito, E::Mancante);
  std::filesystem::remove_all(cartella);
}
