/*
 * Keeps one face name and one character set for the interface, and converts texts between the
 * product's 8-bit form and Qt strings with that set. The pair comes from the font file or, failing
 * that, from the system font, and lives in NomeFont and CharsetFont. Both conversions read
 * CharsetFont at each call, so the font must be loaded before texts are converted. SalvaFont
 * writes the file only and leaves the pair in use unchanged.
 */
#include "core/ModLingue.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include "core/ClsLingue.h"
#include "core/CodePage.h"
#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "platform/TextFile.h"
#include "platform/Wait.h"

namespace ModLingue {

void AttendiMicrosecondi(double microsecondi) {
  // Written as a negation so that NaN, like zero and negatives, takes this branch.
  if (!(microsecondi > 0)) {
    platform::pumpEvents();
    return;
  }
  platform::waitMicros(microsecondi);
}

// Each line is judged alone: a blank name keeps the earlier face, and a set such as 300 or a
// non-number keeps the earlier CharsetFont.
void CaricaFontDaByte(const std::string& bytes) {
  const std::vector<std::string> lines = platform::splitLines(bytes);
  if (!lines.empty()) {
    const std::string nome = ModGlobFunct::Trim(lines[0]);
    if (!nome.empty()) NomeFont = nome;
  }
  if (lines.size() > 1) {
    int32_t charset = 0;
    if (ModGlobFunct::InteroDecimale(lines[1], charset) && charset >= 0 && charset <= 255) {
      CharsetFont = static_cast<uint8_t>(charset);
    }
  }
}

void CaricaFont(const std::string& percorso) {
  const auto bytes = platform::readFileBytes(percorso, 1u << 20);
  if (bytes) {
    CaricaFontDaByte(*bytes);
    return;
  }
  if (!NomeFont.empty()) return;
  std::string nome;
  uint8_t charset = 0;
  if (LeggiFontDiSistema(nome, charset)) {
    NomeFont = nome;
    CharsetFont = charset;
  }
  // Written also when the system gave nothing: the forms then keep their
  // designed fonts, and the next start reads the same choice.
  platform::writeLines(percorso, {NomeFont, std::to_string(CharsetFont)});
}

void SalvaFont(const std::string& nome, int32_t charset) {
  if (nome.empty()) return;
  platform::writeLines(ModMain::FileFont, {nome, std::to_string(charset)});
}

bool LeggiFontDiSistema(std::string& nome, uint8_t& charset) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QString family = font.family();
  if (family.isEmpty()) return false;
  nome = codepage::fromUnicode(family, 0);
  charset = 0;  // Qt fonts cover every script; the texts' code page stays 1252
  return true;
}

// Bytes {9, 65, 66, 0, 67} give "AB"; without a 0 byte the text runs to the end.
std::string ByteInStringaZ(const std::vector<uint8_t>& dati) {
  std::string out;
  for (size_t i = 1; i < dati.size() && dati[i] != 0; ++i) out.push_back(static_cast<char>(dati[i]));
  return out;
}

std::string IconaLingua(int32_t idLingua) {
  const ClsLingue& diz = ModMain::Dizionario;
  const int32_t last = diz.UboundVoci();
  for (int32_t i = 0; i <= last; ++i) {
    // The entry after the first marker decides: if its file is missing the result is empty and no
    // later marker is tried.
    if (diz.VoceDizionario(idLingua, i) != "[START_ICONA]") continue;
    const std::string nome = diz.VoceDizionario(idLingua, i + 1);
    // The entry names a file inside the icon folder, never a path elsewhere.
    if (nome.empty() || nome.find('/') != std::string::npos || nome == "." || nome == "..") return {};
    const std::string path = ModMain::CartellaIcone + nome;
    return ModGlobFunct::EsisteFile(path) ? path : std::string();
  }
  return {};
}

QString TestoInterfaccia(const std::string& testo) {
  QString text = codepage::toUnicode(testo, CharsetFont);
  // Pairs go first: the other order would turn each CR LF into two line feeds.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string TestoProdotto(const QString& testo) {
  QString text = testo;
  // Collapsing pairs first keeps a CR LF already present from becoming CR CR LF.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return codepage::fromUnicode(text, CharsetFont);
}

}  // namespace ModLingue

namespace ModMain {

void ApplicaFont(QWidget* form, int32_t charset, const std::string& nome) {
  if (form == nullptr || nome.empty() || charset < 0 || charset > 255) return;
  const QString family = codepage::toUnicode(nome, charset);
  // The search is recursive but leaves out the form itself, whose own font stays as it was.
  for (QWidget* control : form->findChildren<QWidget*>()) {
    if (control->property("kvrOwnFont").toBool()) continue;
    QFont font = control->font();
    font.setFamily(family);
    control->setFont(font);
  }
}

}  // namespace ModMain
