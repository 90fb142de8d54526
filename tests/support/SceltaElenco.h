#pragma once
// A choice in a drop-down list as the user makes it: the pointer comes to
// the list, a click opens it, a click on the item chooses it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QString>
#include <QTest>

#include "gui/ComboBox.h"

namespace kvrtest {

inline void ScegliVoce(gui::ComboBox* c, const QString& voce) {
  const int i = c->findText(voce);
  ASSERT_GE(i, 0) << voce.toStdString();
  // The pointer comes to the list first: a list that opens under a pointer
  // that never moves takes no click.
  QTest::mouseMove(c, c->rect().center());
  QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
  QAbstractItemView* v = c->view();
  ASSERT_TRUE(v->isVisible());
  const QModelIndex indice = v->model()->index(i, 0);
  v->scrollTo(indice);
  const QPoint punto = v->visualRect(indice).center();
  QTest::mouseMove(v->viewport(), punto);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, punto);
  QApplication::processEvents();
}

}  // namespace kvrtest
