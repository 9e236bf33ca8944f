// The timing record of every effect and behaviour: one iteration's length,
// its trigger and delay, repetition, speed, acceleration and deceleration
// and auto-reverse; the stored object that reads and writes it in place
// inside its owner; and the calculator of durations and eased times.
//
// Stored body, both forms, 34 bytes little-endian: u32 duration, u8
// trigger type, u32 delay, u32 trigger object id, i32 repeat count, u32
// repeat duration, i32 speed, i16 accelerate, i16 decelerate, u8 auto
// reverse, two reserved bytes, u8 rewind, one reserved byte. The early
// form is the body alone; the current form puts a header with a one-byte
// size field (type 0, id 0) before it.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDTiming {
  uint32_t duration = 0;  // one iteration, ms; kIndefinite: no end
  uint8_t triggerType = 0;  // 1 and 4 on click, 2 with previous, 3 after previous
  uint32_t delay = 0;
  uint32_t triggerObjectID = 0;
  int32_t repeatCount = 0;  // > 0 iterations; 0 none given; -1 to the next click; -2 to the end of the slide
  uint32_t repeatDuration = 0;  // limit on all iterations, 0 none
  int32_t speed = 0;  // thousandths: 1000 normal, 0 nothing plays
  int16_t accelerate = 0;  // hundredths of an iteration
  int16_t decelerate = 0;
  uint8_t autoReverse = 0;
  uint8_t reserved1 = 0;
  uint8_t reserved2 = 0;
  uint8_t rewind = 0;
  uint8_t reserved3 = 0;

  static constexpr uint32_t kIndefinite = 1048575000u;
  static constexpr unsigned long kStoredSize = 34;
};

// Reads and writes the owner's record in place; owns nothing.
class CPDTiming : public CPDIDObject {
 public:
  explicit CPDTiming(tagPDTiming& record) : m_rec(record) {
    SetObjectType(0);
    SetObjectID(0);
  }
  CPDTiming(const CPDTiming&) = delete;
  CPDTiming& operator=(const CPDTiming&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 46; }
  bool IntializeIDObject(CPDDocument& doc) override;
  // The 34 bytes whatever the header's size says; the framing keeps what
  // follows. A body that is not all there leaves the record as it was.
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  static bool ReadBody(CPDArchive& ar, tagPDTiming& rec);
  static void WriteBody(CPDArchive& ar, const tagPDTiming& rec);

 private:
  tagPDTiming& m_rec;
};

// A calculator over a copy of a timing record, made afresh for every
// calculation. animateCount text units play one after another inside one
// iteration, each animateDelay hundredths of the duration after the one
// before.
class CPDTimingHelper : public CPDObject {
 public:
  explicit CPDTimingHelper(const tagPDTiming& timing) : m_rec(timing) {}
  CPDTimingHelper(const tagPDTiming& timing, uint32_t count, uint32_t delay) : m_rec(timing) {
    SetAnimateCount(count);
    SetAnimateDelay(delay);
  }

  void SetPDTimingStru(const tagPDTiming& timing) { m_rec = timing; }
  void SetAnimateCount(uint32_t count) { m_nAnimateCount = count; }
  void SetAnimateDelay(uint32_t delay) { m_nAnimateDelay = delay; }

  // One iteration with the units' offsets, at the record's speed.
  int32_t GetOneDuration() const;
  // All iterations; an endless repeat gives 2147483647 when finite is 0,
  // else one cycle. Lengths beyond 2147483647 ms give 2147483647.
  int32_t GetTotalDuration(unsigned char finite) const;
  // Elapsed time within one iteration to time on the easing curve, in
  // place. Accelerate and decelerate are taken within 0..100 each and, when
  // they add up to more, scaled down to a sum of 100.
  void Celerate(int32_t& t, unsigned char reverse) const;
  void TickCorrection(uint32_t start, uint32_t& now, unsigned char reverse) const;
  float GetAnimatePercent(int32_t t, unsigned char reverse) const;
  // A time since the start split into an iteration and an eased position
  // in it; the second half of an auto-reversed cycle toggles reverse.
  void LocateAnimatePoint(uint32_t elapsed, uint32_t& position, uint32_t& iteration, unsigned char& reverse) const;

 private:
  int64_t UnitTerm() const;
  int32_t Scaled(int64_t length) const;

  tagPDTiming m_rec;
  uint32_t m_nAnimateCount = 1;
  uint32_t m_nAnimateDelay = 0;
};
