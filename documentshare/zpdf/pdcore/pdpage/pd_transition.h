// The slide transition of a page and its sound effect: plain records kept
// in the page header, serialised by two small identified objects (type 0,
// id 0) that do not own them.
//
// Cores: sound effect u8, u32 (5 bytes); transition u8 flags, u32, u8
// speed, u16 code, u8 (9 bytes). Early layout: one early-framed record
// whose body is the transition core and the sound-effect core. Current
// layout: one record whose body is the transition core followed by the
// sound effect as a record of its own.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagSoundEffect {
  uint8_t byValue;
  uint32_t dwValue;
};

struct tagPDTransition {
  uint8_t byFlags;  // 0x10: the slide is hidden
  uint32_t dwValue;
  uint8_t bySpeed;
  uint16_t wTransitionCode;  // 0 none; 513 a random listed one
  uint8_t byValue;
  tagSoundEffect struSoundEffect;
};

class CPDWbPageHeader;

class CPDSoundEffect : public CPDIDObject {
 public:
  static constexpr unsigned long kCoreSize = 5;

  explicit CPDSoundEffect(tagSoundEffect& effect) : m_pEffect(&effect) {}

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // The core alone: the sound effect has no header of its own early.
  bool Do_Read_Early(CPDArchive& ar) override { return ReadCoreData_Early(ar); }
  bool Do_Write_Early(CPDArchive& ar) override { return WriteCoreData_Early(ar); }

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
  // Rewrites the record in the size it was read with.
  bool WriteByReadSize(CPDArchive& ar);

 private:
  tagSoundEffect* m_pEffect;
};

class CPDTransition : public CPDIDObject {
 public:
  static constexpr unsigned long kCoreSize = 9;

  explicit CPDTransition(CPDWbPageHeader& header);

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // Whole early record: header, transition core, sound-effect core.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
  bool WriteByReadSize(CPDArchive& ar);

 private:
  tagPDTransition& Record();

  CPDWbPageHeader* m_pHeader;
  CPDSoundEffect m_oSoundEffect;
};
