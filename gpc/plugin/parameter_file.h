// The parameter file "tandorparameters.txt" that the plug-in leaves for the
// player's launcher, in <Application Support>/Tandor Folder/<version>/.
// One record per embed parameter, then the start-work time:
//   [NAME]-=-width-=-[VALUE]-=-640-=-\r
//   [NAME]-=-gpcstartworktime-=-[VALUE]-=-%f-=-\r
// Names and values are written byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gpc/common/gpc_utils.h"
#include "gpc/common/parameter_records.h"

inline constexpr char kGpcTandorFolderName[] = "Tandor Folder";

// The start-work time of the last SaveParameters (0 before the first),
// as the time-stamp reporter holds it.
double GpcStartWorkTime();

// Writes the file for these parameters. The folder is named by the first
// gpcproductversion (any case); the file goes through a temporary of mode
// 0600 renamed into place, and no folder on the way may be a link. False
// (nothing written) without a usable gpcproductversion, when a name or
// value holds the record separator, or when a step fails.
bool SaveParameters(int32_t count, const char* const* names, const char* const* values);

// The folder the file of this product version goes to ("" when the
// Application Support folder cannot be made).
std::string GpcProductFolder(const std::string& product_version);
