#include "mainwindow/PaginaMDI.h"

#include <QHideEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "gui/KqButton.h"
#include "gui/Label.h"
#include "mainwindow/MDIFrm.h"
#include "gui/OptionButton.h"

namespace mainwindow {

PaginaMDI::PaginaMDI(const std::string& nome, gui::DesignSize design, QWidget* parent,
                     const gui::FormsEnvironment& env)
    : gui::Page(env, design, parent), nome_(nome) {
  setObjectName(QString::fromStdString(nome));
}

int PaginaMDI::PosLingua() const {
  return gui::findMarker(dictionary(), "[Start_KVR_FRM_MTOP]", 0) + 1;
}

void PaginaMDI::MostraControllo(const std::string& nome, int indice, bool visibile) {
  if (gui::Control* c = control(nome, indice)) c->applyFlags(visibile, c->Enabled());
}

void PaginaMDI::AbilitaControllo(const std::string& nome, int indice, bool abilitato) {
  if (gui::Control* c = control(nome, indice)) c->applyFlags(c->Visible(), abilitato);
}

void PaginaMDI::BarraControllo(const std::string& nome, int indice, bool barrato) {
  if (gui::Control* c = control(nome, indice)) c->setFontStrikethru(barrato);
}

void PaginaMDI::SelezionaOpzione(const std::string& nome, int indice) {
  if (auto* o = get<gui::OptionButton>(nome, indice)) o->setValue(true);
}

void PaginaMDI::DidascaliaControllo(const std::string& nome, int indice, const QString& testo) {
  if (gui::Control* c = control(nome, indice)) c->setCaptionText(testo);
}

void PaginaMDI::TrattieniPagine() {
  MDIFrm* m = MDIFrm::Istanza();
  if (!m || isHidden()) return;
  trattiene_ = true;
  m->AbilitaDisabilitaForm(0);
}

void PaginaMDI::hideEvent(QHideEvent* e) {
  gui::Page::hideEvent(e);
  // A window the system hides with its owner (minimised) comes back with it,
  // still over its page.
  if (e->spontaneous() || !trattiene_) return;
  trattiene_ = false;
  if (MDIFrm* m = MDIFrm::Istanza()) m->RestituisciPagine();
}

PaginaProvvisoria::PaginaProvvisoria(const std::string& nome, gui::DesignSize design, const std::string& titolo,
                                     QWidget* parent, const gui::FormsEnvironment& env)
    : PaginaMDI(nome, design, parent, env) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(gui::RGB(199, 213, 250)));
  setPalette(pal);
  gui::ControlSpec desc;
  desc.kind = gui::ControlKind::Label;
  desc.name = "LblTitolo";
  const double altezza = std::min(design.Height, 480.0);
  desc.box = {0, (design.Height - altezza) / 2, design.Width, altezza};
  desc.caption = gui::CaptionSource::fixed(titolo);
  desc.font = {"Arial", design.Height < 1000 ? 9.0 : 14.0, true};
  desc.foreColor = gui::RGB(40, 40, 80);
  desc.backColor = gui::RGB(199, 213, 250);
  auto* l = add<gui::Label>(desc);
  l->setAlignment(2);
  l->setBackStyle(0);
  // The host pages of the two changeover pop-ups keep the one button that
  // opens each until their own forms land.
  const char* tasto = nome == "FRM_KVRDiagnosi" ? "CmdSwtchRitardo" : (nome == "FRM_KVRGestione" ? "CmdSeqInj" : nullptr);
  if (tasto) {
    gui::ControlSpec b;
    b.kind = gui::ControlKind::KqButton;
    b.name = tasto;
    b.box = {design.Width / 2 - 900, design.Height / 2 + 480, 1800, 480};
    b.caption = gui::CaptionSource::fixed(nome == "FRM_KVRDiagnosi" ? "Injectors" : "Sequence");
    b.font = {"Arial", 10, true};
    auto* k = add<gui::KqButton>(b);
    const int32_t pagina = nome == "FRM_KVRDiagnosi" ? 3 : 15;
    connect(k, &gui::KqButton::Click, this, [pagina] {
      if (MDIFrm* m = MDIFrm::Istanza()) m->SelezioneScheda(pagina);
    });
  }
  CaricaLingua();
}

void PaginaProvvisoria::paintEvent(QPaintEvent* e) {
  PaginaMDI::paintEvent(e);
  QPainter g(this);
  g.setPen(gui::fromBgr(gui::RGB(90, 100, 140)));
  g.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

struct Provvisoria {
  gui::DesignSize design;
  const char* titolo;
};

const std::map<std::string, Provvisoria>& provvisorie() {
  static const std::map<std::string, Provvisoria> m = {
      {"FRM_KVRMain", {gui::kPageSize, "Live data"}},
      {"FRM_KVRMap", {gui::kPageSize, "Adaptive correction map"}},
      {"FRM_KVRMenu", {gui::kPageSize, "Home"}},
      {"FRM_KVRMenuTopEx", {gui::kStripSize, "Parameter pages"}},
      {"FRM_KVRMenuTop2", {gui::kStripSize, "Main sections"}},
      {"FRM_KVRDashBoard", {gui::kDashboardSize, "Dashboard"}},
      {"FRM_KVRPortSearch", {gui::kDashboardSize, "Port search"}},
      {"FRM_KVRLanguage", {gui::kLanguagePanelSize, "Language and font"}},
      {"FRM_KVRConnected", {gui::kCornerPanelSize, "HOME"}},
      {"FRM_KVRCommutazione", {gui::kPageSize, "Changeover and system configuration"}},
      {"FRM_KVRCarburazione", {gui::kPageSize, "Carburation"}},
      {"FRM_KVRDiagnosi", {gui::kPageSize, "Diagnosis"}},
      {"FRM_KVRSensori", {gui::kPageSize, "Level, temperature and pressure sensors"}},
      {"FRM_KVRGestione", {gui::kPageSize, "Injection management"}},
      {"FRM_KVRLoadSave", {gui::kPageSize, "Configuration files"}},
      {"FrmCommutatore", {gui::kSwitchPanelSize, "Switch"}},
      {"FrmMisc", {gui::kPageSize, "Settings"}},
      {"FrmLogger", {gui::kPageSize, "Data logger"}},
      {"FrmInjSetPopUp", {{6000, 4000}, "Injector set-up"}},
      {"FrmSeqInj", {{6000, 4000}, "Injection sequence"}},
      {"FrmUpdate", {gui::kBusyIndicatorSize, "UPDATE"}},
      {"FrmRetta", {gui::kPageSize, "Petrol-to-gas line"}},
      {"FrmError", {gui::kPageSize, "Fault codes and service"}},
      {"FrmFirmware", {gui::kPageSize, "Firmware update"}},
      {"FrmCompensa", {{9000, 5000}, "Compensation tables"}},
      {"FrmAutoTuning", {gui::kPageSize, "Auto-tuning"}},
      {"FRM_KVRLambda", {gui::kPageSize, "Lambda sensors and emulation"}},
      {"FrmObd", {gui::kPageSize, "OBD adaptation"}},
      {"FrmMatrix", {gui::kPageSize, "Gas map"}},
  };
  return m;
}

}  // namespace

PaginaMDI* CreaProvvisoria(const std::string& nome, QWidget* areaPagine) {
  const auto& m = provvisorie();
  auto it = m.find(nome);
  if (it == m.end()) return new PaginaProvvisoria(nome, gui::kPageSize, nome, areaPagine);
  return new PaginaProvvisoria(nome, it->second.design, it->second.titolo, areaPagine);
}

}  // namespace mainwindow
