/*
 * Reads, writes, binds, measures and draws one paragraph of a text box. The record and its runs
 * name texts by id; InitializeText, also called by SetTextBox, looks the ids up on a page and
 * fills m_aStringText and m_pBulletText, on which geometry, drawing and the splitting into words
 * or characters then work. Bounds and the character count are cached, so code that moves or
 * replaces texts has to clear them. A placement set by AdjustParagraphLocation waits in m_req
 * until a Draw that paints has used it.
 */
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_word.h"

namespace {

// The smallest a run can be stored in: a header of five bytes (current
// form only) and its core.
constexpr unsigned long kRunHeader = 5;
// Draw and Shadow test for this value alone, so unlike the ids checked by NamesObject, a picture
// id of 0 is still looked up.
constexpr uint32_t kNoPicture = 0xFFFFFFFFu;

bool NamesObject(uint32_t id) { return id != 0 && id != 0xFFFFFFFFu; }

}  // namespace

CPDParagraph::CPDParagraph() : m_oFormat(*this) { SetObjectType(kType); }

CPDParagraph::~CPDParagraph() {
  // The page may have deleted the bullet's object already.
  DropUnits();
  // The bullet goes after the units, which may still refer to it. Deleting it frees the wrapper
  // and not the text or picture behind it.
  m_pBullet.reset();
  UnInitializeTagData();
  PDFreeMem(m_pText);
  m_pText = nullptr;
  m_pTextBox = nullptr;
  m_pBulletText = nullptr;
  m_aStringText.clear();
}

void CPDParagraph::SetPDParagraphStru(tagPDParagraph rec) {
  m_rec = rec;
  m_rcBound = {};
  m_rcTextAlign = {};
}

// Takes ownership of text, which has to come from PDAllocMem and must not be the buffer already
// held, since that one is freed first. Null differs between the two parts: null runs keep the runs
// held, while null text drops the text held. The record's runCount and textLength are not updated
// here, so the caller sets them to match.
unsigned long CPDParagraph::SetExtraData(const tagPDTextRun* runs, unsigned long runCount, unsigned char* text,
                                         unsigned long textSize) {
  if (runs != nullptr) {
    m_aRuns.clear();
    for (unsigned long i = 0; i < runCount; ++i) {
      auto run = std::make_unique<CPDTextRun>();
      run->SetPDDocument(m_pDocument);
      run->SetTextRunStru(runs[i]);
      m_aRuns.push_back(std::move(run));
    }
  }
  PDFreeMem(m_pText);
  m_pText = text;
  m_nTextSize = text != nullptr ? textSize : 0;
  return textSize;
}

bool CPDParagraph::IntializeIDObject(CPDDocument& doc) {
  m_oFormat.IntializeIDObject(doc);
  for (auto& run : m_aRuns) run->SetPDDocument(&doc);
  return true;
}

// ---- stored forms -------------------------------------------------------------------------

bool CPDParagraph::ReadFields(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  // Values go to locals first, so a read that fails part way leaves the record as it was. Order
  // and widths have to stay the same as in WriteFields.
  int16_t bx = 0, by = 0, a1 = 0, a2 = 0;
  unsigned char level = 0, aux = 0;
  ar >> bx >> by >> a1 >> a2 >> level >> aux;
  if (scope.Failed()) return false;
  m_rec.bulletX = bx;
  m_rec.bulletY = by;
  m_rec.auxValue1 = a1;
  m_rec.auxValue2 = a2;
  m_rec.level = level;
  m_rec.auxByte = aux;
  return true;
}

void CPDParagraph::WriteFields(CPDArchive& ar) {
  ar << static_cast<int16_t>(m_rec.bulletX) << static_cast<int16_t>(m_rec.bulletY)
     << static_cast<int16_t>(m_rec.auxValue1) << static_cast<int16_t>(m_rec.auxValue2) << m_rec.level
     << m_rec.auxByte;
}

// The length counts two-byte units, as ReadText doubles it. The run count has 16 bits, so a
// paragraph stores at most 65535 runs.
bool CPDParagraph::ReadCounts(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  uint32_t length = 0;
  uint16_t count = 0;
  ar >> length >> count;
  if (scope.Failed()) return false;
  m_rec.textLength = length;
  m_rec.runCount = count;
  return true;
}

// Runs are collected in a local list and moved in only when all have been read, so a bad run
// leaves the held ones alone. With framed set each run carries its own header; without it
// Do_Read_Early reads the run.
bool CPDParagraph::ReadRuns(CPDArchive& ar, bool framed, CPDWbPage* page) {
  const unsigned long count = m_rec.runCount;
  // Every run needs its core (and header) in the record: a count the
  // record cannot hold fails before anything is made.
  const unsigned long each = CPDTextRun::kCoreSize + (framed ? kRunHeader : 0);
  if (!pdobj::Fits(ar, uint64_t{count} * each)) return false;
  std::vector<std::unique_ptr<CPDTextRun>> read;
  read.reserve(count);
  for (unsigned long i = 0; i < count; ++i) {
    auto run = std::make_unique<CPDTextRun>();
    run->SetPDDocument(m_pDocument);
    if (!(framed ? run->SerializeFromArchive(ar, PDSER_CURRENT, page) : run->Do_Read_Early(ar))) return false;
    read.push_back(std::move(run));
  }
  m_aRuns = std::move(read);
  return true;
}

// The length is doubled in 64 bits: 0x80000000 units make 0x100000000 bytes, which in 32 bits
// would wrap to 0 and pass for an empty text. Checking the archive before allocating keeps a false
// length from asking for a huge buffer, and the old text is freed only once the new one is
// complete.
bool CPDParagraph::ReadText(CPDArchive& ar) {
  const uint64_t bytes = 2ull * m_rec.textLength;
  if (bytes == 0) return true;
  if (!pdobj::Fits(ar, bytes)) return false;
  auto* text = static_cast<unsigned char*>(PDAllocMem(static_cast<size_t>(bytes)));
  if (text == nullptr) return false;
  if (!ar.ReadExact(text, static_cast<unsigned long>(bytes))) {
    PDFreeMem(text);
    return false;
  }
  PDFreeMem(m_pText);
  m_pText = text;
  m_nTextSize = static_cast<unsigned long>(bytes);
  return true;
}

void CPDParagraph::WriteText(CPDArchive& ar) {
  if (m_pText != nullptr && m_nTextSize != 0) ar.Write(m_pText, m_nTextSize);
}

bool CPDParagraph::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  const tagPDParagraph before = m_rec;
  bool ok = ReadFields(ar);
  if (ok) {
    // The format needs a document before it is read, and IntializeIDObject may not have run yet
    // for this paragraph.
    if (m_oFormat.GetPDDocument() == nullptr) m_oFormat.IntializeIDObject(*m_pDocument);
    ok = m_oFormat.SerializeFromArchive(ar, PDSER_CURRENT, page);
  }
  ok = ok && ReadCounts(ar);
  // A body that ends after the counts (older writers) keeps the runs and
  // the text held.
  if (ok && pdformat::Left(ar) > 0) ok = ReadRuns(ar, true, page);
  if (ok && pdformat::Left(ar) > 0) ok = ReadText(ar);
  if (!ok) m_rec = before;
  m_rcBound = {};
  m_rcTextAlign = {};
  return ok;
}

// Keeps the order Do_Read expects: fields, format, counts, runs, text. The count comes from the
// record while the loop goes over m_aRuns, so the two must agree, or a reader takes text for runs
// or runs for text.
bool CPDParagraph::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  WriteFields(ar);
  if (m_oFormat.GetPDDocument() == nullptr && m_pDocument != nullptr) m_oFormat.IntializeIDObject(*m_pDocument);
  if (!m_oFormat.SerializeToArchive(ar, PDSER_CURRENT)) return false;
  ar << static_cast<uint32_t>(m_rec.textLength) << m_rec.runCount;
  for (auto& run : m_aRuns) {
    if (!run->WriteNested(ar, m_pDocument)) return false;
  }
  WriteText(ar);
  return true;
}

// Unlike Do_Read, this form makes no exception for a body that ends after the counts: runs and
// text are always asked for.
bool CPDParagraph::Do_Read_Early(CPDArchive& ar) {
  if (ReadHeader_Early(ar) == 0) return false;
  const tagPDParagraph before = m_rec;
  bool ok = ReadFields(ar) && m_oFormat.Do_Read_Early(ar);
  ok = ok && ReadCounts(ar);
  // Runs and text are read within the record only; the framing then
  // leaves the archive at the record's end.
  ok = ok && ReadRuns(ar, false, nullptr) && ReadText(ar);
  if (!ok) m_rec = before;
  m_rcBound = {};
  m_rcTextAlign = {};
  return ok;
}

bool CPDParagraph::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 4, [&] {
    WriteFields(ar);
    m_oFormat.Do_Write_Early(ar);
    ar << static_cast<uint32_t>(m_rec.textLength) << m_rec.runCount;
    for (auto& run : m_aRuns) run->Do_Write_Early(ar);
    WriteText(ar);
    return true;
  });
}

// ---- binding ----------------------------------------------------------------------------

CPDWbPage* CPDParagraph::PageOr(CPDWbPage* page) const {
  if (page != nullptr) return page;
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

// Matching texts other than keep leave the list, but only those the page does not hold are deleted
// and counted. Of three matches with two held by the page, all three go from the list and 1 is
// returned. Without a page ownership cannot be told, so nothing is deleted.
int CPDParagraph::DeleteTextByUsageID(CPDText* keep, unsigned short usage, CPDWbPage* page) {
  CPDWbPage* p = PageOr(page);
  int destroyed = 0;
  std::vector<CPDText*> kept;
  for (CPDText* t : m_aStringText) {
    if (t == nullptr || t == keep || t->GetPDTextStru().byUsageID != usage) {
      kept.push_back(t);
      continue;
    }
    // A run of the page's tables goes with the page.
    if (p == nullptr || p->GetObjectByID(t->GetObjectID()) == t) continue;
    delete t;
    ++destroyed;
  }
  m_aStringText = std::move(kept);
  return destroyed;
}

CPDShapeGroup* CPDParagraph::Group() const {
  CPDShape* shape = m_pTextBox != nullptr ? m_pTextBox->GetShape() : nullptr;
  return shape != nullptr ? shape->GetShapeGroup() : nullptr;
}

// Binds once: a later call is ignored, even with another box. The box is stored before
// InitializeText runs because Group() goes through it to reach the animation settings.
void CPDParagraph::SetTextBox(CPDTextBox* box, CPDWbPage* page) {
  if (m_pTextBox != nullptr || box == nullptr) return;
  m_pTextBox = box;
  InitializeText(page);
}

// Turns the ids of the record and runs into pointers and tells each text its paragraph. A run
// whose id names no text on the page is left out, so m_aStringText can be shorter than m_aRuns and
// an index into one does not fit the other.
int CPDParagraph::InitializeText(CPDWbPage* page) {
  CPDWbPage* p = PageOr(page);
  if (p == nullptr) return 0;
  // Units cut from an earlier binding hold its clones and bullet; tag
  // pieces cut from its texts are the paragraph's own.
  UninitializeTextXP();
  UnInitializeTagData();
  m_pBullet.reset();
  const uint32_t bulletId = m_rec.bulletFormat.bulletTextId;
  if (NamesObject(bulletId)) {
    auto* bullet = dynamic_cast<CPDText*>(p->GetObjectByIDandType(bulletId, CPDText::GetType()));
    if (bullet != nullptr) {
      bullet->SetParagraph(this);
      m_pBulletText = bullet;
    }
  }
  m_aStringText.clear();
  for (auto& run : m_aRuns) {
    const tagPDTextRun& r = run->GetTextRunStru();
    if (!NamesObject(r.textId)) continue;
    auto* text = dynamic_cast<CPDText*>(p->GetObjectByIDandType(r.textId, CPDText::GetType()));
    if (text == nullptr) continue;
    text->SetParagraph(this);
    text->SetFirstCharIndex(static_cast<unsigned short>(r.firstChar));
    m_aStringText.push_back(text);
  }
  if (HasBullet()) {
    // Made before the switch below cuts any units, because units hold the bullet.
    m_pBullet.reset(CreateBullet(m_rec.bulletFormat.kind, p));
    if (m_pBullet != nullptr) m_pBullet->SetParagraph(this);
  }
  CPDShapeGroup* group = Group();
  CPDAnimationSettings* settings = group != nullptr ? group->GetPDAnimationSettings(page) : nullptr;
  if (settings == nullptr) return 0;
  // Unit 1 builds words and 2 builds characters. Any other value leaves the paragraph whole.
  switch (settings->GetPDAnimationSettingsStru().textAnimation.unit) {
    case 1: return InitializeWordData(page);
    case 2: return InitializeCharacterData(page);
    default: return 0;
  }
}

// ---- geometry ---------------------------------------------------------------------------

tagPDRect CPDParagraph::GetBoundRect() {
  // An all-zero rectangle stands for not computed yet. The first text starts the union, because
  // starting from zeros would pull it to the origin: (100, 100, 200, 150) and (200, 100, 300, 150)
  // give (100, 100, 300, 150) before growing. The bullet text is added only when there are other
  // texts.
  if (!pdtext::IsZero(m_rcBound)) return m_rcBound;
  if (m_aStringText.empty()) return {};
  tagPDRect r{};
  bool first = true;
  for (CPDText* t : m_aStringText) {
    if (t == nullptr) continue;
    if (first) {
      r = t->GetBoundRect();
      first = false;
    } else {
      pdtext::Unite(r, t->GetBoundRect());
    }
  }
  if (m_pBulletText != nullptr) pdtext::Unite(r, m_pBulletText->GetBoundRect());
  m_rcBound = pdtext::GrowBy32nd(r);
  return m_rcBound;
}

tagPDRect CPDParagraph::GetTextAlignRect() {
  // A shape at (100, 50) of 1000 by 500 with insets of 10 gives (110, 60, 1090, 540). The result
  // is cached, so after the shape moves the cache has to be cleared to get a new one.
  if (!pdtext::IsZero(m_rcTextAlign)) return m_rcTextAlign;
  CPDShape* shape = m_pTextBox != nullptr ? m_pTextBox->GetShape() : nullptr;
  if (shape == nullptr) return m_rcTextAlign;
  const tagPDTextBox& box = m_pTextBox->GetPDTextBoxStru();
  const tagPDPoint at = shape->GetShapePosition();
  const tagPDSize size = shape->GetShapeSize();
  m_rcTextAlign = {at.x + box.leftInset, at.y + box.topInset, at.x + size.cx - box.rightInset,
                   at.y + size.cy - box.bottomInset};
  return m_rcTextAlign;
}

// Measures the first text only: 1.2 times its font height, times the line spacing in twentieths. A
// height of 200 gives 240, and a spacing value of 30 makes that 360. Multiplying by 12 before
// dividing by 10 saves precision: 205 gives 246, where dividing first would give 240.
int16_t CPDParagraph::GetLineHeight() {
  float factor = 1.0f;
  const tagPDParagraphFormat& f = m_rec.paragraphFormat;
  if (f.lineSpacingFlag != 0) factor = static_cast<float>(f.lineSpacingValue / 20.0);
  if (m_aStringText.empty()) return 0;
  const int16_t h = pdtext::FontHeight(m_aStringText.front());
  const auto base = static_cast<int16_t>(h * 12 / 10);
  return static_cast<int16_t>(static_cast<int32_t>(base * factor));
}

void CPDParagraph::SaveTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->SaveTextLocation();
  for (CPDText* t : m_aStringText) t->SaveTextLocation();
}

void CPDParagraph::RestoreTextLocation() {
  if (m_pBulletText != nullptr) m_pBulletText->RestoreTextLocation();
  for (CPDText* t : m_aStringText) t->RestoreTextLocation();
}

void CPDParagraph::ResetTextLocation(long dx, long dy, float sx, float sy, tagPDPoint* centre) {
  if (m_pBulletText != nullptr) m_pBulletText->ResetTextLocation(dx, dy, sx, sy, centre);
  for (CPDText* t : m_aStringText) t->ResetTextLocation(dx, dy, sx, sy, centre);
}

// Only records the request. Draw clears active after painting, so a placement has to be set again
// for each frame.
void CPDParagraph::AdjustParagraphLocation(unsigned char active, long mode, long dx, long dy, float sx, float sy) {
  m_req.Set(active, mode, dx, dy, sx, sy);
}

void CPDParagraph::AdjustPositionForReplaceText(tagPDPoint offset) {
  for (CPDText* t : m_aStringText) t->AdjustPositionForReplaceText(offset);
  // The texts have moved, so the cached bound is out of date and is measured again at once. The
  // bullet text is not moved here.
  m_rcBound = {};
  GetBoundRect();
}

// The anchor is a point of the whole paragraph's bound picked by mode, so the texts scale together
// and not each about itself. A text's corner is shifted by dx and dy first and scaled after that.
// Mode 0 gives false, and DrawOneText then draws without a placement.
bool CPDParagraph::GetAdjustedPosition(long mode, CPDText* text, tagPDPoint* point) {
  if (point == nullptr || text == nullptr || mode == 0) return false;
  const tagPDRect r = text->GetBoundRect();
  if (pdtext::IsZero(m_rcBound)) GetBoundRect();
  const tagPDPoint a = pdtext::AnchorPoint(m_rcBound, mode, m_req.dx, m_req.dy);
  // Widened to 64 bits so that adding the shift cannot overflow a 32-bit coordinate.
  point->x = pdtext::ScaleAbout(a.x, int64_t{r.left} + m_req.dx, m_req.sx);
  point->y = pdtext::ScaleAbout(a.y, int64_t{r.top} + m_req.dy, m_req.sy);
  if (pdtext::IsVertical(text)) point->x += pdtext::FontHeight(text);
  text->AdjustZoomRatio(m_req.sx, m_req.sy);
  return true;
}

// ---- drawing and the after-build state ------------------------------------------------------

void CPDParagraph::DrawOneText(void* context, CPDText* text, CPDWbPage* page) {
  tagPDPoint at{};
  if (m_req.active != 0 && GetAdjustedPosition(m_req.mode, text, &at)) {
    text->Draw(context, &at, 0, text->GetPDTextStru().dwCount, nullptr);
  } else {
    text->Draw(context, page);
  }
}

// A hidden paragraph is still painted while its group animates: it is shown for the length of the
// call and hidden again at the end. Outside an animation it returns early, and the placement
// request stays pending.
void CPDParagraph::Draw(void* context, CPDWbPage* page) {
  CPDShapeGroup* group = Group();
  const bool animating = group != nullptr && group->IsAnimating();
  const bool wasHidden = m_bHidden != 0;
  if (wasHidden) {
    if (!animating) return;
    UnHide();
  }
  if (m_pBulletText != nullptr) DrawOneText(context, m_pBulletText, page);
  CPDWbPage* p = PageOr(page);
  const uint32_t picture = m_rec.bulletFormat.pictureId;
  if (picture != kNoPicture && p != nullptr) {
    // The request does not reach the bitmap; only the bullet text and the texts go through
    // GetAdjustedPosition.
    if (CPDIDObject* blt = p->GetObjectByIDandType(picture, CPDBitmapBlt::GetType())) blt->Draw(context, nullptr);
  }
  for (CPDText* t : m_aStringText) DrawOneText(context, t, p);
  m_req.active = 0;
  if (wasHidden) Hide();
}

// Looks at neither m_bHidden nor the placement request, so the caller decides whether a hidden
// paragraph gets here.
void CPDParagraph::Shadow(void* context, tagPDAnimObject* anim, CPDWbPage* page) {
  if (m_pBulletText != nullptr) m_pBulletText->Shadow(context, anim, page);
  const uint32_t picture = m_rec.bulletFormat.pictureId;
  CPDWbPage* p = PageOr(page);
  if (picture != kNoPicture && p != nullptr) {
    if (CPDIDObject* blt = p->GetObjectByIDandType(picture, CPDBitmapBlt::GetType())) blt->Draw(context, nullptr);
  }
  for (CPDText* t : m_aStringText) t->Shadow(context, anim, page);
}

// The flag keeps Hide and UnHide paired for the texts when either is called twice. A text bound
// while the flag is set is not hidden by calling Hide again; UnHide has to come first.
void CPDParagraph::Hide() {
  if (m_bHidden != 0) return;
  if (m_pBulletText != nullptr) m_pBulletText->Hide();
  for (CPDText* t : m_aStringText) t->Hide();
  m_bHidden = 1;
}

void CPDParagraph::UnHide() {
  if (m_bHidden == 0) return;
  if (m_pBulletText != nullptr) m_pBulletText->UnHide();
  for (CPDText* t : m_aStringText) t->UnHide();
  m_bHidden = 0;
}

// A second Dim with another colour has no effect until UnDim has run.
void CPDParagraph::Dim(tagPDColor colour) {
  if (m_bDimmed != 0) return;
  if (m_pBulletText != nullptr) m_pBulletText->Dim(colour);
  for (CPDText* t : m_aStringText) t->Dim(colour);
  m_bDimmed = 1;
}

void CPDParagraph::UnDim() {
  if (m_bDimmed == 0) return;
  if (m_pBulletText != nullptr) m_pBulletText->UnDim();
  for (CPDText* t : m_aStringText) t->UnDim();
  m_bDimmed = 0;
}

// ---- words and characters -------------------------------------------------------------------

long CPDParagraph::GetWordCount() {
  if (m_aUnits.empty()) SplitTextByWord();
  return static_cast<long>(m_aUnits.size());
}

long CPDParagraph::GetCharacterCount(CPDWbPage* page) {
  // Since 0 means not counted, a paragraph of spaces alone is counted again at each call. Only the
  // plain space is left out, so "ab c" gives 3 and a tab counts as a character.
  if (m_nCharCount != 0) return m_nCharCount;
  long n = 0;
  for (CPDText* t : m_aStringText) {
    unsigned long count = 0;
    const wchar_t* s = pdtext::Characters(t, page, &count);
    if (s == nullptr) continue;
    for (unsigned long j = 0; j < count; ++j) n += s[j] != L' ' ? 1 : 0;
  }
  m_nCharCount = n;
  return n;
}

// Builds words from pieces given as text, start and length, and a word may run on into the next
// text. For "ab cd" followed by "ef gh", the words are (0, 2) of the first text, then (3, 2) of
// the first with (0, 2) of the second, then (3, 2) of the second.
int CPDParagraph::InitializeWordData(CPDWbPage* page) {
  GetWordCount();
  if (!m_aWords.empty()) return static_cast<int>(m_aWords.size());
  // These outlive the loop over the texts so that a word can continue and the bullet text joins
  // the first word only.
  bool newWord = true, bulletPending = true;
  CPDWord* current = nullptr;
  int visited = 0;
  for (CPDText* t : m_aStringText) {
    unsigned long n = 0;
    const wchar_t* s = pdtext::Characters(t, page, &n);
    if (s == nullptr) continue;
    ++visited;
    bool inWord = false, atStart = true;
    unsigned long k = 0, a = 0;
    auto emit = [&] {
      if (newWord) {
        m_aWords.push_back(std::make_unique<CPDWord>());
        current = m_aWords.back().get();
        current->SetParagraph(this);
      }
      if (current == nullptr) return;
      if (bulletPending) {
        if (m_pBulletText != nullptr) current->InitializeText(m_pBulletText, 0, 0, 1);
        bulletPending = false;
      }
      current->InitializeText(t, a, k, 0);
    };
    for (unsigned long j = 0; j < n; ++j) {
      if (s[j] != L' ') {
        ++k;
        if (atStart) a = j;
        // The end of a text stores the piece but leaves the word open, so the next text adds to it
        // unless it begins with a space.
        if (j == n - 1) {
          emit();
          newWord = false;
        }
        inWord = true;
        atStart = false;
      } else if (inWord || j == 0) {
        // Ends the word; a text that begins with a space closes the word
        // carried over from the text before with an empty piece.
        emit();
        inWord = false;
        atStart = true;
        k = 0;
        newWord = true;
      }
    }
  }
  return visited;
}

int CPDParagraph::InitializeCharacterData(CPDWbPage* page) {
  GetCharacterCount(page);
  if (!m_aChars.empty()) return static_cast<int>(m_aChars.size());
  int visited = 0;
  for (CPDText* t : m_aStringText) {
    unsigned long n = 0;
    const wchar_t* s = pdtext::Characters(t, page, &n);
    if (s == nullptr) continue;
    ++visited;
    for (unsigned long j = 0; j < n; ++j) {
      if (s[j] == L' ') continue;
      auto c = std::make_unique<CPDCharacter>();
      // The list is empty only until the first character is stored, so the bullet text goes to
      // that character alone.
      if (m_aChars.empty() && m_pBulletText != nullptr) c->InitializeText(m_pBulletText, 0, 1);
      c->SetParagraph(this);
      // The index is the position in the text, spaces included: "a b" gives characters at 0 and 2.
      c->InitializeText(t, j, 0);
      m_aChars.push_back(std::move(c));
    }
  }
  return visited;
}

tagPDRect CPDParagraph::GetWordBoundRectAt(unsigned long index) {
  CPDWord* w = GetWordAt(index);
  return w != nullptr ? pdtext::GrowBy32nd(w->GetBoundRect()) : tagPDRect{};
}

tagPDRect CPDParagraph::GetCharacterBoundRectAt(unsigned long index) {
  CPDCharacter* c = GetCharacterAt(index);
  return c != nullptr ? pdtext::GrowBy32nd(c->GetBoundRect()) : tagPDRect{};
}

void CPDParagraph::AdjustCurWordLocation(long index, unsigned char active, long mode, long dx, long dy, float sx,
                                         float sy) {
  // A negative index means all words here, whereas DrawWordAt draws nothing for it. An index
  // without a word is ignored.
  if (index < 0) {
    for (auto& w : m_aWords) w->AdjustWordLocation(active, mode, dx, dy, sx, sy);
  } else if (CPDWord* w = GetWordAt(static_cast<size_t>(index))) {
    w->AdjustWordLocation(active, mode, dx, dy, sx, sy);
  }
}

void CPDParagraph::AdjustCurCharacterLocation(long index, unsigned char active, long mode, long dx, long dy,
                                              float sx, float sy) {
  if (index < 0) {
    for (auto& c : m_aChars) c->AdjustCharacterLocation(active, mode, dx, dy, sx, sy);
  } else if (CPDCharacter* c = GetCharacterAt(static_cast<size_t>(index))) {
    c->AdjustCharacterLocation(active, mode, dx, dy, sx, sy);
  }
}

void CPDParagraph::DrawWordAt(void* context, long index) {
  // Tested before the cast, because -1 as a size_t would become the largest index.
  if (index < 0) return;
  if (CPDWord* w = GetWordAt(static_cast<size_t>(index))) w->Draw(context);
}

void CPDParagraph::DrawCharacterAt(void* context, long index) {
  // The bullet text belongs to index 0, where InitializeCharacterData put it.
  if (index < 0) return;
  if (CPDCharacter* c = GetCharacterAt(static_cast<size_t>(index))) c->Draw(context);
}
