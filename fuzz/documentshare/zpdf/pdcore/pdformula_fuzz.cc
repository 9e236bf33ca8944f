// Formulas, colour strings and motion paths from outside: the first byte
// picks which (and the formula's scale), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"

// Feeds one text to one of three parser entry points, chosen by the first byte modulo 3, after
// giving the parser fixed slide and shape measures so that a formula's result depends on the input
// alone. The results go through volatile variables to keep the reads from being optimized away.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CPDFormulaParser parser;
  parser.SetPPTInfo(40, 60, 1000, 500, 7, 8, 300, 200, 2, 3, 800, 400);
  parser.SetBaseUnit(10, 20);
  parser.SetVar(0.5f);
  switch (data[0] % 3) {
    case 0: {
      unsigned char unit = 0;
      // A formula needs a first byte divisible by 3, and bit 2 is passed on as the last argument:
      // 0 leaves it clear, 6 sets it.
      volatile float value = parser.ParseXYFormula(text.c_str(), unit, nullptr, 1, data[0] & 4);
      (void)value;
      break;
    }
    case 1: {
      volatile unsigned char red = CPDFormulaParser::ParseColorString(text.c_str()).red;
      (void)red;
      break;
    }
    default: {
      unsigned short count = 0;
      tagPDPoint16* points = nullptr;
      unsigned char* types = nullptr;
      if (parser.ParseVMLPath(text.c_str(), count, points, types)) {
        // On success a path with points must come with both arrays, which are freed here with
        // free.
        if (count > 0 && (points == nullptr || types == nullptr)) std::abort();
        volatile int sum = 0;
        for (unsigned short i = 0; i < count; ++i) sum = sum + points[i].x + points[i].y + types[i];
        std::free(points);
        std::free(types);
      } else if (count != 0 || points != nullptr || types != nullptr) {
        std::abort();
      }
      break;
    }
  }
  return 0;
}
