// The transform record: one 2-D affine matrix that pens, brushes and
// drawing records name by id, applied as x' = a*x + c*y + tx,
// y' = b*x + d*y + ty. A new matrix is all zeros, not the identity.
#pragma once

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"

struct tagPDMatrix {
  float a;
  float b;
  float c;
  float d;
  float tx;
  float ty;
};

class CPDMatrix : public CPDGraphicsRecord<CPDMatrix> {
  friend class CPDGraphicsRecord<CPDMatrix>;

 public:
  static constexpr unsigned short kType = 50;

  CPDMatrix();

  unsigned long GetSerializeSize() override { return pdgraphics::kHeaderRoom + 6 * 4; }
  // Equal when the other is a matrix whose six floats have the same bits
  // (+0.0 and -0.0 differ).
  int Compare(CPDObject* other) override;

  const tagPDMatrix* GetMatrix() const { return &m_matrix; }
  void SetMatrix(const tagPDMatrix& matrix) { m_matrix = matrix; }

 private:
  // Six floats, a, b, c, d, tx, ty.
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);

  tagPDMatrix m_matrix{};
};
