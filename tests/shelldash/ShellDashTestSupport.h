#pragma once
// Fixtures of the LED-bar and dashboard-strip tests: one QApplication
// (offscreen), a dictionary held in a table and an image with the shipped
// block definitions.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "gui/Dictionary.h"
#include "support/TableDictionary.h"

namespace dashtest {

using TableDictionary = kvrtest::TableDictionary;

// The staged runtime tree (KVR_STAGE, set by the test launcher).
std::string CartellaStage();

// The image as before a connection: the shipped block definitions, every
// value 0, an empty map, the live page ids and flags at their start values.
void AzzeraImmagine();

// Value v of block b of the image (the smoothed readings for block 1 follow).
void Imposta(size_t b, size_t v, int32_t valore);
void ImpostaFiltrato(size_t v, int32_t valore);

// Where the pictures of the controls are kept for a look by eye.
std::string CartellaSchermate();

}  // namespace dashtest
