// The stored ruler of a text: its levels and tab stops, carried unchanged.
//
// Core: level count (u16), tab-stop count (u16), ruler value (i16); level
// 4 bytes (two i16), tab stop 3 bytes (u8, i16). Current form: header with
// a 4-byte size field, the core, then each level and each tab stop as a
// record of its own (1-byte size field); a record that ends earlier keeps
// no levels or tab stops. Early form: header with a 4-byte size field, the
// core, the bare levels and tab stops.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"

struct tagPDRuler {
  uint16_t levelCount;
  uint16_t tabStopCount;
  int16_t rulerValue;
};

struct tagPDRulerLevel {
  int16_t levelValue1, levelValue2;
};

struct tagPDTabStop {
  unsigned char tabByte;
  int16_t tabValue;
};

class CPDRulerLevel : public CPDPartRecord<CPDRulerLevel> {
 public:
  static constexpr unsigned long kCoreSize = 4;
  const tagPDRulerLevel& GetRulerLevelStru() const { return m_rec; }
  void SetRulerLevelStru(const tagPDRulerLevel& rec) { m_rec = rec; }
  bool operator==(const CPDRulerLevel& o) const {
    return m_rec.levelValue1 == o.m_rec.levelValue1 && m_rec.levelValue2 == o.m_rec.levelValue2;
  }
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 16; }
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  tagPDRulerLevel m_rec{};
};

class CPDTabStop : public CPDPartRecord<CPDTabStop> {
 public:
  static constexpr unsigned long kCoreSize = 3;
  const tagPDTabStop& GetTabStopStru() const { return m_rec; }
  void SetTabStopStru(const tagPDTabStop& rec) { m_rec = rec; }
  bool operator==(const CPDTabStop& o) const {
    return m_rec.tabByte == o.m_rec.tabByte && m_rec.tabValue == o.m_rec.tabValue;
  }
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 15; }
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  tagPDTabStop m_rec{};
};

class CPDRuler : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 91;

  CPDRuler() { SetObjectType(kType); }
  CPDRuler(const CPDRuler&) = delete;
  CPDRuler& operator=(const CPDRuler&) = delete;

  const tagPDRuler& GetPDRulerStru() const { return m_rec; }
  void SetPDRulerStru(const tagPDRuler& rec) { m_rec = rec; }
  // Replaces the levels (when given) and then the tab stops (when given);
  // the record's counts are the caller's. The tab-stop count, 0 for none.
  unsigned long SetExtraData(const tagPDRulerLevel* levels, unsigned long levelCount,
                             const tagPDTabStop* tabs, unsigned long tabCount);
  void ClearRulerLevelArray() { m_aLevels.clear(); }
  void ClearTabStopArray() { m_aTabStops.clear(); }
  const std::vector<std::unique_ptr<CPDRulerLevel>>& GetRulerLevels() const { return m_aLevels; }
  const std::vector<std::unique_ptr<CPDTabStop>>& GetTabStops() const { return m_aTabStops; }

  bool IntializeIDObject(CPDDocument& doc) override;
  unsigned long GetSerializeSize() override {
    return 18 + 4ul * m_rec.levelCount + 4ul * m_rec.tabStopCount;
  }

  // The readers fail, before any entry is made, when a count claims more
  // entries than the record holds.
  PD_DECLARE_RECORD_IO

 private:
  bool ReadCore(CPDArchive& ar);
  void WriteCore(CPDArchive& ar);

  tagPDRuler m_rec{};
  std::vector<std::unique_ptr<CPDRulerLevel>> m_aLevels;
  std::vector<std::unique_ptr<CPDTabStop>> m_aTabStops;
};
