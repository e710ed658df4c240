// SHA-256 of a byte buffer, as lower-case hex (libcrypto).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Sha256Hex(const uint8_t* pData, size_t nBytes);

// The same over bytes handed in pieces, in order.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void Update(const uint8_t* pData, size_t nBytes);
    // The digest of everything handed in; the stream is used up.
    std::string Hex();

private:
    struct evp_md_ctx_st* m_pCtx;
};
