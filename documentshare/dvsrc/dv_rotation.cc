#include "documentshare/dvsrc/dv_rotation.h"

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_globals.h"

namespace {

bool IsQuarterTurn(int d) { return d == 90 || d == 270; }

// 32-bit arithmetic that wraps like the stored fields do.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

void PageFrame(const tagPDSize* page, int d, int32_t& w, int32_t& h) {
  w = page ? (IsQuarterTurn(d) ? page->cy : page->cx) : 0;
  h = page ? (IsQuarterTurn(d) ? page->cx : page->cy) : 0;
}

}  // namespace

int GetCurrentPageDegree() {
  const CDvApp* app = DvGetApp();
  DvCurrentPageInfo info;
  if (app == nullptr || !app->HasActiveDoc() || !app->GetCurrentPageInfo(info)) return 0;
  return info.degree;
}

int GetReverseDegree(int d) {
  if (d == 0) return 0;
  return 360 - (((d % 360) + 360) % 360);
}

void GetPageAndClientSize(tagPDSize* page, tagPDSize* client) {
  const CDvApp* app = DvGetApp();
  if (app == nullptr || !app->HasActiveDoc()) return;
  if (page != nullptr) {
    DvCurrentPageInfo info;
    if (app->GetCurrentPageInfo(info)) *page = {info.width, info.height};
  }
  if (client != nullptr) {
    Rect r{0, 0, 0, 0};
    if (!app->GetWbViewRect(r)) r = {0, 0, 0, 0};
    const tagPOINT tl = ConvertPixelToTwip(r.left, r.top, DvGetZoomFactor());
    const tagPOINT br = ConvertPixelToTwip(r.right, r.bottom, DvGetZoomFactor());
    *client = {Sub(br.x, tl.x), Sub(br.y, tl.y)};
  }
}

void GetDelta(tagPDSize* delta) {
  if (delta == nullptr) return;
  *delta = {0, 0};
  tagPDSize page{0, 0}, client{0, 0};
  GetPageAndClientSize(&page, &client);
  switch (GetCurrentPageDegree()) {
    case 90: delta->cy = Sub(client.cx, page.cy); break;
    case 180:
      delta->cx = Sub(client.cx, page.cx);
      delta->cy = Sub(client.cy, page.cy);
      break;
    case 270: delta->cx = Sub(client.cy, page.cx); break;
    default: break;
  }
}

void RotatePoint(const tagPDPoint* src, int32_t w, int32_t h, int d, tagPDPoint* dst) {
  if (src == nullptr || dst == nullptr) return;
  const int32_t x = src->x, y = src->y;
  switch (d) {
    case 0: *dst = {x, y}; break;
    case 90: *dst = {Sub(h, y), x}; break;
    case 180: *dst = {Sub(w, x), Sub(h, y)}; break;
    case 270: *dst = {y, Sub(w, x)}; break;
    default: break;
  }
}

void RotateRect(const tagPDRect* src, int32_t w, int32_t h, int d, tagPDRect* dst) {
  if (src == nullptr || dst == nullptr) return;
  const int32_t l = src->left, t = src->top, r = src->right, b = src->bottom;
  switch (d) {
    case 0: *dst = {l, t, r, b}; break;
    case 90: *dst = {Sub(h, b), l, Sub(h, t), r}; break;
    case 180: *dst = {Sub(w, r), Sub(h, b), Sub(w, l), Sub(h, t)}; break;
    case 270: *dst = {t, Sub(w, r), b, Sub(w, l)}; break;
    default: break;
  }
}

void RotateOnePoint(const tagPDSize* page, const tagPDSize*, tagPDPoint* p, int d) {
  int32_t w, h;
  PageFrame(page, d, w, h);
  RotatePoint(p, w, h, d, p);
}

void RotateOnePoint(const tagPDSize* page, const tagPDSize* client, tagPDPoint16* p, int d) {
  if (p == nullptr) return;
  tagPDPoint wide{p->x, p->y};
  RotateOnePoint(page, client, &wide, d);
  *p = {static_cast<int16_t>(wide.x), static_cast<int16_t>(wide.y)};
}

void RotateOneRect(const tagPDSize* page, const tagPDSize*, tagPDRect* r, int d) {
  int32_t w, h;
  PageFrame(page, d, w, h);
  RotateRect(r, w, h, d, r);
}

void RotateOneRect(const tagPDSize* page, const tagPDSize* client, tagPDRect16* r, int d) {
  if (r == nullptr) return;
  tagPDRect wide{r->left, r->top, r->right, r->bottom};
  RotateOneRect(page, client, &wide, d);
  *r = {static_cast<int16_t>(wide.left), static_cast<int16_t>(wide.top), static_cast<int16_t>(wide.right),
        static_cast<int16_t>(wide.bottom)};
}

void OffSetOnePoint(tagPDPoint* p, int32_t dx, int32_t dy) {
  if (p == nullptr) return;
  p->x = Sub(p->x, dx);
  p->y = Sub(p->y, dy);
}

void OffSetOnePoint(tagPDPoint16* p, int32_t dx, int32_t dy) {
  if (p == nullptr) return;
  tagPDPoint wide{p->x, p->y};
  OffSetOnePoint(&wide, dx, dy);
  *p = {static_cast<int16_t>(wide.x), static_cast<int16_t>(wide.y)};
}

void OffSetOneRect(tagPDRect* r, int32_t dx, int32_t dy) {
  if (r == nullptr) return;
  r->left = Sub(r->left, dx);
  r->right = Sub(r->right, dx);
  r->top = Sub(r->top, dy);
  r->bottom = Sub(r->bottom, dy);
}

void OffSetOneRect(tagPDRect16* r, int32_t dx, int32_t dy) {
  if (r == nullptr) return;
  tagPDRect wide{r->left, r->top, r->right, r->bottom};
  OffSetOneRect(&wide, dx, dy);
  *r = {static_cast<int16_t>(wide.left), static_cast<int16_t>(wide.top), static_cast<int16_t>(wide.right),
        static_cast<int16_t>(wide.bottom)};
}
