// The upgrade management's version rules: which of two client versions is
// newer, and the strict order its backups sort in. Free of state.
#pragma once

#include <string>
#include <vector>

class TandorUpgradeManagementHelper {
 public:
  // True when server counts as newer than local: field by field at ',' and
  // '.' (spaces ignored), numbers compared as numbers of any length; a
  // different field count or a differing field that is no number counts as
  // newer, so two such versions are each newer than the other.
  static bool isNewerVersion(const std::string& server, const std::string& local);

  // A strict total order, newest first: numeric fields by value (before
  // other fields), other fields by bytes, a version with more fields before
  // its prefix, and versions equal so far by their bytes. It agrees with
  // isNewerVersion wherever only one of two versions is newer.
  static bool VersionSortsBefore(const std::string& a, const std::string& b);
  static void SortVersionsDescending(std::vector<std::string>& versions);
};
