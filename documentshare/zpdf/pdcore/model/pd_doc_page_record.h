// The record the viewer hands the UI with a document's page (UI message
// 1017): document id, page number, download percentage. The UI reads it
// at these offsets (0, 4 and 8), in host order.
#pragma once

#include <cstddef>
#include <cstdint>

struct tagDvDocPageRecord {
  uint32_t dwDocID = 0;
  uint16_t wPage = 0;
  uint32_t dwPercent = 0;
};
static_assert(offsetof(tagDvDocPageRecord, wPage) == 4 &&
                  offsetof(tagDvDocPageRecord, dwPercent) == 8 && sizeof(tagDvDocPageRecord) == 12,
              "the UI reads the record at fixed offsets");
