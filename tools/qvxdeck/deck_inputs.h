// The pictures and the PDF the sample presentation imports, drawn at build
// time with the platform's own drawing and writers (PNG, JPEG, and PDF
// through cairo), so no picture is kept in the repository.
#pragma once

#include <string>

namespace qvxdeck {

// File names written into the inputs folder.
inline constexpr const char* kPhotoJpeg = "photo.jpg";
inline constexpr const char* kChartPng = "chart.png";
inline constexpr const char* kTexturePng = "texture.png";
inline constexpr const char* kHandoutPdf = "handout.pdf";

// Writes every input into folder (which must exist); false with error
// naming the file that failed.
bool WriteInputs(const std::string& folder, std::string* error);

}  // namespace qvxdeck
