// The start-path tests' windows: just enough to start, choose a language,
// keep the program running and close it in order.
#include "FinestreProvvisorie.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ClsLingue.h"
#include "core/ModLingue.h"
#include "core/ModPipe.h"
#include "ecu/ModBlck.h"

namespace ModMain {
namespace {

QString titolo() { return QString::fromLatin1(TitoloProgramma.c_str()); }

// The first start's language list: one choice per language of the
// dictionary; it ends only with a choice.
class ListaLingue : public QDialog {
 public:
  ListaLingue() {
    setWindowTitle(titolo());
    setModal(true);
    auto* colonna = new QVBoxLayout(this);
    auto* gruppo = new QButtonGroup(this);
    const auto& lingue = Dizionario.Lingue();
    for (int i = 0; i <= Dizionario.UboundLingue() && i < static_cast<int>(lingue.size()); ++i) {
      std::string nome = lingue[static_cast<size_t>(i)].Nome;
      if (!nome.empty() && nome[0] == '#') nome.erase(0, 1);
      auto* scelta = new QRadioButton(ModLingue::TestoInterfaccia(nome), this);
      scelta->setObjectName(QStringLiteral("Lingua%1").arg(i));
      gruppo->addButton(scelta, i);
      colonna->addWidget(scelta);
    }
    connect(gruppo, &QButtonGroup::idClicked, this, [this](int id) {
      Dizionario.SetIdLingua(static_cast<int16_t>(id));
      scelta_ = true;
      accept();
    });
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (!scelta_) e->ignore();
  }
  void reject() override {
    // Esc and the close box are refused: a language must be chosen.
  }

 private:
  bool scelta_ = false;
};

// The main window until the real one exists: the product's title, the quit
// request served every 50 ms, the bridge ended with instruction 1 on close.
class FinestraPrincipale : public QMainWindow {
 public:
  FinestraPrincipale() {
    setObjectName(QStringLiteral("MDIFrm"));
    setWindowTitle(titolo());
    auto* etichetta = new QLabel(titolo(), this);
    etichetta->setAlignment(Qt::AlignCenter);
    setCentralWidget(etichetta);
    resize(800, 467);  // 12000 x 7005 twips
    connect(&timer1_, &QTimer::timeout, this, [this] {
      if (RichiestaUscita == 0) return;
      RichiestaUscita = 0;
      close();
    });
    timer1_.start(50);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    timer1_.stop();
    if (BridgeInEsecuzione()) ModPipe::InviaComando(1, std::string(), ModBlck::AttesaPipeUsec);
    e->accept();
  }

 private:
  QTimer timer1_;
};

QPointer<QMainWindow> finestraPrincipale;

}  // namespace

FinestreAvvio FinestreProvvisorie() {
  FinestreAvvio f;
  f.MostraSplash = []() -> QWidget* {
    auto* splash = new QLabel(titolo());
    splash->setObjectName(QStringLiteral("FrmPrima"));
    splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setAlignment(Qt::AlignCenter);
    splash->resize(400, 200);
    splash->show();
    return splash;
  };
  f.ScegliLingua = [] {
    if (Dizionario.Lingue().empty() || Dizionario.UboundLingue() < 0) {
      // A dictionary without languages offers nothing to choose: the list
      // could never end. The first language is taken.
      Dizionario.SetIdLingua(0);
      return;
    }
    ListaLingue lista;
    lista.exec();
  };
  f.CaricaFinestraPrincipale = [](QWidget* splash) {
    auto* finestra = new FinestraPrincipale();
    finestra->setAttribute(Qt::WA_DeleteOnClose);
    finestraPrincipale = finestra;
    RichiestaConnessione = 1;
    SchedaCorrente = 16;
    finestra->show();
    if (splash) splash->close();
  };
  return f;
}

QMainWindow* FinestraPrincipaleCaricata() { return finestraPrincipale.data(); }

}  // namespace ModMain
