// The trailer of a vector project, on arbitrary bytes: a trailer that is read must be
// one the writer writes again the same way.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/formats/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto trailer = std::make_unique<VectorProjectTrailer>();
    if (ReadVectorProjectTrailer(data, size, *trailer) != TrailerRead::Read) return 0;
    if (trailer->arrColors.size() * kPenColorRecordBytes > size) std::abort();
    std::string out = "IN;SP1;PD1,1;SP0;";
    AppendVectorProjectTrailer(out, static_cast<uint32_t>(out.size()), 1016.0, trailer->aParams, trailer->arrColors);
    auto again = std::make_unique<VectorProjectTrailer>();
    if (ReadVectorProjectTrailer(reinterpret_cast<const uint8_t*>(out.data()), out.size(), *again) != TrailerRead::Read)
        std::abort();
    if (again->arrColors.size() != trailer->arrColors.size() ||
        std::memcmp(again->aParams, trailer->aParams, kParamBlockBytes) != 0)
        std::abort();
    for (size_t i = 0; i < again->arrColors.size(); ++i)
        if (again->arrColors[i].nPen != trailer->arrColors[i].nPen) std::abort();
    return 0;
}
