// The evaluator of time-line animation formulas: property values and
// positions written over the animated object's geometry ("#ppt_x",
// "ppt_w", ...), the free variable "$", numbers, sin, cos, log, sqrt, min,
// max and parentheses. Every intermediate value carries a unit flag: 1 for
// a measure on the page, 0 for a plain number (which the base unit turns
// into a measure). The same class reads colour strings and motion paths.
//
// Texts come from outside: a formula longer than 126 characters gives 0,
// numbers are read with range checks (an integer out of the 32-bit range
// reads as 0) and every copy into the fixed text buffers is bounded.
// Evaluation allocates only for the argument lists of function calls.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

// Argument list of a function call. Whoever created the list releases both
// arrays with PDFormulaParaRelease.
struct tagPDFormulaPara {
  int32_t count;
  int32_t capacity;
  float* values;
  unsigned char* units;
};

// Appends one entry, growing both arrays by 6 when capacity <= count + 1.
// An entry that cannot be stored (no memory) is dropped.
void PDFormulaParaAppend(tagPDFormulaPara* para, float value, unsigned char unit);
void PDFormulaParaRelease(tagPDFormulaPara* para);

class CPDFormulaParser {
 public:
  CPDFormulaParser();
  ~CPDFormulaParser();
  CPDFormulaParser(const CPDFormulaParser&) = delete;
  CPDFormulaParser& operator=(const CPDFormulaParser&) = delete;

  // Original reference x, y, w, h; current reference x, y, w, h; the path
  // scales; the object's original width and height.
  void SetPPTInfo(float origX, float origY, float origW, float origH, float curX, float curY,
                  float curW, float curH, float pathScaleX, float pathScaleY, float objW,
                  float objH);
  void SetVar(float value) { m_fVar = value; }
  float GetVar() const { return m_fVar; }
  void SetBaseUnit(float x, float y) {
    m_fBaseUnitX = x;
    m_fBaseUnitY = y;
  }
  float GetBaseUnit() const { return m_fBaseUnitX; }
  float GetBaseUnit2() const { return m_fBaseUnitY; }

  // Outside callers pass no list, sign 1 and scale 1. A null or overlong
  // text gives 0 and leaves `unit` as it was.
  float ParseXYFormula(const char* text, unsigned char& unit, tagPDFormulaPara* args = nullptr,
                       long sign = 1, unsigned char scale = 1);
  // Stages of the evaluation, over texts with spaces already dropped.
  float ParseSectionofXYFormula(const char* text, unsigned char& unit);
  float PPTStringToFloat(const char* text, unsigned char& unit);
  float ParseBracketString(const char* text, unsigned char& unit);
  float ParseCFunction(const char* name, tagPDFormulaPara* args, unsigned char& unit);
  static bool IsPPTMacro(const char* text);
  float ParsePptMacroString(const char* text, unsigned char& unit);

  // "RGB(r,g,b)", "HSL(h,s,l)" or a number red + green * 256 + blue * 65536;
  // black for a null or short text.
  static tagPDColor ParseColorString(const char* text);

  // Commands m, l, c (point types 2, 0, 1), z and e with space-separated
  // numbers, scaled by the path scales and moved by the original reference
  // point. On success the caller frees both arrays with free(). Fails (no
  // points, null arrays) on an odd count of numbers, more than 65,535
  // points or a coordinate outside 16 bits.
  bool ParseVMLPath(const char* path, unsigned short& count, tagPDPoint16*& points,
                    unsigned char*& types) const;

 private:
  float m_fOrigX = 0, m_fOrigY = 0, m_fOrigW = 0, m_fOrigH = 0;
  float m_fCurX = 0, m_fCurY = 0, m_fCurW = 0, m_fCurH = 0;
  float m_fPathScaleX = 0, m_fPathScaleY = 0;
  float m_fObjW = 0, m_fObjH = 0;
  float m_fVar = 1.0f;
  float m_fBaseUnitX = 1.0f, m_fBaseUnitY = 1.0f;
};
