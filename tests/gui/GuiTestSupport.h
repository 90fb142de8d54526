#pragma once
// Shared fixtures of the forms-layer tests (the QApplication comes from the
// test entry) and a dictionary held in a table.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "gui/Dictionary.h"
#include "support/TableDictionary.h"

namespace guitest {

using TableDictionary = kvrtest::TableDictionary;

}  // namespace guitest
