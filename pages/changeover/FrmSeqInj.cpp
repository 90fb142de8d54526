/*
 * Shows which injector number is assigned to each gas output and turns the user's edits into ECU
 * requests. AggiornaSelezioni redraws everything from block 3 value 1 (the number of outputs) and
 * block 15 (the assignments from value 6, the status in 77, the acquired order from 78). The
 * handlers change no block themselves: they queue entries in ModBlck::ModificheBlocco15 and
 * request operation 54, or request 56 for an acquisition, and do nothing while another operation
 * is pending. The counter caricamento_ keeps a redraw from being taken for user input.
 */
#include "pages/changeover/FrmSeqInj.h"

#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/Twips.h"
#include "gui/WindowHelpers.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/changeover/FRM_KVRCommutazione.h"
#include "pages/changeover/LogicaCommutazione.h"

namespace changeover {

namespace {

int32_t Vs(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

// Returns a copy, or an empty vector while block 15 is not in the table; SequenzaAnticipata
// accepts both.
std::vector<int32_t> blocco15() {
  return ModBlck::BlocchiEcu.size() > 15 ? ModBlck::BlocchiEcu[15].Valori : std::vector<int32_t>{};
}

// Key on, engine above 199 rpm and the ECU on petrol.
bool motoreABenzina() { return (Vs(1, 37) & 0x01) && Vs(1, 32) > 199 && Vs(2, 1) == 0 && Vs(2, 0) == 0; }

// The pop-up constructed last, or null. It serves the free SonoAnticipato and the message hook,
// neither of which has an object of its own.
FrmSeqInj* istanza = nullptr;

}  // namespace

FrmSeqInj::FrmSeqInj(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmSeqInj", {6210, 4530}, owner, env) {
  setKeyPreview(true);
  setMarker("[FrmSeqInj]");
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xFAD5C7));
  setPalette(pal);
  auto aggiungi = [](gui::ControlKind tipo, const char* nome, int indice, gui::TwipsRect box, gui::FontSpec f) {
    gui::ControlSpec d;
    d.kind = tipo;
    d.name = nome;
    d.index = indice;
    d.box = box;
    d.font = f;
    return d;
  };
  {
    auto d = aggiungi(gui::ControlKind::Shape, "Shape2", -1, {3960, 60, 2175, 4395}, {});
    auto* s = add<gui::Shape>(d);
    s->setBackStyle(1);
    s->setFillStyle(0);
    s->setFillColor(0xC56A31);
    s->setBorderColor(0xC56A31);
  }
  {
    auto d = aggiungi(gui::ControlKind::CheckBox, "chkanticipato", -1, {120, 120, 3615, 675}, {"Comic Sans MS", 12, true});
    d.backColor = 0xFAD5C7;
    auto* c = add<gui::CheckBox>(d);
    // The box is an indicator: a click redraws the page, which sets the box back to the state
    // computed from the blocks.
    connect(c, &gui::CheckBox::Click, this, [this] { AggiornaSelezioni(true); });
  }
  for (const char* nome : {"LblSequenza", "LblOutGas"}) {
    const bool seq = std::string(nome) == "LblSequenza";
    auto d = aggiungi(gui::ControlKind::Label, nome, -1, {120, seq ? 900.0 : 1740.0, 3615, 795},
                      {"Courier New", 12, true});
    d.backColor = seq ? 0x00FFFF : 0xC56A31;
    d.foreColor = seq ? 0 : 0xFFFFFF;
    auto* l = add<gui::Label>(d);
    l->setBorderStyle(1);
    l->setAlignment(2);
  }
  {
    auto d = aggiungi(gui::ControlKind::KqButton, "CmdAcquire", -1, {120, 2640, 3615, 855}, {"Comic Sans MS", 12, true});
    connect(add<gui::KqButton>(d), &gui::KqButton::Click, this, &FrmSeqInj::CmdAcquire_Click);
    auto r = aggiungi(gui::ControlKind::KqButton, "CmdResetSeq", -1, {120, 3600, 3615, 855}, {"Comic Sans MS", 12, true});
    connect(add<gui::KqButton>(r), &gui::KqButton::Click, this, &FrmSeqInj::CmdResetSeq_Click);
  }
  {
    auto d = aggiungi(gui::ControlKind::Label, "LblOutGasTitolo", -1, {4020, 120, 2055, 345}, {"Comic Sans MS", 12, true});
    d.foreColor = 0xFFFFFF;
    auto* l = add<gui::Label>(d);
    l->setBackStyle(0);
    l->setAlignment(2);
  }
  // Rows are 480 twips apart and k counts from 0, so k = 2 is captioned CH3 and its combo sits at
  // 600 + 960 = 1560. The index k is also the offset from block 15 value 6.
  for (int k = 0; k < 8; ++k) {
    auto l = aggiungi(gui::ControlKind::Label, "LblNOut", k, {4020, 653.0 + 480 * k, 615, 315},
                      {"Comic Sans MS", 9.75, true});
    l.caption = gui::CaptionSource::fixed("CH" + std::to_string(k + 1));
    l.foreColor = 0xFFFFFF;
    auto* e = add<gui::Label>(l);
    e->setBackStyle(0);
    e->setAlignment(1);
    auto c = aggiungi(gui::ControlKind::ComboBox, "CmbNInj", k, {4740, 600.0 + 480 * k, 1215, 465},
                      {"Comic Sans MS", 12, true});
    auto* cmb = add<gui::ComboBox>(c);
    cmb->setStyle(0);
    connect(cmb, &gui::ComboBox::Click, this, [this, k] { CmbNInj_Click(k); });
  }
  // Has to follow the creation of the controls, because it looks them up by name to set their
  // captions.
  CaricaLingua();
  if (owner) gui::makeOwnedToolWindow(this, owner);
  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(6210, dpi), gui::twipsToPixels(4530, dpi));
  connect(this, &gui::Page::Activate, this, [this] {
    setWindowTitle(ModLingue::TestoInterfaccia(dictionary().VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
    // Active, the pop-up holds the pages disabled until it is hidden again.
    TrattieniPagine();
  });
  istanza = this;
  // The hook goes through istanza instead of capturing this, so it never refers to a destroyed
  // pop-up.
  ModBlck::MostraSequenzaImpossibile = [] {
    if (istanza) msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, istanza->STR_IMPOSSIBILE);
  };
}

FrmSeqInj::~FrmSeqInj() {
  // If a newer pop-up has registered itself, its pointer and hook are left alone.
  if (istanza == this) {
    istanza = nullptr;
    ModBlck::MostraSequenzaImpossibile = nullptr;
  }
}

gui::ComboBox* FrmSeqInj::CmbNInj(int k) const { return get<gui::ComboBox>("CmbNInj", k); }
gui::CheckBox* FrmSeqInj::Chkanticipato() const { return get<gui::CheckBox>("chkanticipato"); }
// Looks for a label of that name first, then a button; a name that is neither gives an empty
// string.
QString FrmSeqInj::Didascalia(const char* nome) const {
  if (auto* l = get<gui::Label>(nome)) return l->Caption();
  if (auto* b = get<gui::KqButton>(nome)) return b->Caption();
  return {};
}

void FrmSeqInj::CaricaLingua() {
  PaginaMDI::CaricaLingua();
  setWindowTitle(ModLingue::TestoInterfaccia(dictionary().VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
  get<gui::Label>("LblOutGasTitolo")->setCaption(T(1));
  get<gui::KqButton>("CmdAcquire")->setCaption(T(3));
  get<gui::KqButton>("CmdResetSeq")->setCaption(T(8));
  Chkanticipato()->setCaptionText(T(9));
  // Kept as a member because the message hook shows it later, outside any call to this method.
  STR_IMPOSSIBILE = ModLingue::TestoProdotto(T(17));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

bool FrmSeqInj::SonoAnticipato() {
  const bool a = SequenzaAnticipata(Vs(3, 1), blocco15());
  // Setting the value can raise the box's Click, which would start a full redraw from inside this
  // query. The raised counter makes AggiornaSelezioni return at once.
  ++caricamento_;
  Chkanticipato()->setValue(a ? 1 : 0);
  --caricamento_;
  return a;
}

void FrmSeqInj::AggiornaSelezioni(bool Tutto) {
  if (caricamento_ > 0) return;  // the check box's own click during a refresh
  // While the counter is up CmbNInj_Click ignores clicks. Without it, filling the combos could
  // send the displayed values back to the ECU as edits.
  ++caricamento_;
  const int32_t n = Vs(3, 1);
  QString ordine, uscite = "OUT: -", canali = " CH: -";
  for (int k = 0; k < 8; ++k) {
    auto* c = CmbNInj(k);
    // The item lists are rebuilt and the combos shown or hidden only on a full refresh. A partial
    // one reselects within the existing items, so a changed output count needs Tutto.
    if (Tutto) {
      c->Clear();
      for (int i = 1; i <= n && i <= 8; ++i) c->AddItem(QString::number(i));
      MostraControllo("CmbNInj", k, k < n);
    }
    MostraControllo("LblNOut", k, k < n);
    const int32_t v = Vs(15, 6 + k);
    // Valid assignments run from 0 to the item count less 1. With four outputs a stored 4 or a
    // negative value shows dashes instead of a selection.
    if (v > c->ListCount() - 1 || v < 0) {
      c->setListIndex(-1);
      c->setText(" - - ");
    } else {
      c->setListIndex(v);
    }
    if (k < n) {
      // Stored numbers count from 0 and are shown from 1. Four outputs holding 0, 2, 1, 3 give
      // "OUT: -1-3-2-4-".
      ordine += QString::number(Vs(15, 78 + k) + 1) + "-";
      uscite += QString::number(v + 1) + "-";
      canali += QString::number(k + 1) + "-";
    }
  }
  get<gui::Label>("LblOutGas")->setCaption(canali + "\r\n" + uscite);
  const int32_t stato = Vs(15, 77);
  const QString testoStato = T(stato == 1 ? 5 : (stato == 2 ? 6 : 7));
  get<gui::Label>("LblSequenza")->setCaption(T(2) + " " + testoStato + "\r\n-" + ordine);
  Chkanticipato()->setValue(SequenzaAnticipata(n, blocco15()) ? 1 : 0);
  --caricamento_;
  SonoAnticipato();
}

// Sends a single changed assignment. Choosing item 3 on row CH2 gives Index 1 and list index 2, so
// the value 2 is queued for block 15 value 7. The other rows are not rewritten.
void FrmSeqInj::CmbNInj_Click(int Index) {
  if (caricamento_ > 0 || ModMain::OperazioneRichiesta != 0) return;
  auto* scelto = CmbNInj(Index);
  const int valore = scelto->ListIndex();
  if (valore < 0) return;
  bool doppio = false;
  // Compares each pair of visible combos by their text, so two rows showing dashes count as a
  // duplicate as well.
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b)
      if (control("CmbNInj", a)->Visible() && control("CmbNInj", b)->Visible() && CmbNInj(a)->Text() == CmbNInj(b)->Text())
        doppio = true;
  // A duplicate is a warning, not a refusal: swapping two injectors takes two edits and passes
  // through such a state. The write follows in either case.
  if (doppio)
    msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma,
                 ModLingue::TestoProdotto(T(18)) + "\r\n\r\n" + ModLingue::TestoProdotto(T(19)));
  ModBlck::ModificheBlocco15 = {ParametroScrittura{valore, 6 + Index, 0}};
  ModMain::RichiediOperazione(54, true);
}

// Restores the identity, 0 to 7 in block 15 values 6 to 13, whatever the number of outputs in use.
// It is refused unless the engine runs on petrol.
void FrmSeqInj::CmdResetSeq_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  if (!motoreABenzina()) {
    msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(4)));
    return;
  }
  std::vector<ParametroScrittura> l;
  for (int k = 0; k < 8; ++k) l.push_back({k, 6 + k, 0});
  ModBlck::ModificheBlocco15 = l;
  ModMain::RichiediOperazione(54, true);
}

// Checks come before anything is requested: no pending operation, no injector in use with state 0
// or 4, and the engine running on petrol. The note about other settings is informative and does
// not stop the request.
void FrmSeqInj::CmdAcquire_Click() {
  if (ModMain::OperazioneRichiesta != 0) return;
  const int32_t n = Vs(3, 1);
  // Injector states are stored backwards from value 16: with four outputs, rows 0 to 3 read values
  // 16, 15, 14 and 13.
  for (int k = 0; k < n && k < 8; ++k)
    if (Vs(3, 16 - k) == 0 || Vs(3, 16 - k) == 4) {
      msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(12)));
      return;
    }
  if (!motoreABenzina()) {
    msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(4)));
    return;
  }
  std::string nota;
  auto* m = mainwindow::MDIFrm::Istanza();
  auto* pagina = m ? dynamic_cast<FRM_KVRCommutazione*>(m->Form("FRM_KVRCommutazione")) : nullptr;
  // Captions come from the changeover page so that the note uses the words the user sees there. If
  // that page is not available, the control's name stands in.
  auto didascalia = [&](const char* nome) {
    return pagina ? ModLingue::TestoProdotto(pagina->Didascalia(nome)) : std::string(nome);
  };
  if (Vs(3, 33) & 0x02) {
    std::string primo;
    if (pagina) {
      auto* c = pagina->Cmb("CmbswitchDir");
      if (c && c->ListCount() > 0) primo = ModLingue::TestoProdotto(c->List(0));
    }
    nota += didascalia("LblDirSwtich") + ": " + primo + "\r\n";
  }
  // The note is built from settings that are not 0, and the "0" in its text is fixed, not the
  // current value.
  if (Vs(3, 41) != 0) nota += didascalia("LBLTempoSeqInj") + ": 0\r\n";
  if (Vs(3, 5) != 0) nota += didascalia("LblSwitchSovra") + ": 0\r\n";
  if (!nota.empty())
    msgbox::show(msgbox::Icon::None, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(16)) + "\r\n\r\n" + nota);
  ModMain::RichiediOperazione(56, true);
}

void FrmSeqInj::Form_KeyUp(int& KeyCode, int) {
  // 27 is the Escape key.
  if (KeyCode != 27) return;
  // The home page hides the pop-up, which gives the pages back.
  if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

// Mode 0 is turned into a hide, which keeps the object and the message hook alive for the next
// showing. Other modes let the window close.
void FrmSeqInj::QueryUnload(int& Cancel, int UnloadMode) {
  if (UnloadMode != 0) return;
  Cancel = 1;
  hide();
  if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(20);
}

bool SonoAnticipato() { return istanza ? istanza->SonoAnticipato() : false; }

}  // namespace changeover
