// The viewer application as the viewer's free helpers see it: the active
// document's current page and the page view's rectangle. A stand-in with
// empty answers until the viewer application exists; tests and the module
// derive from it.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"

// The current page of the active document: size in twips, turn in degrees.
struct DvCurrentPageInfo {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t degree = 0;
};

class CDvApp {
 public:
  virtual ~CDvApp() = default;

  virtual bool HasActiveDoc() const { return false; }
  // False when there is no active document, current page or page header.
  virtual bool GetCurrentPageInfo(DvCurrentPageInfo& info) const {
    (void)info;
    return false;
  }
  // The page view's rectangle in pixels; false when it cannot be had.
  virtual bool GetWbViewRect(Rect& rect) const {
    (void)rect;
    return false;
  }
};
