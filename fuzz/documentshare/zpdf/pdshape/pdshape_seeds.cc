// Writes the seed corpus of the shape-record fuzz target with our own
// writers: shapes of each kind and flag, and groups of none, some and more
// than 255 items, in both forms.
#include <cstdio>
#include <memory>
#include <string>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "fuzz/documentshare/zpdf/pdshape/pdshape_fuzz_page.h"

namespace {

// Writes the byte the target takes its mode bits from, then the archive's bytes. A file that
// cannot be opened is skipped without a message, so main still returns 0 when the folder does not
// exist.
void Save(const std::string& path, unsigned char first, CPDMemArchive& ar) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(ar.GetBuffer(), 1, static_cast<size_t>(ar.GetArchiveSize()), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDDocument doc;
  CPDWbPage page(&doc);
  // The group items below point at these shapes, so the page has to keep them until the last group
  // is written.
  std::vector<CPDShape*> shapes = pdshapefuzz::AddShapes(doc, page);
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    const unsigned char early = mode == PDSER_EARLY ? pdshapefuzz::kEarly : 0;
    const std::string form = mode == PDSER_EARLY ? "_early" : "_current";
    CPDMemArchive all;
    const unsigned char kinds[] = {0, 1, 13, 16};
    for (int i = 0; i < 4; ++i) {
      CPDShape s;
      s.SetPDDocument(&doc);
      s.SetObjectID(static_cast<unsigned long>(i + 1));
      s.SetShapeType(kinds[i]);
      s.SetShapeFlag(static_cast<unsigned char>(i == 1 ? 0x03 : 0x24));
      // Widths run from -40000 to -37000, all below the range of a signed 16-bit number; the
      // rotations are 0, 900, 1800 and 2700.
      s.SetShapeSize(tagPDSize{1000 * i - 40000, 500});
      s.SetShapeRotation(static_cast<int16_t>(900 * i));
      s.SetShapeShadowID(7);
      CPDMemArchive one;
      s.SerializeToArchive(one, mode);
      // The record goes out twice: alone for its own file, and behind the earlier ones in an
      // archive that ends with all four back to back.
      s.SerializeToArchive(all, mode);
      Save(dir + "/shape" + std::to_string(i) + form, early, one);
    }
    Save(dir + "/shapes_all" + form, early, all);
    CPDMemArchive groups;
    const size_t counts[] = {0, 3, 300};
    for (size_t n : counts) {
      CPDShapeGroup g;
      g.SetPDDocument(&doc);
      g.SetObjectID(9);
      // Only the group of 3 has a flag set, and its kind is 3; with 0 or 300 items n % 6 gives 0.
      g.GetPDShapeGroupStru().flags = n == 3 ? 0x80 : 0;
      g.GetPDShapeGroupStru().bound[2] = 700;
      g.GetPDShapeGroupStru().kind = static_cast<uint32_t>(n % 6);
      for (size_t i = 0; i < n; ++i) {
        // Item 4 gets 40, -4 and shapes[1]. The index is cast before the minus, because negating a
        // size_t would wrap to a huge positive number.
        g.AddShapeItem(new tagPDShapeItem{static_cast<int32_t>(i * 10), -static_cast<int32_t>(i), shapes[i % 3]});
      }
      CPDMemArchive one;
      g.SerializeToArchive(one, mode);
      g.SerializeToArchive(groups, mode);
      Save(dir + "/group" + std::to_string(n) + form, static_cast<unsigned char>(early | pdshapefuzz::kGroups), one);
    }
    Save(dir + "/groups_all" + form, static_cast<unsigned char>(early | pdshapefuzz::kGroups), groups);

    // One shape of each kind, for documents before and from version 100.
    CPDMemArchive byKind;
    {
      CPDShapeAutoBoxedShape boxed;
      boxed.SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
      CPDShapeAutoShape adjustable;
      adjustable.SetPDShapeAutoShapeStru(tagPDShapeAutoShape{5, 2});
      // Block sizes follow the second number of each record at four bytes apiece: 2 gives 8 here,
      // 3 gives 12 for the polyline, 2 gives 8 for the freeform, which adds a second block of one
      // byte apiece. A changed count needs a changed size.
      adjustable.SetExtraData(static_cast<unsigned char*>(PDAllocMem(8)), 8);
      CPDShapeAutoPolyline poly;
      poly.SetPDShapeAutoPolylineStru(tagPDShapeAutoPolyline{201, 3});
      poly.SetExtraData(static_cast<unsigned char*>(PDAllocMem(12)), 12);
      CPDShapeAutoFreeform free;
      free.SetPDShapeAutoFreeformStru(tagPDShapeAutoFreeform{202, 2});
      free.SetExtraData(static_cast<unsigned char*>(PDAllocMem(8)), 8, static_cast<unsigned char*>(PDAllocMem(2)), 2);
      CPDShapePicture picture;
      tagPDShapePicture pic{{1, 2, 3}, 7, 8, 15, 30, 45, 60, 0x13, 80, 20, 5};
      picture.SetPDShapePictureStru(pic);
      CPDShapeMedia sound, other;
      sound.SetPDShapeMediaStru(tagPDShapeMedia{1, 6});
      other.SetPDShapeMediaStru(tagPDShapeMedia{4, 0});
      CPDShapeGeneral general;
      general.SetPDDocument(&doc);
      general.AddDrawingObject(new CPDShape);
      // Within this block the name hides the archive declared above. Base pointers let one loop
      // fill the common fields and write each record; the array's order is the order in the file.
      CPDShape* all[] = {&boxed, &adjustable, &poly, &free, &picture, &sound, &other, &general};
      for (CPDShape* s : all) {
        s->SetPDDocument(&doc);
        s->SetObjectID(3);
        s->SetShapeSize(tagPDSize{300, 200});
        s->SerializeToArchive(byKind, mode);
      }
    }
    // Both files hold the same records and differ only in the first byte: 4 and 12 in the current
    // form, 5 and 13 in the early one.
    for (unsigned char v : {0, 8}) {
      Save(dir + "/kinds" + std::to_string(v) + form, static_cast<unsigned char>(early | pdshapefuzz::kKinds | v),
           byKind);
    }
  }
  {
    // A shape record that ends with its header, then a byte of what
    // follows: once taken for the shape's kind.
    const unsigned char bytes[] = {0x2A, 0x03, 0x51, 0x2A, 0, 0, 0, 0, 0x01, 0x00, 0xFF, 'N', '1', '0', '_',
                                   '_',  'c',  'x',  'x',  'a', 'b', 'i', 'v', '1', '2',  '1',  '_',  '_', 'v',
                                   'm',  'i',  '_',  'c',  'l', 'a', 's', 'y', 'p', 'e',  '_',  'i',  '_', 'i'};
    // These bytes are put in as they stand, not through a shape's writer; the archive serves only
    // to pass them to Save.
    CPDMemArchive ar;
    ar.Write(bytes, sizeof bytes);
    Save(dir + "/kind_past_the_record", pdshapefuzz::kKinds, ar);
  }
  return 0;
}
