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
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"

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

}  // namespace
