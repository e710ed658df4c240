// What a document holds. Stored in 32 bits, with the values the document has always had.
#pragma once

#include <cstdint>

enum class DocKind : int32_t {
    None = 0,    // nothing loaded
    Vector = 1,  // vector drawing
    Bitmap = 2,  // bitmap
};

static_assert(sizeof(DocKind) == 4);
