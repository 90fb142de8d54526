/*
 * Builds a scrolling list of fourteen rows, six that open the wizard and eight that switch one
 * injector, and keeps its pictures in step with the ECU values already read. Visible pictures are
 * copied by copia from hidden reference boxes, and the tooltip tells which picture a box shows, so
 * CaricaLingua must give the references their tooltips before anything is copied. A click on an
 * injector row stores the command in ModBlck globals and arms the row; AggiornaIniettorame queues
 * it in a later refresh. The wizard rows use ModMain::WizardAttivo to keep a second procedure from
 * starting.
 */
#include "diagnosis/FRM_KVRDiagnosi.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "core/ModGlobFunct.h"
#include "core/ModMain.h"
#include "core/ConfigIni.h"
#include "core/ModPipe.h"
#include "diagnosis/FrmWizard.h"
#include "diagnosis/ModDiagnosi.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckProcedure.h"
#include "gui/Colors.h"
#include "gui/Keyboard.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/PictureBox.h"
#include "gui/ScrollBar.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliCollegamento.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "shell/RegistroLingua.h"

namespace diagnosis {

namespace {

// Distance between row tops, in twips. The view of 4455 shows about six rows (4455 / 720 = 6.2),
// which is where the scroll bar's last position comes from: 14 - 6 = 8.
constexpr double kPasso = 720;
constexpr double kAltezzaVista = 4455;
constexpr int kLato = 32;

int32_t valPagina(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

QPixmap tela() {
  QPixmap p(kLato, kLato);
  // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
  p.fill(Qt::transparent);
  return p;
}

// The key: a ring and a bit; grey when off, with a green glow when on.
QPixmap chiave(bool accesa) {
  QPixmap p = tela();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // The glow is painted first so that the ring and the bit stay on top of it.
  if (accesa) {
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(120, 210, 120));
    g.drawEllipse(QRectF(1, 1, 30, 30));
  }
  const QColor c = accesa ? QColor(40, 40, 40) : QColor(130, 130, 130);
  g.setPen(QPen(c, 3));
  g.setBrush(Qt::NoBrush);
  g.drawEllipse(QRectF(5, 10, 11, 11));
  g.drawLine(QPointF(16, 15.5), QPointF(27, 15.5));
  g.drawLine(QPointF(23, 15.5), QPointF(23, 21));
  g.drawLine(QPointF(27, 15.5), QPointF(27, 20));
  return p;
}

// The engine block; running adds motion lines in orange.
QPixmap motore(bool acceso) {
  QPixmap p = tela();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor c = acceso ? QColor(60, 60, 60) : QColor(140, 140, 140);
  g.setPen(QPen(c, 2));
  g.setBrush(acceso ? QColor(200, 200, 200) : QColor(230, 230, 230));
  g.drawRect(QRectF(7, 11, 18, 14));
  g.drawRect(QRectF(11, 6, 10, 5));
  g.drawLine(QPointF(3, 15), QPointF(7, 15));
  g.drawLine(QPointF(3, 13), QPointF(3, 21));
  g.drawLine(QPointF(25, 18), QPointF(29, 18));
  if (acceso) {
    g.setPen(QPen(QColor(230, 120, 20), 2));
    g.drawLine(QPointF(2, 4), QPointF(8, 4));
    g.drawLine(QPointF(24, 4), QPointF(30, 4));
    g.drawLine(QPointF(24, 8), QPointF(30, 8));
  }
  return p;
}

// A drop of fuel: grey crossed (none), amber "B" (petrol), blue "G" (gas).
QPixmap carburante(int tipo) {
  QPixmap p = tela();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath goccia;
  goccia.moveTo(16, 2);
  goccia.cubicTo(22, 12, 27, 16, 27, 21);
  // The lower half of the drop: from angle 0 (the right side) a sweep of -180 runs clockwise
  // through the bottom to the left side, where the last curve climbs back to the tip.
  goccia.arcTo(QRectF(5, 10, 22, 21), 0, -180);
  goccia.cubicTo(5, 16, 10, 12, 16, 2);
  // Any type other than 0 and 1 is drawn as gas, here and in the letter below.
  const QColor riempi = tipo == 0 ? QColor(215, 215, 215) : tipo == 1 ? QColor(245, 190, 40) : QColor(60, 140, 230);
  g.setPen(QPen(QColor(70, 70, 70), 1.2));
  g.setBrush(riempi);
  g.drawPath(goccia);
  if (tipo == 0) {
    g.setPen(QPen(QColor(180, 40, 40), 2.5));
    g.drawLine(QPointF(5, 27), QPointF(27, 5));
  } else {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    g.setFont(f);
    g.setPen(tipo == 1 ? QColor(60, 40, 0) : Qt::white);
    g.drawText(QRectF(5, 12, 22, 17), Qt::AlignCenter, tipo == 1 ? QStringLiteral("B") : QStringLiteral("G"));
  }
  return p;
}

// Outcome: green tick, red cross, grey dash, amber dots.
QPixmap esito(int k) {
  QPixmap p = tela();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // k indexes this array directly, so it must be 0 to 3; Risultato clamps it before calling.
  const QColor colori[] = {QColor(40, 170, 70), QColor(210, 50, 40), QColor(170, 170, 170), QColor(240, 170, 20)};
  g.setPen(QPen(colori[k].darker(130), 1.5));
  g.setBrush(colori[k]);
  g.drawEllipse(QRectF(2, 2, 28, 28));
  g.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (k) {
    case 0: g.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)})); break;
    case 1:
      g.drawLine(QPointF(11, 11), QPointF(21, 21));
      g.drawLine(QPointF(21, 11), QPointF(11, 21));
      break;
    case 2: g.drawLine(QPointF(10, 16), QPointF(22, 16)); break;
    default:
      for (double x : {10.0, 16.0, 22.0}) g.drawPoint(QPointF(x, 16));
      break;
  }
  return p;
}

// The start button's picture.
QPixmap avvio() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(QColor(30, 110, 30));
  g.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
  return p;
}

// Callers test the result for null, so the page also works without a main window.
mainwindow::MDIFrm* principale() { return mainwindow::MDIFrm::Istanza(); }

}  // namespace

// These numbers are also the PicRef indexes and the values PredisponiDiagnosi takes from the
// configuration: 0 and 1 key, 2 and 3 engine, 4 to 6 fuel. Changing the order here changes what
// those two show.
QPixmap FRM_KVRDiagnosi::Riferimento(int i) {
  switch (i) {
    case 0: return chiave(false);
    case 1: return chiave(true);
    case 2: return motore(false);
    case 3: return motore(true);
    case 4: return carburante(0);
    case 5: return carburante(1);
    default: return carburante(2);
  }
}

QPixmap FRM_KVRDiagnosi::Risultato(int i) { return esito(std::clamp(i, 0, 3)); }

// Creates the controls first and runs the load steps last, since these look the controls up by
// name and index. Rows share one name per control kind and differ by index, with -1 for a control
// that stands alone.
FRM_KVRDiagnosi::FRM_KVRDiagnosi(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRDiagnosi", gui::kPageSize, parent, env) {
  setObjectName(QStringLiteral("FRM_KVRDiagnosi"));
  setMarker("[Start_KVR_Diagnosis]");
  setKeyPreview(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(14540253));
  setPalette(pal);

  auto etichetta = [this](const char* nome, int indice, gui::TwipsRect box, int testo, gui::FontSpec font,
                          const std::string& contenitore = {}) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::Label;
    c.name = nome;
    c.index = indice;
    c.box = box;
    // With 0 the caption stays unset here and is written by code: CaricaLingua for the injector
    // titles, ImpostaSuggerimento for the suggestion box.
    if (testo > 0) c.caption = gui::CaptionSource::offset(testo);
    c.font = font;
    c.foreColor = 0x00000000;
    c.container = contenitore;
    auto* l = add<gui::Label>(c);
    l->setBackStyle(0);
    return l;
  };
  auto immagine = [this](const char* nome, int indice, gui::TwipsRect box, const std::string& contenitore,
                         bool visibile = true) {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::PictureBox;
    c.name = nome;
    c.index = indice;
    c.box = box;
    c.container = contenitore;
    c.visible = visibile;
    auto* p = add<gui::PictureBox>(c);
    p->setBorderStyle(0);
    return p;
  };
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::Shape;
    c.name = "ShpBordo";
    c.box = {120, 90, 11760, 6825};
    c.backColor = 14540253;
    c.foreColor = 10066329;
    add<gui::Shape>(c);
  }
  etichetta("lbl_diagtitlemain", -1, {300, 180, 6000, 405}, 3, {"Arial", 14, true});
  etichetta("lbl_esito", -1, {5040, 660, 1440, 285}, 4, {"Arial", 9, true})->setAlignment(2);
  etichetta("lbl_condizioni", -1, {6480, 660, 2400, 285}, 5, {"Arial", 9, true})->setAlignment(2);
  etichetta("lbl_status", -1, {9480, 660, 2280, 285}, 2, {"Arial", 9, true})->setAlignment(2);
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::PictureBox;
    c.name = "PIC_Contenitore";
    c.box = {300, 990, 8700, kAltezzaVista};
    c.backColor = 0x00F4F4F4;
    auto* p = add<gui::PictureBox>(c);
    p->setBorderStyle(1);
    // The same spec is used again for the strip, so kind and background colour carry over from the
    // container. The strip is 105 + 14 * 720 = 10185 high inside a view of 4455, and scrolling
    // moves it up behind the container's edge.
    c.name = "PIC_Scorrevole";
    c.container = "PIC_Contenitore";
    c.box = {0, 0, 8700, 105 + 14 * kPasso};
    scorrevole_ = add<gui::PictureBox>(c);
    scorrevole_->setBorderStyle(0);
  }
  for (int j = 0; j < 14; ++j) {
    const double top = 105 + j * kPasso;
    {
      gui::ControlSpec c;
      c.kind = gui::ControlKind::KqButton;
      c.name = "cmd_diagexec";
      c.index = j;
      c.box = {120, top, 660, 510};
      c.container = "PIC_Scorrevole";
      c.backColor = 0x00D8D8D8;
      auto* b = add<gui::KqButton>(c);
      b->setPicture(avvio());
      b->setPictureLayout(gui::KqButton::PictureAlone);
      // j is captured by value, so each button keeps its own row number after the loop has ended.
      connect(b, &gui::KqButton::Click, this, [this, j] { cmd_diagexec_Click(j); });
    }
    // Procedure rows take texts 18 to 23; the injector rows get 0 because their title is a word
    // plus a number, composed in CaricaLingua.
    etichetta("lbl_diagtitle", j, {960, top + 105, 3960, 330}, j < 6 ? 18 + j : 0, {"Arial", 9.75, true},
              "PIC_Scorrevole");
    immagine("PicEsito", j, {5520, top + 15, 480, 480}, "PIC_Scorrevole");
    immagine("PicChiave", j, {6720, top + 15, 480, 480}, "PIC_Scorrevole");
    immagine("PicMotore", j, {7320, top + 15, 480, 480}, "PIC_Scorrevole");
    immagine("PicCarburante", j, {7920, top + 15, 480, 480}, "PIC_Scorrevole");
  }
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::ScrollBar;
    c.name = "VScrollamelo";
    c.box = {9000, 990, 255, kAltezzaVista};
    scroll_ = add<gui::ScrollBar>(c);
    scroll_->setMin(0);
    // The bar's value is the row shown at the top. At 8 the strip has moved 5760 up, and 5760 +
    // 4455 = 10215 covers its whole height of 10185.
    scroll_->setMax(8);
    scroll_->setSmallChange(1);
    scroll_->setLargeChange(3);
    connect(scroll_, &gui::ScrollBar::Change, this, [this] { VScrollamelo_Change(); });
  }
  immagine("PicChiaveReal", -1, {9720, 1050, 480, 480}, {});
  immagine("PicMotoreReal", -1, {10380, 1050, 480, 480}, {});
  immagine("PicCarburanteReal", -1, {11040, 1050, 480, 480}, {});
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::TextBox;
    c.name = "lbl_iniettori";
    c.box = {9480, 1800, 2280, 1950};
    c.caption = gui::CaptionSource::offset(1);
    c.font = {"Arial", 8.25, false};
    c.backColor = 14540253;
    auto* t = add<gui::TextBox>(c);
    t->setMultiLine(true);
    t->setLocked(true);
  }
  {
    gui::ControlSpec c;
    c.kind = gui::ControlKind::KqButton;
    c.name = "CmdSwtchRitardo";
    c.box = {9480, 3900, 2280, 495};
    c.font = {"Arial", 9, true};
    c.backColor = 0x00D8D8D8;
    auto* b = add<gui::KqButton>(c);
    connect(b, &gui::KqButton::Click, this, [this] { CmdSwtchRitardo_Click(); });
  }
  etichetta("lbl_titlesuggest", -1, {300, 5580, 6000, 285}, 6, {"Arial", 9, true});
  {
    auto* l = etichetta("lbl_diagsuggest", -1, {300, 5880, 11460, 975}, 0, {"Arial", 9, false});
    l->setBackStyle(1);
    l->setBackColor(0x00FFFFFF);
    l->setBorderStyle(1);
    l->setWordWrap(true);
  }
  // Hidden boxes that serve as the source of every picture copied later. They are controls rather
  // than bare pixmaps because copia needs their tooltips to tell one picture from another.
  for (int i = 0; i <= 6; ++i) immagine("PicRef", i, {0, 0, 480, 480}, {}, false)->setPicture(Riferimento(i));
  for (int i = 0; i <= 3; ++i) immagine("PicRes", i, {0, 0, 480, 480}, {}, false)->setPicture(Risultato(i));

  // Form_Load.
  PulsanteIniettoreInAttesa = -1;
  // The order matters: PredisponiDiagnosi copies from the references, and copia skips a reference
  // whose tooltip equals the target's, as two empty ones would.
  CaricaLingua();
  PredisponiDiagnosi();
}

// Gives the references new tooltips but leaves the visible boxes alone. Their old tooltips now
// differ, so the next copy brings both picture and text into the new language. The live boxes are
// renewed by the refresh; the condition boxes need PredisponiDiagnosi, which is why
// RegistraDiagnosi registers it as well.
void FRM_KVRDiagnosi::CaricaLingua() {
  PaginaMDI::CaricaLingua();
  // The texts do not follow the picture order: petrol (5) takes text 11 and gas (6) takes text 10.
  // Texts of pictures that can appear in the same box must differ, or copia would not replace one
  // with the other.
  for (int i = 0; i <= 6; ++i) get<gui::PictureBox>("PicRef", i)->setToolTipText(T(i == 0 ? 12 : i == 1 ? 13 : i == 2 ? 7 : i == 3 ? 8 : i == 4 ? 9 : i == 5 ? 11 : 10));
  for (int i = 0; i <= 3; ++i) get<gui::PictureBox>("PicRes", i)->setToolTipText(T(14 + i));
  ImpostaSuggerimento(QStringLiteral("- - -"));
  // The word for an injector comes from another section of the dictionary, so its position is
  // found from that section's marker.
  const int config = gui::findMarker(dictionary(), "[Frm_Config]", 0);
  const QString iniettore = gui::dictText(dictionary(), config + 18);
  // Rows 6 to 13 become injectors 1 to 8.
  for (int j = 6; j < 14; ++j)
    get<gui::Label>("lbl_diagtitle", j)->setCaption(iniettore + QStringLiteral(" ") + QString::number(j - 5));
  get<gui::KqButton>("CmdSwtchRitardo")->setCaption(iniettore);
}

// Reads from the configuration which key, engine and fuel picture each row needs as its
// conditions. A negative number leaves the box without a new picture, for a row that does not
// depend on that condition.
void FRM_KVRDiagnosi::PredisponiDiagnosi() {
  Diagnosi = LeggiDatiDiagnosi(ModMain::RigheConfigSc);
  static const char* condizioni[] = {"PicChiave", "PicMotore", "PicCarburante"};
  for (int j = 0; j < 14; ++j)
    for (int k = 0; k < 3; ++k) {
      const int32_t i = Diagnosi.Immagini[static_cast<size_t>(j)][static_cast<size_t>(k)];
      if (i >= 0) copia(get<gui::PictureBox>(condizioni[k], j), get<gui::PictureBox>("PicRef", i));
    }
}

// The refresh calls this many times with nothing changed, and comparing tooltips avoids setting
// the same picture again. The tooltip must be copied along with the picture, since it is what the
// next call compares. A null box on either side is ignored.
void FRM_KVRDiagnosi::copia(gui::PictureBox* d, const gui::PictureBox* s) {
  if (!d || !s || d->toolTip() == s->toolTip()) return;
  d->setPicture(s->Picture());
  d->setToolTip(s->toolTip());
}

void FRM_KVRDiagnosi::ImpostaSuggerimento(const QString& testo) {
  get<gui::Label>("lbl_diagsuggest")->setCaption(testo);
}

QString FRM_KVRDiagnosi::Suggerimento() const { return get<gui::Label>("lbl_diagsuggest")->Caption(); }

// Covers the six procedures; the result boxes of the injector rows belong to AggiornaIniettorame.
// The clamp keeps the lookup within the four outcome pictures whatever number is stored.
void FRM_KVRDiagnosi::AggiornaStato() {
  for (int k = 0; k < 6; ++k)
    copia(get<gui::PictureBox>("PicEsito", k),
          get<gui::PictureBox>("PicRes", std::clamp(ModMain::StatoDiagnosi[static_cast<size_t>(k)], 0, 3)));
}

void FRM_KVRDiagnosi::AggiornaRealTime() {
  // Bit 0 of value 37 in block 1 is the key state.
  const bool chiaveOn = (valPagina(1, 37) & 0x01) != 0;
  copia(get<gui::PictureBox>("PicChiaveReal"), get<gui::PictureBox>("PicRef", chiaveOn ? 1 : 0));
  copia(get<gui::PictureBox>("PicMotoreReal"), get<gui::PictureBox>("PicRef", valPagina(1, 32) > 0 ? 3 : 2));
  // The key comes first: with the key off the fuel shows as none, whatever value 1 of block 2
  // holds.
  copia(get<gui::PictureBox>("PicCarburanteReal"),
        get<gui::PictureBox>("PicRef", !chiaveOn ? 4 : valPagina(2, 1) != 0 ? 6 : 5));
  // No second start while the wizard runs: a second start would take the
  // test settings already written as the values to put back.
  const bool libero = ModMain::WizardAttivo != -1;
  for (int k = 0; k < 6; ++k) {
    auto* b = get<gui::KqButton>("cmd_diagexec", k);
    // The first two procedures need just a free wizard; rows 2 to 5 also need EcuVerNewMka to be
    // non-zero.
    const bool voluto = libero && (k < 2 || ModMain::EcuVerNewMka != 0);
    if (b->isEnabled() != voluto) b->setEnabled(voluto);
  }
  // Runs once after a procedure has ended. The flag waits at -1 until the queue is free and is
  // lowered before the request, so later refreshes do not repeat it. Bit 4 of value 37 decides
  // whether there is anything to request: with 0x11 operation 4 is queued, with 0x01 just the flag
  // is lowered.
  if (ModMain::WizardAttivo == 0 && ModMain::DiagnosiConclusa == -1 && ModMain::OperazioneRichiesta == 0) {
    ModMain::DiagnosiConclusa = 0;
    if ((valPagina(1, 37) & 0x10) != 0) ModMain::RichiediOperazione(4, true);
  }
}

// Rows 0 to 5 start a procedure at once; the others just arm an injector command. Nothing is
// changed before the wizard window has been found, so a missing window leaves the page as it was.
void FRM_KVRDiagnosi::cmd_diagexec_Click(int Index) {
  if (Index < 6) {
    if (ModMain::WizardAttivo == -1) return;
    auto* m = principale();
    auto* w = m ? dynamic_cast<FrmWizard*>(m->Finestra("FrmWizard")) : nullptr;
    if (!w) return;
    // Each procedure has its own group of steps: row 0 starts at step 10, row 5 at step 60.
    w->Step = static_cast<int16_t>(10 * (Index + 1));
    w->TitleDia = get<gui::Label>("lbl_diagtitlemain")->Caption() + QStringLiteral(" #") + QString::number(Index + 1) +
                  QStringLiteral(": ") + get<gui::Label>("lbl_diagtitle", Index)->Caption();
    ModMain::StatoDiagnosi[static_cast<size_t>(Index)] = 3;
    AggiornaStato();
    // From here on AggiornaRealTime keeps the six buttons disabled; disabling them below as well
    // closes the time until its next run.
    ModMain::WizardAttivo = -1;
    w->show();
    w->raise();
    for (int k = 0; k < 6; ++k) get<gui::KqButton>("cmd_diagexec", k)->setEnabled(false);
    return;
  }
  // One row can be armed at a time. A click on another row before the request is queued replaces
  // this one, whose button AggiornaIniettorame then enables again.
  PulsanteIniettoreInAttesa = Index;
  get<gui::KqButton>("cmd_diagexec", Index)->setEnabled(false);
  const int i = Index - 6;
  ModBlck::ComandoIniettori = 1;
  ModBlck::IniettoreScelto = static_cast<uint8_t>(i);
  // The states are stored backwards: injector 0 is value 16 of block 3 and injector 7 is value 9.
  // The click toggles: a state of 0 asks for 3 (gas), any other state asks for 0 (petrol).
  ModBlck::ValoreIniettore = valPagina(3, 16 - i) == 0 ? 3 : 0;
}

// Enables a row for each cylinder in value 1 of block 3, queues the armed command and shows the
// fuel of each injector. With 4 cylinders rows 6 to 9 are enabled and rows 10 to 13 are not.
void FRM_KVRDiagnosi::AggiornaIniettorame() {
  const int32_t cilindri = valPagina(3, 1);
  for (int j = 6; j < 14; ++j) {
    auto* b = get<gui::KqButton>("cmd_diagexec", j);
    const bool presente = j - 6 < cilindri;
    // The armed button stays disabled until its request is queued.
    if (j == PulsanteIniettoreInAttesa) continue;
    if (b->isEnabled() != presente) b->setEnabled(presente);
  }
  if (PulsanteIniettoreInAttesa >= 0 && ModMain::OperazioneRichiesta == 0) {
    // The row is disarmed after the request has been accepted; a refused one stays armed and is
    // tried again at the next refresh.
    if (ModMain::RichiediOperazione(13, true)) {
      get<gui::KqButton>("cmd_diagexec", PulsanteIniettoreInAttesa)->setEnabled(PulsanteIniettoreInAttesa - 6 < cilindri);
      PulsanteIniettoreInAttesa = -1;
    }
  }
  for (int j = 6; j < 14; ++j) {
    const int32_t stato = valPagina(3, 16 - (j - 6));
    // Injector rows show a fuel picture in the result column. A state other than 0, 1 and 3 leaves
    // the last picture in place.
    if (stato == 0 || stato == 1) copia(get<gui::PictureBox>("PicEsito", j), get<gui::PictureBox>("PicRef", 5));
    else if (stato == 3) copia(get<gui::PictureBox>("PicEsito", j), get<gui::PictureBox>("PicRef", 6));
  }
}

// Asks for block 3 at most once every two seconds (2000000 microseconds), and not while offline or
// while another operation is queued. The deadline moves when the request is accepted, so a refused
// one is tried again at the next call.
void FRM_KVRDiagnosi::RichiediAggiornamentoBlocco3() {
  if (ModMain::OperazioneRichiesta != 0 || ModMain::StatoConnessione == 4) return;
  const double adesso = ModGlobFunct::TempoMicrosecondi();
  if (adesso <= ProssimaLetturaBlocco3) return;
  if (ModMain::RichiediOperazione(2, false)) ProssimaLetturaBlocco3 = adesso + 2000000.0;
}

void FRM_KVRDiagnosi::VScrollamelo_Change() {
  const int riga = std::clamp(scroll_->Value(), 0, 8);
  // Moves the strip so that the chosen row comes to the top. For row 3 the title lies at 105 + 3 *
  // 720 + 105 = 2370, which gives 210 - 2370 = -2160, three rows up.
  scorrevole_->setTop(105 - get<gui::Label>("lbl_diagtitle", riga)->Top() + 105);
}

void FRM_KVRDiagnosi::CmdSwtchRitardo_Click() {
  if (auto* m = principale()) m->SelezioneScheda(3);
}

void FRM_KVRDiagnosi::Form_KeyUp(int& KeyCode, int Shift) {
  (void)Shift;
  // Escape (27) goes to card 16.
  if (KeyCode == 27)
    if (auto* m = principale()) m->SelezioneScheda(16);
}

// Stores functions that create the windows when the main window asks for them. The key "FrmWizard"
// must stay equal to the name cmd_diagexec_Click looks up, or a click on a procedure finds no
// window and does nothing.
void RegistraDiagnosi(mainwindow::OpzioniMDIFrm& o, gui::FormsEnvironment (*ambiente)(QWidget*)) {
  o.pagine["FRM_KVRDiagnosi"] = [ambiente](QWidget* area) -> mainwindow::PaginaMDI* {
    auto* p = new FRM_KVRDiagnosi(area, ambiente(area));
    shell::RegistroLingua::Registra("FRM_KVRDiagnosi.CaricaLingua", p, [p] { p->CaricaLingua(); });
    shell::RegistroLingua::Registra("FRM_KVRDiagnosi.PredisponiDiagnosi", p, [p] { p->PredisponiDiagnosi(); });
    return p;
  };
  o.finestreLaterali["FrmWizard"] = [ambiente](QWidget* owner) -> mainwindow::PaginaMDI* {
    return new FrmWizard(owner, ambiente(owner));
  };
  // A sound function installed earlier is kept.
  if (!SuonaAvviso) SuonaAvviso = [] { QApplication::beep(); };
}

}  // namespace diagnosis
