#pragma once

#include "controls/edition.h"

namespace sonavel {

// The English texts of the automatic measurement: the English program's, and
// the words of the measurement report that both programs write alike.
const MeasureTexts& EnglishMeasureTexts();

}  // namespace sonavel
