// Path and region geometry of the graphics records.
//
// CPDPathData is a point list with one type byte a point, stored in one of
// two forms its owner chooses: plain (count, the type bytes, then absolute
// compact x and y) or run-length (count, the flag bytes as runs of equal
// flags, then per point its coordinate bytes as the flag says: 16-bit,
// one signed byte, a one-byte difference, or both differences in one
// byte). The run-length form carries signed 16-bit coordinates and the
// types whose mark (high four bits) is 0x00, 0x10, 0x20 or 0x80 (0x30
// reads back as 0x80, other marks as none).
//
// CPDGraphicsPath holds a fill-mode and form flags byte and one path data;
// CPDRegionUnit is a rectangle list (type 2), a path (type 3) or nothing;
// CPDRegion2 (type code 42) is an ordered list of units, each with the mode
// that combines it with the units before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

struct tagPDPathData {
  uint32_t count;
};

struct tagPDGraphicsPath {
  unsigned char flags;  // bit 0 fill mode, bit 1 run-length form
};

struct tagPDRegionUnit {
  unsigned char type;  // 2 rectangles, 3 path, other values no geometry
};

struct tagPDRegion {
  uint32_t unitCount;
};

class CPDPathData : public CPDObject {
 public:
  // How a read went: the plain form reports Empty as success, the
  // run-length form as failure, and only Refused fails the owner.
  enum class ReadResult { Ok, Empty, Refused };

  CPDPathData() = default;
  CPDPathData(const CPDPathData&) = delete;
  CPDPathData& operator=(const CPDPathData&) = delete;
  ~CPDPathData() override = default;

  // The exact stored size in the form the encoding method names.
  unsigned long GetSerializeSize() override { return SizeInForm(m_byEncodingMethod == 1); }
  unsigned long SizeInForm(bool runLength) const;

  // In the form the encoding method names (run-length for 1). A refused
  // read also sets the archive's read error.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchiveRLE(CPDArchive& ar, CPDDoc& doc);
  // False when its scratch buffers cannot be had (nothing is written).
  bool SerializeToArchiveRLE(CPDArchive& ar, CPDDoc& doc);
  ReadResult Read(CPDArchive& ar, bool runLength);

  unsigned char* GetTypes() const { return m_pTypes.get(); }
  tagPDPoint* GetPoints() const { return m_pPoints.get(); }
  uint32_t GetPointsCount() const { return m_stru.count; }
  // Frees both arrays and stores the count; copies count types and points
  // when both are given (neither array is kept when either block cannot
  // be had).
  void SetPoints(uint32_t count, const tagPDPoint* points, const unsigned char* types);

  unsigned char GetEncodingMethod() const { return m_byEncodingMethod; }
  void SetEncodingMethod(unsigned char method) { m_byEncodingMethod = method; }

  // Equal counts and arrays; the encoding method is not compared.
  bool Compare(const CPDPathData* other) const;
  void Cleanup();
  const tagPDPathData* GetPathDataStru() const { return &m_stru; }

  // The points the record stores: none unless both arrays are held.
  uint32_t StoredCount() const { return m_pTypes && m_pPoints ? m_stru.count : 0; }

 private:
  ReadResult ReadPlain(CPDArchive& ar);
  ReadResult ReadRunLength(CPDArchive& ar);
  void WritePlain(CPDArchive& ar) const;

  struct FreeMem {
    void operator()(void* p) const { PDFreeMem(p); }
  };

  tagPDPathData m_stru{};
  std::unique_ptr<unsigned char[], FreeMem> m_pTypes;
  std::unique_ptr<tagPDPoint[], FreeMem> m_pPoints;
  unsigned char m_byEncodingMethod = 0;
};

class CPDGraphicsPath : public CPDObject {
 public:
  CPDGraphicsPath() = default;
  CPDGraphicsPath(const CPDGraphicsPath&) = delete;
  CPDGraphicsPath& operator=(const CPDGraphicsPath&) = delete;
  ~CPDGraphicsPath() override = default;

  // 1 + the path data in the form the flags name (an empty one when none
  // is held, as it is written).
  unsigned long GetSerializeSize() override;
  // False only for path data the reader refuses.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // Without path data an empty one is written, since the reader always
  // reads one.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetFillMode() const { return m_stru.flags & 1; }
  unsigned char GetEncodingMethod() const { return (m_stru.flags >> 1) & 1; }
  // Both OR their bit in; neither clears one.
  void SetFillMode(unsigned char mode) { m_stru.flags |= mode & 1; }
  void SetEncodingMethod(unsigned char bits) { m_stru.flags |= bits & 2; }

  CPDPathData* GetPathData() const { return m_pPathData.get(); }
  // Adopts the path data; the one held before is freed.
  void SetPathData(CPDPathData* data) { m_pPathData.reset(data); }

  bool Compare(const CPDGraphicsPath* other) const;
  void Cleanup() { m_pPathData.reset(); }
  const tagPDGraphicsPath* GetGraphicsPathStru() const { return &m_stru; }

 private:
  tagPDGraphicsPath m_stru{};
  std::unique_ptr<CPDPathData> m_pPathData;
};

class CPDRegionUnit : public CPDObject {
 public:
  CPDRegionUnit() { m_stru.type = 1; }
  explicit CPDRegionUnit(char type) { m_stru.type = static_cast<unsigned char>(type); }
  CPDRegionUnit(const CPDRegionUnit&) = delete;
  CPDRegionUnit& operator=(const CPDRegionUnit&) = delete;
  ~CPDRegionUnit() override = default;

  // 1 + the geometry written (none for a unit written as type 1).
  unsigned long GetSerializeSize() override;
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // A unit of type 2 or 3 without its geometry is written as type 1.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetType() const { return m_stru.type; }
  void SetType(unsigned char type) { m_stru.type = type; }
  bool IsThereRects() const { return m_stru.type == 2; }
  bool IsTherePath() const { return m_stru.type == 3; }
  CPDRects* GetRects() const { return m_pRects.get(); }
  CPDGraphicsPath* GetPath() const { return m_pPath.get(); }
  // Each frees what it held; a non-null argument is adopted and sets the
  // type (2 or 3). The other geometry stays.
  void SetRects(CPDRects* rects);
  void SetPath(CPDGraphicsPath* path);

  bool Compare(const CPDRegionUnit* other) const;
  void Cleanup();
  const tagPDRegionUnit* GetRegionUnitStru() const { return &m_stru; }

 private:
  // The type the unit is written with.
  unsigned char StoredType() const;

  tagPDRegionUnit m_stru{};
  std::unique_ptr<CPDRects> m_pRects;
  std::unique_ptr<CPDGraphicsPath> m_pPath;
};

class CPDRegion2 : public CPDGraphicsRecord<CPDRegion2> {
  friend class CPDGraphicsRecord<CPDRegion2>;

 public:
  static constexpr unsigned short kType = 42;

  CPDRegion2();
  CPDRegion2(const CPDRegion2&) = delete;
  CPDRegion2& operator=(const CPDRegion2&) = delete;
  ~CPDRegion2() override;

  unsigned long GetSerializeSize() override;
  int Compare(CPDObject* other) override;

  // Adopts the unit (a null one is ignored) with its combine mode.
  void AddUnit(CPDRegionUnit* unit, unsigned char mode);
  uint32_t GetUnitCount() const { return static_cast<uint32_t>(m_entries.size()); }
  bool GetUnit(uint32_t index, CPDRegionUnit*& unit, unsigned char& mode) const;
  CPDRegionUnit* GetRegionUnitAt(uint32_t index) const;
  // 255 past the end.
  unsigned char GetActionAt(uint32_t index) const;

  void Cleanup();
  const tagPDRegion* GetRegionStru() const { return &m_stru; }

 private:
  // Unit count, the units, then one mode byte a unit.
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);

  // Each unit with its mode, so the two lists never differ in length.
  struct Entry {
    std::unique_ptr<CPDRegionUnit> unit;
    unsigned char mode;
  };

  tagPDRegion m_stru{};
  std::vector<Entry> m_entries;
};
