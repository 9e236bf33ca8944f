// The movie file types the player can play (what the movie layer's
// demuxers open), as lower-case extensions without the dot, sorted. One
// list for the quick-start sharing and the file panels.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& AllTypesInQuickStart();

// The player's own movie types (the list above).
const std::vector<std::string>& arraySupportedMediaTypesOnlyQT();
// 1 when the player cannot play `ext` (".mov"); 0 for none, empty, ".swf"
// and ".flv".
int GetSupportMediaFormat(const char* ext);
// 1 for none, empty, or a type the player does not list; else 0.
int GetSupportMediaFormatOnlyQT(const char* ext);
bool IsEnableFlvByQT();
