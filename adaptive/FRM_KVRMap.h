#pragma once
// The adaptive correction map page (page 6): the 15 x 16 map the ECU learns
// on gas, with its petrol and gas samples and its histogram, the settings of
// the learning, the gauges of target and stability time, the flag lamps, the
// fill bar, the sound cue, and the edit mode that steps, recomputes, locks
// and writes the result map. Every click only marks its control; the page's
// periodic method serves one mark per call while no operation is pending and
// otherwise reads the four tables in turn.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adaptive/ModMappette.h"
#include "mainwindow/PaginaMDI.h"

namespace gui {
class CheckBox;
class ComboBox;
class FlexGrid;
class Frame;
class Image;
class KqButton;
class Label;
class PictureBox;
class PictureStore;
class Shape;
class TextBox;
}  // namespace gui

namespace mainwindow {
struct OpzioniMDIFrm;
}

namespace adaptive {

// The page and its language step join the main window.
void RegistraFRM_KVRMap(mainwindow::OpzioniMDIFrm& o);

// The pictures of the page, drawn once: gauges, lock, buttons.
const gui::PictureStore& ImmaginiMappa();

// The copies of the four tables the grid last showed; "" redraws.
inline std::string MemoTBenzExt, MemoTGasExt, MemoTRisultExt, MemoTIstoExt;

class FRM_KVRMap : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FRM_KVRMap(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  // ---- What the main window calls ----
  void GestioneMAP() override;
  void CaricaLingua() override;
  void AggiornaSelezioniUnaTantum() override;
  void AggiornaSelezioniCicliche() override;
  void ImpostaAssiMappetta() override;
  void VisualizzaExperz(bool SiNo) override;
  void VisualizzaTarget(bool SiNo) override;
  void Form_Resize() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;
  bool UscitaConsentita() override;

  void RiempiCmbSwtch(const std::vector<std::string>& FileArr);
  void AggiornaValoriMappettaMAP(std::string& StrMemoOld, const std::string& StrMemoNew, bool ColSegno,
                                 bool& LiAbbiamoAggiornati);
  void AggiornaCursoreMappaAdattativa();
  void AggiornaCursoreRettaSmall();
  void AggiornaCursoreMappaSmall();
  void AggiornaFlag();
  void Suona();
  void ColorazioneMappa();
  void SaltiMaxeVelAgente(bool SoloGrafica);
  void DisegnaCelleBloccate();
  void ResizeAss();

  // ---- Handlers ----
  void cmdattivaadattativita_Click();
  void cmdabilmodificazione_Click();
  void CHK_Audio_Click();
  void GrdMapAdat_MouseDown(int Button, int Shift, double X, double Y);
  void txtjumper_Change(int Index);

  // ---- For tests ----
  gui::FlexGrid* Griglia() const { return grid_; }
  const ModMappette::FlagCelle& CelleBloccate() const { return CelleBloccate_; }
  bool ModificheNonSalvate() const { return ModificheNonSalvate_ != 0; }
  int32_t TurnoLettura() const { return TurnoLettura_; }
  int32_t VistaMappa() const { return VistaMappa_; }
  int32_t TargetMin() const { return TargetMin_; }
  int32_t TargetMax() const { return TargetMax_; }
  int32_t TempoStabilitaMin() const { return TempoStabilitaMin_; }
  int32_t TempoStabilitaMax() const { return TempoStabilitaMax_; }
  // The page's clock in microseconds (the periodic read and the sound cue).
  std::function<double()> Orologio;
  // Pending-control marks in dispatch order.
  static const std::vector<std::string>& OrdineDispatch();

 protected:
  void layoutHook() override;

 private:
  void costruisci();
  void costruisciEsperto();
  void costruisciViste();
  void costruisciGriglia();
  void collega();
  void Form_Load();
  bool dispatch();
  void letturaPeriodica();
  bool scriviValore(const char* combo, int blocco, int indice, double fattore, int32_t minimo, int32_t massimo,
                    int32_t& valore);
  void scritturaNonValida();
  void mostraMessaggio(int voce);
  void statoModifica(bool acceso);
  void modificaSelezione(int32_t passo);
  void ricalcola();
  void marcaBloccate(int16_t valore);
  void DisegnaRettaSmall();
  void DisegnaGrigliaSmall();
  void impostaGauge();
  void testoSeDiverso(gui::KqButton* b, const QString& caption, const QString& tip);
  void coloreLampada(gui::Shape* s, gui::BgrColor c, size_t i);
  int32_t numeroVoceCombo(const char* combo) const;
  gui::KqButton* tasto(const char* n) const;
  gui::ComboBox* lista(const char* n) const;
  gui::CheckBox* spunta(const char* n) const;
  bool segnato(const std::string& nome) const;
  void segna(const std::string& nome, const char* valore);
  QString tMap(int n) const;
  double ora() const;

  gui::FlexGrid* grid_ = nullptr;
  int16_t AggiornamentoInCorso = 0;
  int32_t OffsetLinguaMap = 0;
  int32_t VistaMappa_ = -1;
  int32_t TurnoLettura_ = 3;
  double ProssimaLettura = 0;
  int32_t TargetMin_ = -100, TargetMax_ = 100;
  int32_t TempoStabilitaMin_ = 0, TempoStabilitaMax_ = 5;
  int16_t ModificheNonSalvate_ = 0;
  ModMappette::FlagCelle CelleBloccate_{};
  ModMappette::StatoSuono suono_;
  QString VoceZeroOreAdat;
  QString TestoAdattativitaSpenta, TestoAdattativitaAccesa, TestoColoreCampioni, TestoColoreGradiente;
  QString TestoAudioSpento, TestoAudioAcceso, TestoModificaSpenta, TestoModificaAccesa;
  QString MsgEsclusioneModifica, MsgAdattamentoAttivo;
  std::array<gui::BgrColor, 5> lampade_{};
  bool cursoriMostrati_ = false;
  bool costruito_ = false;
};

}  // namespace adaptive
