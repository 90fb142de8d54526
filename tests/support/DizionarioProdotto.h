#pragma once
// The product's own dictionary from the staged tree (`nome`: "dqn" of the
// main program, "dvr" of the sibling, "diz" of the earlier edition), for the pictures in
// both languages, with a language file of the test's own: without one the
// dictionary would write the one beside the staged dictionary.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/ClsLingue.h"

namespace kvrtest {

inline void CaricaDizionarioProdotto(ClsLingue& dizionario, const std::string& stage,
                                     const std::filesystem::path& cartella, const std::string& nome = "dqn") {
  dizionario.SetPathDizionario(stage + "/lng/" + nome + ".diz");
  const std::filesystem::path con = cartella / (nome + ".con");
  std::ofstream(con, std::ios::binary) << "0\r\n";
  dizionario.SetPathAttualeLingua(con.string());
  dizionario.LoadDizionario();
}

}  // namespace kvrtest
