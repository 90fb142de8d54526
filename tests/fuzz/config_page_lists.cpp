// The configuration pages' readers of the configuration INI from any
// lines: the tolerances, the strategy presets and every list item turned
// into its switch byte, the lambda levels typed by the user and the
// injection-timing status. Never a crash, presets always within a byte, an
// item either refused or within 0..255, typed levels within their limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/NumberText.h"
#include "pages/config/CalcoliCarburazione.h"
#include "pages/config/CalcoliGestione.h"
#include "pages/config/CalcoliLambda.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string testo(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> righe;
  size_t da = 0;
  while (da <= testo.size()) {
    const size_t a = testo.find('\n', da);
    righe.push_back(testo.substr(da, a == std::string::npos ? std::string::npos : a - da));
    if (a == std::string::npos) break;
    da = a + 1;
  }
  config::PescaTolleranze(righe);
  const config::Preset p = config::SettaDeffoInit(righe);
  for (int32_t v : p.MaxPowDef)
    if (v < 0 || v > 255) std::abort();
  for (int32_t v : p.ContriDef)
    if (v < 0 || v > 255) std::abort();
  for (const std::string& r : righe) {
    size_t i = 0;
    while (i <= r.size()) {
      const size_t f = r.find('|', i);
      const std::string voce = r.substr(i, f == std::string::npos ? std::string::npos : f - i);
      if (auto n = gui::parseListNumber(QString::fromLatin1(voce.c_str()))) {
        for (auto s : {config::ScalaByte::Giri100, config::ScalaByte::TempoBenzina, config::ScalaByte::Tempo32,
                       config::ScalaByte::Giri50}) {
          config::ByteDaVoce(s, *n);
          config::ByteDaVoce(s, *n / 1000);
        }
        const int32_t c = config::ConteggioDaSoglia(*n);
        if (c < 0 || c > 255) std::abort();
      }
      const QString q = QString::fromLatin1(voce.c_str());
      for (int pos : {0, 1, 4, 5, 9})
        if (auto t = config::VerificaLivello(q, pos, QStringLiteral(","))) {
          const auto v = gui::parseUserNumber(*t, QStringLiteral(","));
          if (!v || *v < 0 || *v * 1000 > config::LimiteMvLivello(pos) + 0.5) std::abort();
          const int32_t c = config::ConteggioDaVolt(*v);
          if (c < 0 || c > 255) std::abort();
        }
      for (bool offset : {false, true})
        if (auto v = config::ValoreCella(q, offset, QStringLiteral(",")); v && (*v < 0 || *v > 255)) std::abort();
      if (f == std::string::npos) break;
      i = f + 1;
    }
  }
  std::vector<int32_t> seq;
  for (size_t i = 0; i < size && i < 16; ++i) seq.push_back(static_cast<int8_t>(data[i]));
  config::CalcolaStatoAnticipo(size > 0 ? static_cast<int8_t>(data[0]) : 0, seq, size > 1 ? data[1] : 0);
  return 0;
}
