/*
 * Reads texts from the dictionary by position: a marker entry is searched for, and the texts
 * follow at offsets after it. SectionTexts keeps the index that locate() found, so locate() has to
 * run before text() or bytes(). Those two read the language current at the call, not the one that
 * was searched.
 */
#include "gui/Dictionary.h"

#include "core/ClsLingue.h"
#include "gui/AnsiText.h"

namespace gui {

int DizionarioTexts::IdLingua() const { return d_.IdLingua(); }
std::string DizionarioTexts::VoceDizionario(int lang, int entry) const { return d_.VoceDizionario(lang, entry); }
int DizionarioTexts::UboundVoci() const { return d_.UboundVoci(); }

int findMarker(const TextSource& dict, const std::string& marker, int lang, MarkerMatch match) {
  const int last = dict.UboundVoci();
  int found = last + 1;
  for (int i = 0; i <= last; ++i) {
    if (dict.VoceDizionario(lang, i) != marker) continue;
    // Last scans on to the end, so a repeated marker resolves to its highest index.
    found = i;
    if (match == MarkerMatch::First) break;
  }
  return found;
}

std::string textAfterMarker(const TextSource& dict, const std::string& marker, int n, const char* riserva) {
  const int lang = dict.IdLingua() < 0 ? 0 : dict.IdLingua();
  std::string t = dict.VoceDizionario(lang, findMarker(dict, marker, lang) + n);
  return t.empty() && riserva ? std::string(riserva) : t;
}

QString dictText(const TextSource& dict, int lang, int entry) {
  if (lang < 0 || entry < 0) return {};
  return fromAnsi(dict.VoceDizionario(lang, entry));
}

QString dictText(const TextSource& dict, int entry) { return dictText(dict, dict.IdLingua(), entry); }

void SectionTexts::locate(int lang, MarkerMatch match) {
  if (!dict_) return;
  base_ = findMarker(*dict_, marker_, lang, match);
}

std::string SectionTexts::bytes(int offset) const {
  if (!dict_) return {};
  const int lang = dict_->IdLingua();
  const long entry = static_cast<long>(base_) + offset;
  // Unlike textAfterMarker, no chosen language means no text here, not the first language.
  if (lang < 0 || entry < 0 || entry > 32767) return {};
  return dict_->VoceDizionario(lang, static_cast<int>(entry));
}

QString SectionTexts::text(int offset) const { return fromAnsi(bytes(offset)); }

}  // namespace gui
