// A converted page for the drawing benchmarks: 1,000 rectangle vectors, a
// few pens and brushes, one matrix and 1,000 vector-draw records naming
// them.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace pdgraphicsbench {

constexpr int kRecords = 1000;
constexpr int kPens = 16;
constexpr int kBrushes = 16;

// A converted page: its resources first, then the drawing records, each
// naming its own vector and one of a few pens and brushes.
struct Page {
  CPDDocument doc;
  CPDWbPage page{&doc};
  std::vector<CPDVectorDraw*> records;

  Page() {
    auto add = [this](CPDIDObject* obj) {
      return static_cast<uint32_t>(page.AddObject(obj, PDOBJSET_SHAPE_DRAWING, 0));
    };
    std::vector<uint32_t> vectors, pens, brushes;
    for (int i = 0; i < kRecords; ++i) {
      auto* v = new CPDVector();
      auto* r = new CPDRect();
      r->SetRect({i, i, i + 100, i + 50});
      v->SetRect(r);
      vectors.push_back(add(v));
    }
    for (int i = 0; i < kPens; ++i) {
      auto* p = new CPDPen2();
      p->SetWidth(i + 1);
      pens.push_back(add(p));
    }
    for (int i = 0; i < kBrushes; ++i) {
      auto* b = new CPDBrush2();
      b->SetColor({static_cast<unsigned char>(i * 15), 0, 0, 255});
      brushes.push_back(add(b));
    }
    auto* identity = new CPDMatrix();
    identity->SetMatrix({1, 0, 0, 1, 0, 0});
    const uint32_t matrix = add(identity);
    for (int i = 0; i < kRecords; ++i) {
      auto* d = new CPDVectorDraw();
      d->SetVectorID(vectors[i]);
      d->SetPenID(pens[i % kPens]);
      d->SetBrushID(brushes[i % kBrushes]);
      d->SetTransformID(matrix);
      add(d);
      records.push_back(d);
    }
  }
};

// What each record resolves to, looked up once.
struct Held {
  CPDVector* vector;
  CPDPen2* pen;
  CPDBrush2* brush;
  CPDMatrix* transform;
};

inline std::vector<Held> Resolve(Page& p) {
  std::vector<Held> held;
  for (CPDVectorDraw* d : p.records) {
    held.push_back({d->GetVector(&p.page), d->GetPen(&p.page), d->GetBrush(&p.page),
                    d->GetTransform(&p.page)});
  }
  return held;
}

}  // namespace pdgraphicsbench
