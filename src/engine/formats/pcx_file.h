// PCX pictures (ZSoft Paintbrush): 1-bit, 16-colour (4 planes of 1 bit, or 4 bits),
// 256-colour and 24-bit run-length encoded files, decoded into 24-bit rows for the
// bitmap path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/formats/image_decoder.h"

// True when the first bytes look like a PCX header (maker 10, a known version, RLE).
bool LooksLikePcx(const uint8_t* pData, size_t nBytes);

// Decodes a whole PCX file. NotImage when it is no PCX file; Failed for a PCX file
// that is damaged, truncated, of an unsupported kind or larger than 1 GB decoded.
DecodeResult DecodePcx(const uint8_t* pData, size_t nBytes, DecodedImage& out);
