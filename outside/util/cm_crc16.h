// The framework's 16-bit CRC: CRC-16/ARC (polynomial 0x8005 reflected, so
// 0xA001 in the shift register; no final XOR). Callers start from 0 and
// update the same value over as many pieces as they like.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class CCmMessageBlock;

// Updates crc in place over n bytes.
QVX_EXPORT void CalcCRC16(std::uint16_t& crc, const std::uint8_t* bytes, std::uint32_t n);
// From 0 over a 16-bit length (low byte first) and then 32 bytes, as
// CalcCRC16 over those 34 bytes gives, with every byte looked up at once.
QVX_EXPORT std::uint16_t CalcCRC16LengthAnd32(std::uint16_t length, const std::uint8_t* bytes);
// The same over the first n readable bytes of a message block (fewer when
// it holds fewer).
QVX_EXPORT void CalcCRC16_m(std::uint16_t& crc, const CCmMessageBlock& message, std::uint32_t n);
