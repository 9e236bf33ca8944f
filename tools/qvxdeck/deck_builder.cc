#include "tools/qvxdeck/deck_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/recordzpdf/pd_pdf_import.h"
#include "documentshare/recordzpdf/pd_picture_page.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_font.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "platform/base/file_io.h"
#include "platform/gfx/image.h"
#include "tools/qvxdeck/deck_font.h"

namespace qvxdeck {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

std::wstring Wide(const std::string& utf8) { return PDUTF16String(utf8.c_str(), 1); }

// Script words hold no spaces: '_' stands for one in a face name.
std::string FaceName(const std::string& face) {
  std::string name = face;
  for (char& c : name) c = c == '_' ? ' ' : c;
  return name;
}

bool ReadInput(const std::string& inputs, const std::string& name, std::vector<uint8_t>* out, std::string* error) {
  const std::string path = inputs + "/" + name;
  if (!platform::ReadFile(path, uint64_t(64) << 20, *out)) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

tagPDColor Pd(const Colour& c) { return tagPDColor{c.r, c.g, c.b}; }

// One page being built: objects go into the page's tables.
class PageBuilder {
 public:
  PageBuilder(CPDDocument& doc, CPDWbPage* page) : m_doc(doc), m_page(page) {}

  uint32_t Add(CPDIDObject* obj, unsigned long set = PDOBJSET_SHAREABLE, unsigned char shared = 0) {
    obj->SetPDDocument(&m_doc);
    return static_cast<uint32_t>(m_page->AddObject(obj, set, shared));
  }

  // The subset of the installed face holding chars, as the document's font
  // object and its description, shared by every page; texts in that face
  // then take their advances from its outlines.
  bool Embed(const std::string& face, int weight, const std::u32string& chars, std::string* error) {
    const std::string name = FaceName(face);
    const std::string file = FaceFile(name, weight);
    if (file.empty()) {
      *error = "the face " + name + " " + std::to_string(weight) + " is not installed";
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!platform::ReadFile(file, uint64_t(64) << 20, bytes)) {
      *error = "cannot read " + file;
      return false;
    }
    std::optional<OutlineFont> font = ReadFaceOutlines(bytes, chars, error);
    if (!font) {
      *error = file + ": " + *error;
      return false;
    }
    if (font->name != name) {
      *error = file + " holds " + font->name + ", not " + name;
      return false;
    }
    const std::optional<std::vector<uint8_t>> resource = WriteOutlineFont(*font);
    if (!resource) {
      *error = "the outlines of " + name + " do not fit a font resource";
      return false;
    }
    auto* desc = new CPDFontDesc;
    desc->SetFaceName(Wide(name));
    desc->SetPDFontDescStru(tagPDFontDesc{weight, 0, 0});
    CPDFontSubset subset;
    subset.Add(0, 0);
    for (const OutlineGlyph& g : font->glyphs) subset.Add(g.code, 0);
    desc->SetSubset(subset);
    const uint32_t descId = Add(desc, PDOBJSET_SHAREABLE, 1);
    auto object = std::make_unique<CPDFont>();
    object->SetFontDescID(descId);
    if (descId == 0 || object->SetPDFontExtraData(resource->data(), static_cast<uint32_t>(resource->size())) == 0 ||
        Add(object.release(), PDOBJSET_SHAREABLE, 1) == 0) {
      *error = "the font of " + name + " was not added";
      return false;
    }
    m_embedded[{name, weight}] = std::move(*font);
    return true;
  }

  uint32_t AddFill(const Fill& f, const std::string& inputs, std::string* error) {
    auto* format = new CPDFillFormat;
    tagPDFillFormat r{};
    switch (f.kind) {
      case Fill::kNone: r.fillType = 0; break;
      case Fill::kSolid:
        r.fillType = 1;
        r.SetColor(0, Pd(f.first));
        break;
      case Fill::kGradient:
        // Two colours, horizontal.
        r.fillType = 3;
        r.payload[0] = 2;
        r.payload[1] = 1;
        r.payload[2] = 1;
        r.SetColor(3, Pd(f.first));
        r.SetColor(6, Pd(f.second));
        break;
      case Fill::kPattern:
        r.fillType = 2;
        r.payload[0] = static_cast<unsigned char>(f.pattern);
        r.SetColor(1, Pd(f.first));
        r.SetColor(4, Pd(f.second));
        break;
      case Fill::kPicture: {
        const uint32_t bitmap = AddPictureBitmap(f.file, inputs, error);
        if (bitmap == 0) {
          delete format;
          return 0;
        }
        r.fillType = 6;
        r.Set(0, 4, bitmap);
        break;
      }
    }
    format->SetPDFillFormatStru(r);
    return Add(format);
  }

  uint32_t AddLine(const Line& l) {
    auto* format = new CPDStrokeLineFormat;
    tagPDStrokeLineFormat r{};
    if (l.present) {
      r.fillKind = 1;
      r.width = static_cast<uint16_t>(l.width);
      r.dashStyle = static_cast<unsigned char>(l.dash);
      r.colorData[0] = l.colour.r;
      r.colorData[1] = l.colour.g;
      r.colorData[2] = l.colour.b;
      if (l.startArrow != 0 || l.endArrow != 0) {
        r.arrowheadFlag = 1;
        format->SetLineArrowhead(tagPDLineArrowhead{static_cast<unsigned char>(l.startArrow), 1, 1,
                                                    static_cast<unsigned char>(l.endArrow), 1, 1});
      }
    }
    format->SetPDStrokeLineFormatStru(r);
    return Add(format);
  }

  uint32_t AddShadow(const Shadow& s) {
    if (!s.present) return kNone;
    auto* format = new CPDShadowFormat;
    tagPDShadowFormat r{};
    r.shadowType = 1;
    r.color = Pd(s.colour);
    r.offsetX = static_cast<int16_t>(s.dx);
    r.offsetY = static_cast<int16_t>(s.dy);
    format->SetShadowFormatStru(r);
    return Add(format);
  }

  // A picture file stored whole as the page's bitmap: 0 when it cannot be
  // read or is neither a JPEG nor a PNG.
  uint32_t AddPictureBitmap(const std::string& file, const std::string& inputs, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadInput(inputs, file, &bytes, error)) return 0;
    using platform::gfx::Image;
    const std::optional<Image::Info> info = Image::Sniff(bytes);
    const bool jpeg = info && info->format == Image::Format::kJpeg;
    // Decoded once here so a picture that would not draw is refused now.
    if (!info || (!jpeg && info->format != Image::Format::kPng) || info->width > 0xFFFF ||
        info->height > 0xFFFF || !Image::FromData(bytes)) {
      *error = file + " is not a JPEG or PNG picture";
      return 0;
    }
    auto* data = static_cast<unsigned char*>(PDAllocMem(bytes.size()));
    if (data == nullptr) {
      *error = "out of memory";
      return 0;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    auto* bitmap = new CPDBitmap;
    // Stored as the file's own bytes: 8 a JPEG file, 9 another image file.
    bitmap->SetPDBitmapStru(tagPDBitmap{static_cast<uint16_t>(info->width), static_cast<uint16_t>(info->height), 24,
                                        static_cast<unsigned char>(jpeg ? 8 : 9), 0,
                                        static_cast<uint32_t>(bytes.size())});
    bitmap->SetPDBitmapExtraData(nullptr, 0, data, bytes.size());
    return Add(bitmap);
  }

  // A group of one shape at the frame.
  CPDShapeGroup* Group(CPDShape* shape, const Box& at) {
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    g->AddShapeItem(new tagPDShapeItem{at.x, at.y, shape});
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.shapeCount = 1;
    rec.zOrder = ++m_z;
    rec.position = tagPDPoint{at.x, at.y};
    rec.size = tagPDSize{at.w, at.h};
    return g;
  }

  CPDShape* Shape(CPDShape* shape, const Box& at, uint32_t fill, uint32_t line, uint32_t shadow, uint32_t box) {
    shape->SetShapeFillID(fill);
    shape->SetShapeStrokeLineID(line);
    shape->SetShapeShadowID(shadow);
    shape->SetTextBoxID(box);
    shape->SetShapeSize(tagPDSize{at.w, at.h});
    Add(shape, PDOBJSET_SHAPE);
    return shape;
  }

  // A run of text at (x, y) in the face; advances are estimated from the
  // size so the layout needs no font engine at build time.
  CPDText* Text(const std::string& utf8, int32_t x, int32_t y, int size, const std::string& face, int weight,
                const Colour& colour) {
    const std::wstring w = Wide(utf8);
    const std::string faceName = FaceName(face);
    const uint32_t faceId = Add(NewString(Wide(faceName)), PDOBJSET_FONT);
    auto* desc = new CPDFontDescriptor(&m_doc);
    tagPDFontDescriptor d;
    d.nHeight = static_cast<int16_t>(size);
    d.wWeight = static_cast<uint16_t>(weight);
    d.dwFaceNameID = faceId;
    d.dwBaseFaceNameID = faceId;
    desc->SetPDFontDescriptorStru(d);
    const uint32_t descId = Add(desc, PDOBJSET_FONT);
    const uint32_t stringId = Add(NewString(w), PDOBJSET_FONT);
    auto* text = new CPDText;
    tagPDText r;
    r.x = x;
    r.y = y;
    r.foreColor = Pd(colour);
    r.backColor = tagPDColor{255, 255, 255};
    r.dwCount = static_cast<uint32_t>(w.size());
    r.dwStringID = stringId;
    r.dwFontDescriptorID = descId;
    r.byOptions = kPDTextHasAdvances;
    // Placed by its left edge and its top, as the font engine needs an
    // alignment to start the pen from.
    r.byTextFlags = 0x11;
    text->SetPDDocument(&m_doc);
    text->SetPDTextStru(r);
    const int32_t advance = static_cast<int32_t>(std::lround(size * (weight >= 600 ? 0.6 : 0.55)));
    std::vector<int32_t> advances(w.size(), advance);
    if (auto it = m_embedded.find({faceName, weight}); it != m_embedded.end()) {
      const OutlineFont& font = it->second;
      for (size_t i = 0; i < w.size(); ++i) {
        for (const OutlineGlyph& g : font.glyphs) {
          if (g.code == static_cast<uint32_t>(w[i])) {
            advances[i] = static_cast<int32_t>(std::lround(double(g.advance) * size / font.resolution));
          }
        }
      }
    }
    text->SetPDTextExtraData(reinterpret_cast<const unsigned char*>(advances.data()), 4 * advances.size());
    Add(text);
    return text;
  }

  CPDParagraph* Paragraph(CPDText* text, unsigned char level, CPDText* bullet) {
    auto* p = new CPDParagraph;
    p->SetPDDocument(&m_doc);
    tagPDParagraph rec{};
    rec.level = level;
    rec.bulletFormat.pictureId = kNone;
    rec.bulletFormat.kind = bullet != nullptr ? 1 : 0;
    rec.bulletFormat.bulletTextId = bullet != nullptr ? static_cast<uint32_t>(bullet->GetObjectID()) : 0;
    rec.textLength = text->GetPDTextStru().dwCount;
    rec.runCount = 1;
    p->SetPDParagraphStru(rec);
    const tagPDTextRun run{0, 0, 0, 0, 0, static_cast<uint32_t>(text->GetObjectID())};
    p->SetExtraData(&run, 1, nullptr, 0);
    Add(p);
    return p;
  }

  uint32_t TextBox(const std::vector<CPDParagraph*>& paragraphs) {
    auto* box = new CPDTextBox;
    const size_t size = 4 * paragraphs.size();
    auto* ids = static_cast<unsigned char*>(PDAllocMem(size > 0 ? size : 1));
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      const uint32_t id = static_cast<uint32_t>(paragraphs[i]->GetObjectID());
      for (int k = 0; k < 4; ++k) ids[4 * i + k] = static_cast<unsigned char>(id >> (8 * k));
    }
    tagPDTextBox rec{};
    rec.paragraphCount = static_cast<uint16_t>(paragraphs.size());
    box->SetPDTextBoxStru(rec);
    box->SetExtraData(ids, static_cast<long>(size));
    return Add(box);
  }

  // A frameless rectangle holding the text box.
  CPDShapeGroup* TextShape(const Box& at, uint32_t box) {
    auto* shape = new CPDShapeAutoBoxedShape;
    shape->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
    Shape(shape, at, AddFill(Fill{}, "", nullptr), AddLine(Line{}), kNone, box);
    return Group(shape, at);
  }

  CPDWbPage* page() { return m_page; }

 private:
  CPDStringObject* NewString(const std::wstring& text) {
    auto* s = new CPDStringObject;
    s->SetPDDocument(&m_doc);
    std::vector<unsigned char> bytes;
    for (wchar_t c : text) {
      bytes.push_back(static_cast<unsigned char>(c & 0xFF));
      bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
    s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
    s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
    return s;
  }

  CPDDocument& m_doc;
  CPDWbPage* m_page;
  unsigned short m_z = 0;
  std::map<std::pair<std::string, int>, OutlineFont> m_embedded;
};

// Each embedded face takes the characters of the page's texts in it.
bool BuildEmbeds(PageBuilder& b, const Page& page, std::string* error) {
  for (const Embed& e : page.embeds) {
    std::u32string chars;
    auto take = [&](const std::string& words) {
      for (wchar_t c : Wide(words)) chars.push_back(static_cast<char32_t>(c));
    };
    for (const TextLine& t : page.texts) {
      if (t.face == e.face && t.weight == e.weight) take(t.words);
    }
    if (page.bullets.present && page.bullets.face == e.face && e.weight == 400) {
      take("\u2022\u2013");
      for (const BulletItem& item : page.bullets.items) take(item.words);
    }
    if (chars.empty()) {
      *error = "no text in the embedded face " + FaceName(e.face);
      return false;
    }
    if (!b.Embed(e.face, e.weight, chars, error)) return false;
  }
  return true;
}

bool BuildTexts(PageBuilder& b, const Page& page) {
  for (const TextLine& t : page.texts) {
    CPDText* text = b.Text(t.words, t.at.x, t.at.y, t.size, t.face, t.weight, t.colour);
    const int32_t width = static_cast<int32_t>(t.size * 0.6 * text->GetPDTextStru().dwCount) + 200;
    const Box frame{t.at.x - 100, t.at.y - t.size, width, t.size * 3 / 2};
    b.TextShape(frame, b.TextBox({b.Paragraph(text, 1, nullptr)}));
  }
  return true;
}

// An animated page starts with its background group, as a slide does: the
// time line keeps the first group in the page's background picture and
// animates the groups above it.
constexpr uint32_t kBackgroundGroupKind = 4;

void BuildBackground(PageBuilder& b, const Page& page) {
  if (page.anims.empty()) return;
  auto* shape = new CPDShapeAutoBoxedShape;
  shape->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
  const Box all{0, 0, kPageWidth, kPageHeight};
  Fill white;
  white.kind = Fill::kSolid;
  white.first = Colour{255, 255, 255};
  b.Shape(shape, all, b.AddFill(white, "", nullptr), b.AddLine(Line{}), kNone, kNone);
  b.Group(shape, all)->GetPDShapeGroupStru().kind = kBackgroundGroupKind;
}

bool BuildShapes(PageBuilder& b, const Page& page, const std::string& inputs, std::vector<CPDShapeGroup*>* groups,
                 std::string* error) {
  for (const ShapeLine& s : page.shapes) {
    const uint32_t fill = b.AddFill(s.fill, inputs, error);
    if (fill == 0) {
      if (error->empty()) *error = "the fill of a " + s.kind + " was not added";
      return false;
    }
    // The class a load makes of the code: boxed kinds carry no adjust values.
    CPDShape* shape = nullptr;
    const auto count = static_cast<unsigned char>(s.adjust.size());
    if (CPDObjectFactory::ShapeClassFor(1, s.code, false) == PDShapeClass::AutoBoxedShape) {
      if (count > 0) {
        *error = s.kind + " takes no adjust values";
        return false;
      }
      auto* boxed = new CPDShapeAutoBoxedShape;
      boxed->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{s.code});
      shape = boxed;
    } else {
      auto* adjustable = new CPDShapeAutoShape;
      adjustable->SetPDShapeAutoShapeStru(tagPDShapeAutoShape{s.code, count});
      if (count > 0) {
        auto* values = static_cast<unsigned char*>(PDAllocMem(4ul * count));
        for (size_t i = 0; i < count; ++i) {
          const auto v = static_cast<int32_t>(std::lround(s.adjust[i] * 10000000.0));
          std::memcpy(values + 4 * i, &v, 4);
        }
        adjustable->SetExtraData(values, 4ul * count);
      }
      shape = adjustable;
    }
    b.Shape(shape, s.at, fill, b.AddLine(s.line), b.AddShadow(s.shadow), kNone);
    // The one format slot holds a shadow or a 3-D format, as the flag says.
    if (s.shadow.present) shape->SetShapeFlag(shape->GetShapeFlag() | CPDShape::kFlagShadow);
    groups->push_back(b.Group(shape, s.at));
  }
  return true;
}

bool BuildPictures(PageBuilder& b, const Page& page, const std::string& inputs, std::string* error) {
  for (const PictureLine& p : page.pictures) {
    const uint32_t bitmap = b.AddPictureBitmap(p.file, inputs, error);
    if (bitmap == 0) return false;
    auto* picture = new CPDShapePicture;
    tagPDShapePicture rec{};
    rec.bitmapId = bitmap;
    rec.contrast = 50;
    rec.brightness = 50;
    picture->SetPDShapePictureStru(rec);
    b.Group(b.Shape(picture, p.at, b.AddFill(Fill{}, inputs, error), b.AddLine(Line{}), kNone, kNone), p.at);
  }
  return true;
}

bool BuildBullets(PageBuilder& b, const Page& page) {
  const Bullets& list = page.bullets;
  if (!list.present) return true;
  std::vector<CPDParagraph*> paragraphs;
  const int32_t line = list.size * 3 / 2;
  int32_t y = list.at.y + list.size + 120;
  for (const BulletItem& item : list.items) {
    const int32_t indent = list.at.x + 200 + 500 * (item.level - 1);
    CPDText* dot = b.Text(item.level == 1 ? "\u2022" : "\u2013", indent, y, list.size, list.face, 400, list.colour);
    CPDText* text = b.Text(item.words, indent + list.size, y, item.level == 1 ? list.size : list.size * 4 / 5,
                           list.face, 400, list.colour);
    paragraphs.push_back(b.Paragraph(text, static_cast<unsigned char>(item.level), dot));
    y += line;
  }
  CPDShapeGroup* group = b.TextShape(list.at, b.TextBox(paragraphs));
  if (list.build) {
    // Appears a first-level paragraph a click, the text alone.
    auto* settings = new CPDAnimationSettings;
    tagPDAnimationSettings rec{};
    rec.buildOrder = 1;
    rec.trigger = 1;
    rec.entryEffect = 0x0301;
    rec.textAnimation = tagPDTextAnimation{1, 0, 0, 0};
    settings->SetPDAnimationSettingsStru(rec);
    group->GetPDShapeGroupStru().animationSettingsID = b.Add(settings);
  }
  return true;
}

// Presets the effects are stored with: an entrance by fading (the target
// starts hidden), and one of the emphasis range (it starts shown).
constexpr uint16_t kFadeEntrancePreset = 10;
constexpr uint16_t kEmphasisPreset = 60;
constexpr uint16_t kVisibilityProperty = 8;

// One behaviour of the effect, as long as the effect, holding its kind
// object; the effect owns both until the page's tables take them.
void AddBehavior(CPDDocument& doc, CPDEffect* effect, uint8_t kind, CPDIDObject* object, uint32_t ms) {
  auto* b = new CPDAnimationBehavior(effect);
  b->SetPDDocument(&doc);
  tagPDAnimationBehavior rec;
  rec.kind = kind;
  rec.timing.duration = ms;
  rec.timing.repeatCount = 1;
  rec.timing.speed = 1000;
  b->SetPDAnimationBehaviorStru(rec);
  object->SetPDDocument(&doc);
  b->SetBehaviorEffect(object);
  effect->AddBehavior(b);
  effect->GetPDEffectStru().behaviorCount = static_cast<uint16_t>(effect->GetPDEffectStru().behaviorCount + 1);
}

CPDEffect* NewEffect(CPDDocument& doc, CPDSequence* sequence, const AnimLine& a, CPDShapeGroup* target,
                     CPDShapeGroup* trigger) {
  auto* e = new CPDEffect(sequence);
  e->SetPDDocument(&doc);
  tagPDEffect& r = e->GetPDEffectStru();
  r.targetID = static_cast<uint32_t>(target->GetObjectID());
  r.effectIndex = static_cast<uint16_t>(sequence->GetEffectCount());
  r.timing.triggerType = static_cast<uint8_t>(a.start);
  r.timing.duration = static_cast<uint32_t>(a.ms);
  r.timing.repeatCount = 1;
  r.timing.speed = 1000;
  if (trigger != nullptr && sequence->GetEffectCount() == 0) {
    r.timing.triggerObjectID = static_cast<uint32_t>(trigger->GetObjectID());
  }
  const uint32_t ms = static_cast<uint32_t>(a.ms);
  switch (a.kind) {
    case AnimLine::kFadeIn: {
      r.presetID = kFadeEntrancePreset;
      auto* set = new CPDSetEffect;
      tagPDSetEffect shown;
      shown.propertyCode = kVisibilityProperty;
      shown.toValue.type = PDVT_BOOL;
      shown.toValue.byValue = 1;
      set->SetPDSetEffectStru(shown);
      AddBehavior(doc, e, PDBEHAVIOR_SET, set, ms);
      auto* fade = new CPDFilterEffect;
      fade->SetPDFilterEffectStru(tagPDFilterEffect{CPDFilterEffect::kFade, 0, 1});
      AddBehavior(doc, e, PDBEHAVIOR_FILTER, fade, ms);
      break;
    }
    case AnimLine::kSpin: {
      r.presetID = kEmphasisPreset;
      auto* turn = new CPDRotationEffect;
      tagPDRotationEffect rec;
      rec.byAngle = static_cast<int16_t>(a.degrees * 10);
      turn->SetPDRotationEffectStru(rec);
      AddBehavior(doc, e, PDBEHAVIOR_ROTATION, turn, ms);
      break;
    }
    case AnimLine::kPath: {
      r.presetID = 0;
      auto* motion = new CPDMotionEffect;
      const tagPDPoint start = target->GetPDShapeGroupStru().position;
      const size_t n = a.points.size() + 1;
      auto* points = static_cast<tagPDPoint16*>(PDAllocMem(n * sizeof(tagPDPoint16)));
      auto* types = static_cast<uint8_t*>(PDAllocMem0(n));
      points[0] = tagPDPoint16{static_cast<int16_t>(start.x), static_cast<int16_t>(start.y)};
      for (size_t i = 1; i < n; ++i) {
        points[i] = tagPDPoint16{static_cast<int16_t>(a.points[i - 1].first),
                                 static_cast<int16_t>(a.points[i - 1].second)};
      }
      motion->SetPathData(points, static_cast<uint32_t>(n * sizeof(tagPDPoint16)), types, static_cast<uint32_t>(n));
      motion->GetPDMotionEffectStru().pointCount = static_cast<uint16_t>(n);
      AddBehavior(doc, e, PDBEHAVIOR_MOTION, motion, ms);
      break;
    }
    case AnimLine::kColour: {
      r.presetID = kEmphasisPreset;
      auto* colour = new CPDColorEffect;
      tagPDColorEffect rec;
      rec.colorFlags = 1 | CPDColorEffect::kFromCurrent;  // the fill, from the colour it has
      rec.toColor = Pd(a.colour);
      colour->SetPDColorEffectStru(rec);
      AddBehavior(doc, e, PDBEHAVIOR_COLOR, colour, ms);
      break;
    }
  }
  // The record's count is the sequence's count of effects.
  sequence->SetPDSequenceStru(tagPDSequence{static_cast<uint16_t>(r.effectIndex + 1)});
  sequence->AddEffect(e);
  return e;
}

// The page's time line: a main sequence of the effects without a trigger
// shape, and one sequence a click on each trigger shape plays, in the
// order the script first names them. Built owned by the time line, then
// handed to the page's animation objects.
bool BuildAnimation(CPDDocument& doc, CPDWbPage* page, const Page& p, const std::vector<CPDShapeGroup*>& groups,
                    std::string* error) {
  if (p.anims.empty()) return true;
  auto* tl = new CPDTimeLine(page);
  tl->SetPDDocument(&doc);
  CPDSequence* main = nullptr;
  std::vector<std::pair<int, CPDSequence*>> interactive;
  for (const AnimLine& a : p.anims) {
    if (a.shape < 1 || static_cast<size_t>(a.shape) > groups.size() ||
        (a.trigger != 0 && static_cast<size_t>(a.trigger) > groups.size())) {
      delete tl;
      *error = "an animation names a shape the page does not have";
      return false;
    }
    CPDSequence* sequence = nullptr;
    if (a.trigger == 0) {
      if (main == nullptr) {
        main = new CPDSequence(tl);
        main->SetPDDocument(&doc);
        tl->SetMainSequence(main);
      }
      sequence = main;
    } else {
      for (const auto& [shape, s] : interactive) {
        if (shape == a.trigger) sequence = s;
      }
      if (sequence == nullptr) {
        sequence = new CPDSequence(tl);
        sequence->SetPDDocument(&doc);
        tl->AddInteractiveSequence(sequence);
        interactive.emplace_back(a.trigger, sequence);
      }
    }
    NewEffect(doc, sequence, a, groups[static_cast<size_t>(a.shape) - 1],
              a.trigger != 0 ? groups[static_cast<size_t>(a.trigger) - 1] : nullptr);
  }
  tagPDTimeLine rec = tl->GetPDTimeLineStru();
  rec.interactiveCount = static_cast<uint32_t>(interactive.size());
  tl->SetPDTimeLineStru(rec);
  // The sequences, effects, behaviours and kinds become the page's
  // objects first, so the time line is stored with their ids.
  tl->InitializeObject(doc);
  if (page->AddObject(tl, CPDTimeLine::kAnimationSet, 0) == 0) {
    delete tl;
    *error = "the page took no time line";
    return false;
  }
  page->SetPageTimeLine(tl);
  page->GetPDPageHeader()->SetTimeLineFlag(true);
  return true;
}

void BuildTransition(CPDWbPage* page, const Page& p) {
  if (!p.transition.present) return;
  tagPDTransition t{};
  t.wTransitionCode = static_cast<uint16_t>(p.transition.code);
  t.bySpeed = static_cast<uint8_t>(p.transition.speed);
  page->SetPageTransition(t);
}

bool BuildPdfPage(CPDDocument& doc, CPDWbPage* page, const Page& p, const std::string& inputs, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadInput(inputs, p.pdfFile, &bytes, error)) return false;
  auto pdf = OpenPDFDocumentFromData(bytes);
  if (pdf == nullptr) {
    *error = p.pdfFile + " is not a PDF that opens";
    return false;
  }
  auto context = CreatePDFContextForPage(pdf.get(), static_cast<unsigned long>(p.pdfPage), 100);
  const auto pixels = RenderIntoPDFContext(pdf.get(), static_cast<unsigned long>(p.pdfPage), 100, context.get());
  if (!pixels) {
    *error = p.pdfFile + " has no page " + std::to_string(p.pdfPage);
    return false;
  }
  auto* shape = new CPDShapeGeneral;
  shape->SetPDDocument(&doc);
  if (AddPixMapPageFromCGImage(*pixels, 0, &doc, shape, 1) == 0) {
    delete shape;
    *error = "the page of " + p.pdfFile + " was not imported";
    return false;
  }
  const tagUPDRect16 frame = page->GetPageFrame();
  const Box at{0, 0, frame.right - frame.left, frame.bottom - frame.top};
  PageBuilder b(doc, page);
  b.Group(b.Shape(shape, at, b.AddFill(Fill{}, inputs, error), b.AddLine(Line{}), kNone, kNone), at);
  return true;
}

// The large-object kind a stored document keeps in its file.
constexpr unsigned char kLargeObjectKeptInFile = 8;
// A streamed movie's object index: a persistent property, 0 to 63.
constexpr unsigned long kObjectIndexProperty = 10;
// The media path a presenter's copy opens.
constexpr unsigned long kMediaPathProperty = HMF_PROP_URL;
constexpr uint32_t kMaxStreamIndex = 63;

// Each media line: on the page the object in its frame, named by the
// file's name. A movie, sound clip or Flash movie of the embedded-media player also
// carries its file whole in a large object of the document and holds its
// id; a streamed movie is streamed by the presenter's copy from its own
// disk, so only its name is kept, with its object index in the document
// (1, 2, ... in page order), from which its stream's source id is formed,
// and its media path: the file's name alone, which the presenter's copy
// finds beside the document (the file need not be there yet).
bool BuildMedia(PageBuilder& b, CPDDocument& doc, CPDWbPage* page, const Page& p, const std::string& inputs,
                uint32_t* streams, std::string* error) {
  for (const MediaLine& m : p.media) {
    if (int64_t(m.at.x) + m.at.w > INT16_MAX || int64_t(m.at.y) + m.at.h > INT16_MAX) {
      *error = "the frame of " + m.file + " reaches past 32767 twips";
      return false;
    }
    const bool stream = m.kind == MediaLine::kStream;
    struct stat st {};
    uint32_t largeId = 0;
    if (!stream) {
      const std::string path = inputs + "/" + m.file;
      if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        *error = "cannot read " + path;
        return false;
      }
      auto* large = new CPDLargeObject;
      if (!large->SetFilename(Wide(path).c_str())) {
        delete large;
        *error = "cannot carry " + path + " in the document";
        return false;
      }
      large->SetLargeObjectType(kLargeObjectKeptInFile);
      largeId = b.Add(large, PDOBJSET_LARGE, 1);
      if (largeId == 0) {
        *error = "no large object for " + m.file;
        return false;
      }
    }
    CPDNodeBase* pageNode = doc.FindChildNode(page->GetPageNo());
    if (pageNode == nullptr) pageNode = new CPDNodePage(&doc, page->GetPageNo());
    auto* node = new CPDNodeHMF(pageNode);
    const wchar_t* component = m.kind == MediaLine::kMovie   ? L"TandorVdo"
                               : m.kind == MediaLine::kSound ? L"TandorAud"
                               : m.kind == MediaLine::kFlash ? L"TandorFlh"
                                                             : L"TandorStm";
    if (node->InitOnFile(component, Wide(m.file).c_str(), static_cast<unsigned long>(st.st_size)) == 0) {
      delete node;
      *error = "no media object for " + m.file;
      return false;
    }
    node->SetHasSource(false);
    // An object's stored frame counts its vertical twips upwards from the
    // page's top edge, so a frame below the top has negative top and
    // bottom; the view converts it back with the sign inverted.
    node->SetRect(tagHMFRect{m.at.x, -m.at.y, m.at.x + m.at.w, -(m.at.y + m.at.h)});
    if (!stream) node->SetLargeObjectID(largeId);
    if (stream) {
      if (*streams >= kMaxStreamIndex) {
        *error = "more than " + std::to_string(kMaxStreamIndex) + " streamed movies";
        delete node;
        return false;
      }
      tagHMFVariant index;
      HMFVariantInit(&index);
      index.vt = HMF_VT_UI4;
      index.ulVal = ++*streams;
      if (node->SetPersistProperty(kObjectIndexProperty, &index) < 0) {
        *error = "no object index for " + m.file;
        delete node;
        return false;
      }
      std::unique_ptr<unsigned short[]> units(PDUTF16String(Wide(m.file)).toUTF16String());
      tagHMFVariant where;
      HMFVariantInit(&where);
      where.vt = HMF_VT_WSTR;
      where.pwszVal = units.get();
      if (node->SetPersistProperty(kMediaPathProperty, &where) < 0) {
        *error = "no media path for " + m.file;
        delete node;
        return false;
      }
    }
    if (b.Add(node, PDOBJSET_EMBEDDED) == 0) {
      *error = "the page took no media object for " + m.file;
      return false;
    }
  }
  if (!p.media.empty()) {
    if (CPDDocumentHeader* header = doc.GetPDDocumentHeader()) header->SetHMFObjectFlag(true);
  }
  return true;
}

}  // namespace

bool BuildDocument(const Script& script, const std::string& inputs, CPDDocument& doc, std::string* error) {
  uint32_t streams = 0;
  for (size_t i = 0; i < script.pages.size(); ++i) {
    const Page& p = script.pages[i];
    CPDWbPage* page = doc.NewPage();
    if (page == nullptr) {
      *error = "no new page";
      return false;
    }
    bool ok = true;
    if (p.kind == Page::kPdf) {
      ok = BuildPdfPage(doc, page, p, inputs, error);
    } else {
      page->SetPageFrame(kPageWidth, kPageHeight);
      PageBuilder b(doc, page);
      std::vector<CPDShapeGroup*> groups;
      BuildBackground(b, p);
      ok = BuildEmbeds(b, p, error) && BuildShapes(b, p, inputs, &groups, error) && BuildPictures(b, p, inputs, error) &&
           BuildMedia(b, doc, page, p, inputs, &streams, error) && BuildTexts(b, p) && BuildBullets(b, p) && BuildAnimation(doc, page, p, groups, error);
    }
    if (ok) BuildTransition(page, p);
    if (!ok) {
      *error = "page " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
    if (!doc.SaveImportingPage()) {
      *error = "page " + std::to_string(i + 1) + " was not saved";
      return false;
    }
  }
  return true;
}

bool BuildPresentation(const Script& script, const std::string& inputs, const std::string& out,
                       std::string* error) {
  RegisterEngine();
  CPDDocument doc;
  if (!BuildDocument(script, inputs, doc, error)) return false;
  // Stored as the presentation it is, so that opening it shows slides.
  doc.OnSetAppType(1);
  if (CPDDocumentHeader* header = doc.GetPDDocumentHeader()) {
    header->SetDocAppType(1);
    header->SetOriginalDocType(L"PPT");
  }
  const std::wstring path = Wide(out);
  if (!doc.Save(path.c_str(), 0, nullptr)) {
    *error = "cannot save " + out;
    return false;
  }
  return true;
}

}  // namespace qvxdeck
