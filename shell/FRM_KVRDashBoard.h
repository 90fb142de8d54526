#pragma once
// The dashboard strip the main window keeps under the pages: seven framed
// boxes of live values (ECU state and rpm, injection times, temperatures,
// pressures, lambda voltages, and either the OBD fuel trims of both banks or
// the two instant corrections). It reads only the in-memory ECU image and the
// visible page id, never asks the ECU for anything and has nothing the user
// can act on. The main window refreshes it on every display tick, whatever
// page is visible.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "mainwindow/PaginaMDI.h"

namespace gui {
class Frame;
class Label;
class Shape;
}  // namespace gui

// The current cell of the adaptive result map as a signed whole number; the
// adaptive-map module installs it. Empty: the correction is not available
// and reads 0.
namespace ModMappette {
inline std::function<int32_t()> LeggiCorrezioneCorrente;
}  // namespace ModMappette

namespace shell {

class FRM_KVRDashBoard : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRDashBoard(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // Every value label, the visibility of boxes 5 and 6 and the trim colours
  // from the image.
  void VisulizzaBarraVariabili() override;
  // Captions, state texts and the OBD suffix in the current language, then
  // the interface font.
  void CaricaLingua() override;

  // The text of a value that is not available.
  static inline const QString kTrattini = QStringLiteral(" - - ");
  static constexpr gui::BgrColor kGrigio = gui::RGB(153, 153, 153);
  static constexpr gui::BgrColor kRosso = gui::RGB(255, 0, 0);

  // ---- Controls, by their names ----
  gui::Frame* FRM(int n) const { return frm_.at(static_cast<size_t>(n)); }
  gui::Label* LABSXH(int k) const { return sxh_.at(static_cast<size_t>(k)); }
  gui::Label* LABSXL(int k) const { return sxl_.at(static_cast<size_t>(k)); }
  gui::Label* LABDXH(int k) const { return dxh_.at(static_cast<size_t>(k)); }
  gui::Label* LABDXL(int k) const { return dxl_.at(static_cast<size_t>(k)); }
  gui::Label* LABDIDA() const { return dida_; }
  gui::Shape* SHP_Contorno() const { return contorno_; }

  // ---- Form state ----
  QString TestoNormale, TestoAlternativo, TestoAlternativo40, TestoChiaveOff, TestoForzato;
  QString SuffissoObd;

 protected:
  // After the proportional walk: the fonts fitted to the boxes reached.
  void layoutHook() override;

 private:
  void creaControlli();
  // Every label's font fitted to its box (on a resize and a language change
  // only, never on a display tick).
  void adattaCaratteri();
  // The largest font size, to `tetto` points at most, at which every text
  // label `l` can show fits it.
  double puntiMassimi(const gui::Label* l, double tetto) const;
  double puntiMassimi(const gui::Label* l, const std::vector<QString>& testi, double tetto) const;
  // State text `stato` (0 normal, 1 alternative, 2 alternative with bit
  // 0x40, 3 key off, 4 override) as the state label shows it.
  QString testoStato(int stato) const;
  // The state label's size fitted at the last resize for the state shown.
  void applicaStato();
  std::vector<QString> campioni(const gui::Label* l) const;
  void aggiornaVisibilita();
  void aggiornaLambda(gui::Label* didascalia, gui::Label* valore, bool propria, bool daObd, int32_t filtrato,
                      int32_t grezzoObd);
  void aggiornaCorrezioni(bool chiave);
  void aggiornaStato(bool chiave);

  std::array<gui::Frame*, 7> frm_{};
  std::array<gui::Label*, 7> sxh_{}, sxl_{};
  std::array<gui::Label*, 8> dxh_{}, dxl_{};
  gui::Label* dida_ = nullptr;
  // The state shown and each state text's font size.
  int stato_ = 3;
  std::array<double, 5> puntiStato_{};
  gui::Shape* contorno_ = nullptr;
};

}  // namespace shell
