/*
 * Finds the window's texts in the dictionary: TrovaVoceDizionario returns the index just after a
 * marker, and TestoTester adds a text's number to the shared BaseTestiTester to fetch that entry.
 */
#include "diagnosis/ModTester.h"

#include "gui/Dictionary.h"

namespace diagnosis::ModTester {

int32_t TrovaVoceDizionario(const gui::TextSource& dizionario, int32_t lingua, const std::string& marcatore) {
  const int32_t ultima = dizionario.UboundVoci();
  for (int32_t i = 0; i <= ultima; ++i)
    if (dizionario.VoceDizionario(lingua, i) == marcatore) return i + 1;
  return -1;
}

std::string TestoTester(const gui::TextSource* dizionario, int32_t n) {
  if (!dizionario) return "";
  return dizionario->VoceDizionario(dizionario->IdLingua(), BaseTestiTester + n);
}

}  // namespace diagnosis::ModTester
