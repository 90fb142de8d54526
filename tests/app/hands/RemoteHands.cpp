// Remote hands for the end-to-end tests of the shipped programs: a small
// library preloaded (LD_PRELOAD) into a staged program, which then listens on
// the Unix socket named by KVR_HANDS and does what a user at the screen does
// on request, one line in, one line out:
//   pid                      OK <pid>
//   windows                  OK the visible top-level windows, "name|title" joined by ";"
//   shown PARENT             OK the visible children of the widget PARENT, by name, joined by ";"
//   state WIDGET             OK visible=0|1 enabled=0|1 bold=0|1 focus=0|1 text=<its text>
//                            (focus: its window's focus is on it or inside it, active or not)
//   click WIDGET             OK, then a left click at the widget's middle
//   type WIDGET TEXT         OK, then a click at the widget's middle and TEXT typed, key by key,
//                            where the click put the focus
//   item WIDGET TEXT         OK, then a left click at the middle of the list's item showing TEXT
//   close WIDGET             OK, then its window is closed as by its close box
//   shot WIDGET FILE         OK once the widget's picture is saved as FILE (PNG)
// WIDGET is an object name, "PARENT/NAME" for a child of the widget named
// PARENT, "text:TEXT" for the visible button showing TEXT, or "*" for the
// first visible top-level window. Anything else, or a widget not found,
// answers "ERR <reason>". A click or close is done
// after the answer, so a click that opens a modal window does not hold the
// answer back. A program started by this one listens at KVR_HANDS + "+".
//
// With KVR_HANDS_DEV set, the program lists that folder where it lists /dev
// for the serial devices present: it sees the ports of the test's port
// table and none of the machine's (whose console may well be a serial port).
#include <dirent.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool shown(const QWidget* w) { return w && w->isVisible() && w->window()->isVisible(); }

// Prefers a visible widget of the name: pages create their forms once and
// hide them, so a name may stand for several.
QWidget* byName(const QString& name, QWidget* within = nullptr) {
  QList<QWidget*> all;
  if (within) {
    all = within->findChildren<QWidget*>(name);
  } else {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == name) all.push_back(top);
      all += top->findChildren<QWidget*>(name);
    }
  }
  QWidget* any = nullptr;
  for (QWidget* w : all) {
    if (shown(w)) return w;
    if (!any) any = w;
  }
  return any;
}

QWidget* find(const QString& what) {
  if (what == QLatin1String("*")) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) return top;
    return nullptr;
  }
  if (what.startsWith(QLatin1String("text:"))) {
    const QString text = what.mid(5);
    for (QWidget* top : QApplication::topLevelWidgets())
      for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (shown(b) && b->text() == text) return b;
    return nullptr;
  }
  const qsizetype slash = what.indexOf('/');
  if (slash < 0) return byName(what);
  QWidget* parent = byName(what.left(slash));
  return parent ? byName(what.mid(slash + 1), parent) : nullptr;
}

QString textOf(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (w->isWindow()) return w->windowTitle();
  // A text box of the forms is a frame around its edit field.
  if (auto* e = w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) return e->text();
  return QString();
}

QString answer(const QString& line) {
  const QString verb = line.section(' ', 0, 0);
  const QString rest = line.section(' ', 1);
  if (verb == QLatin1String("pid")) return QStringLiteral("OK %1").arg(getpid());
  if (verb == QLatin1String("windows")) {
    QStringList names;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) names << top->objectName() + '|' + top->windowTitle();
    return QStringLiteral("OK ") + names.join(';');
  }
  const bool twoParts = verb == QLatin1String("shot") || verb == QLatin1String("type") || verb == QLatin1String("item");
  const QString target = twoParts ? rest.section(' ', 0, 0) : rest;
  QWidget* w = find(target);
  if (!w) return QStringLiteral("ERR no widget ") + target;
  if (verb == QLatin1String("shown")) {
    QStringList names;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (c->isVisible() && !c->objectName().isEmpty()) names << c->objectName();
    return QStringLiteral("OK ") + names.join(';');
  }
  if (verb == QLatin1String("state")) {
    const QWidget* focus = w->window()->focusWidget();
    return QStringLiteral("OK visible=%1 enabled=%2 bold=%3 focus=%4 text=%5")
        .arg(int(shown(w)))
        .arg(int(w->isEnabled()))
        .arg(int(w->font().bold()))
        .arg(int(focus && (focus == w || w->isAncestorOf(focus))))
        .arg(textOf(w));
  }
  if (verb == QLatin1String("click")) {
    if (!shown(w)) return QStringLiteral("ERR not shown ") + target;
    if (!w->isEnabled()) return QStringLiteral("ERR not enabled ") + target;
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, [p] {
      if (p) QTest::mouseClick(p.data(), Qt::LeftButton, {}, p->rect().center());
    });
    return QStringLiteral("OK");
  }
  if (verb == QLatin1String("type")) {
    if (!shown(w)) return QStringLiteral("ERR not shown ") + target;
    if (!w->isEnabled()) return QStringLiteral("ERR not enabled ") + target;
    QPointer<QWidget> p(w);
    const QString text = rest.section(' ', 1);
    QTimer::singleShot(0, [p, text] {
      if (!p) return;
      // The click lands on what lies at that spot, the edit field of a
      // text box's frame say, as a user's would.
      const QPoint middle = p->rect().center();
      QWidget* at = p->childAt(middle);
      if (at) QTest::mouseClick(at, Qt::LeftButton, {}, at->mapFrom(p.data(), middle));
      else QTest::mouseClick(p.data(), Qt::LeftButton, {}, middle);
      // Where the click put the focus; a window that is not the active one
      // (offscreen) keeps no focus widget, and the keys go where it would be.
      QWidget* focus = QApplication::focusWidget();
      if (!focus || (focus != p.data() && !p->isAncestorOf(focus))) focus = at ? at : p.data();
      QTest::keyClicks(focus, text);
    });
    return QStringLiteral("OK");
  }
  if (verb == QLatin1String("item")) {
    auto* list = qobject_cast<QAbstractItemView*>(w);
    if (!list || !shown(w)) return QStringLiteral("ERR no list shown ") + target;
    const QString text = rest.section(' ', 1);
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (found.isEmpty()) return QStringLiteral("ERR no item ") + text;
    list->scrollTo(found.first());
    QPointer<QAbstractItemView> p(list);
    const QPersistentModelIndex index(found.first());
    QTimer::singleShot(0, [p, index] {
      if (p && index.isValid())
        QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, p->visualRect(index).center());
    });
    return QStringLiteral("OK");
  }
  if (verb == QLatin1String("close")) {
    QPointer<QWidget> p(w->window());
    QTimer::singleShot(0, [p] {
      if (p) p->close();
    });
    return QStringLiteral("OK");
  }
  if (verb == QLatin1String("shot")) {
    const QString file = rest.section(' ', 1);
    return w->grab().save(file, "PNG") ? QStringLiteral("OK") : QStringLiteral("ERR cannot save ") + file;
  }
  return QStringLiteral("ERR unknown ") + verb;
}

// One connection at a time: the test is the only client.
class Hands : public QObject {
 public:
  Hands(const std::string& path, QObject* parent) : QObject(parent) {
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (listen_ < 0 || path.size() >= sizeof(a.sun_path)) return;
    path.copy(a.sun_path, path.size());
    ::unlink(path.c_str());
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(listen_, 4) != 0) return;
    auto* n = new QSocketNotifier(listen_, QSocketNotifier::Read, this);
    connect(n, &QSocketNotifier::activated, this, [this] { accept(); });
  }

 private:
  void accept() {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto pending = std::make_shared<std::string>();
    connect(n, &QSocketNotifier::activated, this, [n, fd, pending] {
      char buf[512];
      const ssize_t got = ::read(fd, buf, sizeof(buf));
      if (got <= 0) {
        n->setEnabled(false);
        n->deleteLater();
        ::close(fd);
        return;
      }
      pending->append(buf, static_cast<size_t>(got));
      for (size_t end; (end = pending->find('\n')) != std::string::npos;) {
        const QString line = QString::fromUtf8(pending->substr(0, end)).trimmed();
        pending->erase(0, end + 1);
        const std::string out = answer(line).toStdString() + "\n";
        // Short answers on a local socket: one write takes them whole.
        (void)!::write(fd, out.data(), out.size());
      }
    });
  }
  int listen_ = -1;
};

void start() {
  const char* path = std::getenv("KVR_HANDS");
  if (!path || !*path || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const std::string mine = path;
  ::setenv("KVR_HANDS", (mine + "+").c_str(), 1);
  // Once the application is whole and its event loop turns.
  QObject* app = QCoreApplication::instance();
  QMetaObject::invokeMethod(app, [mine, app] { new Hands(mine, app); }, Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)

extern "C" DIR* opendir(const char* name) {
  using Real = DIR* (*)(const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "opendir"));
  const char* dev = std::getenv("KVR_HANDS_DEV");
  if (dev && *dev && std::strcmp(name, "/dev") == 0) name = dev;
  return real(name);
}
