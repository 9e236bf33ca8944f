/*
 * Keeps the fonts of a text drawing space, from loaded file bytes to rendered glyphs. FFAddFont
 * turns bytes into a typeface; FFSelectFont finds or creates a sized and rotated font from a
 * typeface and makes its scaler current; FFRenderGlyph then draws with that scaler through a glyph
 * cache. So fonts are added first, selected next and rendered last. The engine's slots, the
 * indicators and the selection counts share the index code % 129 and must be changed together.
 * Deleting a font frees its scaler and description, so the current pointers to them have to be
 * cleared or replaced as well.
 */
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <numbers>

#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_container.h"

namespace {

// Doubles as the mark of a free slot; EngineCreateFont hands out codes up to 0xFFFD, so it cannot
// clash with a real font.
constexpr uint16_t kNoFont = 0xFFFF;
constexpr int kReadFailed = 48;
constexpr int kNoBytes = 1;

// 3 is a font that starts with PFR, 2 a TrueType or OpenType one, -1 anything else. FFAddFont
// builds a typeface for type 3 alone.
int FontTypeOf(const std::vector<uint8_t>& b) {
  if (b.size() >= 3 && b[0] == 'P' && b[1] == 'F' && b[2] == 'R') return 3;
  if (b.size() >= 4) {
    const uint32_t tag = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    if (tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x4F54544F /* OTTO */) return 2;
  }
  return -1;
}

// Stops at a shared terminator or after n characters, so a name that fills its array needs no
// terminator.
bool SameNameNoCase(const wchar_t* a, const wchar_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// The scales are compared exactly, so a slightly different scale counts as a separate font.
bool SameDesc(const FFFontDesc_tag& a, const FFFontDesc_tag& b) {
  return a.escapement == b.escapement && a.height == b.height && a.weight == b.weight && a.style == b.style &&
         a.width == b.width && a.charAttr == b.charAttr && a.xScale == b.xScale && a.yScale == b.yScale &&
         SameNameNoCase(a.faceName, b.faceName, 32) && a.glyphIndex == b.glyphIndex;
}

int32_t RoundHalfAway(double v) { return static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

// Multiplies 16.16 values by 16-bit halves of their magnitudes, so the result is cut towards zero.
// 1.5 times -2 gives 131072 + 65536 = 196608, then the sign, which is -3.
int32_t util_FixMul(int32_t a, int32_t b) {
  const bool negative = (a < 0) != (b < 0);
  const uint64_t ua = static_cast<uint64_t>(std::llabs(a));
  const uint64_t ub = static_cast<uint64_t>(std::llabs(b));
  const uint64_t ah = ua >> 16, al = ua & 0xFFFF, bh = ub >> 16, bl = ub & 0xFFFF;
  const uint64_t r = ah * bh * 65536 + ah * bl + al * bh + (al * bl) / 65536;
  const int64_t s = negative ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
  return static_cast<int32_t>(s);
}

// Divides 16.16 values: whole quotient first, then the fraction from the remainder. For 3 / 2 the
// quotient is 1 and the remainder 65536; one halving makes it 32768 over 65536, which adds 32768
// for 1.5.
int32_t util_FixDiv(int32_t a, int32_t b) {
  const bool negative = (a < 0) != (b < 0);
  uint64_t ua = static_cast<uint64_t>(std::llabs(a));
  uint64_t ub = static_cast<uint64_t>(std::llabs(b));
  // Division by zero gives the largest value of the quotient's sign.
  if (ub == 0) return negative ? INT32_MIN + 1 : INT32_MAX;
  uint64_t q = (ua / ub) * 65536;
  uint64_t rem = ua % ub;
  uint64_t div = ub;
  // Halving both keeps their ratio and costs a little precision when the divisor is large.
  while (rem > 0xFFFF) {
    rem >>= 1;
    div >>= 1;
  }
  if (div != 0) q += (rem * 65536) / div;
  const int64_t s = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  return static_cast<int32_t>(s);
}

CFFSpace::CFFSpace(CPDDoc* doc) {
  FFInitialize();
  m_byClearFlag = 0;
  m_pDoc = doc;
  m_byGreyLevel = 3;
  m_fEnlarge = 1.0f;
  m_fScale = 1.0f;
}

CFFSpace::~CFFSpace() {
  FFUnInitialize();
  m_byClearFlag = 1;
}

// One pixel per point makes FFPixelSizeToPointSize return sizes unchanged until a real scale is
// set.
void CFFSpace::ClearDrawingState() {
  m_pContext = nullptr;
  m_nYAxis = 0;
  m_dAspectRatio = 0;
  m_dSine = m_dCosine = 0;
  m_nSine16 = m_nCosine16 = m_nSineHalf16 = m_nCosineHalf16 = 0;
  m_dPixelPerPointX = m_dPixelPerPointY = 1.0;
  m_dwAlign = 0;
  m_fontInfo = FFLogFontInfo_tag{};
}

int CFFSpace::FFInitialize() {
  m_cache.reset();
  m_engine.reset();
  m_bMemHandler = false;
  m_pCurScaler = nullptr;
  m_wCurFontCode = kNoFont;
  m_pCurDesc = nullptr;
  for (auto& i : m_indicators) i.reset();
  m_refCounts.fill(RefCount{});
  ClearDrawingState();
  m_bMemHandler = true;
  m_cache = std::make_unique<GlyphCache>();
  m_engine = std::make_unique<Engine>();
  m_dSelectedAspect = 1.0;
  return 0;
}

// The fonts go while the engine still exists, because EngineDeleteFont works on its slots. The
// scaler pointer is cleared first since its target is freed with them.
int CFFSpace::FFUnInitialize() {
  m_pCurScaler = nullptr;
  DeleteTableFonts();
  m_dynamicFonts.clear();
  m_engine.reset();
  m_cache.reset();
  m_bMemHandler = false;
  m_wCurFontCode = kNoFont;
  m_pCurDesc = nullptr;
  m_dSelectedAspect = 1.0;
  ClearDrawingState();
  return 0;
}

void CFFSpace::DeleteTableFonts() {
  for (auto& indicator : m_indicators) {
    if (!indicator) continue;
    const uint16_t code = indicator->m_wFontCode;
    if (m_engine) m_engine->currentFont = code;
    if (code != kNoFont) EngineDeleteFont(code);
    ZeroFontRefCount(code);
    indicator.reset();
  }
}

// Brings the glyph cache back after ClearUpCacheData. Adding, selecting and rendering call it
// first, so callers need not do so themselves.
int CFFSpace::IntialCacheData() {
  if (m_byClearFlag == 0) return 1;
  if (!m_cache) m_cache = std::make_unique<GlyphCache>();
  m_byClearFlag = 0;
  return 1;
}

// Drops the sized fonts and cached glyphs but keeps the engine's typefaces. FFSelectFont can
// rebuild from those, and has to run again before a glyph can be rendered.
int CFFSpace::ClearUpCacheData() {
  if (m_byClearFlag != 0) return 1;
  m_pCurScaler = nullptr;
  DeleteTableFonts();
  m_cache.reset();
  m_wCurFontCode = kNoFont;
  m_pCurDesc = nullptr;
  m_byClearFlag = 1;
  return 1;
}

// ---- Font bytes

int CFFSpace::ReadFontBytes(uint8_t kind, const FFDELIVERYSPECS_tag& spec, std::vector<uint8_t>& bytes) {
  // Kind 1 is an open file with the offset in word2 and the length in word3. The file stays open
  // here; the callers close it after success.
  if (kind == 1 && spec.pointer != nullptr) {
    auto* file = static_cast<std::FILE*>(spec.pointer);
    const uint32_t length = spec.word3;
    if (length > platform::gfx::GlyphRasterizer::kMaxBytes) return kReadFailed;
    if (std::fseek(file, static_cast<long>(spec.word2), SEEK_SET) != 0) return kReadFailed;
    bytes.resize(length);
    if (length > 0 && std::fread(bytes.data(), 1, length, file) != length) {
      bytes.clear();
      return kReadFailed;
    }
    return 0;
  }
  // Kind 2 is a memory block of word2 bytes. It is copied, so the space does not depend on the
  // block afterwards.
  if (kind == 2 && spec.pointer != nullptr) {
    if (spec.word2 > platform::gfx::GlyphRasterizer::kMaxBytes) return kNoBytes;
    const auto* p = static_cast<const uint8_t*>(spec.pointer);
    bytes.assign(p, p + spec.word2);
    return 0;
  }
  return kNoBytes;
}

// Starts from an empty typeface, so a failed load leaves one without a face; the lookup and
// EngineCreateFont pass over such entries. streamLoads counts failed loads too.
bool CFFSpace::LoadStream(Typeface& typeface, const std::vector<uint8_t>& bytes, int16_t glyphIndex) {
  typeface = Typeface{};
  typeface.glyphIndex = glyphIndex;
  ++m_engine->streamLoads;
  // FreeType reads the classic form with a full header only: every
  // resource is rewritten to it first.
  CPfr pfr;
  uint32_t total = 0;
  if (pfr.ReadContent(bytes.data(), bytes.size(), total) != kPfrOk) return false;
  CEnhanceBuf classic(static_cast<uint32_t>(std::min<size_t>(bytes.size() + 1024, UINT32_MAX)), 65536);
  uint32_t size = 0;
  if (pfr.WritePfr0Content(classic, nullptr, size) != kPfrOk) return false;
  std::shared_ptr<platform::gfx::GlyphRasterizer> face =
      platform::gfx::GlyphRasterizer::FromData({classic.GetBuffer(), classic.GetCount()});
  if (!face) return false;
  typeface.face = face;
  // Going through unsigned char keeps bytes above 127 positive when they are widened.
  for (unsigned char ch : face->family()) typeface.name.push_back(static_cast<wchar_t>(ch));
  typeface.weight = static_cast<int16_t>(face->weight());
  const platform::gfx::GlyphFaceInfo& i = face->info();
  typeface.info = FFFontInfo{i.ascent,           i.descent,       i.units_per_em,       i.line_gap, 0,
                             i.underline_position, i.underline_thickness, i.strikeout_position,
                             i.strikeout_thickness};
  return true;
}

// Returns a handle counted from 1, or 0 when the bytes cannot be read, in which case a kind 1 file
// is left open. A font of another type also gets a handle but no typeface, so FFSelectFont cannot
// find it.
uintptr_t CFFSpace::FFAddFont(uint8_t kind, FFDELIVERYSPECS_tag spec) {
  IntialCacheData();
  auto font = std::make_unique<CFFDynamicFont>();
  if (m_engine) {
    if (ReadFontBytes(kind, spec, font->m_bytes) != 0) return 0;
    if (FontTypeOf(font->m_bytes) == 3) {
      // The index is taken before the push, so it is the place the new typeface gets. The typeface
      // is stored even if loading fails, which keeps index and place in step.
      font->m_nStreamIndex = static_cast<int16_t>(m_engine->streams.size());
      Typeface typeface;
      LoadStream(typeface, font->m_bytes, m_engine->glyphIndexValue);
      m_engine->streams.push_back(std::move(typeface));
      ++m_engine->blockCount;
    }
  }
  m_dynamicFonts.push_back(std::move(font));
  if (kind == 1 && spec.pointer != nullptr) std::fclose(static_cast<std::FILE*>(spec.pointer));
  return m_dynamicFonts.size();
}

// Clears the cache and sized fonts first, even for a bad handle, so that none goes on using the
// old face. The typeface keeps its index; a failed read keeps the old bytes. The caller must
// select a font again.
int CFFSpace::FFReloadFont(uint8_t kind, FFDELIVERYSPECS_tag spec, uintptr_t handle) {
  ClearUpCacheData();
  if (handle == 0 || handle > m_dynamicFonts.size()) return 0;
  CFFDynamicFont& font = *m_dynamicFonts[handle - 1];
  std::vector<uint8_t> bytes;
  int rc = m_engine ? ReadFontBytes(kind, spec, bytes) : kNoBytes;
  if (rc == 0) {
    font.m_bytes = std::move(bytes);
    if (FontTypeOf(font.m_bytes) == 3 && font.m_nStreamIndex >= 0 &&
        static_cast<size_t>(font.m_nStreamIndex) < m_engine->streams.size()) {
      Typeface& typeface = m_engine->streams[static_cast<size_t>(font.m_nStreamIndex)];
      // glyphIndex is passed by value and so outlives the reset inside LoadStream.
      LoadStream(typeface, font.m_bytes, typeface.glyphIndex);
    }
  }
  m_wCurFontCode = kNoFont;
  m_pCurDesc = nullptr;
  if (rc != 0) return 0;
  if (kind == 1 && spec.pointer != nullptr) std::fclose(static_cast<std::FILE*>(spec.pointer));
  return 1;
}

// The value is stamped on typefaces added later, so set it before FFAddFont; loaded ones keep
// theirs.
int CFFSpace::FFSetCurGlyphindex(int16_t value) {
  if (!m_engine) return 0;
  m_engine->glyphIndexValue = value;
  return 1;
}

void CFFSpace::FFPixelSizeToPointSize(FFSIZE_tag& size) const {
  if (std::fabs(m_dPixelPerPointX) <= 0.001 || std::fabs(m_dPixelPerPointY) <= 0.001) return;
  size.x = RoundHalfAway(size.x / m_dPixelPerPointX);
  size.y = RoundHalfAway(size.y / m_dPixelPerPointY);
}

uint16_t CFFSpace::GetFontCount() const { return m_engine ? m_engine->fontCount : 0; }
uint16_t CFFSpace::GetCurrentFontCode() const { return m_engine ? m_engine->currentFont : kNoFont; }

size_t CFFSpace::GetTypefaceCount() const {
  size_t n = 0;
  if (m_engine) {
    for (const Typeface& t : m_engine->streams) n += t.face ? 1 : 0;
  }
  return n;
}

// ---- The engine's font table

CFFSpace::FontSlot* CFFSpace::SlotOf(uint16_t code) const {
  // Codes 5 and 134 both land on index 5, so callers compare slot->code with their code before
  // they trust the slot.
  if (!m_engine || code == kNoFont || code % 129 >= kMaxFonts) return nullptr;
  return &m_engine->slots[code % 129];
}

// Reserves a slot and stores size and matrix; the scaler comes later, from EngineSelectFont.
// needsFlush can be set even when no font is created.
uint16_t CFFSpace::EngineCreateFont(int typeface, bool& needsFlush, const int32_t matrix[4], FFSIZE_tag size) {
  needsFlush = false;
  Engine& e = *m_engine;
  if (e.fontCount >= kMaxFonts || typeface < 0 || static_cast<size_t>(typeface) >= e.streams.size() ||
      !e.streams[static_cast<size_t>(typeface)].face)
    return kNoFont;
  // Sizes the rasterizer cannot take are refused here, not at the first glyph.
  if (std::abs(size.x) > 16384 || std::abs(size.y) > 16384) return kNoFont;
  // Codes count upwards instead of reusing a freed one at once, since cached glyphs are keyed by
  // code. The limit is more than one full round of 16-bit codes, so a free slot is reached if
  // there is one.
  for (uint32_t tries = 0; tries < 0x20000; ++tries) {
    const uint16_t code = e.nextCode;
    e.nextCode = code >= 0xFFFE ? 0 : static_cast<uint16_t>(code + 1);
    if (code >= 0xFFFE) {
      // Codes wrap round: glyphs cached under an old code may come back.
      needsFlush = true;
      continue;
    }
    if (code % 129 == 128 || e.slots[code % 129].code != kNoFont) continue;
    FontSlot& slot = e.slots[code % 129];
    slot.code = code;
    slot.typeface = typeface;
    std::memcpy(slot.matrix, matrix, sizeof slot.matrix);
    slot.size = size;
    ++e.fontCount;
    ++e.fontsCreated;
    return code;
  }
  return kNoFont;
}

// Destroys the scalers, so a pointer to one of them is dead afterwards. The subtraction is capped
// to keep blockCount from going below 0.
void CFFSpace::EngineFreeScalers(uint16_t code) {
  if (FontSlot* slot = SlotOf(code); slot != nullptr && slot->code == code) {
    m_engine->blockCount -= static_cast<uint32_t>(std::min<size_t>(slot->scalers.size(), m_engine->blockCount));
    slot->scalers.clear();
  }
}

// Adds a new scaler and makes the font the engine's current one. The previous current font loses
// its scalers, unless currentFont was set to kNoFont beforehand.
T2K* CFFSpace::EngineSelectFont(uint16_t code, double aspect) {
  FontSlot* slot = SlotOf(code);
  if (slot == nullptr || slot->code != code) return nullptr;
  Engine& e = *m_engine;
  if (e.currentFont != kNoFont && e.currentFont != code) EngineFreeScalers(e.currentFont);
  const Typeface& typeface = e.streams[static_cast<size_t>(slot->typeface)];
  auto scaler = std::make_unique<T2K>();
  scaler->face = typeface.face;
  scaler->fontCode = code;
  scaler->height = std::abs(slot->size.y);
  // Without a width the aspect gives it: height 20 and aspect 0.9 make 18.
  scaler->width = slot->size.x != 0 ? std::abs(slot->size.x) : RoundHalfAway(scaler->height * aspect);
  std::memcpy(scaler->matrix, slot->matrix, sizeof scaler->matrix);
  slot->scalers.push_back(std::move(scaler));
  ++e.blockCount;
  e.currentFont = code;
  return slot->scalers.back().get();
}

void CFFSpace::EngineDeleteFont(uint16_t code) {
  FontSlot* slot = SlotOf(code);
  if (slot == nullptr || slot->code != code) return;
  if (m_engine->currentFont == code) m_engine->currentFont = kNoFont;
  // This must come before the slot is wiped, as blockCount is reduced by the scalers still listed
  // there.
  EngineFreeScalers(code);
  *slot = FontSlot{};
  --m_engine->fontCount;
}

// ---- Font table of the space

uint16_t CFFSpace::FFFindFont(const FFFontDesc_tag* desc) const {
  if (desc == nullptr) return kNoFont;
  // Matches the stored escapement as it is, so 3900 finds 300 only after the caller has reduced
  // it, as FFSelectFont does.
  for (const auto& indicator : m_indicators) {
    if (indicator && indicator->m_pDesc && SameDesc(*indicator->m_pDesc, *desc)) return indicator->m_wFontCode;
  }
  return kNoFont;
}

// The indicator owns the description, so the pointer ends with RemoveIndicator.
FFFontDesc_tag* CFFSpace::FFGetFontDescByFontCode(uint16_t code) const {
  if (code == kNoFont || code % 129 >= kMaxFonts) return nullptr;
  const auto& indicator = m_indicators[code % 129];
  return indicator && indicator->m_wFontCode == code ? indicator->m_pDesc.get() : nullptr;
}

int16_t CFFSpace::FFGetFontHeight(uint16_t code) const {
  const FFFontDesc_tag* d = FFGetFontDescByFontCode(code);
  return d != nullptr ? d->height : 0;
}

// Null until the font has a scaler, that is, until it has been selected.
const FFFontInfo* CFFSpace::FFGetFontInfo(uint16_t code) const {
  const FontSlot* slot = SlotOf(code);
  if (slot == nullptr || slot->code != code || slot->scalers.empty()) return nullptr;
  return &m_engine->streams[static_cast<size_t>(slot->typeface)].info;
}

const platform::gfx::GlyphRasterizer* CFFSpace::FFGetPfr(uint16_t code) const {
  const FontSlot* slot = SlotOf(code);
  if (slot == nullptr || slot->code != code || slot->scalers.empty()) return nullptr;
  return m_engine->streams[static_cast<size_t>(slot->typeface)].face.get();
}

// Scales font units to pixels for the current font, halves away from zero: value 800 at height 20
// with 1000 units per em is 16. The current code and description must be set first, otherwise the
// result is 0.
double CFFSpace::FFVertScale(int16_t value, double yScale) const {
  const FFFontInfo* info = FFGetFontInfo(m_wCurFontCode);
  if (info == nullptr || m_pCurDesc == nullptr || info->unitsPerEm == 0) return 0;
  const double r = std::abs(static_cast<int>(m_pCurDesc->height)) * static_cast<double>(value) * yScale /
                   info->unitsPerEm;
  return std::trunc(value > 0 ? r + 0.5 : r - 0.5);
}

// Counts selections. A count left under another code at the same index is replaced and starts at
// 1.
void CFFSpace::AddFontRefCount(uint16_t code) {
  if (code == kNoFont || code % 129 >= kMaxFonts) return;
  RefCount& r = m_refCounts[code % 129];
  if (r.count != 0 && r.code == code) {
    ++r.count;
  } else {
    r.code = code;
    r.count = 1;
  }
}

void CFFSpace::ZeroFontRefCount(uint16_t code) {
  if (code == kNoFont || code % 129 >= kMaxFonts) return;
  m_refCounts[code % 129] = RefCount{};
}

uint32_t CFFSpace::GetRefCount(uint16_t code) const {
  if (code == kNoFont || code % 129 >= kMaxFonts) return 0;
  const RefCount& r = m_refCounts[code % 129];
  return r.code == code ? r.count : 0;
}

// Ties go to the lowest index, and with no counts the current font is returned.
uint16_t CFFSpace::FindMaxCountFont() const {
  uint32_t best = 0;
  uint16_t code = m_wCurFontCode;
  for (const RefCount& r : m_refCounts) {
    if (r.count > best) {
      best = r.count;
      code = r.code;
    }
  }
  return code;
}

bool CFFSpace::IsUseing(uint16_t code) const {
  return code != kNoFont && code % 129 < kMaxFonts && m_indicators[code % 129] != nullptr;
}

void CFFSpace::AddIndicator(std::unique_ptr<CFFFontIndicator> indicator) {
  const uint16_t code = indicator->m_wFontCode;
  if (code == kNoFont || code % 129 >= kMaxFonts) return;
  m_indicators[code % 129] = std::move(indicator);
}

void CFFSpace::RemoveIndicator(uint16_t code) {
  if (code == kNoFont || code % 129 >= kMaxFonts) return;
  m_indicators[code % 129].reset();
}

// Loaded streams and scalers each count as a block; above half of blockMax a new font makes
// FFSelectFont drop one.
bool CFFSpace::IsNeedDeleteFont() const {
  return m_bMemHandler && m_engine && m_engine->blockCount > m_engine->blockMax / 2;
}

// Returns the first loaded typeface with the same name, weight and low byte of the glyph index, so
// -1 and 255 match. name8 wins over name, of which at most 32 characters are read. Letter case
// matters here, unlike in SameDesc.
int CFFSpace::FF_FM_GetFaceIndex(const char* name8, const wchar_t* name, int16_t weight, int16_t glyphIndex) const {
  if (!m_engine) return -1;
  std::wstring target;
  if (name8 != nullptr) {
    for (const char* p = name8; *p != 0; ++p) target.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  } else if (name != nullptr) {
    target.assign(name, wcsnlen(name, 32));
  }
  for (size_t i = 0; i < m_engine->streams.size(); ++i) {
    const Typeface& t = m_engine->streams[i];
    if (!t.face || t.weight != weight) continue;
    if (static_cast<uint8_t>(t.glyphIndex) != static_cast<uint8_t>(glyphIndex)) continue;
    if (t.name == target) return static_cast<int>(i);
  }
  return -1;
}

// ---- Selection

int CFFSpace::FFSelectFont(FFFontDesc_tag* desc) {
  // Returns 0 on success, 1 when there is no description, engine, matching typeface, height or new
  // font, and 6 when no scaler can be had. Sine and cosine are set before those tests, so a failed
  // selection changes them too, unless desc is null.
  IntialCacheData();
  if (desc == nullptr) return 1;
  // Tenths of a degree are cut to one turn, in the caller's struct as well: 3900 becomes 300, or
  // 30 degrees.
  desc->escapement = static_cast<int16_t>(desc->escapement % 3600);
  const double angle = desc->escapement * std::numbers::pi / 1800.0;
  m_dSine = std::sin(angle);
  m_dCosine = std::cos(angle);
  m_nSine16 = static_cast<int32_t>(m_dSine * 65536);
  m_nCosine16 = static_cast<int32_t>(m_dCosine * 65536);
  m_nSineHalf16 = static_cast<int32_t>(m_dSine * 32768);
  m_nCosineHalf16 = static_cast<int32_t>(m_dCosine * 32768);

  uint16_t code = FFFindFont(desc);
  const bool found = code != kNoFont;
  if (!found) {
    if (!m_engine) return 1;
    const int typeface = FF_FM_GetFaceIndex(nullptr, desc->faceName, desc->weight, desc->glyphIndex);
    if (typeface < 0) {
      m_wCurFontCode = kNoFont;
      m_pCurDesc = nullptr;
      m_pCurScaler = nullptr;
      return 1;
    }
    // The font selected before stays in place here, unlike when the typeface is not found.
    if (desc->height == 0) return 1;
    if (m_engine->fontCount >= 64 || IsNeedDeleteFont()) {
      const uint16_t victim = FindMaxCountFont();
      if (IsUseing(victim) && victim != m_engine->currentFont) {
        // EngineDeleteFont clears currentFont for the font it deletes, so the engine's own current
        // font is put back afterwards.
        const uint16_t keep = m_engine->currentFont;
        m_engine->currentFont = victim;
        if (victim != kNoFont) EngineDeleteFont(victim);
        RemoveIndicator(victim);
        m_engine->currentFont = keep;
        ZeroFontRefCount(victim);
        if (victim == m_wCurFontCode) {
          // Its scaler and description went with it.
          m_wCurFontCode = kNoFont;
          m_pCurScaler = nullptr;
          m_pCurDesc = nullptr;
        }
      } else {
        // Here the engine's current font has to go, and the space's pointers are cleared because
        // its scaler is freed.
        const uint16_t current = m_engine->currentFont;
        if (current != kNoFont) EngineDeleteFont(current);
        RemoveIndicator(current);
        m_wCurFontCode = kNoFont;
        m_pCurScaler = nullptr;
        m_pCurDesc = nullptr;
        ZeroFontRefCount(current);
      }
    }
    const double shear = (desc->style & 1) ? 0.23 : 0.0;
    const int32_t c = m_nCosine16, s = m_nSine16;
    const int32_t X = static_cast<int32_t>(desc->xScale * 65536), Y = static_cast<int32_t>(desc->yScale * 65536);
    // Scales first, then slants, then rotates. Upright at scale 1 with the slant bit set, it is
    // 65536, 15073, 0, 65536.
    const int32_t matrix[4] = {util_FixMul(c, X), util_FixMul(static_cast<int32_t>(shear * c - s), Y),
                               util_FixMul(s, X), util_FixMul(static_cast<int32_t>(shear * s + c), Y)};
    std::memcpy(m_lastMatrix.data(), matrix, sizeof matrix);
    bool needsFlush = false;
    code = EngineCreateFont(typeface, needsFlush, matrix, FFSIZE_tag{desc->width, desc->height});
    if (needsFlush && m_cache) {
      // The map and its byte count are cleared together, or later evictions would work from a
      // wrong total.
      m_cache->glyphs.clear();
      m_cache->bytes = 0;
    }
    if (code == kNoFont) {
      // The engine refused the font: the table stays as it was and no
      // other font stands in for it.
      m_wCurFontCode = kNoFont;
      m_pCurDesc = nullptr;
      m_pCurScaler = nullptr;
      return 1;
    }
    auto indicator = std::make_unique<CFFFontIndicator>();
    // The table keeps its own copy, so m_pCurDesc does not depend on the caller's struct.
    indicator->m_pDesc = std::make_unique<FFFontDesc_tag>(*desc);
    indicator->m_wFontCode = code;
    AddIndicator(std::move(indicator));
  }
  AddFontRefCount(code);

  // With the same font and aspect as before, the scaler and metrics from the last selection still
  // hold.
  if (code != kNoFont && (code != m_wCurFontCode || m_dAspectRatio != m_dSelectedAspect)) {
    FontSlot* slot = SlotOf(code);
    if (slot == nullptr) return 6;
    if (found && slot->code == code && !slot->scalers.empty()) {
      m_pCurScaler = slot->scalers.back().get();
    } else {
      // Clearing currentFont first keeps EngineSelectFont from freeing the previous font's
      // scalers, so selecting that font again can reuse them above.
      m_engine->currentFont = kNoFont;
      m_wCurFontCode = kNoFont;
      m_pCurScaler = EngineSelectFont(code, m_dAspectRatio);
      if (m_pCurScaler == nullptr) return 6;
    }
    m_wCurFontCode = code;
    m_dSelectedAspect = m_dAspectRatio;
    m_pCurDesc = FFGetFontDescByFontCode(code);
    // FFVertScale reads the current code and description, so both are set before the metrics.
    if (const FFFontInfo* info = FFGetFontInfo(code); info != nullptr) {
      const double y = desc->yScale;
      m_fontInfo.ascent = static_cast<int32_t>(FFVertScale(info->ascent, y));
      m_fontInfo.descent = static_cast<int32_t>(FFVertScale(info->descent, y));
      m_fontInfo.emHeight = static_cast<int32_t>(FFVertScale(info->unitsPerEm, y));
      m_fontInfo.leading = static_cast<int32_t>(FFVertScale(info->leading, y));
      m_fontInfo.reserved = static_cast<int32_t>(FFVertScale(info->reserved, y));
      m_fontInfo.underlinePos = static_cast<int32_t>(FFVertScale(info->underlinePos, y));
      m_fontInfo.underlineThick = static_cast<int32_t>(FFVertScale(info->underlineThick, y));
      m_fontInfo.strikeOutPos = static_cast<int32_t>(FFVertScale(info->strikeOutPos, y));
      m_fontInfo.strikeOutThick = static_cast<int32_t>(FFVertScale(info->strikeOutThick, y));
    }
    const std::wstring& type = PDGetActiveDocOriginalType();
    if (type.size() == 3 && SameNameNoCase(type.c_str(), L"PPT", 4)) {
      // Line thickness is halved for this document type but stays at least 1: 5 becomes 2, 1 stays
      // 1.
      m_fontInfo.underlineThick = m_fontInfo.underlineThick < 2 ? 1 : m_fontInfo.underlineThick / 2;
      m_fontInfo.strikeOutThick = m_fontInfo.strikeOutThick < 2 ? 1 : m_fontInfo.strikeOutThick / 2;
    }
    // The ascent was computed afresh above, so the leading is not added twice.
    if (desc->height < 0) m_fontInfo.ascent += m_fontInfo.leading;
  }
  return 0;
}

// ---- Glyphs

bool CFFSpace::FFRenderGlyph(char32_t character) {
  // Leaves the glyph in the current scaler, where the next render overwrites it. Without a
  // selected font it returns false.
  IntialCacheData();
  if (m_pCurScaler == nullptr || m_wCurFontCode == kNoFont || !m_pCurScaler->face || !m_cache) return false;
  T2K& s = *m_pCurScaler;
  // The font code stands for size and matrix, which are fixed when the font is created.
  const auto key = std::make_tuple(s.fontCode, character, m_byGreyLevel);
  if (auto it = m_cache->glyphs.find(key); it != m_cache->glyphs.end()) {
    s.glyph = it->second;
    return true;
  }
  if (!s.face->SetSize(s.width, s.height, s.matrix)) return false;
  if (!s.face->Render(character, m_byGreyLevel == 0, s.glyph)) return false;
  const uint32_t cost = static_cast<uint32_t>(s.glyph.bits.size() + sizeof(platform::gfx::GlyphBitmap));
  // A glyph above the whole budget is used but not stored, as making room would empty the cache in
  // vain.
  if (cost > kGlyphCacheBudget) return true;
  while (m_cache->bytes + cost > kGlyphCacheBudget && !m_cache->glyphs.empty()) {
    auto first = m_cache->glyphs.begin();
    // This must be the same sum as cost, so that bytes matches what is stored.
    m_cache->bytes -= static_cast<uint32_t>(first->second.bits.size() + sizeof(platform::gfx::GlyphBitmap));
    m_cache->glyphs.erase(first);
  }
  m_cache->glyphs.emplace(key, s.glyph);
  m_cache->bytes += cost;
  return true;
}

// The value is in font units; MeasureTextInX shows the scaling to pixels.
int32_t CFFSpace::FFGetKerning(char32_t left, char32_t right) const {
  if (m_pCurScaler == nullptr || !m_pCurScaler->face) return 0;
  return m_pCurScaler->face->Kerning(left, right);
}
