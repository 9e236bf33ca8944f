// Records of the parameter file "tandorparameters.txt" that the player's
// launcher reads: "[NAME]-=-<name>-=-[VALUE]-=-<value>-=-" and one record
// end byte. Names and values go in byte for byte; there is no escaping.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kGpcParameterFileName[] = "tandorparameters.txt";
inline constexpr char kGpcRecordSeparator[] = "-=-";

// True when text holds the record separator and so cannot be a field.
bool GpcHoldsRecordSeparator(std::string_view text);

// Appends one record; false (out unchanged) when name or value holds the
// record separator, which would let a field forge records.
bool GpcAppendParameterRecord(std::string& out, std::string_view name, std::string_view value, char recordEnd);
