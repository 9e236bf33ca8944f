// Inline values that are not coordinates: colours with and without alpha,
// a colour map and matrix, palettes, a source-system description, a time
// stamp and a small tagged variant. Like the compact values they have no
// record header and are written in the owning record's body.
//
// Readers return false, leaving the value as it was, when its bytes are
// not all there.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

struct tagPDColorAlpha {
  unsigned char red;
  unsigned char green;
  unsigned char blue;
  unsigned char alpha;  // 255 opaque
};

struct tagPDColorMap {
  unsigned char bytes[8];
};

struct tagPDColorMatrix {
  unsigned char m[5][5];  // row after row
};

struct tagPDOsInfo {
  unsigned char byte1;
  unsigned char byte2;
  uint16_t value;
};

struct tagPDTime {
  unsigned char bytes[5];
  int16_t value;
};

class CPDColor : public CPDObject {
 public:
  unsigned long GetSerializeSize() override { return 3; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDColor* GetColor() { return &m_color; }
  void SetColor(const tagPDColor& color) { m_color = color; }

 private:
  tagPDColor m_color{};
};

// Wraps a caller's colour.
class CPDColorA : public CPDObject {
 public:
  explicit CPDColorA(tagPDColorAlpha& color) : m_rColor(color) {}
  unsigned long GetSerializeSize() override { return 4; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDColorAlpha* GetColor() { return &m_rColor; }
  void SetColor(const tagPDColorAlpha& color) { m_rColor = color; }

 private:
  tagPDColorAlpha& m_rColor;
};

class CPDColorMap : public CPDObject {
 public:
  unsigned long GetSerializeSize() override { return 8; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDColorMap* GetColorMap() { return &m_map; }
  void SetColorMap(const tagPDColorMap& map) { m_map = map; }

 private:
  tagPDColorMap m_map{};
};

class CPDColorMatrix : public CPDObject {
 public:
  unsigned long GetSerializeSize() override { return 25; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDColorMatrix* GetColorMatrix() { return &m_matrix; }
  void SetColorMatrix(const tagPDColorMatrix& matrix) { m_matrix = matrix; }

 private:
  tagPDColorMatrix m_matrix{};
};

// A palette: count (one byte), then the entries.
template <class Entry>
class CPDColorTableT : public CPDObject {
 public:
  // 1 + entry bytes; the count byte alone when there are no entries.
  unsigned long GetSerializeSize() override {
    return 1 + (m_entries.Get() != nullptr ? sizeof(Entry) * m_entries.Count() : 0);
  }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // Equal counts and entries; a table with entries never equals one
  // without.
  bool Compare(const CPDColorTableT* other) const;

  Entry* GetColors() const { return m_entries.Get(); }
  unsigned char GetColorsNum() const { return m_byCount; }
  unsigned char* GetColorTableStru() { return &m_byCount; }
  // Empty for a count of 0 or no entries.
  bool SetColors(unsigned char count, const Entry* colors);

 private:
  unsigned char m_byCount = 0;
  CPDValueArray<Entry> m_entries;
};

using CPDColorTable = CPDColorTableT<tagPDColor>;
using CPDColorTableA = CPDColorTableT<tagPDColorAlpha>;

class CPDOsInfo : public CPDObject {
 public:
  unsigned long GetSerializeSize() override { return 4; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDOsInfo* GetOsInfo() { return &m_info; }
  void SetOsInfo(const tagPDOsInfo& info) { m_info = info; }

  static void Write(CPDArchive& ar, const tagPDOsInfo& info);
  static bool Read(CPDArchive& ar, tagPDOsInfo& info);

 private:
  tagPDOsInfo m_info{};
};

class CPDTime : public CPDObject {
 public:
  // One more than the 7 bytes written; an upper bound like the others.
  unsigned long GetSerializeSize() override { return 8; }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  tagPDTime* GetTime() { return &m_time; }
  void SetTime(const tagPDTime& time) { m_time = time; }

  static void Write(CPDArchive& ar, const tagPDTime& time);
  static bool Read(CPDArchive& ar, tagPDTime& time);

 private:
  tagPDTime m_time{};
};

// A type byte and a 4-byte value area.
class CPDVariant : public CPDObject {
 public:
  enum : unsigned char {
    kNone = 0,
    kBool = 1,
    kLong = 2,
    kFloat = 3,
    kByte4 = 4,
    kWord5 = 5,
    kColor = 6,
    kByte = 7,
    kWord = 8,
    kColorA = 9,
  };

  unsigned long GetSerializeSize() override { return 1 + PayloadSize(m_byType); }
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);

  unsigned char GetVariantType() const { return m_byType; }
  void SetVariantType(unsigned char type) { m_byType = type; }

  // Getters read the value area whatever the type says.
  bool GetBoolValue() const { return m_value[0] != 0; }
  void SetBoolValue(bool v);
  int32_t GetLongValue() const;
  void SetLongValue(int32_t v);
  float GetFloatValue() const;
  void SetFloatValue(float v);
  tagPDColor* GetColorValue() { return reinterpret_cast<tagPDColor*>(m_value); }
  void SetColorValue(const tagPDColor& v);
  unsigned char GetByteValue() const { return m_value[0]; }
  void SetByteValue(unsigned char v);
  uint16_t GetWordValue() const;
  void SetWordValue(uint16_t v);
  tagPDColorAlpha* GetColorAValue() { return reinterpret_cast<tagPDColorAlpha*>(m_value); }
  void SetColorAValue(const tagPDColorAlpha& v);

  // Payload bytes after the type byte: 0 for types without one.
  static unsigned long PayloadSize(unsigned char type);

 private:
  unsigned char m_byType = 0;
  alignas(4) unsigned char m_value[4] = {};
};
