#include "engine/util/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

std::string Sha256Hex(const uint8_t* pData, size_t nBytes) {
    // libcrypto picks the processor's SHA instructions where they are present.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    if (EVP_Digest(pData, nBytes, digest, &nDigest, EVP_sha256(), nullptr) != 1 || nDigest != 32)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(64, '0');
    for (unsigned i = 0; i < 32; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}
