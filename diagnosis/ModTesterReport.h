#pragma once
// The scan report: what the scan-tool window shows, merged into the HTML
// template lng/scan.html and written as lng/ScanOut.html, then opened with
// the desktop's program for HTML. The template is windows-1252, so the
// report is written as the product's bytes. Texts in the grid can come from
// the car (a VIN is whatever bytes it sent), so every inserted text is
// escaped.
#include <functional>
#include <string>
#include <vector>

namespace diagnosis::ModTester {

// The grid as the report prints it: every row's cells and whether the row
// is hidden (height 0).
struct RigaReport {
  std::vector<std::string> Celle;
  bool Nascosta = false;
};

// Text safe inside HTML: & < > " escaped, control bytes shown as blanks.
std::string TestoHtml(const std::string& testo);

// The columns printed for a view (1 SEL .. 6 HIDE) in the heading row and
// in each body row.
int ColonneIntestazione(int vista);
int ColonneCorpo(int vista);

// The report's text: the template with its three placeholders filled.
std::string ComponiReport(const std::string& modello, int vista, const std::string& didascaliaVista,
                          const std::string& dataOra, const std::vector<RigaReport>& righe);

// Opens a written report; true when it was handed to a program. Replaceable
// so tests never start a browser.
inline std::function<bool(const std::string&)> ApriReport;

// What became of a report.
enum class EsitoReport { Aperto, NonEliminato, NonScritto, NonAperto };

// The window's messages for a report that cannot be replaced or written.
struct TestiReport {
  std::string NonEliminato, NonScritto;
};

// Writes and opens lng/ScanOut.html under `base` from lng/scan.html. An old
// report that cannot be removed or a new one that cannot be written is
// reported by a message box and nothing is opened; a report no program
// takes says "No association for file extension".
EsitoReport CreaReportHtml(const std::string& base, int vista, const std::string& didascaliaVista,
                           const std::vector<RigaReport>& righe, const TestiReport& testi);

}  // namespace diagnosis::ModTester
