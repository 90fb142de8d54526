#pragma once
// The staged dictionary of the main product, both languages, as the program
// reads it, for the OBD tests' pictures and language changes.
#include <string>
#include <vector>

#include "mainwindow/MDIFrm.h"
#include "platform/TextFile.h"
#include "support/TableDictionary.h"
#include "support/TestStage.h"

// The staged dictionary, both languages, as the program reads it.
inline kvrtest::TableDictionary& dizionarioReale() {
  static kvrtest::TableDictionary d = [] {
    kvrtest::TableDictionary t;
    const auto righe = platform::readLines(kvrtest::CartellaStage() + "/lng/dqn.diz");
    std::vector<std::string>* lingua = nullptr;
    bool intestazione = false;
    for (std::string r : righe.value_or(std::vector<std::string>{})) {
      while (!r.empty() && (r.back() == '\r' || r.back() == '\n')) r.pop_back();
      if (r == "###") {
        intestazione = true;
        continue;
      }
      if (intestazione) {
        t.languages.emplace_back();
        lingua = &t.languages.back();
        intestazione = false;
        continue;
      }
      if (lingua) lingua->push_back(r);
    }
    return t;
  }();
  return d;
}

// The main window's options with it as the pages' dictionary.
inline mainwindow::OpzioniMDIFrm OpzioniDizionarioReale() {
  mainwindow::OpzioniMDIFrm o;
  o.dizionario = &dizionarioReale();
  return o;
}
