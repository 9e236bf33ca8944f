// Turned pages. A page's own coordinates (twips, y down) stay unturned; the
// page view shows it turned clockwise by 0, 90, 180 or 270 degrees. These
// helpers map points and rectangles between the turned page as displayed
// and the page, and give the sizes and centring offsets the view uses.
// Degrees other than those four are refused: the destination is left as it
// was and GetDelta gives (0, 0). No state of their own; the current page is
// reached through the process-wide viewer application.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

// The active document's current page's turn; 0 with no viewer application,
// active document, current page or page header.
int GetCurrentPageDegree();
// The degree that undoes d: 90 -> 270, 180 -> 180, -90 -> 90, 450 -> 270;
// 0 stays 0 and 360 stays 360.
int GetReverseDegree(int d);
// The current page's size in twips and the page view's client size in
// twips at the process zoom; either may be null. Nothing is written without
// a viewer application or active document; the page size is left alone
// when there is no current page.
void GetPageAndClientSize(tagPDSize* page, tagPDSize* client);
// What the client area has beyond the page, by the current page's turn.
void GetDelta(tagPDSize* delta);

// src turned by d within a w x h frame; dst may be src.
void RotatePoint(const tagPDPoint* src, int32_t w, int32_t h, int d, tagPDPoint* dst);
void RotateRect(const tagPDRect* src, int32_t w, int32_t h, int d, tagPDRect* dst);

// Turned in place within the page's frame (its sides exchanged for 90 and
// 270); client is not used. Callers pass the reverse of the page's degree
// to map from the display to the page.
void RotateOnePoint(const tagPDSize* page, const tagPDSize* client, tagPDPoint* p, int d);
void RotateOnePoint(const tagPDSize* page, const tagPDSize* client, tagPDPoint16* p, int d);
void RotateOneRect(const tagPDSize* page, const tagPDSize* client, tagPDRect* r, int d);
void RotateOneRect(const tagPDSize* page, const tagPDSize* client, tagPDRect16* r, int d);

// x -= dx, y -= dy (the 16-bit forms keep the low 16 bits).
void OffSetOnePoint(tagPDPoint* p, int32_t dx, int32_t dy);
void OffSetOnePoint(tagPDPoint16* p, int32_t dx, int32_t dy);
void OffSetOneRect(tagPDRect* r, int32_t dx, int32_t dy);
void OffSetOneRect(tagPDRect16* r, int32_t dx, int32_t dy);
