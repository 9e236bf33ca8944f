// Writes the property bag fuzz target's seeds with our own writers: a bag
// with text, number and block properties and events, in each form.
#include <cstdio>
#include <string>
#include <vector>

#include "documentshare/HMF-SDK/HMFBase/hmf_property_bag.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace {

// Builds one bag and serializes it in both forms, saving each result behind a byte that tells the
// target how to read it: 0 and 2 for the memory stream, 1 and 3 for the archive, where bit 1 says
// that the extra-data record follows. The events are read in only after the stream seeds are
// saved, so they reach the archive seeds alone. A file that cannot be opened is skipped without an
// error.
void Save(const std::string& dir, const char* name, unsigned char first, const unsigned char* p,
          size_t n) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(&first, 1, 1, f);
  std::fwrite(p, 1, n, f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CHMFPropertyBag bag;
  bag.InitOnFile(L"TandorWeb", L"http://example/\u00e9", 1234);
  bag.SetHasSource(true);
  bag.SetRect(tagHMFRect{10, 20, 300, 200});
  const uint16_t info[] = {'i', 'n', 'f', 'o', 0};
  bag.SetInfo1(info);
  tagHMFVariant v;
  HMFVariantInit(&v);
  v.vt = HMF_VT_WSTR;
  v.pwszVal = new uint16_t[4]{'a', 0xE9, 'c', 0};
  bag.GetPersistProps()->SetProperty(HMF_PROP_URL, &v);
  HMFVariantClear(&v);
  v.vt = HMF_VT_R8;
  v.dblVal = 2.5;
  bag.GetPersistProps()->SetProperty(2, &v);
  v.vt = HMF_VT_VDDATA;
  v.vdVal.size = 3;
  v.vdVal.data = new unsigned char[3]{1, 2, 3};
  bag.GetPersistProps()->SetProperty(3, &v);
  HMFVariantClear(&v);

  // Memory form, with and without the extra-data record.
  std::vector<unsigned char> buf(4096);
  CHMFMemStream s(buf.data(), static_cast<unsigned long>(buf.size()));
  bag.WriteToStream(&s);
  // The position after writing is the record's length, so only the used part of the 4096-byte
  // buffer is saved.
  const long mainLen = s.Seek(HMF_SEEK_CURRENT, 0);
  Save(dir, "mem-main", 0, buf.data(), static_cast<size_t>(mainLen));
  bag.WriteExtraDataToStream(s);
  Save(dir, "mem-extra", 2, buf.data(), static_cast<size_t>(s.Seek(HMF_SEEK_CURRENT, 0)));

  // Archive form, with events read from their stored form.
  const unsigned char events[] = {2, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0,
                                  9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  CHMFMemStream e(const_cast<unsigned char*>(events), sizeof events);
  bag.GetEventSources()->ReadFromStream(&e);
  CPDMemArchive ar;
  bag.WriteToPd(ar);
  Save(dir, "pd-main", 1, ar.GetBuffer(), static_cast<size_t>(ar.GetArchiveSize()));
  // The archive still holds the main record, and the extra data lands behind it, the order in
  // which the target reads the two.
  bag.WriteExtraDataToPD(ar);
  Save(dir, "pd-extra", 3, ar.GetBuffer(), static_cast<size_t>(ar.GetArchiveSize()));
  return 0;
}
