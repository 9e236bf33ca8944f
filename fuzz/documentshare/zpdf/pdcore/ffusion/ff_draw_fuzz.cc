// Strings drawn in a small classic-form font from the input: the first
// eight bytes pick the road, alignment, grey level, style, escapement,
// scales, transparency and enlarge factor; then pairs of bytes are the
// characters and, when asked, a second run of the same count gives the
// advances. Everything goes to a page-sized recording context.
#include <cstdint>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "platform/gfx/recording_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 4096) return 0;
  static const pfr_test::Bytes font = pfr_test::Pfr0Box();
  const uint8_t flags = data[0];
  const uint8_t align = data[1];
  const auto escapement = static_cast<int16_t>(data[2] | (data[3] << 8));
  const double xScale = (static_cast<int8_t>(data[4])) / 16.0;
  const double yScale = (static_cast<int8_t>(data[5])) / 16.0;
  const uint8_t transparency = data[6];
  const float enlarge = static_cast<float>(1 + data[7] % 100);
  const bool withDx = (flags & 0x10) != 0;
  const size_t units = (size - 8) / (withDx ? 6 : 2);
  std::vector<wchar_t> text(units + 1, 0);
  std::vector<int32_t> dx(units);
  for (size_t i = 0; i < units; ++i) text[i] = static_cast<wchar_t>(data[8 + 2 * i] | (data[9 + 2 * i] << 8));
  for (size_t i = 0; withDx && i < units; ++i) {
    std::memcpy(&dx[i], data + 8 + 2 * units + 4 * i, 4);
  }

  PDSetActiveDoc({true, (flags & 0x20) != 0 ? 100 : 50, (flags & 0x40) != 0 ? 14 : 9});
  CFFSpace space(nullptr);
  space.SetYAxisDirection(-1)->FFSetAspectRatio(1.0);
  FFDELIVERYSPECS_tag spec;
  spec.pointer = const_cast<uint8_t*>(font.data());
  spec.word2 = static_cast<uint32_t>(font.size());
  if (space.FFAddFont(2, spec) == 0) __builtin_trap();
  const bool scaled = (flags & 0x01) != 0;
  FFFontDesc_tag desc;
  desc.height = static_cast<int16_t>(8 + (flags >> 7) * 40);
  desc.weight = 400;
  desc.style = static_cast<uint16_t>(flags & 0x0C);  // underline, strike-out
  desc.red = 200;
  desc.escapement = scaled ? escapement : 0;
  desc.xScale = scaled ? xScale : 1;
  desc.yScale = scaled ? yScale : 1;
  if (space.FFSelectFont(&desc) != 0) return 0;
  desc.escapement = escapement;
  desc.xScale = xScale;
  desc.yScale = yScale;
  space.SetTextGreyLevel((flags & 0x02) != 0 ? 0 : 4);
  space.SetENLARGEFACTOR(enlarge);
  space.SetSCALEFACTOR(scaled ? 0.5f : 1.0f);
  space.FFSetAlignment(static_cast<uint32_t>(align) | ((flags & 0x80) != 0 ? 0x100u : 0u));
  // A page-sized device, as the viewer draws into.
  platform::gfx::RecordingContext rec(platform::gfx::Rect(0, 0, 1024, 768));
  space.FFSetDC(&rec);
  tagPDPoint pos{0, 0};
  space.FFTextOut(200, 300, text.data(), static_cast<uint32_t>(units), withDx ? dx.data() : nullptr, pos, &desc,
                  tagPOINT{200, 300}, scaled ? 1 : 0, 1, transparency);
  PDResetActiveDoc();
  return 0;
}
