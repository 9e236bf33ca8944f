// Effect and behaviour records written out by hand, field by field, for the
// tests of the effect, the sequence and the time line.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"

namespace pdeffectfix {

using pdpagetest::Bytes;
using pdpagetest::Fixture;

struct Timing {
  uint32_t duration = 1000;
  uint8_t trigger = 1;
  uint32_t delay = 0;
  uint32_t triggerObject = 0;
  int32_t repeat = 1;
  uint32_t repeatDuration = 0;
  int32_t speed = 1000;
  int16_t accelerate = 0, decelerate = 0;
  uint8_t autoReverse = 0, rewind = 0;
};

// 34 bytes: duration, trigger, delay, trigger object, repeat, repeat
// duration, speed, accelerate, decelerate, auto reverse, 2 reserved,
// rewind, 1 reserved.
inline Bytes TimingBody(const Timing& t) {
  return Fixture()
      .u32(t.duration).u8(t.trigger).u32(t.delay).u32(t.triggerObject).i32(t.repeat)
      .u32(t.repeatDuration).i32(t.speed).u16(static_cast<uint16_t>(t.accelerate))
      .u16(static_cast<uint16_t>(t.decelerate)).u8(t.autoReverse).u8(0xA1).u8(0xA2).u8(t.rewind).u8(0xA3)
      .bytes;
}

struct Effect {
  uint32_t target = 7;
  uint16_t index = 0;
  Timing timing;
  uint16_t preset = 0;
  uint8_t after = 0, shapeIncluded = 0, paragraphLevel = 0;
  uint8_t dim[3] = {0, 0, 0};
  uint8_t iterateType = 0;
  uint32_t iterateDelay = 0;
  uint16_t paragraph = 0;
  uint8_t exit = 0;
};

// Parameters, 16 bytes: u8, i16, u16, seven u8, u32.
inline Bytes ParametersBody() {
  return Fixture().u8(0x11).u16(0xFFFE).u16(0x3344).raw({1, 2, 3, 4, 5, 6, 7}).u32(0x89ABCDEF).bytes;
}

// Information, 18 bytes: after effect, shape included, reserved, paragraph
// level, dim colour, 2 reserved, u32 reserved, iterate type, iterate delay.
inline Bytes InformationBody(const Effect& e) {
  return Fixture()
      .u8(e.after).u8(e.shapeIncluded).u8(0xC1).u8(e.paragraphLevel).raw({e.dim[0], e.dim[1], e.dim[2]})
      .raw({0xC2, 0xC3}).u32(0xC4C5C6C7).u8(e.iterateType).u32(e.iterateDelay)
      .bytes;
}

// The 85-byte early prefix, up to and with the behaviour count.
inline Bytes EarlyPrefix(const Effect& e, uint16_t behaviours) {
  return Fixture()
      .u32(e.target).u16(e.index).append(TimingBody(e.timing)).u16(e.preset).append(ParametersBody())
      .append(InformationBody(e)).u16(0xD1D2).u16(0xD3D4).u16(e.paragraph).u8(e.exit).u16(behaviours)
      .bytes;
}

// A behaviour's early form: two flag bytes, its timing body, the kind.
inline Bytes EarlyBehaviour(const Timing& t, uint8_t kind = 0) {
  return Fixture().u8(0xB1).u8(0xB2).append(TimingBody(t)).u8(kind).bytes;
}

// An early effect with one plain behaviour of one iteration.
inline Bytes EarlyEffect(const Effect& e) {
  Timing b;
  b.duration = e.timing.duration;
  return Fixture().append(EarlyPrefix(e, 1)).append(EarlyBehaviour(b)).bytes;
}

// A nested sub-record: header of 5 bytes (size 5, flags 0, type 0, record
// size, id 0), then the body.
inline Bytes Nested(const Bytes& body) {
  return Fixture().u8(5).u8(0).u8(0).u8(static_cast<unsigned>(5 + body.size())).u8(0).append(body).bytes;
}

// The current form's body after the effect's own header.
inline Bytes CurrentBody(const Effect& e, std::initializer_list<uint32_t> ids) {
  Fixture f;
  f.u32(e.target).u16(e.index).append(Nested(TimingBody(e.timing))).u16(e.preset)
      .append(Nested(ParametersBody())).append(Nested(InformationBody(e))).u16(0xD1D2).u16(0xD3D4)
      .u16(e.paragraph).u8(e.exit).u16(static_cast<unsigned>(ids.size()));
  for (uint32_t id : ids) f.u32(id);
  return f.bytes;
}

}  // namespace pdeffectfix
