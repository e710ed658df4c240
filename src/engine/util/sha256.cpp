#include "engine/util/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace {

std::string ToHex(const unsigned char* digest, unsigned int nDigest) {
    if (nDigest != 32) throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(64, '0');
    for (unsigned i = 0; i < 32; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string Sha256Hex(const uint8_t* pData, size_t nBytes) {
    // libcrypto picks the processor's SHA instructions where they are present.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    if (EVP_Digest(pData, nBytes, digest, &nDigest, EVP_sha256(), nullptr) != 1) nDigest = 0;
    return ToHex(digest, nDigest);
}

Sha256Stream::Sha256Stream() : m_pCtx(EVP_MD_CTX_new()) {
    if (m_pCtx == nullptr || EVP_DigestInit_ex(m_pCtx, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_pCtx);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256Stream::~Sha256Stream() { EVP_MD_CTX_free(m_pCtx); }

void Sha256Stream::Update(const uint8_t* pData, size_t nBytes) {
    if (EVP_DigestUpdate(m_pCtx, pData, nBytes) != 1) throw std::runtime_error("SHA-256 is not available");
}

std::string Sha256Stream::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    if (EVP_DigestFinal_ex(m_pCtx, digest, &nDigest) != 1) nDigest = 0;
    return ToHex(digest, nDigest);
}
