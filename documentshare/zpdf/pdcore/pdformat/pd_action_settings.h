// Action settings of a shape group: what a click and a mouse-over do.
//
// Setting core (14 bytes): action, first value (u32), flags, slide index
// (u32), third value (u32); then its sound: the bare 5-byte core in the
// early form, a nested record in the current form. The settings record
// holds the click setting then the mouse-over setting, bare in the early
// form, each as a nested record in the current form; 1-byte size fields.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"

struct tagPDActionSetting {
  unsigned char action;  // 255 not set
  uint32_t value1;
  unsigned char flags;  // 2: highlight the shape
  uint32_t slideIndex;  // target of action 14
  uint32_t value3;
  tagSoundEffect sound;
};

struct tagPDActionSettings {
  tagPDActionSetting mouseClick;
  tagPDActionSetting mouseOver;
};

class CPDActionSetting : public CPDIDObject {
 public:
  static constexpr unsigned char kNotSet = 255;
  static constexpr unsigned char kHighlight = 0x02;

  CPDActionSetting() : m_rec{}, m_oSound(m_rec.sound) {}
  CPDActionSetting(const CPDActionSetting&) = delete;
  CPDActionSetting& operator=(const CPDActionSetting&) = delete;

  void SetPDActionSettingStru(const tagPDActionSetting& rec) { m_rec = rec; }
  const tagPDActionSetting& GetPDActionSettingStru() const { return m_rec; }
  bool operator==(const CPDActionSetting& other) const;

  bool IntializeIDObject(CPDDocument& doc) override;
  PD_DECLARE_RECORD_IO

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  tagPDActionSetting m_rec;
  CPDSoundEffect m_oSound;
};

class CPDActionSettings : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 84;

  CPDActionSettings() { SetObjectType(kType); }

  void SetPDActionSettingsStru(const tagPDActionSettings& rec);
  CPDActionSetting& GetMouseClickSetting() { return m_oClick; }
  CPDActionSetting& GetMouseOverSetting() { return m_oOver; }

  bool IntializeIDObject(CPDDocument& doc) override;
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 68; }

  PD_DECLARE_RECORD_IO

 private:
  CPDActionSetting m_oClick;
  CPDActionSetting m_oOver;
};
