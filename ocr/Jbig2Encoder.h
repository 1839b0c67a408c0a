// A JBIG2 generic-region encoder: the MQ arithmetic coder with template 0 and the nominal adaptive pixels,
// no typical prediction, written as a page-information segment and one immediate generic-region segment.
#pragma once

#include <leptonica/allheaders.h>

#include <cstdint>
#include <string>

namespace bcv {

/// The JBIG2 data of a one-bit image (Leptonica's 1 = black). With AFileHeader, a complete file (file
/// header, page information, region, end of page, end of file); without it, the embedded form that PDF's
/// JBIG2Decode reads (page information and region). Resolutions in dots per inch, 0 when unknown.
std::string EncodeJbig2Generic(Pix *APix, bool AFileHeader, uint32_t AXRes, uint32_t AYRes);

} // namespace bcv
