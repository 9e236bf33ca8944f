// Converts arbitrary bitmap records, colour tables and data; the data
// length field is handed over as stored, but never beyond the bytes there.
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdmac/pd_bitmap_convert.h"
#include "fuzz/documentshare/zpdf/pdmac/bitmap_convert_input.h"

// Splits one input into a 12-byte head, a colour table and pixel data, and makes a single
// conversion call from them. Table and data sit in separate vectors, each exactly its own size.
// Both results start null and are released with free, which accepts null when the converter leaves
// one unset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kBitmapInputHead) return 0;
  tagPDBitmap record{};
  record.width = static_cast<uint16_t>(GetLe(data, 2));
  record.height = static_cast<uint16_t>(GetLe(data + 2, 2));
  record.bitsPerPixel = data[4];
  record.compression = data[5];
  record.pixelDataSize = GetLe(data + 6, 4);
  const size_t tableSize = GetLe(data + 10, 2);
  if (size - kBitmapInputHead < tableSize) return 0;
  std::vector<uint8_t> table(data + kBitmapInputHead, data + kBitmapInputHead + tableSize);
  std::vector<uint8_t> body(data + kBitmapInputHead + tableSize, data + size);
  // The record keeps the stored length: 100 stored with 40 bytes left passes 40 here.
  const unsigned long length =
      record.pixelDataSize <= body.size() ? record.pixelDataSize : body.size();
  tagBITMAPINFO* header = nullptr;
  unsigned char* rows = nullptr;
  ConvertPDBitmaptoBitmap(&record, table.empty() ? nullptr : reinterpret_cast<tagPDColor*>(table.data()),
                          table.size(), body.empty() ? nullptr : body.data(), length, &header, &rows);
  std::free(header);
  std::free(rows);
  return 0;
}
