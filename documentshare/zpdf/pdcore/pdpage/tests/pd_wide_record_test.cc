// Records whose writers ask for a narrow size field: written as they are
// today while they fit it, and with the field the record needs once the
// bytes a reader kept after their body do not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_command_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using namespace pdpagetest;

// Each writer with what its object needs to live.
struct Subject {
  tagPDTiming timing;
  tagPDEffectParameters parameters;
  tagPDEffectInformation information;
  tagSoundEffect sound{};
  CPDWbPageHeader header;
  CPDParagraph paragraph;
};

struct Writer {
  const char* name;
  std::function<std::unique_ptr<CPDIDObject>(Subject&)> make;
};

const Writer kWriters[] = {
    {"timing", [](Subject& s) { return std::make_unique<CPDTiming>(s.timing); }},
    {"effect parameters", [](Subject& s) { return std::make_unique<CPDEffectParameters>(s.parameters); }},
    {"effect information", [](Subject& s) { return std::make_unique<CPDEffectInformation>(s.information); }},
    {"sound effect", [](Subject& s) { return std::make_unique<CPDSoundEffect>(s.sound); }},
    {"transition", [](Subject& s) { return std::make_unique<CPDTransition>(s.header); }},
    {"colour effect", [](Subject&) { return std::make_unique<CPDColorEffect>(); }},
    {"command effect", [](Subject&) { return std::make_unique<CPDCommandEffect>(); }},
    {"filter effect", [](Subject&) { return std::make_unique<CPDFilterEffect>(); }},
    {"animation point", [](Subject&) { return std::make_unique<CPDAnimationPoint>(); }},
    {"scale effect", [](Subject&) { return std::make_unique<CPDScaleEffect>(); }},
    {"rotation effect", [](Subject&) { return std::make_unique<CPDRotationEffect>(); }},
    {"set effect", [](Subject&) { return std::make_unique<CPDSetEffect>(); }},
    {"animation behaviour", [](Subject&) { return std::make_unique<CPDAnimationBehavior>(); }},
    {"null drawing record", [](Subject&) { return std::make_unique<CPDNullObject>(); }},
    {"tag", [](Subject&) { return std::make_unique<CPDTag>(); }},
    {"action setting", [](Subject&) { return std::make_unique<CPDActionSetting>(); }},
    {"action settings", [](Subject&) { return std::make_unique<CPDActionSettings>(); }},
    {"paragraph format", [](Subject& s) { return std::make_unique<CPDParagraphFormat>(s.paragraph); }},
    {"shadow format", [](Subject&) { return std::make_unique<CPDShadowFormat>(); }},
};

// The current header's fields: its own size, flags, type (one byte, two
// with flag 0x10), size (flags bits 0-1 give its width less one), id
// (bits 2-3), then any bytes up to its own size.
struct Header {
  unsigned flags = 0;
  Bytes type, id, extra;
  size_t size_width = 0, length = 0;
};

Header ParseHeader(const Bytes& r) {
  Header h;
  h.length = r.at(0);
  h.flags = r.at(1);
  size_t at = 2;
  const size_t tw = (h.flags & 0x10) ? 2 : 1;
  h.type.assign(r.begin() + at, r.begin() + at + tw);
  at += tw;
  h.size_width = (h.flags & 3) + 1;
  at += h.size_width;
  const size_t iw = ((h.flags >> 2) & 3) + 1;
  h.id.assign(r.begin() + at, r.begin() + at + iw);
  at += iw;
  h.extra.assign(r.begin() + at, r.begin() + h.length);
  return h;
}

class WideRecordTest : public PageTest {
 protected:
  std::unique_ptr<CPDIDObject> Make(const Writer& w, Subject& s) {
    auto o = w.make(s);
    o->SetPDDocument(&doc);
    return o;
  }
  Bytes Written(CPDIDObject& o) {
    CPDMemArchive out;
    EXPECT_TRUE(o.SerializeToArchive(out, PDSER_CURRENT));
    return Contents(out);
  }
  // Reads r into a new object of w's, writes it; what it wrote.
  Bytes ReadAndWrite(const Writer& w, const Bytes& r) {
    Subject s;
    auto o = Make(w, s);
    Reader in(r);
    EXPECT_TRUE(o->SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
    return Written(*o);
  }
};

TEST_F(WideRecordTest, AKeptTailPastTheWritersSizeFieldWidensItAndRoundTrips) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    Subject s;
    auto o = Make(w, s);
    const Bytes today = Written(*o);
    ASSERT_GE(today.size(), 5u);
    const Header h = ParseHeader(today);
    // Every one of these writers asks for a size field of one or two bytes.
    ASSERT_LE(h.size_width, 2u);
    const Bytes body(today.begin() + static_cast<ptrdiff_t>(h.length), today.end());
    // Today's record reads and writes again unchanged.
    EXPECT_EQ(ReadAndWrite(w, today), today);

    // The same record with a tail the reader keeps, one byte more than its
    // field holds: the header is today's with a field one byte wider.
    const size_t wider = h.size_width + 1;
    const size_t limit = wider == 2 ? 0xFFFF : 0xFFFFFF;
    const size_t narrow_limit = h.size_width == 1 ? 0xFF : 0xFFFF;
    const size_t header_length = h.length + 1;
    // Long enough that today's width cannot hold it, short enough for the
    // wider one: the narrow limit plus a few bytes.
    const size_t total = narrow_limit + 3;
    ASSERT_LE(total, limit);
    const size_t tail_length = total - header_length - body.size();
    Bytes tail;
    for (size_t i = 0; i < tail_length; ++i) tail.push_back(static_cast<unsigned char>(0x41 + i % 53));
    Fixture f;
    f.u8(static_cast<unsigned>(header_length)).u8((h.flags & ~3u) | static_cast<unsigned>(wider - 1)).append(h.type);
    for (size_t i = 0; i < wider; ++i) f.u8(static_cast<unsigned>(total >> (8 * i)) & 0xFF);
    f.append(h.id).append(h.extra).append(body).append(tail);
    const Bytes record = f.bytes;
    ASSERT_EQ(record.size(), total);
    const Bytes written = ReadAndWrite(w, record);
    EXPECT_EQ(written, record);
    EXPECT_EQ(ReadAndWrite(w, written), record);
  }
}

// The early records whose writers ask for a one-byte size field, each with
// a body spelled out from its layout and the fields it must read as.
struct EarlyKind {
  const char* name;
  unsigned char type;
  const char* body;
  std::function<std::unique_ptr<CPDIDObject>(Subject&)> make;
  std::function<void(CPDIDObject&, Subject&)> expect;
};

const EarlyKind kEarlyKinds[] = {
    {"action settings", 84,
     // click: action 14, value 0x04030201, flags 2, slide 5, third value 6,
     // sound 9 / 0x0D0C0B0A; mouse-over: not set, 0x11, 0, 0, 0x12, sound 1 / 2
     "0E 01 02 03 04 02 05 00 00 00 06 00 00 00 | 09 0A 0B 0C 0D"
     "FF 11 00 00 00 00 00 00 00 00 12 00 00 00 | 01 02 00 00 00",
     [](Subject&) { return std::make_unique<CPDActionSettings>(); },
     [](CPDIDObject& o, Subject&) {
       auto& a = dynamic_cast<CPDActionSettings&>(o);
       const tagPDActionSetting& c = a.GetMouseClickSetting().GetPDActionSettingStru();
       EXPECT_EQ(c.action, 14);
       EXPECT_EQ(c.value1, 0x04030201u);
       EXPECT_EQ(c.flags, 2);
       EXPECT_EQ(c.slideIndex, 5u);
       EXPECT_EQ(c.value3, 6u);
       EXPECT_EQ(c.sound.byValue, 9);
       EXPECT_EQ(c.sound.dwValue, 0x0D0C0B0Au);
       const tagPDActionSetting& m = a.GetMouseOverSetting().GetPDActionSettingStru();
       EXPECT_EQ(m.action, 255);
       EXPECT_EQ(m.value1, 0x11u);
       EXPECT_EQ(m.value3, 0x12u);
       EXPECT_EQ(m.sound.byValue, 1);
       EXPECT_EQ(m.sound.dwValue, 2u);
     }},
    {"shadow format", 86,
     // type 1, transparency 50, style 3, colour 10 20 30, offsets 100, -200
     "01 32 03 | 10 20 30 | 64 00 | 38 FF", [](Subject&) { return std::make_unique<CPDShadowFormat>(); },
     [](CPDIDObject& o, Subject&) {
       const tagPDShadowFormat& r = dynamic_cast<CPDShadowFormat&>(o).GetShadowFormatStru();
       EXPECT_EQ(r.shadowType, 1);
       EXPECT_EQ(r.transparency, 50);
       EXPECT_EQ(r.style, 3);
       EXPECT_EQ(r.color.red, 0x10);
       EXPECT_EQ(r.color.green, 0x20);
       EXPECT_EQ(r.color.blue, 0x30);
       EXPECT_EQ(r.offsetX, 100);
       EXPECT_EQ(r.offsetY, -200);
     }},
    {"line format", 83,
     // pattern fill (kind 2), custom dash (9), extended arrowheads (6), width
     // 20; pattern 5 and two colours; arrowhead flag 1; arrowheads 2, 100, 3
     // and 4, 200, 5; dash 1: 1, 2, 3, 4, -5
     "02 09 06 14 00 | 05 A1 A2 A3 B1 B2 B3 | 01"
     "02 64 00 00 00 03 | 04 C8 00 00 00 05"
     "01 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 FB FF FF FF",
     [](Subject&) { return std::make_unique<CPDStrokeLineFormat>(); },
     [](CPDIDObject& o, Subject&) {
       auto& l = dynamic_cast<CPDStrokeLineFormat&>(o);
       const tagPDStrokeLineFormat& r = l.GetPDStrokeLineFormatStru();
       EXPECT_EQ(r.fillKind, 2);
       EXPECT_EQ(r.dashStyle, 9);
       EXPECT_EQ(r.lineStyle, 6);
       EXPECT_EQ(r.width, 20);
       EXPECT_EQ(r.colorData[0], 5);
       EXPECT_EQ(r.colorData[6], 0xB3);
       EXPECT_EQ(r.arrowheadFlag, 1);
       ASSERT_NE(l.GetLineArrowheadEx(), nullptr);
       EXPECT_EQ(*l.GetLineArrowheadEx(), (tagPDLineArrowheadEx{2, 100, 3, 4, 200, 5}));
       ASSERT_NE(l.GetLineDash(), nullptr);
       EXPECT_EQ(*l.GetLineDash(), (tagPDLineDash{1, {1, 2, 3, 4, -5}}));
     }},
    {"animation settings", 85,
     // order 3, trigger 2, delay 500, entry effect 0x0C05, sound 7 / 8,
     // spare 0, after-build 2, dim colour 40 50 60, text 1 2 0 1
     "03 00 00 00 | 02 | F4 01 00 00 | 05 0C | 07 08 00 00 00 | 00 02 | 40 50 60 | 01 02 00 01",
     [](Subject&) { return std::make_unique<CPDAnimationSettings>(); },
     [](CPDIDObject& o, Subject&) {
       const tagPDAnimationSettings& r = dynamic_cast<CPDAnimationSettings&>(o).GetPDAnimationSettingsStru();
       EXPECT_EQ(r.buildOrder, 3u);
       EXPECT_EQ(r.trigger, 2);
       EXPECT_EQ(r.delay, 500u);
       EXPECT_EQ(r.entryEffect, 0x0C05);
       EXPECT_EQ(r.sound.byValue, 7);
       EXPECT_EQ(r.sound.dwValue, 8u);
       EXPECT_EQ(r.afterEffect, 2);
       EXPECT_EQ(r.dimColor.red, 0x40);
       EXPECT_EQ(r.dimColor.blue, 0x60);
       EXPECT_EQ(r.textAnimation.grouping, 1);
       EXPECT_EQ(r.textAnimation.unit, 2);
       EXPECT_EQ(r.textAnimation.attachedShape, 1);
     }},
    {"transition", 0,
     // flags 0x10, value 0x04030201, speed 2, code 513, last 7; sound 9 / 0x0D0C0B0A
     "10 01 02 03 04 02 01 02 07 | 09 0A 0B 0C 0D",
     [](Subject& s) { return std::make_unique<CPDTransition>(s.header); },
     [](CPDIDObject&, Subject& s) {
       const tagPDTransition& t = s.header.TransitionRecord();
       EXPECT_EQ(t.byFlags, 0x10);
       EXPECT_EQ(t.dwValue, 0x04030201u);
       EXPECT_EQ(t.bySpeed, 2);
       EXPECT_EQ(t.wTransitionCode, 513);
       EXPECT_EQ(t.byValue, 7);
       EXPECT_EQ(t.struSoundEffect.byValue, 9);
       EXPECT_EQ(t.struSoundEffect.dwValue, 0x0D0C0B0Au);
     }},
};

// An early record: type, flags (bits 0-1 the size field's width less one,
// bits 2-3 the id's), the size of the whole record, the id (7, one byte),
// then the body and a tail of later fields the reader keeps.
Bytes EarlyRecord(const EarlyKind& k, size_t total, unsigned width) {
  const Bytes body = qvx_testing::Hex(k.body);
  Fixture f;
  f.u8(k.type).u8(width - 1);
  for (unsigned i = 0; i < width; ++i) f.u8(static_cast<unsigned>(total >> (8 * i)) & 0xFF);
  f.u8(7).append(body);
  for (size_t i = 0; f.size() < total; ++i) f.u8(static_cast<unsigned>(0x61 + i % 26));
  return f.bytes;
}

// Read in the early form, checked, and written again.
Bytes EarlyReadAndWrite(CPDDocument& doc, const EarlyKind& k, const Bytes& record) {
  Subject s;
  auto o = k.make(s);
  o->SetPDDocument(&doc);
  Reader in(record);
  EXPECT_TRUE(o->SerializeFromArchive(in.ar(), PDSER_EARLY, nullptr));
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(record.size()));
  k.expect(*o, s);
  CPDMemArchive out;
  EXPECT_TRUE(o->SerializeToArchive(out, PDSER_EARLY));
  return Contents(out);
}

// Early records with a tail their writer's one-byte size field cannot hold
// are written with the narrowest field that holds them, as current ones
// are, and read back the same; one that fits one byte gets one byte.
TEST_F(WideRecordTest, EarlyRecordsKeepTheirTailInTheSizeFieldTheyNeed) {
  struct Size {
    size_t total;
    unsigned width;  // the size field as stored
    size_t written;  // the record as written again
    unsigned writtenWidth;
  } const sizes[] = {
      {258, 2, 258, 2},     {257, 2, 257, 2},     {300, 2, 300, 2}, {65535, 2, 65535, 2},
      {65537, 3, 65537, 3}, {65537, 4, 65535, 2}, {256, 2, 255, 1}, {255, 1, 255, 1},
  };
  for (const EarlyKind& k : kEarlyKinds) {
    for (const Size& z : sizes) {
      SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(z.total) + " bytes");
      const Bytes record = EarlyRecord(k, z.total, z.width);
      ASSERT_EQ(record.size(), z.total);
      const Bytes expected = EarlyRecord(k, z.written, z.writtenWidth);
      const Bytes written = EarlyReadAndWrite(doc, k, record);
      EXPECT_EQ(written, z.written == z.total ? record : expected);
      EXPECT_EQ(EarlyReadAndWrite(doc, k, written), written);
    }
  }
}

}  // namespace
