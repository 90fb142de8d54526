#pragma once
// The OBD adaptation page (page 7): the OBD link settings and its data, the
// adaptation settings, the petrol ECU's selective error list, the suggestion
// buttons, the mean correction scale and the three correction bar stacks.
// Every edit marks its control pending; the two periodic refreshes serve one
// pending control per call while no operation is pending, and redraw from
// the image only what changed.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mainwindow/PaginaMDI.h"
#include "obd/LogicaObd.h"
#include "obd/PilaBarre.h"

namespace gui {
class CheckBox;
class ComboBox;
class Frame;
class Image;
class KqButton;
class Label;
class ListBox;
class PictureBox;
class Shape;
class TextBox;
}  // namespace gui

namespace mainwindow {
struct OpzioniMDIFrm;
}

namespace obd {

// The page, its side windows and their hooks join the main window.
void Registra(mainwindow::OpzioniMDIFrm& o);

// Left and right arrows of the kit buttons that open and close a panel.
QPixmap FrecciaDestra();
QPixmap FrecciaSinistra();

// The protocol list the page builds at load.
inline std::vector<ProtocolloObd> ProtocolliObd;

// The trouble code of a text, and the text of a code; installed from the
// diagnosis library's conversions.
inline std::function<bool(const std::string& testo, int32_t& codice)> CodiceDaTesto;
inline std::function<std::string(uint8_t alto, uint8_t basso)> TestoCodice;

class FrmObd : public mainwindow::PaginaMDI {
  Q_OBJECT

 public:
  explicit FrmObd(QWidget* parent = nullptr, const gui::FormsEnvironment& env = {});

  int32_t SogliaRpmL = kSogliaRpmL;
  int32_t SogliaRpmH = kSogliaRpmH;

  // ---- What the main window calls ----
  void CaricaLingua() override;
  void RiempiCmbSwtch(const std::vector<std::string>& righe);
  void AzzeraRiferimenti() override;
  void AggiornaSelezioniObd() override;
  void AggiornaVisualizzazione() override;
  void AggiornaVisualizzazioni(bool Tutto) override;
  void AggiornaParametriObd() override;
  void AggiornaElencoErroriSelettiviOBD() override;
  void Form_Resize() override;
  void CmdInfoMinDiff_Click() override;
  void CmdInfoTarget_Click() override;
  void Form_KeyUp(int& KeyCode, int Shift) override;

  // ---- Handlers ----
  void ChkSpegnispia_Click();
  void CmbAbilObd_Click();
  void CmbGestObd_Click();
  void CmbTipoObd_Click();
  void ChkBankB2_Click();
  void CmdRunObd_Click();
  void CmdStopObd_Click();
  void CmdScanTool_Click();
  void CmdMappetta_Click();
  void CMDAdvanced_Click();
  void CMD_StatusOBDInfo_Click();
  void CmdCancIsto_Click();
  void CmdMil_Click();
  void CmdWizNOOBDMin_Click();
  void CmdWizSIOBDMin_Click();
  void CmdInfoSogliaVac_Click();
  void CmdInfoSogliaRpm_Click();
  void cmbManagError_Click();
  void CHK_AggiungiErrore_Click();
  void CHK_TogliErrore_Click();
  void LblNumEcuObdDIDA_Click();
  void LBLPIC_OBD_Click();
  void CmdCancIsto_MouseOnButton();
  // The combos of the adaptation settings and the erase controls mark
  // themselves; this is their one handler.
  void SegnaModifica(const std::string& nome);
  void Form_Activate();

  // The mark of a pending control ("0", "1" or "").
  std::string Segno(const std::string& nome) const;
  const std::vector<QString>& TestiCarico() const { return carichi_; }
  PilaBarre& Pila(int banda) { return pile_[static_cast<size_t>(banda)]; }
  // The last warn-and-repair of an ECU refusing the generic protocol.
  int AvvisiCoerenza() const { return avvisiCoerenza_; }

 protected:
  void layoutHook() override;
  void hideEvent(QHideEvent* e) override;

 private:
  void costruisci();
  void costruisciBarre();
  void costruisciAvanzate();
  gui::ComboBox* combo(const char* nome);
  void servi(const std::function<void()>& f);
  bool segnato(const std::string& nome) const;
  void marca(const std::string& nome, const std::string& valore);
  void scriviParametriObd(bool modificato, int indice);
  void scriviMappaStatica(bool spuntata);
  void copiaByte();
  bool serviPrincipali();
  bool serviAdattamento();
  bool serviErrori();
  void ridisegnaAdattamento();
  void dipendentiSoglie();
  void aggiornaCmdMil();
  void AggiornaStatoObd();
  void AggiornaStatoMil();
  void AggiornaPuntoMediaObd();
  void AggiornaFinestraTarget();
  void VerificaCoerenzaObd();
  void CommutaSpegniSpia();
  void suggerimento(bool differenza);
  void caricoTestiDaLista();
  void selezionaAlmeno(gui::ComboBox* c, double valore, int da = 0, bool svuota = true);
  std::vector<double> numeri(gui::ComboBox* c) const;
  double numeroVoce(gui::ComboBox* c, int i) const;
  QString tMap(int n) const;
  QString tTun(int n) const;
  std::string sep() const;
  DatiPila datiPila() const;

  // Marks and the values the served operation takes with them: a list
  // filled at click time is built again when the mark is served.
  struct Marca {
    std::string tag = "0";
    std::vector<ParametroScrittura> lista;
  };
  std::map<std::string, Marca> segni_;

  int16_t AggiornamentoSelezioniObd = 0;
  int16_t AggiornamentoVisualizzazioni = 0;
  bool InRidimensionamento = false;
  int16_t GestoSpia1 = 0, GestoSpia2 = 0, GestoSpia3 = 0;
  int32_t UltimoTipoCancellazione = -1;
  std::string UltimaTabellaTBenz;
  double ProssimaLetturaTabelle = 0;
  double ProssimaLetturaInfoErrori = 0;
  int baseMap_ = 0, baseTun_ = 0;
  QString rifiutoAvvio_, voceOre0_;
  // Last shown image values.
  int32_t vAdatStat_ = 255, vPeriodo_ = 255, vSogliaVac_ = 255, vSoh_ = 255, vTarget_ = -1000;
  int32_t vMaxCorr_ = 255, vMiDiff_ = 255, vLoopDelay_ = 0xFFFFF, vOre_ = 0xFFFFF, vTemp_ = 0xFFFFF;
  int32_t vKeyOn_ = -1, vKeyOff_ = -1;
  // The inconsistent state already warned about while the page shows.
  bool coerenzaAvvisata_ = false;
  bool costruito_ = false;
  int avvisiCoerenza_ = 0;
  std::vector<QString> carichi_;
  std::array<PilaBarre, 3> pile_{};
};

}  // namespace obd
