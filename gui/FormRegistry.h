#pragma once
// The forms that exist only once used (the expert window, the mini-map, the
// wizard, the value entry and the like): created at first use, asked about
// without being created, unloaded from code. The program owns one registry;
// nothing here is global.
#include <QPointer>
#include <QWidget>
#include <map>
#include <typeindex>
#include <utility>

namespace gui {

class FormRegistry {
 public:
  // The form of type T, created with `args` when it is not loaded.
  template <class T, class... Args>
  T& instance(Args&&... args) {
    QPointer<QWidget>& slot = forms_[std::type_index(typeid(T))];
    if (!slot) slot = new T(std::forward<Args>(args)...);
    return static_cast<T&>(*slot);
  }
  // Whether the form exists, never creating it (a visibility test of a
  // window that may not exist must not load it).
  template <class T>
  bool isLoaded() const {
    auto it = forms_.find(std::type_index(typeid(T)));
    return it != forms_.end() && it->second;
  }
  template <class T>
  T* loaded() const {
    auto it = forms_.find(std::type_index(typeid(T)));
    return it != forms_.end() ? static_cast<T*>(it->second.data()) : nullptr;
  }
  // Hides the form and lets it go; the next instance() loads a new one. The
  // deletion waits for the event loop, so a handler of the form may unload it.
  template <class T>
  void unload() {
    auto it = forms_.find(std::type_index(typeid(T)));
    if (it == forms_.end()) return;
    if (QWidget* w = it->second) {
      w->hide();
      w->deleteLater();
    }
    forms_.erase(it);
  }

 private:
  std::map<std::type_index, QPointer<QWidget>> forms_;
};

}  // namespace gui
