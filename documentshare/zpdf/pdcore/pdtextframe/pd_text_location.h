// What the text frame's elements (text box, paragraph, word, character)
// share: the one-drawing location request, the anchor point of a bounding
// box it scales about, rectangle helpers and the characters of a text.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDText;
class CPDWbPage;

// A move and scale for the next drawing only. Mode 0 leaves the text in
// place (a text box draws nothing); 1 to 8 name the corners and edge
// middles clockwise from the top-left; any other value the centre.
struct tagPDLocationRequest {
  unsigned char active = 0;
  int32_t mode = 0;
  int32_t dx = 0, dy = 0;  // twips
  float sx = 1.0f, sy = 1.0f;

  void Set(unsigned char a, long m, long x, long y, float fx, float fy) {
    active = a;
    mode = static_cast<int32_t>(m);
    dx = static_cast<int32_t>(x);
    dy = static_cast<int32_t>(y);
    sx = fx;
    sy = fy;
  }
};

namespace pdtext {

// The anchor of r for mode (not 0), moved by (dx, dy); halves truncate.
tagPDPoint AnchorPoint(const tagPDRect& r, long mode, int32_t dx, int32_t dy);

// (anchor + (ref - anchor) x scale), in single precision, truncated.
int32_t ScaleAbout(int64_t anchor, int64_t ref, float scale);

inline bool IsZero(const tagPDRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Widens a by b (minimum left and top, maximum right and bottom).
void Unite(tagPDRect& a, const tagPDRect& b);

// r grown on each side by a 32nd of its width and height (rounded down).
tagPDRect GrowBy32nd(tagPDRect r);

// The text's characters and how many of them may be read: its record's
// count, never past the characters its string holds. Null without string.
const wchar_t* Characters(CPDText* text, CPDWbPage* page, unsigned long* count);

bool IsVertical(CPDText* text);
bool IsItalic(CPDText* text);
// The signed font height, 0 without a font.
int16_t FontHeight(CPDText* text);

}  // namespace pdtext
