// The framework's 16-bit CRC: CRC-16/ARC (polynomial 0x8005 reflected, so
// 0xA001 in the shift register; no final XOR). Callers start from 0 and
// update the same value over as many pieces as they like.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class CCmMessageBlock;

// Updates crc in place over n bytes.
QVX_EXPORT void CalcCRC16(std::uint16_t& crc, const std::uint8_t* bytes, std::uint32_t n);
// The same over the first n readable bytes of a message block (fewer when
// it holds fewer).
QVX_EXPORT void CalcCRC16_m(std::uint16_t& crc, const CCmMessageBlock& message, std::uint32_t n);
