// The record of document notification 10016: the thumbnail view chose a
// page, and the page view it names makes that page its focus page.
#pragma once

#include <cstdint>

class CPDView;

struct tagNS_SLIDESORT {
  uint32_t dwPage;
  CPDView* pView;
};
