// The picture decoder of the program and the command line, over QImage: PNG, JPEG,
// GIF, TIFF and WebP files become 24-bit pictures for the bitmap path.
#pragma once

#include "engine/formats/image_decoder.h"

class QtImageDecoder : public ImageDecoder {
public:
    // Recognises the file by its first bytes; only then starts the image library.
    DecodeResult Decode(const std::string& strPath, DecodedImage& out) override;
};

// Installs one QtImageDecoder as the engine's decoder (idempotent).
void InstallImageDecoder();
