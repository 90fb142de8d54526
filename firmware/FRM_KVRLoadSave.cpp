/*
 * Runs the page that saves a vehicle's configuration to a file, loads one from a file or a listed
 * entry, and restores a system template, each from its own panel. The panels are opened and closed
 * through MostraPannello, while ModalitaArchivio (1 save, 2 open) tells the controls shared by the
 * first two what they are for. A handler checks the choice and the connection state, puts the path
 * into a ModMain global and only then queues operation 8 (save) or 18 (load). The one exception is
 * a save in connection state 4, which writes the file at once. Handlers that change a combo's text
 * from code raise CompilazioneInCorso, so that the change does not rebuild the file list.
 */
#include "firmware/FRM_KVRLoadSave.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <filesystem>
#include <tuple>

#include "core/ModGlobFunct.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "core/ModPipe.h"
#include "ecu/ModBlckProcedure.h"
#include "ecu/ModMainModelli.h"
#include "firmware/CopieConfigurazione.h"
#include "firmware/ModFileConfigurazione.h"
#include "gui/ComboBox.h"
#include "gui/FiltriFile.h"
#include "gui/Frame.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBoxes.h"
#include "gui/Shape.h"
#include "gui/TextBox.h"
#include "mainwindow/GlobaliFinestra.h"
#include "mainwindow/MDIFrm.h"
#include "firmware/RigaControllo.h"
#include "platform/TextFile.h"
#include "shell/FrmMisc.h"

namespace firmware {

namespace fs = std::filesystem;

namespace {

// Colours are written blue, green, red from the high byte down: 0x00FAD5C7 is blue FA, green D5,
// red C7, a pale blue.
constexpr gui::BgrColor kPannelloFile = 0x00EEEEEE;
constexpr gui::BgrColor kCampoSpento = 0x00FAD5C7;
constexpr gui::BgrColor kCampoAcceso = 0x00CAA597;

// The page's own message entries after "[FrmSalvaAprifile]".
constexpr int kVoceNomeNonValido = 21;
// Said both when an operation is already pending and, by ecuPronta, for a connection state that
// allows no transfer yet is not 0.
constexpr int kVoceOccupata = 22;
constexpr int kVoceNonScritto = 23;
constexpr int kVoceNomeSenzaCaratteri = 24;
// These four are two pairs: ecuPronta takes the first pair for a load and the second for a save,
// and within a pair the first when the ECU answers as its boot loader.
constexpr int kVoceBootCarica = 28;
constexpr int kVoceScollegataCarica = 29;
constexpr int kVoceBootSalva = 30;
constexpr int kVoceScollegataSalva = 31;

// Controls hold QString, while paths, names and notes are std::string. Text read from a control
// passes through prodotto before it is compared or used as a path, and text to be shown passes
// through interfaccia.
std::string prodotto(const QString& s) { return ModLingue::TestoProdotto(s); }
QString interfaccia(const std::string& s) { return ModLingue::TestoInterfaccia(s); }

// The pictures of the three panel buttons: a disk, a folder, an arrow
// turning back.
QPixmap disegnoPulsante(int quale) {
  // `quale` is the button's position in the `coppie` table of costruisci: 0 the disk, 1 the
  // folder, any other value the arrow. Reordering that table changes which picture a button gets.
  QPixmap p(48, 48);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(60, 70, 90), 2));
  if (quale == 0) {
    g.setBrush(QColor(70, 110, 170));
    g.drawRoundedRect(QRectF(8, 8, 32, 32), 3, 3);
    g.setBrush(QColor(235, 235, 235));
    g.drawRect(QRectF(14, 8, 20, 11));
    g.setBrush(QColor(250, 250, 250));
    g.drawRect(QRectF(13, 26, 22, 14));
  } else if (quale == 1) {
    g.setBrush(QColor(230, 185, 80));
    g.drawPolygon(QPolygonF() << QPointF(6, 14) << QPointF(18, 14) << QPointF(22, 18) << QPointF(42, 18)
                              << QPointF(42, 38) << QPointF(6, 38));
    g.setBrush(QColor(245, 210, 120));
    g.drawPolygon(QPolygonF() << QPointF(10, 22) << QPointF(44, 22) << QPointF(40, 38) << QPointF(6, 38));
  } else {
    g.setPen(QPen(QColor(40, 120, 60), 4, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: the arc
    // starts at 60 degrees and sweeps 280, ending at 340. With centre (24, 24) and radius 14 it
    // starts near (31, 12), which is where the arrowhead below is drawn.
    g.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 280 * 16);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 120, 60));
    g.drawPolygon(QPolygonF() << QPointF(26, 4) << QPointF(36, 12) << QPointF(24, 17));
  }
  return p;
}

// A control that does not exist counts as hidden, so callers need no null test.
bool visibile(const mainwindow::PaginaMDI& p, const char* nome) {
  const gui::Control* c = p.control(nome);
  return c && c->Visible();
}

// The dialogs leave out the configurations the logger keeps beside its logs,
// as the page's own list does: they are no vehicle's file.
class SenzaIstantaneeLog : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Decides on the row of the source model, before any filtering. Folders pass whatever their
  // name, so the user can still walk through them, and a source that is no file system model is
  // left unfiltered.
  bool filterAcceptsRow(int riga, const QModelIndex& padre) const override {
    const auto* m = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!m) return true;
    const QModelIndex i = m->index(riga, 0, padre);
    return m->isDir(i) || !IstantaneaDiLog(prodotto(m->fileName(i)), ModMain::EstensioneFileConfigurazione);
  }
};

// Gives the chosen path, or an empty string when the dialog is cancelled; callers take empty as
// "do nothing". The dialog opens in the data folder, but the user may pick a file anywhere.
QString dialogoFile(QWidget* owner, bool salvaFile, const QString& filtro) {
  QFileDialog d(owner, QString(), QString::fromStdString(ModMain::CartellaDati), filtro);
  // The list's filter works on the program's own dialog only.
  d.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog is the proxy's parent and deletes it when it goes out of scope on return.
  d.setProxyModel(new SenzaIstantaneeLog(&d));
  if (salvaFile) {
    // The save dialog asks before replacing a file; it adds the extension
    // to a bare name itself, so it asks of the file that will be written.
    d.setAcceptMode(QFileDialog::AcceptSave);
    const QString e = interfaccia(ModMain::EstensioneFileConfigurazione);
    // Only the filter's first entry, the part before ";;", is looked at. The configuration filter
    // ends in "(*.ext)" there and gets the suffix; the text export passes "*.txt" first, and must
    // not have the configuration extension added to its file.
    if (filtro.section(QStringLiteral(";;"), 0, 0).endsWith(QStringLiteral("(*.") + e + QStringLiteral(")")))
      d.setDefaultSuffix(e);
  } else {
    d.setFileMode(QFileDialog::ExistingFile);
  }
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
}

}  // namespace

// The controls are created before the captions are loaded and the border is coloured, because both
// steps find controls by name.
FRM_KVRLoadSave::FRM_KVRLoadSave(QWidget* parent, const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FRM_KVRLoadSave", gui::kPageSize, parent, env) {
  setMarker("[FrmSalvaAprifile]");
  // The page sees key events ahead of the focused control, which Form_KeyUp needs while the user
  // is in a text box or list.
  setKeyPreview(true);
  // The file chooser is held in a member and called through it, so another one with the same
  // signature can take its place. An empty one is treated by the handlers like a cancelled dialog.
  ScegliFile = dialogoFile;
  costruisci();
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoPagina));
  setPalette(pal);
  if (auto* s = get<gui::Shape>("SHP_Contorno")) s->setBorderColor(kBordoPagina);
  CaricaLingua();
}

// Creates every control once; the panels' controls start hidden or inside a hidden frame, and
// MostraPannello shows them later. Names given here are used as lookup keys throughout the page,
// so renaming one means changing each place that asks for it.
void FRM_KVRLoadSave::costruisci() {
  using K = gui::ControlKind;
  const gui::FontSpec etichetta{"Arial", 9, true};
  {
    auto d = RigaControllo(K::Shape, "SHP", 1, {2940, 180, 8895, 6615});
    d.visible = false;
    auto* s = add<gui::Shape>(d);
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(kPannelloFile);
    s->setBorderColor(0x00BBBBBB);
  }
  {
    auto d = RigaControllo(K::Shape, "SHP", 3, {3300, 3000, 8175, 15});
    d.visible = false;
    auto* s = add<gui::Shape>(d);
    s->setFillStyle(gui::Shape::vbFSSolid);
    s->setFillColor(0x00999999);
    s->setBorderColor(0x00999999);
  }
  {
    auto* s = add<gui::Shape>(RigaControllo(K::Shape, "SHP_Contorno", -1, {30, 30, 11940, 6945}));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setBorderWidth(2);
  }

  // Left column: three OFF/ON button pairs with their labels.
  const struct {
    // `off` is the button seen while its panel is closed and `on` the one seen while it is open.
    // The second name must be the first plus "_ON", because MostraPannello builds it that way.
    const char* off;
    const char* on;
    const char* lbl;
    double top;
  } coppie[] = {{"CmdSave", "CmdSave_ON", "LblCmdSave", 180},
                {"CmdApriTutto", "CmdApriTutto_ON", "lblCmdApriTutto", 2565},
                {"CmdRipristinaTutto", "CmdRipristinaTutto_ON", "lblCmdRipristinaTutto", 4920}};
  for (const auto& c : coppie) {
    auto* off = add<gui::KqButton>(RigaControllo(K::KqButton, c.off, -1, {930, c.top, 1095, 1110}, {}, etichetta));
    auto d = RigaControllo(K::KqButton, c.on, -1, {930, c.top, 1095, 1110}, {}, etichetta);
    d.visible = false;
    auto* on = add<gui::KqButton>(d);
    // The pressed state is set before Click is connected, so whatever setting it may emit reaches
    // no handler.
    on->setValue(true);
    // The index comes from the element's address, so `c` must stay a reference into `coppie`; a
    // copy would have an unrelated address. The third pair gives 2, the arrow.
    const int quale = static_cast<int>(&c - coppie);
    off->setPicture(disegnoPulsante(quale));
    on->setPicture(disegnoPulsante(quale));
    auto l = RigaControllo(K::Label, c.lbl, -1, {180, c.top + 1140, 2595, 735}, {}, etichetta);
    add<gui::Label>(l)->setAlignment(2);
    // Copied into both handlers as a std::string, so the tests there compare contents and not
    // pointers. The ON button's handler tests the OFF name too.
    const std::string nome = c.off;
    connect(off, &gui::KqButton::Click, this, [this, nome] {
      if (nome == "CmdSave") CmdSave_Click();
      else if (nome == "CmdApriTutto") CmdApriTutto_Click();
      else CmdRipristinaTutto_Click();
    });
    connect(on, &gui::KqButton::Click, this, [this, nome] {
      if (nome == "CmdSave") CmdSave_ON_Click();
      else if (nome == "CmdApriTutto") CmdApriTutto_ON_Click();
      else CmdRipristinaTutto_ON_Click();
    });
  }

  // Headings of the two frames.
  for (const auto& [nome, box, voce] : {std::tuple{"LFrmConfigVeicolo", gui::TwipsRect{3420, 300, 7935, 375}, 6},
                                        std::tuple{"lFrmArchivio", gui::TwipsRect{3120, 3120, 8535, 375}, 15}}) {
    auto d = RigaControllo(K::Label, nome, -1, box, gui::CaptionSource::offset(voce), {"Arial", 11, true});
    d.visible = false;
    add<gui::Label>(d)->setBackStyle(0);
  }

  auto cornice = [&](const char* nome, gui::TwipsRect box) {
    auto d = RigaControllo(K::Frame, nome, -1, box);
    d.backColor = kPannelloFile;
    d.visible = false;
    auto* f = add<gui::Frame>(d);
    f->setBorderStyle(0);
  };
  // Puts a control inside the named frame by setting its container; the spec is taken by value, so
  // the caller's is untouched.
  auto in = [](gui::ControlSpec d, const char* cornice) {
    d.container = cornice;
    return d;
  };

  // Vehicle frame.
  cornice("FrmConfigVeicolo", {3060, 660, 8505, 2235});
  const char* V = "FrmConfigVeicolo";
  for (const auto& [nome, box, voce] : {std::tuple{"LblCostruttore", gui::TwipsRect{120, 120, 2295, 375}, 7},
                                        std::tuple{"LblCil", gui::TwipsRect{5880, 120, 1755, 375}, 10},
                                        std::tuple{"LblModello", gui::TwipsRect{120, 660, 2295, 375}, 8},
                                        std::tuple{"LblId", gui::TwipsRect{5880, 660, 1755, 375}, 12},
                                        std::tuple{"LblNote", gui::TwipsRect{120, 1200, 1035, 375}, 13}})
    add<gui::Label>(in(RigaControllo(K::Label, nome, -1, box, gui::CaptionSource::offset(voce)), V))->setBackStyle(0);
  {
    // Lies on exactly the same rectangle as TxtCostrut below: PreparaArchivio shows this combo
    // when saving, where a maker is typed or picked, and the text box when opening, where the
    // maker is only displayed. The two must never be visible together.
    auto* c = add<gui::ComboBox>(in(RigaControllo(K::ComboBox, "CmbCostruttori", -1, {2460, 120, 2595, 375}), V));
    c->setStyle(0);
    // Typing raises Change and picking from the list raises Click; both narrow the file list to
    // the maker now in the combo.
    connect(c, &gui::ComboBox::Change, this, [this, c] { ElencaFile(c->Text()); });
    connect(c, &gui::ComboBox::Click, this, [this, c] { ElencaFile(c->Text()); });
    connect(c, &gui::ComboBox::KeyPress, this, [this](int& k) { filtroTasti(k); });
  }
  for (const auto& [nome, box] : {std::pair{"TxtCostrut", gui::TwipsRect{2460, 120, 2595, 375}},
                                  std::pair{"TxtCil", gui::TwipsRect{7680, 120, 735, 375}},
                                  std::pair{"TxtModello", gui::TwipsRect{2460, 660, 2595, 375}},
                                  std::pair{"TxtId", gui::TwipsRect{7680, 660, 735, 375}}}) {
    auto* t = add<gui::TextBox>(in(RigaControllo(K::TextBox, nome, -1, box), V));
    connect(t, &gui::TextBox::KeyPress, this, [this](int& k) { filtroTasti(k); });
  }
  // The note gets no key filter because it goes into the file's contents and not into its name.
  add<gui::TextBox>(in(RigaControllo(K::TextBox, "TXTNote", -1, {1200, 1200, 4635, 975}, {}, {"Arial", 9, false}), V))
      ->setMultiLine(true);
  for (const auto& [i, box] : {std::pair{0, gui::TwipsRect{5100, 120, 255, 375}},
                               std::pair{1, gui::TwipsRect{5100, 660, 255, 375}},
                               std::pair{2, gui::TwipsRect{5880, 1200, 2535, 375}}}) {
    // Indexes 0 and 1 are the asterisks beside maker and model, the two fields CmdOk_Click refuses
    // to leave empty; index 2 is a text from the dictionary. An asterisk at 5100 clears the field
    // before it, which ends at 2460 + 2595 = 5055.
    auto d = in(RigaControllo(K::Label, "LblStar", i, box, i < 2 ? gui::CaptionSource::fixed("*") : gui::CaptionSource::offset(14)), V);
    d.foreColor = 0x000000C0;
    add<gui::Label>(d)->setBackStyle(0);
  }
  {
    auto* b = add<gui::KqButton>(in(RigaControllo(K::KqButton, "CmdOk", -1, {5940, 1620, 2475, 570}), V));
    connect(b, &gui::KqButton::Click, this, [this] { CmdOk_Click(); });
  }

  // Archive frame.
  cornice("FrmArchivio", {3240, 3480, 8295, 3075});
  const char* Ar = "FrmArchivio";
  add<gui::Label>(in(RigaControllo(K::Label, "LblCostruttore2", -1, {60, 120, 2475, 375}, gui::CaptionSource::offset(7)), Ar))
      ->setBackStyle(0);
  {
    auto* c = add<gui::ComboBox>(in(RigaControllo(K::ComboBox, "CmbCostr2", -1, {60, 660, 2475, 375}), Ar));
    c->setStyle(0);
    connect(c, &gui::ComboBox::Change, this, [this, c] { ElencaFile(c->Text()); });
    connect(c, &gui::ComboBox::Click, this, [this, c] { ElencaFile(c->Text()); });
    connect(c, &gui::ComboBox::KeyPress, this, [this](int& k) { filtroTasti(k); });
  }
  {
    auto* l = add<gui::ListBox>(in(RigaControllo(K::ListBox, "LstFile", -1, {2640, 120, 5535, 2910}, {}, {"Arial", 9, false}), Ar));
    l->setSorted(true);
    connect(l, &gui::ListBox::Click, this, [this] { LstFile_Click(); });
  }
  {
    auto* b = add<gui::KqButton>(in(RigaControllo(K::KqButton, "CmdCerca", -1, {60, 1680, 2475, 570}), Ar));
    connect(b, &gui::KqButton::Click, this, [this] { CmdCerca_Click(); });
    auto* c = add<gui::KqButton>(
        in(RigaControllo(K::KqButton, "CmdCancelFile", -1, {60, 2460, 2475, 570}, gui::CaptionSource::offset(20)), Ar));
    connect(c, &gui::KqButton::Click, this, [this] { CmdCancelFile_Click(); });
  }

  // Restore frame.
  cornice("FrmReset", {3240, 540, 8295, 5895});
  const char* R = "FrmReset";
  add<gui::Label>(in(RigaControllo(K::Label, "LblQuestion", -1, {360, 240, 7575, 435}), R))->setBackStyle(0);
  {
    auto* l = add<gui::ListBox>(in(RigaControllo(K::ListBox, "CmbAlim", -1, {540, 900, 7215, 2835}, {}, {"Arial", 9, false}), R));
    // Sorting means a row's number is not the template's index in NomiConfigurazioniSistema, so
    // code that looks for a template here must compare the text.
    l->setSorted(true);
    connect(l, &gui::ListBox::Click, this, [this] { CmbAlim_Click(); });
    auto* b = add<gui::KqButton>(in(RigaControllo(K::KqButton, "CmdReset", -1, {2940, 3900, 2475, 735}), R));
    connect(b, &gui::KqButton::Click, this, [this] { CmdReset_Click(); });
    auto* t = add<gui::TextBox>(in(RigaControllo(K::TextBox, "TuTNote2", -1, {540, 4800, 7215, 855}, {}, {"Arial", 9, false}), R));
    t->setMultiLine(true);
    t->setLocked(true);
  }

  {
    // Stays hidden until Form_KeyUp gets its key combination.
    auto d = RigaControllo(K::KqButton, "CmdExport", -1, {10260, 60, 1155, 375}, gui::CaptionSource::fixed("Export config"),
                  {"Arial", 8, true});
    d.visible = false;
    d.backColor = 0x000000FF;
    auto* b = add<gui::KqButton>(d);
    connect(b, &gui::KqButton::Click, this, [this] { CmdExport_Click(); });
  }
}

// Reads an entry of the "[FrmMisc]" section, which the page shares: n = 4 is the fourth entry
// after the marker. A negative language number, meaning none is set, falls back to language 0.
QString FRM_KVRLoadSave::voceMisc(int n) const {
  const gui::TextSource& d = dictionary();
  const int base = gui::findMarker(d, "[FrmMisc]", 0);
  return interfaccia(d.VoceDizionario(d.IdLingua() < 0 ? 0 : d.IdLingua(), base + n));
}

void FRM_KVRLoadSave::CaricaLingua() {
  // The base class goes first so that the captions set below, which depend on the mode or come
  // from another section, are the ones that remain.
  PaginaMDI::CaricaLingua();
  DidascaliaControllo("LblCmdSave", -1, voceMisc(4));
  DidascaliaControllo("lblCmdApriTutto", -1, voceMisc(5));
  DidascaliaControllo("lblCmdRipristinaTutto", -1, voceMisc(6));
  DidascaliaControllo("CmdReset", -1, voceMisc(12));
  // The file-dialog button of a panel left open keeps its mode's caption.
  DidascaliaControllo("CmdCerca", -1, ModalitaArchivio == 1 ? T(18) : ModalitaArchivio == 2 ? T(19) : T(17));
  DidascaliaControllo("CmdOk", -1, ModalitaArchivio == 2 ? T(5) : T(4));
  // What a listed copy is, said in the new language.
  if (auto* l = get<gui::ListBox>("LstFile"); l && l->ListIndex() >= 0 && ModalitaArchivio == 2)
    if (const std::string voce = prodotto(l->Text()); NomeDiCopia(voce))
      if (auto* t = get<gui::TextBox>("TXTNote")) t->setText(interfaccia(DescrizioneCopia(voce)));
}

// The open panel is not stored anywhere: it is read from which ON button is visible, 1 save, 2
// open, 3 restore, 0 none. This holds because MostraPannello keeps at most one of them visible.
int FRM_KVRLoadSave::PannelloAperto() const {
  if (visibile(*this, "CmdSave_ON")) return 1;
  if (visibile(*this, "CmdApriTutto_ON")) return 2;
  if (visibile(*this, "CmdRipristinaTutto_ON")) return 3;
  return 0;
}

// Odd values open a panel (1 save, 3 open, 5 restore) and the even value below closes it again.
// The switch only sets the OFF buttons; everything else is derived from them. With 3, CmdApriTutto
// is hidden, so CmdApriTutto_ON appears, the archive frames show and FrmReset hides. Opening one
// panel shows the OFF buttons of the other two, which closes them.
void FRM_KVRLoadSave::MostraPannello(int modo) {
  auto mostra = [this](const char* nome, bool on) { MostraControllo(nome, -1, on); };
  switch (modo) {
    case 0: mostra("CmdSave", true); break;
    case 1: mostra("CmdSave", false); mostra("CmdApriTutto", true); mostra("CmdRipristinaTutto", true); break;
    case 2: mostra("CmdApriTutto", true); break;
    case 3: mostra("CmdSave", true); mostra("CmdApriTutto", false); mostra("CmdRipristinaTutto", true); break;
    case 4: mostra("CmdRipristinaTutto", true); break;
    case 5: mostra("CmdSave", true); mostra("CmdApriTutto", true); mostra("CmdRipristinaTutto", false); break;
    default: break;
  }
  // Each ON button becomes the opposite of its OFF button, so this loop has to follow the switch
  // and precede the reads of the ON buttons below.
  for (const char* n : {"CmdSave", "CmdApriTutto", "CmdRipristinaTutto"})
    mostra((std::string(n) + "_ON").c_str(), !visibile(*this, n));
  // Saving and opening share the same two frames; PreparaArchivio sets up what differs between
  // them.
  const bool archivio = visibile(*this, "CmdSave_ON") || visibile(*this, "CmdApriTutto_ON");
  const bool ripristino = visibile(*this, "CmdRipristinaTutto_ON");
  for (const char* n : {"FrmConfigVeicolo", "FrmArchivio", "LFrmConfigVeicolo", "lFrmArchivio"}) mostra(n, archivio);
  mostra("FrmReset", ripristino);
  MostraControllo("SHP", 1, archivio || ripristino);
  MostraControllo("SHP", 3, archivio || ripristino);
}

void FRM_KVRLoadSave::CmdSave_Click() {
  MostraPannello(1);
  ModMain::FileConfigurazioneDaSalvare.clear();
  ModMain::NotaConfigurazione.clear();
  // The mode must be set before PreparaArchivio, which chooses controls, captions and enabled
  // fields from it.
  ModalitaArchivio = 1;
  PreparaArchivio();
  // The page repaints only once its fields are empty: the events served
  // here (the link's poll among them) may carry what the user types into
  // the panel just shown, which must stay.
  QCoreApplication::processEvents();
}

void FRM_KVRLoadSave::CmdSave_ON_Click() { MostraPannello(0); }

void FRM_KVRLoadSave::CmdApriTutto_Click() {
  MostraPannello(3);
  ModMain::FileConfigurazioneDaCaricare.clear();
  ModalitaArchivio = 2;
  PreparaArchivio();
}

void FRM_KVRLoadSave::CmdApriTutto_ON_Click() { MostraPannello(2); }

void FRM_KVRLoadSave::CmdRipristinaTutto_Click() {
  MostraPannello(5);
  VisualizzaReset();
}

void FRM_KVRLoadSave::CmdRipristinaTutto_ON_Click() { MostraPannello(4); }

// Brings the shared frames to a fresh start for the current mode: empties the fields, swaps the
// mode's controls, reloads the makers and lists the files.
void FRM_KVRLoadSave::PreparaArchivio() {
  MostraControllo("FrmConfigVeicolo", -1, true);
  MostraControllo("FrmArchivio", -1, true);
  // A character refused during an earlier visit must not trigger the message about a changed name
  // for this save.
  carattereTolto_ = false;
  for (const char* n : {"TxtCostrut", "TxtModello", "TxtCil", "TxtId", "TXTNote"})
    if (auto* t = get<gui::TextBox>(n)) t->setText(QString());
  // This local hides the method `salva` for the rest of the function.
  const bool salva = ModalitaArchivio == 1;
  DidascaliaControllo("CmdOk", -1, salva ? T(4) : T(5));
  DidascaliaControllo("CmdCerca", -1, salva ? T(18) : T(19));
  MostraControllo("CmbCostruttori", -1, salva);
  MostraControllo("TxtCostrut", -1, !salva);
  MostraControllo("CmbCostr2", -1, !salva);
  MostraControllo("LblCostruttore2", -1, !salva);
  for (int i = 0; i < 3; ++i) MostraControllo("LblStar", i, salva);
  // When opening, the fields only show the parts of the selected file's name and its note, so they
  // are disabled.
  for (const char* n : {"TxtCil", "TxtId", "TxtCostrut", "TxtModello", "TXTNote"}) AbilitaControllo(n, -1, salva);
  for (gui::Control* c : controls()) {
    // Compared in upper case because the names mix "Txt" and "TXT". The restore panel's TuTNote2
    // does not begin that way and keeps its colours. The loop follows the enabling above, since
    // the colours are taken from Enabled().
    if (QString::fromStdString(c->Name()).toUpper().startsWith(QStringLiteral("TXT"))) {
      const bool on = c->Enabled();
      c->setForeColor(on ? 0x00FFFFFF : 0x00000000);
      c->setBackColor(on ? kCampoAcceso : kCampoSpento);
    }
  }

  // The makers file, created empty when missing (its folder must exist).
  auto* c1 = get<gui::ComboBox>("CmbCostruttori");
  auto* c2 = get<gui::ComboBox>("CmbCostr2");
  bool pronto = true;
  // A missing file is replaced by an empty one only where its folder exists. Should that fail, the
  // read below finds nothing, and the combos and the file list stay as they were.
  if (!ModGlobFunct::EsisteFile(ModMain::FileCostruttori)) {
    std::error_code ec;
    if (fs::is_directory(fs::path(ModMain::FileCostruttori).parent_path(), ec))
      platform::writeFileBytes(ModMain::FileCostruttori, std::string());
  }
  const auto bytes = platform::readFileBytes(ModMain::FileCostruttori, 1u << 20);
  if (!bytes) {
    pronto = false;
  } else {
    ElencoCostruttori = CostruttoriDaByte(*bytes);
    // Clearing and filling the combos can raise their Change event, which would rebuild the file
    // list again and again from half-filled combos. ElencaFile returns at once while this is 1,
    // and one call after the loop lists the files.
    CompilazioneInCorso = 1;
    for (auto* c : {c1, c2}) {
      if (!c) continue;
      c->Clear();
      for (const std::string& m : ElencoCostruttori) c->AddItem(interfaccia(m));
      c->setText(QString());
    }
    CompilazioneInCorso = 0;
  }
  if (pronto) ElencaFile(QString());
  if (salva) {
    if (c1) c1->setFocus();
  } else if (auto* l = get<gui::ListBox>("LstFile")) {
    l->setFocus();
  }
}

// Rebuilds LstFile for the given maker, losing its selection. It serves both maker combos,
// PreparaArchivio and the refresh after a deletion.
void FRM_KVRLoadSave::ElencaFile(const QString& costruttore) {
  if (CompilazioneInCorso == 1) return;
  auto* l = get<gui::ListBox>("LstFile");
  if (!l) return;
  l->Clear();
  // The configuration saved beside a data log ("walk1.vfl.cqn") is the
  // logger's, of no vehicle: its name would pass for a maker's.
  for (const std::string& n :
       ElencaFileDati(ModMain::CartellaDati, prodotto(costruttore), ModMain::EstensioneFileConfigurazione))
    if (!IstantaneaDiLog(n, ModMain::EstensioneFileConfigurazione)) l->AddItem(interfaccia(n));
}

// Drops a key that may not stand in a file name. KeyAscii is the sender's own variable, and
// setting it to 0 is what discards the key; carattereTolto_ remembers it until PreparaArchivio, so
// that CmdOk_Click can show the resulting name.
void FRM_KVRLoadSave::filtroTasti(int& KeyAscii) {
  if (CarattereValido(KeyAscii)) return;
  // Control keys (Enter, Esc) are no character of the name.
  if (KeyAscii > 32) carattereTolto_ = true;
  KeyAscii = 0;
}

void FRM_KVRLoadSave::messaggio(int voce, int stile) {
  gui::MsgBox(prodotto(T(voce)), stile, ModMain::TitoloProgramma);
}

// Queues an operation, or tells the user that the program is busy. The path the operation works on
// must already be in its ModMain global; on false the caller must not go on as if the request had
// been taken, and keeps its panel open.
bool FRM_KVRLoadSave::accoda(int32_t codice) {
  if (ModMain::RichiediOperazione(codice, true)) return true;
  messaggio(kVoceOccupata, gui::vbExclamation);
  return false;
}

// Saves under `percorso`, with `nome` used only for the window title. In state 4 true means that
// the file has been written; otherwise it means only that the save was queued. On false the user
// has already been told why, so callers just return.
bool FRM_KVRLoadSave::salva(const std::string& percorso, const std::string& nome) {
  const std::string suffisso = " - [" + nome + "] ";
  auto* mdi = mainwindow::MDIFrm::Istanza();
  if (ModMain::StatoConnessione == 4) {
    if (!ModMain::SalvaMemoriaSuFile(percorso)) {
      gui::MsgBox(prodotto(T(kVoceNonScritto)) + "\r\n" + percorso, gui::vbCritical, ModMain::TitoloProgramma);
      return false;
    }
    ModMain::SuffissoTitolo = suffisso;
    ModMain::RichiediOperazione(8, true);
    if (mdi) mdi->AggiornaTitolo();
    return true;
  }
  if (!ecuPronta(false)) return false;
  // Set before queueing, so the path is there when the operation runs, and cleared again if the
  // request is refused, so that it is not left behind for a later one.
  ModMain::FileConfigurazioneDaSalvare = percorso;
  if (!accoda(8)) {
    ModMain::FileConfigurazioneDaSalvare.clear();
    return false;
  }
  // The title names the file once the save has made it.
  ModMain::SuffissoDopoSalvataggio = suffisso;
  return true;
}

// `carica` changes only the wording of the refusal, load or save; the condition is the same both
// ways.
bool FRM_KVRLoadSave::ecuPronta(bool carica) {
  // A configuration goes to or comes from the ECU only while it is
  // connected and runs its firmware (or, offline, the program's image): a
  // request queued now would wait unseen, and be dropped by an update or run
  // much later, maybe on another car's ECU.
  const int32_t stato = ModMain::StatoConnessione;
  if (stato == 2 || stato == 4) return true;
  // The ECU is in its boot loader when block 0's raw answer equals the identity remembered for it.
  // The identity is first tested for being empty: otherwise an ECU that gave no answer would match
  // an identity never read, and be reported as a boot loader.
  const bool boot = !ModMain::IdentitaBoot.empty() && !ModBlck::BlocchiEcu.empty() &&
                    ModBlck::BlocchiEcu[0].RispostaGrezza == ModMain::IdentitaBoot;
  // Only state 0 has messages of its own; any other state that is not ready, 1 or 3 for example,
  // is reported as busy. A load in state 0 with the boot identity matching gives 28, and without
  // it 29.
  int voce = kVoceOccupata;
  if (stato == 0) voce = boot ? (carica ? kVoceBootCarica : kVoceBootSalva)
                              : (carica ? kVoceScollegataCarica : kVoceScollegataSalva);
  messaggio(voce, gui::vbExclamation);
  return false;
}

// Confirms the panel in both modes: when saving it builds the file name from the fields, when
// opening it loads the selected entry. A refused request leaves the panel open with its fields
// intact, so the user can try again.
void FRM_KVRLoadSave::CmdOk_Click() {
  if (ModalitaArchivio == 1) {
    // A pending operation would take the file name and note of this save:
    // nothing is touched while one is pending.
    if (ModMain::OperazioneRichiesta != 0 && ModMain::StatoConnessione != 4) {
      messaggio(kVoceOccupata, gui::vbExclamation);
      return;
    }
    // The maker is in a combo and the other fields are in text boxes, so both kinds are tried; a
    // name that is neither gives an empty string.
    auto testo = [this](const char* n) -> std::string {
      if (auto* c = get<gui::ComboBox>(n)) return prodotto(c->Text());
      if (auto* t = get<gui::TextBox>(n)) return prodotto(t->Text());
      return {};
    };
    std::string nome;
    switch (ComponiNomeFile(testo("CmbCostruttori"), testo("TxtModello"), testo("TxtCil"), testo("TxtId"),
                            ModMain::EstensioneFileConfigurazione, nome)) {
      case EsitoNome::MancaCostruttore: messaggio(1, gui::vbCritical); return;
      case EsitoNome::MancaModello: messaggio(2, gui::vbCritical); return;
      case EsitoNome::NonValido: messaggio(kVoceNomeNonValido, gui::vbCritical); return;
      case EsitoNome::Valido: break;
    }
    // Plain concatenation: CartellaDati has to end with its separator.
    const std::string percorso = ModMain::CartellaDati + nome;
    std::error_code ec;
    // A folder or other non-file already bearing this name cannot be replaced by a save, so it is
    // refused here, ahead of the question about overwriting.
    if (fs::exists(percorso, ec) && !fs::is_regular_file(percorso, ec)) {
      messaggio(kVoceNomeNonValido, gui::vbCritical);
      return;
    }
    if (ModGlobFunct::EsisteFile(percorso) &&
        gui::MsgBox(prodotto(T(3)), gui::vbOKCancel + gui::vbQuestion, ModMain::TitoloProgramma) != gui::vbOK)
      return;
    // The note must be in its global before salva runs, since the state 4 save happens inside that
    // call. The former one is kept to be put back if the save is refused or fails.
    const std::string nota = ModMain::NotaConfigurazione;
    ModMain::NotaConfigurazione = testo("TXTNote");
    if (!salva(percorso, nome)) {
      ModMain::NotaConfigurazione = nota;
      return;
    }
    // "1.4" typed becomes "14" in the name: the user must know the file's
    // name to find it again.
    if (carattereTolto_)
      gui::MsgBox(prodotto(T(kVoceNomeSenzaCaratteri)) + "\r\n" + nome, gui::vbInformation, ModMain::TitoloProgramma);
    MostraPannello(0);
    return;
  }
  // Open the selected file.
  auto* l = get<gui::ListBox>("LstFile");
  // No selected row gives an empty name, and so does not get as far as a path; a name that would
  // leave the data folder, or whose file has gone meanwhile, is dropped the same way.
  const std::string voce = l && l->ListIndex() >= 0 ? prodotto(l->Text()) : std::string();
  std::string percorso;
  if (!voce.empty() && NomeNellaCartella(voce) && ModGlobFunct::EsisteFile(ModMain::CartellaDati + voce))
    percorso = ModMain::CartellaDati + voce;
  if (!percorso.empty()) {
    // Unlike the save above, this makes no exception for state 4: a load goes through the queue in
    // every state.
    if (ModMain::OperazioneRichiesta != 0) {
      messaggio(kVoceOccupata, gui::vbExclamation);
      return;
    }
    if (!ecuPronta(true)) return;
    ModMain::FileConfigurazioneDaCaricare = percorso;
    if (!accoda(18)) return;
    ModMain::SuffissoTitolo = " - [" + voce + "] ";
  }
  // Also reached with nothing usable selected: the panel then closes and no operation is queued.
  MostraPannello(2);
}

// Does the same two jobs as CmdOk_Click with a path from the file dialog, which may lie outside
// the data folder. Here the replace question is left to the dialog.
void FRM_KVRLoadSave::CmdCerca_Click() {
  const std::string& e = ModMain::EstensioneFileConfigurazione;
  const QString filtro = gui::FiltroDialogo(
      {{gui::TipoFile::Configurazione, QStringLiteral("*.") + interfaccia(e)}, {gui::TipoFile::Tutti, {}}},
      &dictionary());
  // Tested before the dialog opens and before the globals below are cleared, since a pending
  // operation may still need them. State 4 passes because its save is written directly; a load in
  // that state can still be refused by accoda.
  if (ModMain::OperazioneRichiesta != 0 && ModMain::StatoConnessione != 4) {
    messaggio(kVoceOccupata, gui::vbExclamation);
    return;
  }
  if (ModalitaArchivio == 1) {
    // A save through the dialog carries no note: the text in TXTNote is not taken over.
    ModMain::NotaConfigurazione.clear();
    // A name without extension is still a configuration file: the list
    // and the dialogs find configuration files by their extension.
    const std::string scelto = ScegliFile ? prodotto(ScegliFile(this, true, filtro)) : std::string();
    const std::string percorso = ConEstensione(scelto, e);
    if (percorso.empty()) return;
    if (!salva(percorso, fs::path(percorso).filename().string())) return;
    MostraPannello(0);
    return;
  }
  ModMain::FileConfigurazioneDaCaricare.clear();
  const std::string percorso = ScegliFile ? prodotto(ScegliFile(this, false, filtro)) : std::string();
  // The connection is checked after the dialog has closed, because it may have changed while the
  // user was choosing.
  if (percorso.empty() || !ecuPronta(true)) return;
  ModMain::FileConfigurazioneDaCaricare = percorso;
  if (!accoda(18)) {
    ModMain::FileConfigurazioneDaCaricare.clear();
    return;
  }
  ModMain::SuffissoTitolo = " - [" + fs::path(percorso).filename().string() + "] ";
  MostraPannello(2);
}

// Fills the fields from the selected file's name and its note. When saving, this lets an existing
// file serve as the starting point for a new name.
void FRM_KVRLoadSave::LstFile_Click() {
  auto* l = get<gui::ListBox>("LstFile");
  if (!l || l->ListIndex() < 0) return;
  // Setting the maker combo raises its Change event; unguarded, ElencaFile would clear the list
  // and with it the row just clicked.
  CompilazioneInCorso = 1;
  const std::string voce = prodotto(l->Text());
  std::string nota;
  if (NomeNellaCartella(voce))
    if (auto righe = platform::readLines(ModMain::CartellaDati + voce)) nota = NotaDaRighe(*righe);
  auto parti = DividiNomeFile(voce);
  // A copy an update kept is no vehicle's file: its name holds no maker or
  // model, and what it is is said in the user's words of now.
  if (NomeDiCopia(voce)) {
    // Blank parts keep pieces of a copy's name, such as its date, from showing up as maker or
    // model.
    parti = {};
    // When saving, the field's text becomes the new file's note, so the description of a copy must
    // not get into it. It is shown only when opening.
    nota = ModalitaArchivio == 1 ? std::string() : DescrizioneCopia(voce);
  }
  if (auto* c = get<gui::ComboBox>("CmbCostruttori")) c->setText(interfaccia(parti[0]));
  const std::pair<const char*, std::string> campi[] = {
      {"TxtCostrut", parti[0]}, {"TxtModello", parti[1]}, {"TxtCil", parti[2]}, {"TxtId", parti[3]}, {"TXTNote", nota}};
  for (const auto& [n, v] : campi)
    if (auto* t = get<gui::TextBox>(n)) t->setText(interfaccia(v));
  CompilazioneInCorso = 0;
}

// Deletes the selected file after a confirmation. The name is first checked to stay inside the
// data folder, so nothing elsewhere can be removed from here.
void FRM_KVRLoadSave::CmdCancelFile_Click() {
  auto* l = get<gui::ListBox>("LstFile");
  if (!l || l->ListIndex() < 0) return;
  const std::string voce = prodotto(l->Text());
  if (!NomeNellaCartella(voce)) return;
  const std::string percorso = ModMain::CartellaDati + voce;
  if (!ModGlobFunct::EsisteFile(percorso)) return;
  if (gui::MsgBox(prodotto(T(17)) + " " + voce + "?", gui::vbYesNo + gui::vbQuestion, std::string()) != gui::vbYes) return;
  std::error_code ec;
  // The error code form does not throw; a file that could not be removed simply appears again when
  // the list is rebuilt below.
  fs::remove(percorso, ec);
  auto* c2 = get<gui::ComboBox>("CmbCostr2");
  ElencaFile(c2 ? c2->Text() : QString());
  // Selecting the first remaining row replaces the deleted file's details in the fields.
  if (l->ListCount() > 0) {
    l->setListIndex(0);
    LstFile_Click();
  }
}

// Lists the templates and preselects the one in use. The changeover page's choice comes first,
// then the id read from the ECU's data; if neither gives a listed name, the first row stays
// selected.
void FRM_KVRLoadSave::VisualizzaReset() {
  MostraControllo("FrmReset", -1, true);
  const gui::TextSource& d = dictionary();
  const int lingua = d.IdLingua() < 0 ? 0 : d.IdLingua();
  DidascaliaControllo("LblQuestion", -1,
                      interfaccia(d.VoceDizionario(lingua, gui::findMarker(d, "[Frm_SelAlim]", lingua) + 3)));
  ModMain::FileConfigurazioneDaCaricare.clear();
  auto* l = get<gui::ListBox>("CmbAlim");
  if (!l) return;
  l->Clear();
  for (const std::string& n : ModMain::NomiConfigurazioniSistema) l->AddItem(interfaccia(n));
  if (l->ListCount() == 0) return;
  l->setListIndex(0);
  // The template the changeover page shows for the ECU's configuration id.
  std::string scelto;
  if (auto* mdi = mainwindow::MDIFrm::Istanza())
    if (mainwindow::PaginaMDI* c = mdi->Form("FRM_KVRCommutazione")) {
      // Refreshed before it is read, so that its combo reflects the current data even if that page
      // has not been shown lately.
      c->AggiornaSelezioni();
      if (auto* cmb = c->get<gui::ComboBox>("CmbConfSistema"); cmb && cmb->ListIndex() >= 0) scelto = prodotto(cmb->Text());
    }
  if (scelto.empty()) {
    // Names and ids are parallel lists matched by position, and the loop stops at the shorter one.
    // If ids were {10, 20} and the value 20, the second name would be taken.
    const int32_t id = ModBlck::ValoreBlocco(15, 47);
    const auto& nomi = ModMain::NomiConfigurazioniSistema;
    const auto& ids = ModMain::IdConfigurazioniSistema;
    for (size_t i = 0; i < nomi.size() && i < ids.size(); ++i)
      if (ids[i] == id) {
        scelto = nomi[i];
        break;
      }
  }
  for (int i = 0; i < l->ListCount(); ++i)
    if (prodotto(l->List(i)) == scelto) {
      l->setListIndex(i);
      break;
    }
  CmbAlim_Click();
}

// Shows the note of the selected template. With no selection or an unreadable file the note is
// emptied, so a previous template's text does not remain.
void FRM_KVRLoadSave::CmbAlim_Click() {
  auto* l = get<gui::ListBox>("CmbAlim");
  std::string nota;
  if (l && l->ListIndex() >= 0) {
    const std::string percorso = ModMain::CartellaLingue() + prodotto(l->Text()) + ModMain::SuffissoModelloConfigurazione;
    if (auto righe = platform::readLines(percorso)) nota = PrimaRigaNota(*righe);
  }
  if (auto* t = get<gui::TextBox>("TuTNote2")) t->setText(interfaccia(nota));
}

// Loads the selected template through the same operation 18 as a user's file, so the same checks
// on pending requests and connection apply. If nothing is selected or the template's file is
// missing, the panel just closes.
void FRM_KVRLoadSave::CmdReset_Click() {
  auto* l = get<gui::ListBox>("CmbAlim");
  if (l && l->ListIndex() >= 0) {
    const std::string percorso = ModMain::CartellaLingue() + prodotto(l->Text()) + ModMain::SuffissoModelloConfigurazione;
    if (ModGlobFunct::EsisteFile(percorso)) {
      if (ModMain::OperazioneRichiesta != 0) {
        messaggio(kVoceOccupata, gui::vbExclamation);
        return;
      }
      if (!ecuPronta(true)) return;
      ModMain::FileConfigurazioneDaCaricare = percorso;
      if (!accoda(18)) return;
      // A template is not one of the user's files, so the title loses its file name instead of
      // getting a new one.
      ModMain::SuffissoTitolo.clear();
    }
  }
  MostraPannello(4);
}

// Writes the lines of RigheDump to a text file. It queues nothing, and so checks neither the
// connection nor a pending operation.
void FRM_KVRLoadSave::CmdExport_Click() {
  const QString filtro =
      gui::FiltroDialogo({{gui::TipoFile::Testo, QStringLiteral("*.txt")}, {gui::TipoFile::Tutti, {}}}, &dictionary());
  const QString p = ScegliFile ? ScegliFile(this, true, filtro) : QString();
  if (p.isEmpty()) return;
  platform::writeLines(prodotto(p), RigheDump());
}

void FRM_KVRLoadSave::Form_KeyUp(int& KeyCode, int Shift) {
  // 7 means all three low modifier bits together (1 + 2 + 4). With key 88 the first press shows
  // the export button and sets the flag to 1, and the second finds it at 1 and hides it. Any other
  // key released with these modifiers hides it as well, and none of them goes on to the test
  // below.
  if (Shift == 7) {
    const bool mostra = KeyCode == 88 && ModMain::ControlliNascostiVisibili == 0;
    ModMain::ControlliNascostiVisibili = mostra ? 1 : 0;
    MostraControllo("CmdExport", -1, mostra);
    return;
  }
  if (KeyCode == 27)
    if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->SelezioneScheda(16);
}

}  // namespace firmware
