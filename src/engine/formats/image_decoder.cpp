#include "engine/formats/image_decoder.h"

namespace {
ImageDecoder* g_pImageDecoder = nullptr;  // installed by the program or the command line
}

void SetImageDecoder(ImageDecoder* pDecoder) { g_pImageDecoder = pDecoder; }
ImageDecoder* GetImageDecoder() { return g_pImageDecoder; }
