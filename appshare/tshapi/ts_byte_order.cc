/*
 * Gives each field width its own call over the two stream helpers, so callers chain the returned
 * positions from field to field.
 */
#include "appshare/tshapi/ts_byte_order.h"


int g_nLittleEndian = 1;

int TSTestLittleEndian() {
  g_nLittleEndian = 1;
  return 1;
}

const uint8_t* TSReadBYTE(const uint8_t* src, void* dest) { return TSReadStream(src, dest, 1); }
const uint8_t* TSReadWORD(const uint8_t* src, void* dest) { return TSReadStream(src, dest, 2); }
const uint8_t* TSReadDWORD(const uint8_t* src, void* dest) { return TSReadStream(src, dest, 4); }
// The conversion happens in dest after the copy, so value itself stays in host order.
uint8_t* TSWriteBYTE(uint8_t* dest, uint8_t value) { return TSWriteStream(dest, &value, 1); }
uint8_t* TSWriteWORD(uint8_t* dest, uint16_t value) { return TSWriteStream(dest, &value, 2); }
uint8_t* TSWriteDWORD(uint8_t* dest, uint32_t value) { return TSWriteStream(dest, &value, 4); }
