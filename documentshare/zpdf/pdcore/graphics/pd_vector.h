// The geometry resource of the graphics records (type code 41): a kind
// byte and the geometry value of that kind (arc, Bezier, Bezier list,
// closed curve, curve, ellipse, line, polyline, path, pie, polygon,
// rectangle, rectangle list; kind 13 is a text that is neither stored nor
// drawn). The vector owns one value slot per kind; only the value of the
// current kind is stored, compared and drawn, the others stay owned until
// Cleanup.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

struct tagPDVector {
  unsigned char reserved;  // carried unchanged
  unsigned char kind;
};

class CPDVector : public CPDGraphicsRecord<CPDVector> {
  friend class CPDGraphicsRecord<CPDVector>;

 public:
  static constexpr unsigned short kType = 41;
  enum Kind : unsigned char {
    kArc = 0,
    kBezier = 1,
    kBeziers = 2,
    kClosedCurve = 3,
    kCurve = 4,
    kEllipse = 5,
    kLine = 6,
    kLines = 7,
    kPath = 8,
    kPie = 9,
    kPolygon = 10,
    kRect = 11,
    kRects = 12,
    kText = 13,
    kNoGeometry = 14,  // 14 to 255 name no value
  };

  CPDVector();
  CPDVector(const CPDVector&) = delete;
  CPDVector& operator=(const CPDVector&) = delete;
  ~CPDVector() override;

  unsigned long GetSerializeSize() override;
  // Kinds 0-12: both without the value, or equal values; kind 13 never
  // equal; kinds 14 and up equal.
  int Compare(CPDObject* other) override;

  unsigned char GetType() const { return m_stru.kind; }
  void SetType(unsigned char kind) { m_stru.kind = kind; }
  const tagPDVector* GetVectorStru() const { return &m_stru; }
  // Destroys every value held; the kind and reserved byte stay.
  void Cleanup();

  // Per kind: the presence test (the kind byte), the value held or null,
  // the setter (frees the value of that kind; a non-null one is adopted
  // and sets the kind) and the kind setter alone.
  bool IsThereArc() const { return Is(kArc); }
  bool IsThereBezier() const { return Is(kBezier); }
  bool IsThereBeziers() const { return Is(kBeziers); }
  bool IsThereClosedCurve() const { return Is(kClosedCurve); }
  bool IsThereCurve() const { return Is(kCurve); }
  bool IsThereEllipse() const { return Is(kEllipse); }
  bool IsThereLine() const { return Is(kLine); }
  bool IsThereLines() const { return Is(kLines); }
  bool IsTherePath() const { return Is(kPath); }
  bool IsTherePie() const { return Is(kPie); }
  bool IsTherePolygon() const { return Is(kPolygon); }
  bool IsThereRect() const { return Is(kRect); }
  bool IsThereRects() const { return Is(kRects); }
  bool IsThereText() const { return Is(kText); }

  CPDArc2* GetArc() const { return Value<CPDArc2>(kArc); }
  CPDBezier* GetBezier() const { return Value<CPDBezier>(kBezier); }
  CPDBeziers* GetBeziers() const { return Value<CPDBeziers>(kBeziers); }
  CPDClosedCurve* GetClosedCurve() const { return Value<CPDClosedCurve>(kClosedCurve); }
  CPDCurve* GetCurve() const { return Value<CPDCurve>(kCurve); }
  CPDEllipse* GetEllipse() const { return Value<CPDEllipse>(kEllipse); }
  CPDLine* GetLine() const { return Value<CPDLine>(kLine); }
  CPDLines* GetLines() const { return Value<CPDLines>(kLines); }
  CPDGraphicsPath* GetPath() const { return Value<CPDGraphicsPath>(kPath); }
  CPDPie* GetPie() const { return Value<CPDPie>(kPie); }
  CPDPolygon* GetPolygon() const { return Value<CPDPolygon>(kPolygon); }
  CPDRect* GetRect() const { return Value<CPDRect>(kRect); }
  CPDRects* GetRects() const { return Value<CPDRects>(kRects); }
  CPDText* GetText() const { return Value<CPDText>(kText); }

  void SetArc(CPDArc2* v) { SetValue(kArc, v); }
  void SetBezier(CPDBezier* v) { SetValue(kBezier, v); }
  void SetBeziers(CPDBeziers* v) { SetValue(kBeziers, v); }
  void SetClosedCurve(CPDClosedCurve* v) { SetValue(kClosedCurve, v); }
  void SetCurve(CPDCurve* v) { SetValue(kCurve, v); }
  void SetEllipse(CPDEllipse* v) { SetValue(kEllipse, v); }
  void SetLine(CPDLine* v) { SetValue(kLine, v); }
  void SetLines(CPDLines* v) { SetValue(kLines, v); }
  void SetPath(CPDGraphicsPath* v) { SetValue(kPath, v); }
  void SetPie(CPDPie* v) { SetValue(kPie, v); }
  void SetPolygon(CPDPolygon* v) { SetValue(kPolygon, v); }
  void SetRect(CPDRect* v) { SetValue(kRect, v); }
  void SetRects(CPDRects* v) { SetValue(kRects, v); }
  void SetText(CPDText* v) { SetValue(kText, v); }

  void SetArcExisting() { SetType(kArc); }
  void SetBezierExisting() { SetType(kBezier); }
  void SetBeziersExisting() { SetType(kBeziers); }
  void SetClosedCurveExisting() { SetType(kClosedCurve); }
  void SetCurveExisting() { SetType(kCurve); }
  void SetEllipseExisting() { SetType(kEllipse); }
  void SetLineExisting() { SetType(kLine); }
  void SetLinesExisting() { SetType(kLines); }
  void SetPathExisting() { SetType(kPath); }
  void SetPieExisting() { SetType(kPie); }
  void SetPolygonExisting() { SetType(kPolygon); }
  void SetRectExisting() { SetType(kRect); }
  void SetRectsExisting() { SetType(kRects); }
  void SetTextExisting() { SetType(kText); }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  // A kind of 0-12 whose value is not held is written as kind 14: the
  // stored form has no way to say the value is missing.
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  unsigned char StoredKind() const;

  bool Is(Kind k) const { return m_stru.kind == k; }
  template <class V>
  V* Value(Kind k) const {
    return static_cast<V*>(m_values[k].get());
  }
  void SetValue(Kind k, CPDObject* v) {
    m_values[k].reset(v);
    if (v != nullptr) m_stru.kind = k;
  }

  tagPDVector m_stru{};
  std::unique_ptr<CPDObject> m_values[kNoGeometry];
};
