// Classic build settings of a shape group: build order, trigger, delay,
// entry effect, sound, after-build effect with its dim colour, and how the
// text builds (the 4-byte text animation, serialised by its own part).
//
// Body: order (u32), trigger, delay (u32), entry effect (u16), the sound
// (bare 5 bytes early, nested record current), spare byte, after-build
// effect, dim colour, then, when the text-animation part exists, its four
// bytes (bare early, nested record current). 1-byte size fields.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdformat/pd_format_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"

struct tagPDTextAnimation {
  unsigned char grouping;  // 16 as one object; 1..5 by paragraphs to that level
  unsigned char unit;      // 0 at once, 1 by word, 2 by letter
  unsigned char reverse;
  unsigned char attachedShape;
};

struct tagPDAnimationSettings {
  uint32_t buildOrder;
  unsigned char trigger;  // 2 after the delay
  uint32_t delay;         // ms
  uint16_t entryEffect;   // kind in the high byte, variant in the low byte
  tagSoundEffect sound;
  unsigned char spare;
  unsigned char afterEffect;  // 1 hide, 2 dim, 3 hide at the next build
  tagPDColor dimColor;
  tagPDTextAnimation textAnimation;
};

class CPDAnimationSettings;

// A part that serialises a piece of its settings' record.
class CPDAnimationSetting : public CPDIDObject {
 public:
  explicit CPDAnimationSetting(CPDAnimationSettings& owner) : m_pOwner(&owner) {}
  bool IntializeIDObject(CPDDocument& doc) override {
    m_pDocument = &doc;
    return true;
  }

 protected:
  CPDAnimationSettings* m_pOwner;
};

class CPDTextAnimation : public CPDAnimationSetting {
 public:
  using CPDAnimationSetting::CPDAnimationSetting;
  PD_DECLARE_RECORD_IO
};

class CPDAnimationSettings : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 85;
  static constexpr unsigned char kTriggerAfterDelay = 2;

  CPDAnimationSettings() : m_rec{}, m_oSound(m_rec.sound) { SetObjectType(kType); }
  CPDAnimationSettings(const CPDAnimationSettings&) = delete;
  CPDAnimationSettings& operator=(const CPDAnimationSettings&) = delete;

  // Copies the record and gives the settings a new text-animation part.
  void SetPDAnimationSettingsStru(const tagPDAnimationSettings& rec);
  const tagPDAnimationSettings& GetPDAnimationSettingsStru() const { return m_rec; }
  tagPDAnimationSettings& Record() { return m_rec; }
  CPDTextAnimation* GetTextAnimation() const { return m_pText.get(); }

  bool IntializeIDObject(CPDDocument& doc) override;
  int Compare(CPDObject* other) override;
  unsigned long GetSerializeSize() override { return 48; }

  PD_DECLARE_RECORD_IO

 private:
  bool ReadHead(CPDArchive& ar);
  void WriteHead(CPDArchive& ar);
  bool ReadTail(CPDArchive& ar);
  void WriteTail(CPDArchive& ar);
  void RenewTextAnimation();

  tagPDAnimationSettings m_rec;
  CPDSoundEffect m_oSound;
  std::unique_ptr<CPDTextAnimation> m_pText;
};
