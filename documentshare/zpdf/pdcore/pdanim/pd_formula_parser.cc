/*
 * Evaluates animation formulas to a float with a unit flag, 1 for a measure and 0 for a plain
 * number, and also parses colour strings and drawing paths. ParseXYFormula splits at plus and
 * minus, ParseSectionofXYFormula at times and divide, and PPTStringToFloat reads one operand;
 * brackets and function arguments go back to ParseXYFormula. Where a sum mixes the two units, the
 * base unit converts the plain side. SetPPTInfo supplies the values behind the position and size
 * names and the scale and offset of ParseVMLPath, so it has to come before them.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "documentshare/image/img_color.h"

namespace {

constexpr size_t kMaxFormula = 126;
constexpr size_t kMaxInner = 255;
constexpr size_t kMaxComponent = 20;
constexpr int kMaxSectionOps = 61;
constexpr size_t kMaxPathNumber = 63;

// Copies text[begin, end) without its spaces into out (room for cap
// characters and the terminator).
void CopyDroppingSpaces(const char* begin, const char* end, char* out, size_t cap) {
  size_t n = 0;
  for (const char* p = begin; p < end && n < cap; ++p) {
    if (*p != ' ') out[n++] = *p;
  }
  out[n] = '\0';
}

// A 32-bit decimal integer; 0 when the text's value lies outside the range.
long ReadInteger(const char* text) {
  // errno is cleared first because strtoll sets it only on failure. Reading stops at the first
  // other character: 12x gives 12, while 3000000000 gives 0.
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
  return static_cast<long>(v);
}

// A decimal number as a float; values beyond the float range become
// infinities explicitly rather than through an out-of-range conversion.
float ReadDecimal(const char* text) {
  double d = std::strtod(text, nullptr);
  if (std::isnan(d)) return NAN;
  if (d > FLT_MAX) return INFINITY;
  if (d < -FLT_MAX) return -INFINITY;
  return static_cast<float>(d);
}

// Finds the first character at top level (outside parentheses) for which
// pred holds, or null.
template <typename Pred>
const char* FindTopLevel(const char* begin, const char* end, Pred pred) {
  int depth = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (depth > 0) --depth;
    } else if (depth == 0 && pred(p)) {
      return p;
    }
  }
  return nullptr;
}

}  // namespace

// Keeps at least one slot free: the arrays start at 6 and grow to 12 when the sixth value arrives.
// When memory runs out the value is dropped and the list stays usable.
void PDFormulaParaAppend(tagPDFormulaPara* para, float value, unsigned char unit) {
  if (para == nullptr || para->count < 0) return;
  if (para->capacity <= para->count + 1) {
    if (para->capacity > INT32_MAX - 6) return;
    int32_t capacity = para->capacity == 0 ? 6 : para->capacity + 6;
    auto* values = static_cast<float*>(std::realloc(para->values, sizeof(float) * capacity));
    if (values == nullptr) return;
    para->values = values;
    auto* units = static_cast<unsigned char*>(std::realloc(para->units, capacity));
    if (units == nullptr) return;
    para->units = units;
    para->capacity = capacity;
  }
  para->values[para->count] = value;
  para->units[para->count] = unit;
  ++para->count;
}

void PDFormulaParaRelease(tagPDFormulaPara* para) {
  if (para == nullptr) return;
  std::free(para->values);
  std::free(para->units);
  *para = tagPDFormulaPara{};
}

CPDFormulaParser::CPDFormulaParser() = default;
CPDFormulaParser::~CPDFormulaParser() = default;

void CPDFormulaParser::SetPPTInfo(float origX, float origY, float origW, float origH, float curX,
                                  float curY, float curW, float curH, float pathScaleX,
                                  float pathScaleY, float objW, float objH) {
  m_fOrigX = origX;
  m_fOrigY = origY;
  m_fOrigW = origW;
  m_fOrigH = origH;
  m_fCurX = curX;
  m_fCurY = curY;
  m_fCurW = curW;
  m_fCurH = curH;
  m_fPathScaleX = pathScaleX;
  m_fPathScaleY = pathScaleY;
  m_fObjW = objW;
  m_fObjH = objH;
}

// Sums the terms from the left by recursion; sign applies to the first term only. A nonzero scale
// turns a plain result into a measure: with a base of 100, 0.5 becomes 50. Null or over-long text
// returns 0 without touching unit, so callers set unit beforehand.
float CPDFormulaParser::ParseXYFormula(const char* text, unsigned char& unit,
                                       tagPDFormulaPara* args, long sign, unsigned char scale) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  if (length > kMaxFormula) return 0;
  unit = 0;
  const float base = m_fBaseUnitX;
  const char* begin = text;
  const char* end = text + length;
  if (begin < end && *begin == '+') ++begin;

  char buf[kMaxFormula + 1];
  // A list is peeled one argument at a time: for 1,2,3 this step appends 1, the nested call on 2,3
  // appends 2, and the last call, finding no comma, appends 3 at its end. The value and unit
  // returned are those of the first argument.
  if (args != nullptr) {
    const char* comma = FindTopLevel(begin, end, [](const char* p) { return *p == ','; });
    if (comma != nullptr) {
      CopyDroppingSpaces(begin, comma, buf, kMaxFormula);
      unsigned char firstUnit = 0;
      float first = ParseXYFormula(buf, firstUnit, nullptr, 1, scale);
      PDFormulaParaAppend(args, first, firstUnit);
      CopyDroppingSpaces(comma + 1, end, buf, kMaxFormula);
      unsigned char restUnit = 0;
      ParseXYFormula(buf, restUnit, args, 1, scale);
      unit = firstUnit;
      return first;
    }
  }

  // A sign at the start or right after times or divide belongs to its operand, so 2*-3 is one
  // section and not a subtraction.
  const char* op = FindTopLevel(begin, end, [begin](const char* p) {
    return (*p == '+' || *p == '-') && p != begin && p[-1] != '/' && p[-1] != '*';
  });

  float result;
  if (op == nullptr) {
    CopyDroppingSpaces(begin, end, buf, kMaxFormula);
    unsigned char su = 0;
    result = static_cast<float>(sign) * ParseSectionofXYFormula(buf, su);
    unit = su;
    if (unit == 0 && scale) {
      unit = 1;
      result *= base;
    }
  } else {
    CopyDroppingSpaces(begin, op, buf, kMaxFormula);
    unsigned char us = 0;
    const float s = static_cast<float>(sign) * ParseSectionofXYFormula(buf, us);
    // For 5-2-1 the rest, 2-1, is read with sign -1 and gives -2 - 1 = -3, so the total is 2.
    CopyDroppingSpaces(op + 1, end, buf, kMaxFormula);
    unsigned char ut = 0;
    // The rest carries the operator's sign, so a chain is summed from the left.
    const float t = ParseXYFormula(buf, ut, nullptr, *op == '-' ? -1 : 1, scale);
    // One measure makes the whole sum a measure. With a base of 100 and ppt_x at 30, ppt_x+0.5
    // adds 0.5 * 100 and gives 80.
    if (us && ut) {
      result = s + t;
      unit = 1;
    } else if (!us && ut) {
      result = s * base + t;
      unit = 1;
    } else if (us && !ut) {
      result = s + t * base;
      unit = 1;
    } else if (scale) {
      result = (s + t) * base;
      unit = 1;
    } else {
      result = s + t;
      unit = 0;
    }
  }
  if (args != nullptr && args->count >= 1) PDFormulaParaAppend(args, result, unit);
  return result;
}

// op holds the operator after a factor, so factor i is joined by the operator of factor i - 1. A
// missing factor before an operator counts as 1, so /4 gives 0.25, and empty text gives 1.
float CPDFormulaParser::ParseSectionofXYFormula(const char* text, unsigned char& unit) {
  struct Factor {
    float value;
    unsigned char unit;
    char op;
  };
  Factor factors[kMaxSectionOps + 1];
  int n = 0;
  int ops = 0;
  char buf[kMaxFormula + 1];
  const char* p = text;
  const char* end = text + std::strlen(text);
  while (ops < kMaxSectionOps) {
    const char* cut =
        FindTopLevel(p, end, [](const char* q) { return *q == '*' || *q == '/'; });
    if (cut == nullptr) break;
    Factor& f = factors[n++];
    if (cut == p) {
      f.value = 1.0f;
      f.unit = 0;
    } else {
      CopyDroppingSpaces(p, cut, buf, kMaxFormula);
      f.unit = 0;
      f.value = PPTStringToFloat(buf, f.unit);
    }
    f.op = *cut;
    ++ops;
    p = cut + 1;
  }
  if (ops < kMaxSectionOps && p < end) {
    Factor& f = factors[n++];
    CopyDroppingSpaces(p, end, buf, kMaxFormula);
    f.unit = 0;
    f.value = PPTStringToFloat(buf, f.unit);
    f.op = '\0';
  }

  if (n == 0) {
    unit = 0;
    return 1.0f;
  }
  float value = factors[0].value;
  unit = factors[0].unit;
  const float base = m_fBaseUnitX;
  for (int i = 1; i < n; ++i) {
    Factor& f = factors[i];
    if (factors[i - 1].op == '/') {
      // A zero divisor counts as 0.1, so 3/0 gives about 30 rather than infinity. The quotient is
      // a measure only when a measure is divided by a plain number.
      const float divisor = f.value == 0.0f ? 0.1f : f.value;
      value /= divisor;
      unit = (unit && !f.unit) ? 1 : 0;
    } else {
      value *= f.value;
      // With a base of 100, the measures 50 * 20 make 1000, which becomes 0.1, the same as 0.5 *
      // 0.2. Clearing this factor's flag keeps a third measure from being paired with it again.
      if (f.unit && factors[i - 1].unit) {
        // Two measures multiplied: back to a plain number.
        value = value / base / base;
        f.unit = 0;
        factors[i - 1].unit = 0;
        unit = 0;
      } else if (f.unit) {
        unit = 1;
      }
    }
  }
  return value;
}

// The bracket test comes first, since sin(1.5) also holds a dot and would otherwise be read as a
// number. The minus is taken off beforehand, so it works on names and functions too.
float CPDFormulaParser::PPTStringToFloat(const char* text, unsigned char& unit) {
  unit = 0;
  while (*text == ' ') ++text;
  bool negate = false;
  if (*text == '-') {
    negate = true;
    ++text;
  }
  float value;
  if (std::strchr(text, '(') != nullptr) {
    value = ParseBracketString(text, unit);
  } else if (IsPPTMacro(text)) {
    value = ParsePptMacroString(text, unit);
  } else if (std::strchr(text, '.') != nullptr) {
    value = ReadDecimal(text);
  } else {
    value = static_cast<float>(ReadInteger(text));
  }
  return negate ? -value : value;
}

float CPDFormulaParser::ParseBracketString(const char* text, unsigned char& unit) {
  unit = 0;
  const char* open = std::strchr(text, '(');
  if (open == nullptr || open[1] == '\0') return 0;
  char inner[kMaxInner + 1];
  size_t n = std::strlen(open + 1);
  if (n > kMaxInner) n = kMaxInner;
  std::memcpy(inner, open + 1, n);
  // One closing bracket is cut from the end, and a missing one is tolerated; n is at least 1 here
  // because an empty remainder has already returned.
  if (inner[n - 1] == ')') --n;
  inner[n] = '\0';

  const bool hasComma =
      FindTopLevel(inner, inner + n, [](const char* p) { return *p == ','; }) != nullptr;
  tagPDFormulaPara list{};
  unsigned char u = 0;
  // Scale 0 keeps plain numbers plain inside the brackets, leaving any conversion to the formula
  // around them.
  float v = ParseXYFormula(inner, u, &list, 1, 0);
  if (open == text) {
    PDFormulaParaRelease(&list);
    unit = u;
    return v;
  }
  char name[kMaxInner + 1];
  const size_t nameLength = std::min(static_cast<size_t>(open - text), kMaxInner);
  std::memcpy(name, text, nameLength);
  name[nameLength] = '\0';

  unit = u;
  float result;
  if (!hasComma) {
    // ParseXYFormula leaves the list empty when there is no comma, so the single argument is
    // wrapped here. The entry points at locals and must never reach PDFormulaParaAppend or
    // PDFormulaParaRelease.
    tagPDFormulaPara one{1, 1, &v, &u};
    result = ParseCFunction(name, &one, unit);
  } else {
    result = ParseCFunction(name, &list, unit);
  }
  PDFormulaParaRelease(&list);
  return result;
}

// unit comes in as the first argument's unit: sin, cos and log clear it, while sqrt and unknown
// names leave it. An unknown name, or min and max without exactly two arguments, returns the first
// argument; angles are in radians.
float CPDFormulaParser::ParseCFunction(const char* name, tagPDFormulaPara* args,
                                       unsigned char& unit) {
  const int count = args != nullptr ? args->count : 0;
  const float a = count > 0 ? args->values[0] : 0.0f;
  if (std::strcmp(name, "sin") == 0) {
    unit = 0;
    return static_cast<float>(std::sin(static_cast<double>(a)));
  }
  if (std::strcmp(name, "cos") == 0) {
    unit = 0;
    return static_cast<float>(std::cos(static_cast<double>(a)));
  }
  if (std::strcmp(name, "log") == 0) {
    unit = 0;
    return static_cast<float>(std::log(static_cast<double>(a)));
  }
  if (std::strcmp(name, "sqrt") == 0) return static_cast<float>(std::sqrt(static_cast<double>(a)));
  const bool isMin = std::strcmp(name, "min") == 0;
  const bool isMax = std::strcmp(name, "max") == 0;
  if ((isMin || isMax) && count == 2) {
    float x = a;
    float y = args->values[1];
    const unsigned char ux = args->units[0];
    const unsigned char uy = args->units[1];
    const float base = m_fBaseUnitX;
    // A plain argument is scaled before the comparison: with a base of 100 and ppt_w at 70,
    // min(ppt_w,0.5) compares 70 with 50 and gives 50 as a measure.
    if (ux && uy) {
      unit = 1;
    } else if (!ux && !uy) {
      unit = 0;
    } else if (ux) {
      y *= base;
      unit = 1;
    } else {
      x *= base;
      unit = 1;
    }
    if (isMin) return y > x ? x : y;
    return x > y ? x : y;
  }
  return a;
}

// The whole operand must match, and the names must agree with ParsePptMacroString: one missing
// here is read as a number, one missing there yields 0.
bool CPDFormulaParser::IsPPTMacro(const char* text) {
  static const char* const kNames[] = {"#ppt_x", "#ppt_y", "#ppt_w", "#ppt_h", "ppt_x", "ppt_y",
                                       "ppt_w",  "ppt_h",  "@ppt_w", "@ppt_h", "$",     "pi"};
  for (const char* name : kNames) {
    if (std::strcmp(text, name) == 0) return true;
  }
  return false;
}

float CPDFormulaParser::ParsePptMacroString(const char* text, unsigned char& unit) {
  struct Name {
    const char* name;
    float CPDFormulaParser::*value;
  };
  static const Name kMeasures[] = {
      {"#ppt_x", &CPDFormulaParser::m_fOrigX}, {"#ppt_y", &CPDFormulaParser::m_fOrigY},
      {"#ppt_w", &CPDFormulaParser::m_fOrigW}, {"#ppt_h", &CPDFormulaParser::m_fOrigH},
      {"ppt_x", &CPDFormulaParser::m_fCurX},   {"ppt_y", &CPDFormulaParser::m_fCurY},
      {"ppt_w", &CPDFormulaParser::m_fCurW},   {"ppt_h", &CPDFormulaParser::m_fCurH},
      {"@ppt_w", &CPDFormulaParser::m_fObjW},  {"@ppt_h", &CPDFormulaParser::m_fObjH}};
  for (const Name& n : kMeasures) {
    if (std::strcmp(text, n.name) == 0) {
      unit = 1;
      return this->*n.value;
    }
  }
  unit = 0;
  if (std::strcmp(text, "$") == 0) return m_fVar;
  if (std::strcmp(text, "pi") == 0) return 3.14159274f;
  return 0;
}

tagPDColor CPDFormulaParser::ParseColorString(const char* text) {
  tagPDColor color{0, 0, 0};
  if (text == nullptr) return color;
  while (*text == ' ') ++text;
  if (std::strlen(text) <= 4) return color;

  const bool rgb = std::strncmp(text, "RGB(", 4) == 0;
  const bool hsl = std::strncmp(text, "HSL(", 4) == 0;
  if (!rgb && !hsl) {
    // A bare integer holds red in its low byte: 16711680 gives blue 255, and 65535 gives red and
    // green 255.
    const uint32_t v = static_cast<uint32_t>(ReadInteger(text));
    color.red = static_cast<unsigned char>(v & 0xFF);
    color.green = static_cast<unsigned char>((v >> 8) & 0xFF);
    color.blue = static_cast<unsigned char>((v >> 16) & 0xFF);
    return color;
  }
  unsigned char parts[3] = {0, 0, 0};
  const char* p = text + 4;
  for (int i = 0; i < 3; ++i) {
    const char* stop = p;
    if (i < 2) {
      while (*stop != '\0' && *stop != ',') ++stop;
    } else {
      while (*stop != '\0' && *stop != ')') ++stop;
    }
    char component[kMaxComponent + 1];
    size_t n = static_cast<size_t>(stop - p);
    if (n > kMaxComponent) n = kMaxComponent;
    std::memcpy(component, p, n);
    component[n] = '\0';
    // Only the low byte counts, so 256 gives 0 and -1 gives 255. At the end of the text p stays on
    // the terminator, and the parts left over read as 0.
    parts[i] = static_cast<unsigned char>(static_cast<uint32_t>(ReadInteger(component)) & 0xFF);
    p = *stop != '\0' ? stop + 1 : stop;
  }
  if (rgb) {
    color.red = parts[0];
    color.green = parts[1];
    color.blue = parts[2];
  } else {
    HSLToRGB(parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0, &color.red, &color.green,
             &color.blue);
  }
  return color;
}

// On success the caller owns both malloc'd arrays, even with count 0 for an empty path; on failure
// both are null. Numbers end at a space or at the end of the text, and each pair gets the type of
// the last m, l or c before it: 2, 0 or 1, or 255 when there was none.
bool CPDFormulaParser::ParseVMLPath(const char* path, unsigned short& count,
                                    tagPDPoint16*& points, unsigned char*& types) const {
  count = 0;
  size_t capacity = 16;
  points = static_cast<tagPDPoint16*>(std::malloc(sizeof(tagPDPoint16) * capacity));
  types = static_cast<unsigned char*>(std::malloc(capacity));
  size_t used = 0;   // points stored
  size_t numbers = 0;
  unsigned char type = 255;
  char number[kMaxPathNumber + 1];
  size_t numberLength = 0;
  bool reading = false;

  auto fail = [&]() {
    count = 0;
    std::free(points);
    std::free(types);
    points = nullptr;
    types = nullptr;
    return false;
  };
  if (points == nullptr || types == nullptr) return fail();

  // Ends the number being read; false when the path must fail.
  auto endNumber = [&]() {
    number[numberLength] = '\0';
    numberLength = 0;
    reading = false;
    ++numbers;
    const double v = std::strtod(number, nullptr);
    // Numbers 1 and 2 belong to point 0, 3 and 4 to point 1; the limit keeps count within 16 bits.
    const size_t index = (numbers - 1) / 2;
    if (index + 1 > 0xFFFF) return false;
    double coordinate;
    if (numbers % 2 == 1) {
      if (used == capacity) {
        capacity *= 2;
        auto* grownPoints =
            static_cast<tagPDPoint16*>(std::realloc(points, sizeof(tagPDPoint16) * capacity));
        if (grownPoints == nullptr) return false;
        points = grownPoints;
        auto* grownTypes = static_cast<unsigned char*>(std::realloc(types, capacity));
        if (grownTypes == nullptr) return false;
        types = grownTypes;
      }
      ++used;
      coordinate = std::trunc(v * m_fPathScaleX + m_fOrigX + 0.5);
    } else {
      coordinate = std::trunc(v * m_fPathScaleY + m_fOrigY + 0.5);
    }
    // The negated range test makes NaN fail too; converting such a value to int16_t would be
    // undefined.
    if (!(coordinate >= INT16_MIN && coordinate <= INT16_MAX)) return false;
    if (numbers % 2 == 1) {
      points[index].x = static_cast<int16_t>(coordinate);
      points[index].y = 0;
      types[index] = type;
    } else {
      points[index].y = static_cast<int16_t>(coordinate);
    }
    count = static_cast<unsigned short>(index + 1);
    return true;
  };

  for (const char* p = path != nullptr ? path : ""; *p != '\0'; ++p) {
    const char c = *p;
    switch (c) {
      case 'm':
      case 'M':
      case 'l':
      case 'L':
      case 'c':
      case 'C':
      case 'z':
      case 'Z':
        // A command may not split a pair: m 10 l fails here, and a path ending after a lone x
        // fails at the last check.
        if (numbers % 2 != 0) return fail();
        if (c == 'm' || c == 'M') type = 2;
        if (c == 'l' || c == 'L') type = 0;
        if (c == 'c' || c == 'C') type = 1;
        break;
      case 'e':
      case 'E':
        break;
      case ' ':
        if (reading && !endNumber()) return fail();
        break;
      default:
        reading = true;
        if (numberLength < kMaxPathNumber) number[numberLength++] = c;
        break;
    }
  }
  if (reading && !endNumber()) return fail();
  if (numbers % 2 != 0) return fail();
  return true;
}
