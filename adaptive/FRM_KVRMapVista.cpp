// What the adaptive map page shows of the image: the settings, the mode and
// the lock pictures (one-shot refresh), the three status boxes (every
// tick), the tables in the grid, the headers, the cursors, gauges and lamps,
// the colourings, the option lists and jump limits, and the sound cue.
#include <QPainter>

#include "adaptive/FRM_KVRMap.h"
#include "core/ConfigIni.h"
#include "core/ModMain.h"
#include "ecu/ModBlck.h"
#include "ecu/ModBlckImmagine.h"
#include "gui/AnsiText.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/FlexGrid.h"
#include "gui/Image.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Line.h"
#include "gui/PictureBox.h"
#include "gui/PictureStore.h"
#include "gui/Rounding.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "maps/ModRetta.h"
#include "platform/LettoreSuoni.h"

namespace adaptive {

namespace {

// Shorthand for value i of block b in the ECU image; the refresh methods below take most of their
// input through it.
int32_t immagineMappa(int b, int i) { return ModBlck::ValoreBlocco(b, i); }

// The spans of the line plot in ms: gas time, petrol time.
constexpr std::array<float, 2> kScalaRetta{31.0f, 20.0f};

// The result holds one entry per row, in list order. A row that is not a number stays in as an
// empty entry, because dropping it would shift later positions away from their list indexes.
std::vector<std::optional<double>> numeriLista(const gui::ComboBox* c) {
  std::vector<std::optional<double>> v;
  for (int i = 0; i < c->ListCount(); ++i) v.push_back(ModMappette::NumeroVoce(gui::toAnsi(c->List(i))));
  return v;
}

// The list's items: numbers divided by the divisor and shown with the
// user's decimal mark, other pieces as they stand.
void riempiLista(gui::ComboBox* c, const std::string& riga, const QString& primo = QString()) {
  // The default argument is a null QString, which adds no row. Any non-null text becomes row 0,
  // even when the line that follows is empty.
  c->Clear();
  if (!primo.isNull()) c->AddItem(primo);
  // A marker on the last line, or an empty line: an empty list.
  if (riga.empty()) return;
  size_t inizio = 0;
  // Splits at each bar and takes the last piece up to the end of the line. With "5|10|off" the
  // pieces start at 0, 2 and 5; the third search finds no bar, so "off" is added and the loop
  // ends.
  while (true) {
    const size_t fine = riga.find('|', inizio);
    const std::string pezzo = riga.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
    const auto n = ModMappette::NumeroVoce(pezzo);
    if (n) {
      // Ten significant digits without trailing zeros, so 2.50 becomes "2.5". QString::number
      // writes a point whatever the locale, hence the swap on the next line.
      QString t = QString::number(*n, 'g', 10);
      t.replace('.', QString::fromStdString(ModMain::SeparatoreDecimale));
      c->AddItem(t);
    } else {
      c->AddItem(gui::fromAnsi(pezzo));
    }
    if (fine == std::string::npos) break;
    inizio = fine + 1;
  }
}

}  // namespace

// ---- One-shot and cyclic refresh ----

void FRM_KVRMap::AggiornaSelezioniUnaTantum() {
  // Stays at -1 for the whole refresh and returns to 0 on the last line. An early return added in
  // between would leave it raised.
  AggiornamentoInCorso = -1;
  DisegnaRettaSmall();
  const int32_t v5 = immagineMappa(2, 5), v2 = immagineMappa(2, 2);
  spunta("chkabiladatmap")->setValue((v5 & 0x04) ? 1 : 0);
  // One bit drives both buttons in opposite senses, so exactly one of the pair is set visible.
  const bool bloccato = (v5 & 0x08) != 0;
  tasto("cmdliberapetrolio")->setVisible(bloccato);
  tasto("cmdbloccapetrolio")->setVisible(!bloccato);
  spunta("chkmaptmode")->setValue((v2 & 0x20) ? 1 : 0);
  get<gui::Label>("lblmaptempostabilita")->setCaption(QString::number(ModBlck::ByteConfigurazione[12]));
  get<gui::Label>("lblmaptarget")->setCaption(QString::number(ModMappette::ByteConSegno(ModBlck::ByteConfigurazione[13])));
  // Selects the row of list n that matches a raw image value. The row texts are turned back into
  // numbers first, so the list must already be filled. The factor relates list units to image
  // units: 1000 for the open loop delay, 1 for the others.
  auto assegna = [this](const char* n, int32_t fattore, int32_t valore, bool zero = false) {
    auto* c = lista(n);
    c->setListIndex(ModMappette::IndiceVoce(numeriLista(c), fattore, 65535, zero, valore));
  };
  assegna("cmbmapvalmax", 1, immagineMappa(3, 49));
  assegna("cmbmaptolleranza", 1, immagineMappa(3, 51));
  assegna("cmbmapopenloopdelay", 1000, immagineMappa(14, 2));
  assegna("cmbmaporeadat", 1, immagineMappa(14, 3), true);
  {
    // Block 9 may not exist yet, and then an empty vector stands in and the temperature list keeps
    // its selection. The conditional yields a temporary copy, which the const reference keeps
    // alive to the end of the braces.
    const auto& b9 = ModBlck::BlocchiEcu.size() > 9 ? ModBlck::BlocchiEcu[9].Valori : std::vector<int32_t>{};
    if (!b9.empty()) assegna("cmbmaptemperatura", 1, b9.back());
  }
  assegna("cmbagentecorrettivotiming", 1, immagineMappa(14, 1));
  // The list row and the button state come from one decision on the same two bytes, so they cannot
  // disagree.
  const auto modo = ModMappette::ModoDaImmagine(v2, v5);
  lista("cmbadaptivemode")->setListIndex(modo.Voce);
  tasto("cmdattivaadattativita")->setValue(modo.Attivo);
  // The mask has to be unpacked into CelleBloccate_ before the next call, which draws from that
  // array and not from the mask.
  ModMappette::ConvertiMascheraBlocchi(ModBlck::MascheraCelleBloccate, CelleBloccate_, -1);
  DisegnaCelleBloccate();
  SaltiMaxeVelAgente(false);
  // Must follow the captions and list selections above, since the gauges are computed from what
  // those controls now show.
  impostaGauge();
  get<gui::TextBox>("lbltitlemap")->setFocus();
  AggiornamentoInCorso = 0;
}

// Places the pointers of the two gauges from the texts on screen rather than from the image. When
// a text is missing or not a number, the gauge concerned stays where it was.
void FRM_KVRMap::impostaGauge() {
  auto numero = [](const QString& t) { return ModMappette::NumeroVoce(gui::toAnsi(t)); };
  // With no row selected the index is negative and there is no text to read, so the result is
  // empty.
  auto voce = [&](const char* n) -> std::optional<double> {
    auto* c = lista(n);
    return c->ListIndex() < 0 ? std::nullopt : numero(c->List(c->ListIndex()));
  };
  const auto targ = numero(get<gui::Label>("lblmaptarget")->Caption());
  const auto toll = voce("cmbmaptolleranza"), maxv = voce("cmbmapvalmax");
  gui::Control* barra = control("imggradientetarget");
  gui::Control* punta = control("imgpuntatoretarget");
  ModMappette::Barretta b;
  // All three numbers are needed, and ImpostaBarretta must also succeed, before anything moves;
  // pointer and tolerance band therefore change together. Tolerance and maximum are rounded to the
  // nearest integer, while the target is truncated.
  if (targ && toll && maxv &&
      ModMappette::ImpostaBarretta(barra->Left(), barra->Width(), punta->Width(), static_cast<int32_t>(*targ),
                                   static_cast<int32_t>(std::nearbyint(*toll)),
                                   static_cast<int32_t>(std::nearbyint(*maxv)), b)) {
    punta->setLeft(b.PuntaLeft);
    control("shptolleranza")->Move(b.GrataLeft, barra->Top(), b.GrataWidth, control("shptolleranza")->Height());
  }
  const auto tempo = numero(get<gui::Label>("lblmaptempostabilita")->Caption());
  gui::Control* barraS = control("imggradientestabilita");
  gui::Control* puntaS = control("imgpuntatoretstab");
  int32_t left = 0;
  // The time limits are the ones RiempiCmbSwtch read from the lists file, so that method has to
  // run first for the pointer to use them.
  if (tempo && ModMappette::ImpostaLepreELumaca(barraS->Left(), barraS->Width(), puntaS->Width(),
                                                static_cast<int32_t>(*tempo), TempoStabilitaMin_, TempoStabilitaMax_,
                                                left))
    puntaS->setLeft(left);
}

void FRM_KVRMap::AggiornaSelezioniCicliche() {
  AggiornamentoInCorso = -1;
  const int32_t v5 = immagineMappa(2, 5);
  const std::pair<const char*, int> caselle[] = {{"chkmapmon", 0x10}, {"chkdurobdacq", 0x01}, {"chkdurmapacq", 0x02}};
  for (auto [n, bit] : caselle) {
    // A box the user ticked waits for its write: rewriting it from the image
    // first would make the write send the old value back.
    if (control(n)->Tag() == "1") continue;
    // With v5 at 0x11, chkmapmon and chkdurobdacq become 1 and chkdurmapacq 0. The box is written
    // only on a difference, since this runs every tick.
    const int v = (v5 & bit) ? 1 : 0;
    if (spunta(n)->Value() != v) spunta(n)->setValue(v);
  }
  AggiornamentoInCorso = 0;
}

// Writes a whole table into the grid, but only if the string has exactly one byte per cell and
// differs from the last one shown. LiAbbiamoAggiornati is raised here and not lowered, so the
// caller has to clear it before the calls it wants to watch.
void FRM_KVRMap::AggiornaValoriMappettaMAP(std::string& StrMemoOld, const std::string& StrMemoNew, bool ColSegno,
                                           bool& LiAbbiamoAggiornati) {
  if (StrMemoNew.size() != static_cast<size_t>(ModMappette::kCelle) || StrMemoNew == StrMemoOld) return;
  for (int k = 0; k < ModMappette::kCelle; ++k) {
    // Plain char may be signed, so without this cast a byte of 200 could appear as -56 even when
    // ColSegno is false.
    const auto b = static_cast<uint8_t>(StrMemoNew[static_cast<size_t>(k)]);
    const int32_t v = ColSegno ? ModMappette::ByteConSegno(b) : b;
    // Sixteen cells per row, shifted by one for the headers: k = 35 goes to row 3, column 4.
    grid_->setTextMatrix(k / 16 + 1, k % 16 + 1, QString::number(v));
  }
  // Stored only after the cells are written. Emptying the old string is enough to force a full
  // rewrite on the next call.
  StrMemoOld = StrMemoNew;
  LiAbbiamoAggiornati = true;
}

void FRM_KVRMap::ImpostaAssiMappetta() {
  const auto colonne = ModMappette::IntestazioniColonne();
  // Both loops stop at the shorter of the grid and the heading list, so a size mismatch leaves
  // cells unlabelled instead of reading past the end.
  for (int c = 0; c < grid_->Cols() && c < static_cast<int>(colonne.size()); ++c)
    grid_->setTextMatrix(0, c, colonne[static_cast<size_t>(c)]);
  const auto righe = ModMappette::IntestazioniRighe(ModMain::ScalaPressioneMappa);
  // Starts at row 1 because the corner cell has already been written with the column headings.
  for (int r = 1; r < grid_->Rows() && r < static_cast<int>(righe.size()); ++r)
    grid_->setTextMatrix(r, 0, righe[static_cast<size_t>(r)]);
}

// ---- Views ----

void FRM_KVRMap::VisualizzaTarget(bool SiNo) {
  for (const char* n : {"imggradientetarget", "imgpuntatoretarget", "shptolleranza", "shpgradientecontrorno",
                        "lblmaptarget", "cmtargetdown", "cmtargetup"})
    control(n)->widget()->setVisible(SiNo);
  control("SHP", 7)->widget()->setVisible(SiNo);
}

// Swaps the page between two sets of controls: those shown with SiNo true are hidden with it
// false, and the reverse.
void FRM_KVRMap::VisualizzaExperz(bool SiNo) {
  control("lblmaptempostabilita")->widget()->setVisible(SiNo);
  control("imgorologio")->widget()->setVisible(!SiNo);
  for (const char* n : {"cmddownloadscala", "frmexperz", "CMD_Close", "cmbvisselect", "cmbadaptivemode"})
    control(n)->widget()->setVisible(SiNo);
  for (int i = 0; i < 15; ++i) control("txtjumper", i)->widget()->setVisible(SiNo);
  control("SHP", 1)->widget()->setVisible(SiNo);
  // Bit 0x04 of configuration byte 15 picks the small view: clear for PicMappa, set for pctretta.
  // Exactly one of them shows when SiNo is false, and neither when it is true.
  const bool mappa = (ModBlck::ByteConfigurazione[15] & 0x04) == 0;
  control("pctretta")->widget()->setVisible(!mappa && !SiNo);
  control("PicMappa")->widget()->setVisible(mappa && !SiNo);
  control("SHP", 5)->widget()->setVisible(!SiNo);
  control("CMD_Experz")->widget()->setVisible(!SiNo);
}

// ---- Cursors, small views and lamps ----

void FRM_KVRMap::AggiornaCursoreMappaAdattativa() {
  // Moves the two overlaid cursor buttons to the current cell and shows the one that matches its
  // lock state: TxtMat 1 on a locked cell, TxtMat 0 on a free one.
  const double w = grid_->ColWidth(0), h = grid_->RowHeight(0);
  const int32_t r = maps::ModRetta::RigaCorrente(), c = maps::ModRetta::ColonnaCorrente();
  const auto p = ModMappette::PosizioneCursoreGriglia(grid_->Left(), grid_->Top(), w, h, r, c);
  auto* t0 = get<gui::KqButton>("TxtMat", 0);
  auto* t1 = get<gui::KqButton>("TxtMat", 1);
  const QString testo = grid_->TextMatrix(r + 1, c + 1);
  // The hidden button is moved and captioned too, so it is already in place when the lock state
  // changes and the two swap.
  for (auto* t : {t0, t1}) {
    t->Move(p.X, p.Y);
    if (t->Caption() != testo) t->setCaption(testo);
  }
  // r and c count from 0 without headers. Row 2, column 5 gives k = 37 in the lock array, while
  // its text is in grid cell (3, 6).
  const auto k = static_cast<size_t>(r * 16 + c);
  // Visibility changes only when the wrong button is showing. Until the first pass
  // cursoriMostrati_ is false, which forces both to be set once whatever they report.
  if (CelleBloccate_[k] == -1 && (!t1->Visible() || !cursoriMostrati_)) {
    t1->setVisible(true);
    t0->setVisible(false);
  } else if (CelleBloccate_[k] == 0 && (!t0->Visible() || !cursoriMostrati_)) {
    t0->setVisible(true);
    t1->setVisible(false);
  }
  cursoriMostrati_ = true;
  // Each call moves the colour one step on from that of TxtMat 0. Both buttons receive it, so the
  // sequence carries on unbroken across a swap.
  const gui::BgrColor colore = ModMappette::ColoreCursoreSeguente(t0->BackColor());
  t0->setBackColor(colore);
  t1->setBackColor(colore);
}

// Redraws the small line plot from the nine points of PuntiRetta, scaled to the present size of
// the picture box; it has to be called again if that size changes.
void FRM_KVRMap::DisegnaRettaSmall() {
  gui::Control* P = control("pctretta");
  std::array<int32_t, 9> punti{}, rapporti{};
  for (size_t i = 0; i < 9; ++i) {
    punti[i] = maps::ModRetta::PuntiRetta.Punto[i];
    rapporti[i] = maps::ModRetta::PuntiRetta.Rapporto[i];
  }
  const auto pts = ModMappette::PuntiRettaSmall(P->Width(), P->Height(), kScalaRetta, punti, rapporti,
                                                immagineMappa(15, 0), maps::ModRetta::PuntiRetta.OffsetRetta);
  // Nine points make eight segments, each starting where the previous one ended.
  for (int i = 0; i < 8; ++i) {
    const auto& a = pts[static_cast<size_t>(i)];
    const auto& b = pts[static_cast<size_t>(i + 1)];
    get<gui::Line>("LineRMod", i)->setPoints(a.X, a.Y, b.X, b.Y);
  }
}

void FRM_KVRMap::AggiornaCursoreRettaSmall() {
  gui::Control* P = control("pctretta");
  gui::Control* c = control("shpcursorretta");
  // Counts as gas only when bit 0x01 of value 37 in block 1 is set and value 1 of block 2 is
  // exactly 3.
  const bool gas = (immagineMappa(1, 37) & 0x01) && immagineMappa(2, 1) == 3;
  // Uses the same spans and box size as DisegnaRettaSmall. Changing the scale in one place only
  // would take the cursor off the plotted line.
  const auto p = ModMappette::CursoreRettaSmall(P->Width(), P->Height(), kScalaRetta, c->Width(), c->Height(),
                                                immagineMappa(1, 15), immagineMappa(1, 7), gas);
  if (c->Left() != p.X || c->Top() != p.Y) c->Move(p.X, p.Y);
}

void FRM_KVRMap::DisegnaGrigliaSmall() {
  gui::Control* P = control("PicMappa");
  // Steps are rounded down to whole units, so a width of 250 gives 20 and the thirteenth line
  // falls at 240, short of the edge. AggiornaCursoreMappaSmall repeats this sum and must stay in
  // step with it.
  const double a = std::floor(P->Width() / 12), b = std::floor(P->Height() / 12);
  for (int i = 0; i <= 12; ++i) {
    get<gui::Line>("LinV", i)->setPoints(a * i, 0, a * i, P->Height());
    get<gui::Line>("LinO", i)->setPoints(0, b * i, P->Width(), b * i);
  }
}

void FRM_KVRMap::AggiornaCursoreMappaSmall() {
  // One lookup gives two positions: Riga and Colonna index the full injection map for the number
  // shown, RigaSmall and ColonnaSmall place the cursor on the reduced grid.
  const auto cella = ModMappette::CursoreMappaSmall(immagineMappa(1, 51), immagineMappa(1, 50));
  auto* l = get<gui::Label>("lblpicmappa");
  const QString t = QString::number(
      ModBlck::MappaIniezione[static_cast<size_t>(cella.Riga)][static_cast<size_t>(cella.Colonna)]);
  if (l->Caption() != t) l->setCaption(t);
  gui::Control* P = control("PicMappa");
  const double a = std::floor(P->Width() / 12), b = std::floor(P->Height() / 12);
  gui::Control* s = control("ShpCursMap");
  const double x = a * cella.ColonnaSmall, y = b * cella.RigaSmall;
  // The cursor is 15 units larger than a cell. With a step of 20, small column 3 puts it at x = 60
  // with width 35. The width is tested as well, so a resized picture also triggers the move.
  if (s->Left() != x || s->Top() != y || s->Width() != a + 15) s->Move(x, y, a + 15, b + 15);
  if (l->Left() != x || l->Top() != y) l->Move(x, y, a + 15, b + 15);
}

// Remembers the last colour of each lamp to avoid needless repaints. Indexes 0 to 3 are skipped
// when unchanged; index 4, the stability lamp, is painted on every call.
void FRM_KVRMap::coloreLampada(gui::Shape* s, gui::BgrColor c, size_t i) {
  if (lampade_[i] == c && i < 4) return;
  lampade_[i] = c;
  s->setFillColor(c);
}

void FRM_KVRMap::AggiornaFlag() {
  const auto l = ModMappette::LampadeFlag(immagineMappa(1, 52));
  for (size_t i = 0; i < 4; ++i) coloreLampada(get<gui::Shape>("shpflagmon", static_cast<int>(i)), l.Flag[i], i);
  coloreLampada(get<gui::Shape>("shpstabilita"), l.Stabilita, 4);
}

void FRM_KVRMap::Suona() {
  // A single decision is taken per call, so at most one of the two sounds is started.
  const auto s = ModMappette::DecidiSuono(suono_, ora(), tasto("CHK_Audio")->Value(), ModMappette::IngressiDaImmagine());
  if (s == ModMappette::Suono::Campionamento) platform::RiproduciSuono(ModMain::FileSuonoCampionamento);
  if (s == ModMappette::Suono::Ok) platform::RiproduciSuono(ModMain::FileSuonoOk);
}

// ---- Grid: lock pictures, colours, header fonts ----

void FRM_KVRMap::DisegnaCelleBloccate() {
  grid_->setRedraw(false);
  const QPixmap p = ImmaginiMappa().get("CellaBloccata");
  for (int k = 0; k < ModMappette::kCelle; ++k) {
    const int16_t f = CelleBloccate_[static_cast<size_t>(k)];
    // -1 puts the lock picture in the cell and 0 clears it with an empty pixmap; any other value
    // leaves the cell's picture as it is.
    if (f == -1) grid_->setPictureAt(k / 16 + 1, k % 16 + 1, p, gui::flexAlignLeftTop);
    if (f == 0) grid_->setPictureAt(k / 16 + 1, k % 16 + 1, QPixmap(), gui::flexAlignLeftTop);
  }
  const auto& s = ModMappette::SelezioneSalvata;
  // A valid saved selection is put back while redraw is still off, so the grid is repainted once
  // with pictures and selection both final. The starting cell is set before the far end.
  if (s.Valido()) {
    const auto p2 = ModMappette::RipristinoSelezione(s, grid_->FocusRect());
    grid_->setRow(p2.Row);
    grid_->setCol(p2.Col);
    grid_->setRowSel(p2.RowSel);
    grid_->setColSel(p2.ColSel);
  }
  grid_->setRedraw(true);
}

void FRM_KVRMap::ColorazioneMappa() {
  segna("cmdcambiacolorazione", "0");
  std::array<gui::BgrColor, ModMappette::kCelle> colori{};
  // With the button pressed the colours come from the petrol and gas sample tables. Otherwise they
  // come from the texts in the grid, so the cells must be filled before this is called.
  if (tasto("cmdcambiacolorazione")->Value())
    colori = ModMappette::ColoriCampioni(ModBlck::TabellaTBenzExt, ModBlck::TabellaTGasExt);
  else
    colori = ModMappette::ColoriGradiente([this](int r, int c) { return grid_->TextMatrix(r, c); });
  grid_->setRedraw(false);
  for (int k = 0; k < ModMappette::kCelle; ++k)
    grid_->setColorsAt(k / 16 + 1, k % 16 + 1, colori[static_cast<size_t>(k)], 0);
  grid_->setRedraw(true);
}

void FRM_KVRMap::ResizeAss() {
  // The previous redraw state is kept and restored at the end, so a caller that had already turned
  // drawing off does not find it on again.
  const bool ridisegna = grid_->Redraw();
  grid_->setRedraw(false);
  const int row = grid_->Row(), col = grid_->Col(), rowSel = grid_->RowSel(), colSel = grid_->ColSel();
  // Two points below the grid font but never under 1: 9 gives 7, and 2 gives 1. It is worked out
  // once, so the corner cell, visited by both loops, gets the same size twice.
  const double dimensione = std::max(1.0, grid_->FontSize() - 2);
  for (int c = 0; c < grid_->Cols(); ++c) {
    // The font size is applied to the current cell, so the loops have to move the selection; this
    // is why all four coordinates were saved above.
    grid_->setRow(0);
    grid_->setCol(c);
    grid_->setCellFontSize(dimensione);
  }
  for (int r = 0; r < grid_->Rows(); ++r) {
    grid_->setRow(r);
    grid_->setCol(0);
    grid_->setCellFontSize(dimensione);
  }
  grid_->setCol(col);
  grid_->setRow(row);
  grid_->setColSel(colSel);
  grid_->setRowSel(rowSel);
  grid_->setRedraw(ridisegna);
}

// ---- Lists and jump limits ----

void FRM_KVRMap::RiempiCmbSwtch(const std::vector<std::string>& FileArr) {
  const auto l = ModMappette::LeggiListeMappa(FileArr);
  TargetMin_ = l.TargetMin;
  TargetMax_ = l.TargetMax;
  TempoStabilitaMin_ = l.TempoStabilitaMin;
  TempoStabilitaMax_ = l.TempoStabilitaMax;
  // A line absent from the file leaves its list untouched, whereas a line that is present but
  // empty clears it.
  if (l.MaxValCorr) riempiLista(lista("cmbmapvalmax"), *l.MaxValCorr);
  if (l.MiDiff) riempiLista(lista("cmbmaptolleranza"), *l.MiDiff);
  if (l.ClosedLoopDelay) riempiLista(lista("cmbmapopenloopdelay"), *l.ClosedLoopDelay);
  if (l.OreAdat) riempiLista(lista("cmbmaporeadat"), *l.OreAdat, VoceZeroOreAdat);
  if (l.TempAdat) riempiLista(lista("cmbmaptemperatura"), *l.TempAdat);
  auto* agente = lista("cmbagentecorrettivotiming");
  agente->Clear();
  // Rows run from 0 to 10, so here the row index equals the value.
  for (int i = 0; i <= 10; ++i) agente->AddItem(QString::number(i));
  auto* delta = lista("cmbmaxdeltainterpolazione");
  // The selection is saved before the list is emptied. The rows are fixed, so the index keeps its
  // meaning: index 4 is value 5 before and after. The other lists get their selection from
  // AggiornaSelezioniUnaTantum.
  const int indice = delta->ListIndex();
  delta->Clear();
  for (int i = 1; i <= 20; ++i) delta->AddItem(QString::number(i));
  if (indice >= 0 && indice < 20) delta->setListIndex(indice);
}

void FRM_KVRMap::SaltiMaxeVelAgente(bool SoloGrafica) {
  const double h = grid_->RowHeight(0);
  for (int i = 0; i < 15; ++i) {
    auto* t = get<gui::TextBox>("txtjumper", i);
    // Lines each box up with its grid row below the header. With the grid top at 100 and rows 20
    // high, box 0 sits at 120 and box 14 at 400.
    t->Move(t->Left(), grid_->Top() + h * (i + 1), t->Width(), h);
    // With SoloGrafica true only positions change, so text being typed and its background colour
    // survive. Otherwise values 30 to 44 of block 14 are loaded and the background returns to
    // white.
    if (!SoloGrafica) {
      t->setText(QString::number(immagineMappa(14, 30 + i)));
      t->setBackColor(0xFFFFFF);
    }
  }
  gui::Control* b = control("cmddownloadscala");
  // The button takes the header row's level, directly above the first box.
  b->Move(b->Left(), grid_->Top(), b->Width(), h);
}

}  // namespace adaptive
