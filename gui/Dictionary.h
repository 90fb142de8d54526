#pragma once
// Dictionary texts as the pages find them: a section marker among the
// entries, then texts by offset after it. The dictionary itself lives in the
// application core; the forms see it through this small interface so they
// can be tested against a table.
#include <QString>
#include <string>

class ClsLingue;

namespace gui {

class TextSource {
 public:
  virtual ~TextSource() = default;
  // The current language (-1 before one is chosen).
  virtual int IdLingua() const = 0;
  // Entry `entry` of language `lang` as bytes; "" when out of range.
  virtual std::string VoceDizionario(int lang, int entry) const = 0;
  // Index of the last entry of language 0 (the bound of marker searches).
  virtual int UboundVoci() const = 0;
};

// The program's dictionary (the core's ClsLingue) seen through the interface.
class DizionarioTexts : public TextSource {
 public:
  explicit DizionarioTexts(const ::ClsLingue& dizionario) : d_(dizionario) {}
  int IdLingua() const override;
  std::string VoceDizionario(int lang, int entry) const override;
  int UboundVoci() const override;

 private:
  const ::ClsLingue& d_;
};

enum class MarkerMatch { First, Last };

// Index of the entry equal to `marker` ("[Frm_Name]") among entries
// 0..UboundVoci of language `lang`; UboundVoci + 1 when there is none, so
// every text after a missing marker is "".
int findMarker(const TextSource& dict, const std::string& marker, int lang = 0,
               MarkerMatch match = MarkerMatch::First);

// Text `n` after `marker` in the dictionary's current language (the first
// when none is chosen), the marker searched in that language; `riserva`
// when the dictionary holds none there.
std::string textAfterMarker(const TextSource& dict, const std::string& marker, int n, const char* riserva = "");

// Entry `entry` of the current language, as the widget shows it.
QString dictText(const TextSource& dict, int entry);
QString dictText(const TextSource& dict, int lang, int entry);

// The texts of one form: the marker's index kept as the base, text n is
// entry base + n of the current language.
class SectionTexts {
 public:
  SectionTexts() = default;
  SectionTexts(const TextSource* dict, std::string marker) : dict_(dict), marker_(std::move(marker)) {}
  // Finds the marker again (at each language load).
  void locate(int lang = 0, MarkerMatch match = MarkerMatch::First);
  int base() const { return base_; }
  const std::string& marker() const { return marker_; }
  QString text(int offset) const;
  std::string bytes(int offset) const;

 private:
  const TextSource* dict_ = nullptr;
  std::string marker_;
  int base_ = 0;
};

}  // namespace gui
