#include "gpc/common/parameter_records.h"

bool GpcHoldsRecordSeparator(std::string_view text) { return text.find(kGpcRecordSeparator) != std::string_view::npos; }

bool GpcAppendParameterRecord(std::string& out, std::string_view name, std::string_view value, char recordEnd) {
  if (GpcHoldsRecordSeparator(name) || GpcHoldsRecordSeparator(value)) return false;
  out += "[NAME]-=-";
  out += name;
  out += "-=-[VALUE]-=-";
  out += value;
  out += "-=-";
  out += recordEnd;
  return true;
}
