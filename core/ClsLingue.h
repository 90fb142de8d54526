#pragma once
// The language dictionary: for each language a numbered list of 8-bit
// entries, loaded once from the dictionary file, and the current language,
// kept in the small current-language file. Nearly every text look-up asks
// for the current language, so the file is read once and its id kept until
// the program sets a new one, points at another file or loads the
// dictionary again. Texts stay bytes here; the widgets convert them
// (ModLingue::TestoInterfaccia).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TipoLingua {
  int16_t Id = 0;
  std::string Nome;  // header's first field, leading "#" included
  int16_t Numero = 0;
  std::string Sigla;
  std::vector<std::string> Voci{std::string()};
};

class ClsLingue {
 public:
  ClsLingue();

  // Current language: the first numeric line of the current-language file;
  // -1 when the file cannot be read or holds none. The file is read at the
  // first query and again only after RileggiIdLingua, SetPathAttualeLingua
  // or LoadDizionario.
  int16_t IdLingua() const;
  // Rewrites the current-language file with the id alone on one line. The
  // file is created when missing, so a choice made on the first start (or
  // after the file was lost) is kept. When the file cannot be written the
  // next query reads what it still holds, as the program would see it at
  // its next start.
  void SetIdLingua(int16_t id);
  // Forgets the id read last: the next query reads the file again (for
  // whoever writes the file other than through SetIdLingua).
  void RileggiIdLingua() { idLingua_.reset(); }

  std::string NomeLingua(int32_t idLingua) const;
  void NuovaLingua(const std::string& nome);
  int16_t UboundLingue() const { return ultimaLingua_; }
  int32_t UboundVoci() const;
  int32_t UboundVociLingua(int32_t idLng) const;

  // Loads the dictionary file, then checks the current-language file
  // (creating it with -1 when missing; an id beyond the languages becomes 0).
  void LoadDizionario();
  // Rewrites the dictionary file from the table, only when it exists.
  void SaveDizionario() const;

  const std::string& PathDizionario() const { return pathDizionario_; }
  void SetPathDizionario(const std::string& p) { pathDizionario_ = p; }
  const std::string& PathAttualeLingua() const { return pathAttualeLingua_; }
  void SetPathAttualeLingua(const std::string& p) {
    pathAttualeLingua_ = p;
    idLingua_.reset();
  }

  // Entry idVoce of language idLng; "" when either is out of range.
  std::string VoceDizionario(int32_t idLng, int32_t idVoce) const;
  void SetVoceDizionario(int32_t idLng, int32_t idVoce, const std::string& testo);
  void NuovaVoce(const std::string& strVoce, int32_t idRow);
  void EliminaVoce(int32_t idRow);
  void EliminaLingua(int32_t idLng);
  std::string Sigla(int32_t idLingua) const;

  // ---- Beyond the original interface ----

  // The dictionary-file part of LoadDizionario, from the file's bytes.
  void CaricaDaByte(const std::string& bytes);
  // The current language as a current-language file's bytes give it.
  static int16_t IdDaByte(const std::string& bytes);
  // Index of the first entry of language `idLng` (0 .. UboundVoci) equal to
  // the marker; UboundVoci + 1 when there is none, so every text read after
  // it is "".
  int32_t TrovaMarcatore(const std::string& marcatore, int32_t idLng = 0) const;
  const std::vector<TipoLingua>& Lingue() const { return lingue_; }
  // True when the dictionary holds what the pages rely on: a title, as
  // many entries in every language as in language 0 (they share its
  // numbering), and each of `marcatori` in language 0 and at the same index
  // in every other language (pages that search them in the current
  // language would find them elsewhere or not at all). A file cut anywhere
  // loses the markers of its last section.
  bool Integro(const std::vector<std::string>& marcatori) const;

 private:
  bool linguaValida(int32_t idLng) const { return idLng >= 0 && idLng <= ultimaLingua_ && idLng < static_cast<int32_t>(lingue_.size()); }

  std::vector<TipoLingua> lingue_;
  int16_t ultimaLingua_ = 0;
  std::string pathDizionario_;
  std::string pathAttualeLingua_;
  // The current language as the file held it at the last read or write.
  mutable std::optional<int16_t> idLingua_;
};

namespace ModMain {
// The one dictionary of the program, set up by the start routine.
inline ClsLingue Dizionario;
}  // namespace ModMain
