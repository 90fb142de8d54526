/*
 * Builds an HTML report from grid rows and a template, writes it to disk and opens it. Composing
 * the text is separate from file handling: the first row becomes the heading, the visible
 * remaining rows the body, and each part replaces its placeholder. Creation runs in a fixed order
 * of delete, read, write and open; a failed delete, write or open shows a message and ends with
 * its own result.
 */
#include "diagnosis/ModTesterReport.h"

#include <QDateTime>
#include <QLocale>
#include <filesystem>
#include <system_error>

#include "core/MessageBoxSink.h"
#include "core/ModMain.h"
#include "ecu/ModKvr.h"
#include "platform/TextFile.h"

namespace diagnosis::ModTester {

namespace {

void sostituisciTutti(std::string& testo, const std::string& segnaposto, const std::string& valore) {
  // The search resumes after the inserted text, so a value that contains its own placeholder
  // cannot cause an endless loop.
  for (size_t pos = testo.find(segnaposto); pos != std::string::npos; pos = testo.find(segnaposto, pos + valore.size()))
    testo.replace(pos, segnaposto.size(), valore);
}

std::string celleRiga(const char* tag, const RigaReport& r, int colonne) {
  std::string t = "<tr>";
  for (int c = 0; c < colonne; ++c) {
    // A row with fewer cells than the view needs is filled with empty ones, which keeps the table
    // columns aligned.
    const std::string cella = static_cast<size_t>(c) < r.Celle.size() ? r.Celle[static_cast<size_t>(c)] : "";
    t += std::string("<") + tag + ">" + TestoHtml(cella) + "</" + tag + ">";
  }
  return t + "</tr>";
}

void avviso(const std::string& testo) {
  msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, testo);
}

}  // namespace

std::string TestoHtml(const std::string& testo) {
  std::string t;
  t.reserve(testo.size());
  for (const char ch : testo) {
    // As a signed char, an accented byte such as 0xE8 would be negative and pass the
    // control-character test below, turning into a blank.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': t += "&amp;"; break;
      case '<': t += "&lt;"; break;
      case '>': t += "&gt;"; break;
      case '"': t += "&quot;"; break;
      default: t += (c < 0x20 || c == 0x7F) ? ' ' : ch; break;
    }
  }
  return t;
}

int ColonneIntestazione(int vista) {
  switch (vista) {
    case 1: case 2: case 3: case 5: return 2;
    default: return 1;
  }
}

int ColonneCorpo(int vista) {
  switch (vista) {
    case 1: case 5: return 2;
    // One column more than the heading of the same view has, so the two functions must be changed
    // together.
    case 2: case 3: return 3;
    default: return 1;
  }
}

std::string ComponiReport(const std::string& modello, int vista, const std::string& didascaliaVista,
                          const std::string& dataOra, const std::vector<RigaReport>& righe) {
  std::string titolo = "<b>" + TestoHtml(didascaliaVista) + "</b>";
  for (int i = 0; i < 7; ++i) titolo += "&nbsp;";
  titolo += TestoHtml(dataOra);
  std::string intestazione, corpo;
  // Row 0 is used as the heading whatever its hidden flag says; the flag counts only for the body
  // rows.
  if (!righe.empty()) intestazione = celleRiga("th", righe[0], ColonneIntestazione(vista));
  for (size_t r = 1; r < righe.size(); ++r)
    if (!righe[r].Nascosta) corpo += celleRiga("td", righe[r], ColonneCorpo(vista));
  std::string testo = modello;
  // Replacements run one after another over the growing text. Cell and title texts are already
  // escaped, so their "<" cannot form a placeholder that a later step would fill.
  sostituisciTutti(testo, "<!--tab_C0-->", titolo);
  sostituisciTutti(testo, "<!--tab_C1-->", intestazione);
  sostituisciTutti(testo, "<!--tab_C2-->", corpo);
  return testo;
}

EsitoReport CreaReportHtml(const std::string& base, int vista, const std::string& didascaliaVista,
                           const std::vector<RigaReport>& righe, const TestiReport& testi) {
  namespace fs = std::filesystem;
  const std::string report = base + "/lng/ScanOut.html";
  std::error_code ec;
  // Deleting first keeps an earlier report from being taken for the new one when writing fails. A
  // file that does not exist is no error for remove.
  fs::remove(report, ec);
  // The status is that of the entry itself, so a link with a missing target also counts as still
  // present.
  if (ec || fs::exists(fs::symlink_status(report, ec))) {
    avviso(testi.NonEliminato + " " + report);
    return EsitoReport::NonEliminato;
  }
  const std::string modello = platform::readFileBytes(base + "/lng/scan.html").value_or(std::string());
  // The general date form of the user's locale, in the product's bytes.
  const std::string dataOra =
      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toLatin1().toStdString();
  if (!platform::writeFileBytes(report, ComponiReport(modello, vista, didascaliaVista, dataOra, righe))) {
    avviso(testi.NonScritto + " " + report);
    return EsitoReport::NonScritto;
  }
  // A handler set in ApriReport takes the place of the default opening call.
  const auto apri = ApriReport ? ApriReport : [](const std::string& p) { return ModKvr::ApriDocumento(p); };
  if (apri(report)) return EsitoReport::Aperto;
  avviso("No association for file extension");
  return EsitoReport::NonAperto;
}

}  // namespace diagnosis::ModTester
