/*
 * Shows one row per injector, with its times, its offset and the buttons to change it, in a tool
 * window that is hidden rather than closed by the user. costruisci creates eight rows once, all
 * hidden; AggiornaSelezioni then shows as many as block 3 declares and calls disponi, which sizes
 * the window to the visible rows. AggiornaTempiInj refreshes the numbers alone. Clicks fill an
 * edit list or the configuration write copy and request an operation, so a row shows a new offset
 * only after the block image has changed. While caricamento_ is above zero, the offset and
 * checkbox handlers do nothing.
 */
#include "pages/changeover/FrmInjSetPopUp.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModMainEcu.h"
#include "ecu/ModMainModelli.h"
#include "gui/CheckBox.h"
#include "gui/Colors.h"
#include "gui/Frame.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/TextBox.h"
#include "gui/WindowHelpers.h"
#include "gui/Twips.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "pages/changeover/LogicaCommutazione.h"
#include "shell/FrmMisc.h"

namespace changeover {

namespace {

constexpr double kLarghezza = 9390;
const char* const kFontPopUp = "Comic Sans MS";

int32_t Vp(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

// A plus is the minus stroke with a vertical one added. Text other than "-", "+" or "0" gives an
// empty transparent picture.
QPixmap segno(const QString& testo, QColor colore) {
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colore, 3));
  if (testo == "-" || testo == "+") g.drawLine(5, 12, 19, 12);
  if (testo == "+") g.drawLine(12, 5, 12, 19);
  if (testo == "0") g.drawEllipse(QRectF(6, 5, 12, 14));
  return p;
}

// A padlock, closed or open.
QPixmap lucchetto(bool chiuso) {
  QPixmap p(32, 32);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(90, 90, 90), 3));
  g.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half circle. The open
  // shackle is shifted right and up and keeps only its left leg.
  if (chiuso)
    g.drawArc(QRectF(9, 3, 14, 18), 0, 180 * 16);
  else
    g.drawArc(QRectF(15, 1, 14, 18), 0, 180 * 16);
  g.drawLine(QPointF(chiuso ? 9 : 15, 12), QPointF(chiuso ? 9 : 15, 15));
  if (chiuso) g.drawLine(QPointF(23, 12), QPointF(23, 15));
  g.setPen(Qt::NoPen);
  g.setBrush(chiuso ? QColor(200, 150, 20) : QColor(120, 170, 90));
  g.drawRoundedRect(QRectF(5, 14, 22, 16), 3, 3);
  return p;
}

// The chequered flag that marks the last rows of six to eight cylinders.
QPixmap bandiera() {
  QPixmap p(30, 90);
  QPainter g(&p);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 3; ++c) g.fillRect(c * 10, r * 10, 10, 10, ((r + c) % 2) ? Qt::black : Qt::white);
  return p;
}

}  // namespace

FrmInjSetPopUp::FrmInjSetPopUp(QWidget* owner, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmInjSetPopUp", {kLarghezza, 5400}, owner, env) {
  setKeyPreview(true);
  setMarker("[Frm_InjSet]");
  // The general resize rule is off because disponi computes the positions and the window size
  // itself.
  resizeRule().enabled = false;
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(0xFAD5C7));
  setPalette(pal);
  // The controls must exist before CaricaLingua and disponi run, since disponi looks them up by
  // name. No row is visible yet at this point, so the first layout takes the default height.
  costruisci();
  ultimoOffsetMostrato_.fill(-1);
  CaricaLingua();
  if (owner) gui::makeOwnedToolWindow(this, owner);
  disponi();
  // Active, the pop-up holds the pages disabled until it is hidden again.
  connect(this, &gui::Page::Activate, this, [this] { TrattieniPagine(); });
}

// Most boxes here are placeholders: disponi gives the row controls their real position and size,
// and AggiornaSelezioni decides which are shown. The index k of a control is the injector number
// minus one, and the click handlers receive the same k.
void FrmInjSetPopUp::costruisci() {
  auto intestazione = [this](const char* nome, int voce) {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Label;
    d.name = nome;
    d.box = {0, 180, 900, 600};
    d.font = {kFontPopUp, 9.75, true};
    d.caption = gui::CaptionSource::offset(voce);
    auto* l = add<gui::Label>(d);
    l->setBorderStyle(1);
    l->setAlignment(2);
    l->setBackStyle(0);
  };
  intestazione("LblInjNum", 1);
  intestazione("LblTimeB", 3);
  intestazione("LblTimeG", 2);
  intestazione("LblEnricht", 4);
  {
    gui::ControlSpec d;
    d.kind = gui::ControlKind::Image;
    d.name = "ImgFlag";
    d.box = {45, 0, 450, 1350};
    d.visible = false;
    auto* im = add<gui::Image>(d);
    im->setStretch(true);
    im->setPicture(bandiera());
    im->ZOrder(1);
  }
  for (int k = 0; k < 8; ++k) {
    auto etichetta = [this, k](const char* nome, const QString& testo, gui::BgrColor sfondo) {
      gui::ControlSpec d;
      d.kind = gui::ControlKind::Label;
      d.name = nome;
      d.index = k;
      d.box = {0, 0, 600, 600};
      d.font = {kFontPopUp, 9.75, true};
      d.caption = gui::CaptionSource::fixed(ModLingue::TestoProdotto(testo));
      d.backColor = sfondo;
      d.visible = false;
      auto* l = add<gui::Label>(d);
      l->setBorderStyle(1);
      l->setAlignment(2);
      return l;
    };
    etichetta("LblInj", QString::number(k + 1), 0xFF0000);
    etichetta("LblTimeBenz", "00", 0xFFFFFF);
    etichetta("LblTimeGas", "00", 0xFFFFFF);
    etichetta("LblTimeCor", "00", gui::vbButtonFace);
    auto bottone = [this, k](const char* nome, const QString& s) {
      gui::ControlSpec d;
      d.kind = gui::ControlKind::KqButton;
      d.name = nome;
      d.index = k;
      d.box = {0, 0, 600, 600};
      d.font = {kFontPopUp, 12, true};
      d.visible = false;
      auto* b = add<gui::KqButton>(d);
      b->setPicture(segno(s, s == "0" ? QColor(40, 110, 40) : QColor(30, 40, 120)));
      return b;
    };
    connect(bottone("HScrTime_M", "-"), &gui::KqButton::Click, this, [this, k] { HScrTime_M_Click(k); });
    connect(bottone("HScrTime_P", "+"), &gui::KqButton::Click, this, [this, k] { HScrTime_P_Click(k); });
    connect(bottone("CmdDefaultTime", "0"), &gui::KqButton::Click, this, [this, k] { CmdDefaultTime_Click(k); });
    gui::ControlSpec c;
    c.kind = gui::ControlKind::CheckBox;
    c.name = "ChkBank";
    c.index = k;
    c.box = {0, 0, 300, 600};
    c.font = {"MS Sans Serif", 13.5, true};
    c.visible = false;
    auto* chk = add<gui::CheckBox>(c);
    connect(chk, &gui::CheckBox::Click, this, [this, k] { ChkBank_Click(k); });
    // Both padlocks of a row share one position, and AggiornaSelezioni shows the closed one for a
    // ticked row and the open one otherwise.
    for (const bool chiuso : {true, false}) {
      gui::ControlSpec im;
      im.kind = gui::ControlKind::Image;
      im.name = chiuso ? "ImhChkBank_Lock" : "ImhChkBank_UnLock";
      im.index = k;
      im.box = {0, 0, 480, 480};
      im.visible = false;
      auto* i = add<gui::Image>(im);
      i->setStretch(true);
      i->setPicture(lucchetto(chiuso));
    }
    gui::ControlSpec s;
    s.kind = gui::ControlKind::Label;
    s.name = "LblStatoInj";
    s.index = k;
    s.box = {0, 0, 300, 270};
    s.font = {"MS Sans Serif", 8.25, true};
    s.foreColor = 0x0000C0;
    s.visible = false;
    add<gui::Label>(s)->setBackStyle(0);
  }
  gui::ControlSpec f;
  f.kind = gui::ControlKind::Frame;
  f.name = "FrmPilotaggioInj";
  f.box = {225, 225, 2715, 1455};
  f.visible = false;
  f.backColor = 0xFAD5C7;
  add<gui::Frame>(f);
  // Each entry holds the label's name, the text box's name and the fixed caption. The boxes are
  // locked, so they only display items 6, 7 and 8 of block 3.
  const char* nomi[][3] = {{"LblMinTimePPG", "TxtMinTimePPG", "MinTimePPG"},
                           {"LblPwmOff", "TxtPwmOff", "PwmOff"},
                           {"LblPwmOn", "TxtPwmOn", "PwmOn"}};
  for (int i = 0; i < 3; ++i) {
    gui::ControlSpec l;
    l.kind = gui::ControlKind::Label;
    l.name = nomi[i][0];
    // Wide enough for "MinTimePPG" in the bold face; the boxes beside them
    // move right within the frame.
    l.box = {120, 180.0 + 420 * i, 1425, 315};
    l.font = {"MS Sans Serif", 9.75, true};
    l.caption = gui::CaptionSource::fixed(nomi[i][2]);
    l.container = "FrmPilotaggioInj";
    add<gui::Label>(l)->setBackStyle(0);
    gui::ControlSpec t;
    t.kind = gui::ControlKind::TextBox;
    t.name = nomi[i][1];
    t.box = {1560, 150.0 + 420 * i, 1080, 345};
    t.font = {"MS Sans Serif", 9.75, true};
    t.container = "FrmPilotaggioInj";
    add<gui::TextBox>(t)->setLocked(true);
  }
}

gui::Label* FrmInjSetPopUp::Lbl(const char* nome, int k) const { return get<gui::Label>(nome, k); }
gui::CheckBox* FrmInjSetPopUp::ChkBank(int k) const { return get<gui::CheckBox>("ChkBank", k); }

void FrmInjSetPopUp::CaricaLingua() {
  PaginaMDI::CaricaLingua();
  setWindowTitle(ModLingue::TestoInterfaccia(dictionary().VoceDizionario(0, 0) + " 5.71.04 - 03/03/2015"));
  ApplicaFont(ModLingue::CharsetFont, ModLingue::NomeFont);
}

// Lays out the columns from the left, then the rows, then fits the window to them. Row visibility
// must be set beforehand, because the height depends on it. The depth counter is raised and
// lowered here as well, so the call may be nested inside AggiornaSelezioni.
void FrmInjSetPopUp::disponi() {
  ++caricamento_;
  const double W = kLarghezza, H = 6000;
  const auto colori = ColoriNumeriIniettori(Vp(3, 1), Vp(5, 6));
  for (int k = 0; k < 8; ++k) Lbl("LblInj", k)->setBackColor(colori[static_cast<size_t>(k)]);
  // Widths are thousandths of W and heights thousandths of H. The gap is 9390 * 8 / 1000, rounded
  // to 75, and the first column starts at 525, which leaves a margin for the flag and the state
  // numbers.
  const double g = std::nearbyint(W * 8 / 1000);
  const double alto = H * 30 / 1000, alt = H * 100 / 1000;
  double x = g + 450;
  struct Col {
    const char* nome;
    double largo;
  };
  double sx[4], lx[4];
  int i = 0;
  for (const Col& c : {Col{"LblInjNum", W * 95 / 1000}, Col{"LblTimeB", W * 145 / 1000},
                       Col{"LblTimeG", W * 145 / 1000}, Col{"LblEnricht", W * 515 / 1000}}) {
    control(c.nome)->Move(x, alto, c.largo, alt);
    sx[i] = x;
    lx[i++] = c.largo;
    x += c.largo + g;
  }
  // The fourth heading spans several controls: its width is shared out among the offset, the
  // minus, plus and zero buttons and the checkbox, with the padlock after them.
  const double E = lx[3];
  for (int k = 0; k < 8; ++k) {
    // Rows start below the heading at 180 + 600 + 75 = 855 twips and follow every 675, so the
    // eighth is at 5580.
    const double y = alto + alt + 75 + (alt + 75) * k;
    control("LblInj", k)->Move(sx[0], y, lx[0], alt);
    control("LblTimeBenz", k)->Move(sx[1], y, lx[1], alt);
    control("LblTimeGas", k)->Move(sx[2], y, lx[2], alt);
    const double wCor = E * 190 / 1000;
    control("LblTimeCor", k)->Move(sx[3], y, wCor, alt);
    const double xBar = sx[3] + wCor + std::nearbyint(E * 10 / 1000);
    const double wM = E * 200 / 1000;
    control("HScrTime_M", k)->Move(xBar, y, wM, alt);
    const double xP = xBar + wM + 75;
    control("HScrTime_P", k)->Move(xP, y, wM - 60, alt);
    const double xD = xP + wM - 60 + 75;
    const double wD = E * 120 / 1000;
    control("CmdDefaultTime", k)->Move(xD, y, wD, alt);
    const double xC = xD + wD + 75;
    const double wC = E * 60 / 1000;
    control("ChkBank", k)->Move(xC, y, wC, alt);
    control("ImhChkBank_Lock", k)->Move(xC + wC + 15, y + 60, 480, 480);
    control("ImhChkBank_UnLock", k)->Move(xC + wC + 15, y + 60, 480, 480);
    // The state number sits on its own row, at the left of the injector number.
    control("LblStatoInj", k)->Move(sx[0] - 420, y + 165, 390, 270);
  }
  control("FrmPilotaggioInj")->Move(225, 225);
  // Has to follow the row loop, because the flag's width is taken from the new left edge of the
  // first injector label.
  disponiRighe();
  // Gives the remaining controls the common font size. The parameter labels, their boxes and the
  // state numbers are left out and keep the size set at creation, as their space is fixed.
  for (gui::Control* c : controls()) {
    const std::string& n = c->Name();
    if (n.rfind("LblMinTimePPG", 0) == 0 || n == "LblPwmOff" || n == "LblPwmOn" || n == "TxtMinTimePPG" ||
        n == "TxtPwmOff" || n == "TxtPwmOn" || !c->hasFont() || n == "LblStatoInj")
      continue;
    c->setFontSize(ModMain::ClasseDimensione);
  }
  // Counts the visible rows from the top and stops at the first hidden one. With four injectors
  // ultimo ends at 3 and the height is asked for 4 rows; with none visible it stays at 6000.
  int ultimo = -1;
  for (int k = 0; k < 8; ++k) {
    if (!control("LblInj", k)->Visible()) break;
    ultimo = k;
  }
  altezza_ = ultimo < 0 ? 6000 : AltezzaPopUpIniettori(ultimo + 1);
  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(W, dpi), gui::twipsToPixels(altezza_ - 400, dpi));
  --caricamento_;
}

void FrmInjSetPopUp::disponiRighe() {
  auto* f = get<gui::Image>("ImgFlag");
  const auto b = BandieraIniettori(Vp(3, 1));
  // The flag is moved only when there is a position for it; otherwise it is just hidden. With the
  // first column at 525 it is 435 wide and ends at 480, clear of the numbers.
  if (b) f->Move(45, b->alto, control("LblInj", 0)->Left() - 90, b->altezza);
  MostraControllo("ImgFlag", -1, b.has_value());
  f->ZOrder(1);
}

// Brings ticks, colours and visibility in line with the ECU image; the offset captions are left to
// AggiornaTempiInj. The raised depth keeps a Click that arrives while the checkboxes are being set
// from requesting a write. Tutte adds only the three parameter boxes.
void FrmInjSetPopUp::AggiornaSelezioni(bool Tutte) {
  ++caricamento_;
  for (size_t k = 0; k < 8; ++k) ultimoOffsetMostrato_[k] = Vp(3, 24 - static_cast<int>(k));
  if (Tutte) {
    get<gui::TextBox>("TxtMinTimePPG")->setText(QString::number(Vp(3, 6)));
    get<gui::TextBox>("TxtPwmOff")->setText(QString::number(Vp(3, 7)));
    get<gui::TextBox>("TxtPwmOn")->setText(QString::number(Vp(3, 8)));
  }
  // Called before the mask byte is read, so the rows show the mask as this call leaves it.
  ModBlck::LimitaMascheraIniettori();
  const uint8_t maschera = ModBlck::ByteConfigurazione[14];
  const int32_t n = Vp(3, 1);
  for (int k = 0; k < 8; ++k) {
    // Bit k of the mask belongs to row k: a mask of 0x05 ticks rows 0 and 2, that is injectors 1
    // and 3. The tick is set on hidden rows too.
    const bool spuntata = (maschera >> k) & 1;
    ChkBank(k)->setValue(spuntata ? 1 : 0);
    const bool vista = k < n;
    for (const char* c : {"LblInj", "LblTimeBenz", "LblTimeGas", "LblTimeCor", "HScrTime_M", "HScrTime_P",
                          "CmdDefaultTime", "ChkBank"})
      MostraControllo(c, k, vista);
    MostraControllo("ImhChkBank_Lock", k, vista && spuntata);
    MostraControllo("ImhChkBank_UnLock", k, vista && !spuntata);
    MostraControllo("LblStatoInj", k, vista && ModMain::ControlliNascostiVisibili == 1);
    Lbl("LblTimeCor", k)->setBackColor(spuntata ? 0xC0C000 : gui::vbButtonFace);
    Lbl("LblTimeCor", k)->setForeColor(spuntata ? 0xFFFFFF : gui::vbButtonText);
  }
  disponi();
  --caricamento_;
}

// The block items run backwards against the rows. Row 0 reads its state from item 16 of block 3,
// its two times from items 7 and 15 of block 1 and its offset from item 24 of block 3; row 7 reads
// items 9, 0, 8 and 17. A state of 0 shows both times as "0", whatever block 1 holds.
void FrmInjSetPopUp::AggiornaTempiInj() {
  for (int k = 0; k < 8; ++k) {
    const int32_t stato = Vp(3, 16 - k);
    Lbl("LblStatoInj", k)->setCaption(QString::number(stato));
    if (stato != 0) {
      int32_t dec = 2;
      Lbl("LblTimeGas", k)->setCaption(QString::fromStdString(ModGlobFunct::FormattaMillesimi(Vp(1, 7 - k), dec)));
      // Set to 2 again so that nothing the first call may have done to it reaches the second.
      dec = 2;
      Lbl("LblTimeBenz", k)->setCaption(QString::fromStdString(ModGlobFunct::FormattaMillesimi(Vp(1, 15 - k), dec)));
    } else {
      Lbl("LblTimeGas", k)->setCaption("0");
      Lbl("LblTimeBenz", k)->setCaption("0");
    }
    Lbl("LblTimeCor", k)->setCaption(QString::number(Vp(3, 24 - k)));
  }
}

// Prepares the write of one offset, and of the rows linked to it, as operation 7. nuovo is the
// final value, not a step: if rows 0 and 2 are ticked with offsets 3 and 5, a plus on row 0 sets
// both to 4, in items 24 and 22. An unticked row changes alone. A pending operation blocks the
// click, so its list is not replaced before it is done.
void FrmInjSetPopUp::modificaOffset(int k, int32_t nuovo) {
  if (caricamento_ > 0 || ModMain::OperazioneRichiesta != 0) return;
  if (ModMain::VerificaAutoAdattamento()) return;
  std::vector<ParametroScrittura> l = {{nuovo, 24 - k, 0}};
  if (ModBlck::ByteConfigurazione[14] != 0 && ChkBank(k)->Value() == 1) {
    // The limit of 8 matches the number of checkboxes created, and rows beyond the injector count
    // are not written even if ticked. Row k is skipped because it already heads the list.
    const int32_t n = std::min<int32_t>(Vp(3, 1), 8);
    for (int j = 0; j < n; ++j)
      if (j != k && ChkBank(j)->Value() == 1) l.push_back({nuovo, 24 - j, 0});
  }
  ModBlck::ModificheBlocco3 = l;
  ModMain::RichiediOperazione(7, true);
}

void FrmInjSetPopUp::HScrTime_M_Click(int k) { modificaOffset(k, Vp(3, 24 - k) - 1); }
void FrmInjSetPopUp::HScrTime_P_Click(int k) { modificaOffset(k, Vp(3, 24 - k) + 1); }
void FrmInjSetPopUp::CmdDefaultTime_Click(int k) { modificaOffset(k, 0); }

void FrmInjSetPopUp::ChkBank_Click(int Index) {
  if (caricamento_ > 0 || ModMain::OperazioneRichiesta != 0) return;
  // The new mask goes into the write copy; the image takes what the ECU
  // gives back (offline, the copy).
  ModBlck::ByteConfigurazioneScrittura = ModBlck::ByteConfigurazione;
  // Only the bit of this row changes; the rest of the copied configuration is kept. For Index 2
  // the bit is 0x04, so ticking turns a mask of 0x01 into 0x05 and unticking turns 0x05 back into
  // 0x01.
  const uint8_t bit = static_cast<uint8_t>(1u << Index);
  uint8_t& b = ModBlck::ByteConfigurazioneScrittura[14];
  b = static_cast<uint8_t>((b & ~bit) | (ChkBank(Index)->Value() == 1 ? bit : 0));
  ModMain::RichiediOperazione(39, true);
}

void FrmInjSetPopUp::MostraParametriInj(bool Visibili) {
  MostraControllo("FrmPilotaggioInj", -1, Visibili);
  const int32_t n = Vp(3, 1);
  for (int k = 0; k < 8; ++k) MostraControllo("LblStatoInj", k, Visibili && k < n);
}

void FrmInjSetPopUp::Form_KeyUp(int& KeyCode, int Shift) {
  // 7 is Shift, Ctrl and Alt together, and 88 is the X key. X switches the hidden controls on when
  // they are off; X again, or another key released with the three held, switches them off.
  if (Shift == 7) {
    if (KeyCode == 88 && ModMain::ControlliNascostiVisibili == 0) {
      ModMain::ControlliNascostiVisibili = 1;
      MostraParametriInj(true);
    } else {
      ModMain::ControlliNascostiVisibili = 0;
      MostraParametriInj(false);
    }
  }
  ModMain::IgnoraTasto(KeyCode);
  // The home page hides the pop-up, which gives the pages back.
  if (KeyCode == 27)
    if (auto* m = mainwindow::MDIFrm::Istanza()) m->SelezioneScheda(16);
}

void FrmInjSetPopUp::QueryUnload(int& Cancel, int UnloadMode) {
  // Mode 0 is the user closing the window: the unload is cancelled and the window only hidden, so
  // its controls stay available for the next showing. Other modes let the unload go ahead.
  if (UnloadMode != 0) return;
  Cancel = 1;
  hide();
  // The current page number must not stay at 3 once the pop-up is hidden; other values are left as
  // they are.
  if (ModMain::SchedaCorrente == 3) ModMain::SchedaCorrente = 22;
}

}  // namespace changeover
