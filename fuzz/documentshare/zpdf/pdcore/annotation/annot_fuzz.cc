// Annotation records (types 64 to 72) from arbitrary bytes, in either
// form, whole or enciphered in a wrapper (pass-through test cipher); each
// object read is written back, bounded, hit-tested and drawn on the
// recording backend. The first byte: bit 0 early form, bit 1 enciphered.
#include <cstdint>
#include <cstdlib>

#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/tests/pd_test_cipher.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"

namespace {

// Results are not checked; a run fails by crashing or through the cipher count in the caller. The
// hit test is aimed at the object's own top-left bound, so the point follows the input.
void Exercise(CPDIDObject& obj, unsigned char mode) {
  CPDMemArchive out;
  obj.SerializeToArchive(out, mode);
  tagPDRect bound{};
  obj.GetBound(bound);
  obj.HitTest(bound.left / 15, bound.top / 15, 0);
  platform::gfx::RecordingContext rec;
  GraphicContext gc(&rec, PDFloatRect{0, 0, 100, 100}, 0);
  gc.SetCurrentGC();
  GraphicContext* target = &gc;
  obj.Draw(&target, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 18) return 0;
  static platform::gfx::FixedTextMeasurer measurer;
  // The static initializer runs the lambda once per process, so the classes are registered a
  // single time. The measurer is static too, as its pointer stays installed between inputs.
  static const bool registered = [] {
    PDAnnotRegister();
    platform::gfx::TextMeasurer::SetCurrent(&measurer);
    return true;
  }();
  (void)registered;
  const unsigned char mode = (data[0] & 1) ? PDSER_EARLY : PDSER_CURRENT;
  const bool enciphered = (data[0] & 2) != 0;
  PDTestCipher cipher;
  cipher.key = 0;
  // The installed pointer refers to a local, so it is taken out again before returning.
  CPDCrypto::SetCipher(&cipher);
  CPDDocument doc;
  CPDMemArchive in(const_cast<unsigned char*>(data + 1), size - 1, 0);
  // At most 64 records are read from one input.
  for (int n = 0; n < 64 && in.Tell() < in.GetArchiveSize(); ++n) {
    const long start = in.Tell();
    std::unique_ptr<CPDIDObject> obj;
    if (enciphered) {
      obj = CPDEncryptedObject::DecryptFromArchive(in, &doc, mode);
    } else {
      const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(in, doc, mode);
      if (type < 64 || type > 72) break;
      obj = type == CPDPointer::kType ? std::make_unique<CPDPointer>()
                                      : CPDIDObject::CreateObject(in, doc, mode, nullptr);
      if (obj == nullptr) break;
      obj->SetPDDocument(&doc);
      // A failed read drops the object but not the input: the loop goes on with the next record if
      // the archive has moved.
      if (!obj->SerializeFromArchive(in, mode, nullptr)) obj.reset();
    }
    if (obj != nullptr) Exercise(*obj, mode);
    // Without progress the same bytes would be read again on each remaining turn.
    if (in.Tell() <= start) break;
  }
  CPDCrypto::SetCipher(nullptr);
  // Each object is gone by the end of its loop turn, so a buffer still counted as handed out here
  // was leaked.
  if (cipher.freed != cipher.handedOut) std::abort();
  return 0;
}
