#pragma once
// What the live-data page tests share: one offscreen application, a table
// dictionary, and an image loaded from the shipped block definitions with
// every value at 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/Dictionary.h"
#include "support/TableDictionary.h"

namespace livetest {

using TableDictionary = kvrtest::TableDictionary;

// A dictionary holding every section the page reads, each entry named after
// its section and offset ("Generale 31"), in two languages ("... #1" in the
// second). Language 1 lacks "[Frm_Param]" when asked.
TableDictionary PageDictionary(bool paramInEveryLanguage = true);

std::string StageFolder();

// The block table of the shipped definitions, every value 0, the smoothed
// block 1 sized like block 1, no configuration bytes, the point as the
// decimal separator.
void ResetImage();
void SetValue(size_t block, size_t index, int32_t value);

}  // namespace livetest
