/*
 * Builds the archive dialog in code and fills its eight rows from `ArchivioInterventi`. Each
 * refresh stores in `righe_` which archive slot stands in which row, and the erase buttons go
 * through that map, since a row's position is not its slot number. Erasing changes nothing here:
 * `cancella` leaves the slot in a `ModMain` variable and requests an operation, and the rows show
 * the result when `AggiornaInfo` runs again. The texts for the kind of work come from
 * `CaricaLingua`, so it has to run before the first refresh.
 */
#include "firmware/FrmArchivioDatiInstallatore.h"

#include <QCloseEvent>
#include <QPalette>

#include "core/MessageBoxSink.h"
#include "core/ModLingue.h"
#include "core/ModMain.h"
#include "ecu/GlobaliProcedure.h"
#include "firmware/ModArchivioDatiInstallatore.h"
#include "gui/KqButton.h"
#include "gui/Label.h"
#include "gui/Shape.h"
#include "gui/Twips.h"
#include "mainwindow/MDIFrm.h"
#include "firmware/RigaControllo.h"

namespace firmware {

namespace {

namespace A = ModArchivioDatiInstallatore;

// Gives the dialog's controls one common font. An `indice` of -1 marks a control that stands
// alone; 0 to 7 is the row of a repeated one.
gui::ControlSpec rigaArchivio(gui::ControlKind kind, const std::string& nome, int indice, gui::TwipsRect box,
                              gui::CaptionSource caption = {}) {
  return RigaControllo(kind, nome, indice, box, std::move(caption), {"Comic Sans MS", 9.75, true});
}

// The colour is stored blue first: FA is blue, D5 green and C7 red, a light blue. It needs
// `fromBgr` before Qt can use it.
constexpr gui::BgrColor kSfondoArchivio = 0x00FAD5C7;

}  // namespace

FrmArchivioDatiInstallatore::FrmArchivioDatiInstallatore(const gui::FormsEnvironment& env)
    : mainwindow::PaginaMDI("FrmArchivioDatiInstallatore", gui::DesignSize{7335, 4590}, nullptr, env) {
  setMarker("[FrmDatiInst]");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowStaysOnTopHint);
  // Closing the dialog deletes it, so a pointer kept by the opener dangles after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, gui::fromBgr(kSfondoArchivio));
  setPalette(pal);
  using K = gui::ControlKind;
  {
    auto* s = add<gui::Shape>(rigaArchivio(K::Shape, "SHP", 0, {120, 120, 7095, 4335}));
    s->setShape(gui::Shape::vbShapeRoundedRectangle);
    s->setBorderColor(0x00A08070);
  }
  const struct {
    const char* nome;
    double left;
    int voce;
  } titoli[] = {{"lab_id_title", 300, 5},
                {"lab_pccode_title", 900, 6},
                {"lab_data_title", 2640, 7},
                {"lab_time_title", 3960, 8},
                {"lab_tipo_title", 5280, 9}};
  for (const auto& t : titoli)
    add<gui::Label>(rigaArchivio(K::Label, t.nome, -1, {t.left, 420, 1335, 375}, gui::CaptionSource::offset(t.voce)))
        ->setBackStyle(0);
  auto* tutti = add<gui::KqButton>(rigaArchivio(K::KqButton, "cmd_erase_all", -1, {6660, 420, 375, 375},
                                        gui::CaptionSource::fixed("X")));
  connect(tutti, &gui::KqButton::Click, this, [this] { cmd_erase_all_Click(); });
  const struct {
    const char* nome;
    double left, width;
  } colonne[] = {{"lab_id", 300, 555}, {"lab_pccode", 900, 1695}, {"lab_data", 2640, 1395},
                 {"lab_time", 4080, 1155}, {"lab_tipo", 5280, 1335}};
  for (int i = 0; i < 8; ++i) {
    // Rows are 420 twips apart: row 0 starts at 840 and row 7 at 3780, ending at 4155, still
    // inside the frame that ends at 4455. More rows would need a taller dialog.
    const double top = 840 + 420.0 * i;
    for (const auto& c : colonne) {
      auto* l = add<gui::Label>(rigaArchivio(K::Label, c.nome, i, {c.left, top, c.width, 375}));
      l->setBorderStyle(1);
      l->setAlignment(2);
    }
    auto* b = add<gui::KqButton>(rigaArchivio(K::KqButton, "cmd_erase", i, {6660, top, 375, 375}, gui::CaptionSource::fixed("X")));
    // The row number is captured by value; a reference to the loop variable would dangle by the
    // time of the click.
    connect(b, &gui::KqButton::Click, this, [this, i] { cmd_erase_Click(i); });
  }
  const double dpi = gui::logicalDpi(this);
  resize(gui::twipsToPixels(7335, dpi), gui::twipsToPixels(4590, dpi));
  // The controls exist by now, and the language comes before the refresh because `AggiornaInfo`
  // writes the `tipo...` texts loaded here.
  CaricaLingua();
  AggiornaInfo();
}

void FrmArchivioDatiInstallatore::CaricaLingua() {
  PaginaMDI::CaricaLingua();
  tipoTaratura_ = T(1);
  tipoScrittura_ = T(2);
  tipoVuoto_ = T(3);
  tipoAltro_ = T(4);
  setWindowTitle(T(10));
}

// Only pads, never cuts: "7" to length 2 with "0" gives "07", while "123" comes back whole. An
// empty `fill` also returns the text as it is, which keeps `fill[0]` within bounds.
QString FrmArchivioDatiInstallatore::LeadingChar(const QString& text, int length, const QString& fill) {
  if (fill.isEmpty() || text.size() >= length) return text;
  return QString(length - text.size(), fill[0]) + text;
}

void FrmArchivioDatiInstallatore::AggiornaInfo() {
  for (int i = 0; i < 8; ++i) MostraControllo("cmd_erase", i, true);
  MostraControllo("cmd_erase_all", -1, true);
  // Stored in the member, not a local, so that a later click erases the record the user saw in
  // that row even if the archive has changed order since.
  righe_ = A::OrdineRighe(A::ArchivioInterventi);
  auto due = [](int32_t v) { return LeadingChar(QString::number(v), 2, QStringLiteral("0")); };
  for (int i = 0; i < 8; ++i) {
    const A::RecordIntervento& r = A::ArchivioInterventi[static_cast<size_t>(righe_[static_cast<size_t>(i)])];
    DidascaliaControllo("lab_id", i, QString::number(i));
    // A record marked not valid is shown as empty whatever its type says, so its code and date are
    // not displayed. Its row keeps its number and its erase button.
    if (r.Tipo == A::kTipoVuoto || !r.Valido) {
      for (const char* n : {"lab_pccode", "lab_data", "lab_time"}) DidascaliaControllo(n, i, QStringLiteral(" --- "));
      DidascaliaControllo("lab_tipo", i, tipoVuoto_);
      continue;
    }
    DidascaliaControllo("lab_pccode", i, QString::fromLatin1(r.Codice.c_str(), static_cast<qsizetype>(r.Codice.size())));
    // The year is held as an offset from 2000: 24, 3, 7 is shown as 2024/03/07.
    DidascaliaControllo("lab_data", i,
                        QString::number(r.Anno + 2000) + QStringLiteral("/") + due(r.Mese) + QStringLiteral("/") + due(r.Giorno));
    DidascaliaControllo("lab_time", i, due(r.Ora) + QStringLiteral(":") + due(r.Minuto));
    DidascaliaControllo("lab_tipo", i,
                        r.Tipo == A::kTipoTaratura ? tipoTaratura_ : r.Tipo == A::kTipoScrittura ? tipoScrittura_ : tipoAltro_);
  }
}

bool FrmArchivioDatiInstallatore::cancellabile() {
  return ModMain::OperazioneRichiesta == 0 && ModMain::EcuVerDatiIn == -1;
}

// A `slot` of -1 stands for the whole archive. The slot is written before the request, so that the
// operation finds it already set; the check above keeps a click from overwriting the slot of an
// operation still pending.
void FrmArchivioDatiInstallatore::cancella(int32_t slot) {
  if (!cancellabile()) return;
  ModMain::RecordArchivioDaCancellare = static_cast<int16_t>(slot);
  ModMain::RichiediOperazione(48, true);
}

void FrmArchivioDatiInstallatore::cmd_erase_Click(int Index) {
  // The bounds protect the access to `righe_`, which has eight entries.
  if (Index < 0 || Index > 7) return;
  cancella(righe_[static_cast<size_t>(Index)]);
}

void FrmArchivioDatiInstallatore::cmd_erase_all_Click() {
  // Tested before asking, so the user is not questioned about an erase that would be refused.
  // `cancella` tests again, as the state may have changed while the question was open.
  if (!cancellabile()) return;
  // The button sits where a close box would, and one click there loses the
  // whole archive: the user says so first.
  if (msgbox::show(msgbox::Icon::Question, ModMain::TitoloProgramma, ModLingue::TestoProdotto(T(11)),
                   msgbox::Buttons::YesNo) != msgbox::Yes)
    return;
  cancella(-1);
}

void FrmArchivioDatiInstallatore::closeEvent(QCloseEvent* e) {
  // The main window is disabled while this dialog is open; without this line it would stay
  // unusable after the close.
  if (auto* mdi = mainwindow::MDIFrm::Istanza()) mdi->setEnabled(true);
  PaginaMDI::closeEvent(e);
}

}  // namespace firmware
