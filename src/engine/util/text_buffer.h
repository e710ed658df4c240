// Text written straight into a buffer and handed on to a sink in large blocks:
// numbers are formatted in place, never through a string of their own.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

class TextBuffer {
public:
    // Receives each full block; returns false when it could not take it.
    using Sink = std::function<bool(std::string_view)>;
    static constexpr size_t kBlockBytes = size_t{1} << 20;
    static constexpr size_t kMaxRoom = 1024;  // most a caller asks to write in place

    explicit TextBuffer(Sink sink) : m_sink(std::move(sink)), m_data(new char[kBlockBytes + kMaxRoom]) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void Put(std::string_view text) {
        if (m_nSize + text.size() <= kBlockBytes + kMaxRoom) {
            std::memcpy(m_data.get() + m_nSize, text.data(), text.size());
            m_nSize += text.size();
            if (m_nSize >= kBlockBytes) Flush();
            return;
        }
        Flush();
        if (m_bOk && !m_sink(text)) m_bOk = false;
    }
    void Put(char c) {
        m_data[m_nSize++] = c;
        if (m_nSize >= kBlockBytes) Flush();
    }
    template <typename Int>
    void PutInt(Int n) {
        char* p = Room(24);
        Done(std::to_chars(p, p + 24, n).ptr);
    }
    // The text printf("%.*f", nDecimals, v) gives.
    void PutFixed(double v, int nDecimals);

    // Room for writing up to nBytes (at most kMaxRoom) in place; Done(end) keeps them.
    char* Room(size_t nBytes) {
        if (m_nSize + nBytes > kBlockBytes + kMaxRoom) Flush();
        return m_data.get() + m_nSize;
    }
    void Done(const char* pEnd) {
        m_nSize = static_cast<size_t>(pEnd - m_data.get());
        if (m_nSize >= kBlockBytes) Flush();
    }

    // Hands what is buffered to the sink; false once any block was refused.
    bool Flush() {
        if (m_nSize > 0) {
            if (m_bOk && !m_sink(std::string_view(m_data.get(), m_nSize))) m_bOk = false;
            m_nSize = 0;
        }
        return m_bOk;
    }
    bool Ok() const { return m_bOk; }

    // Writes items [0, n) as put(buffer, begin, end) writes a range of them: with
    // nShares above 1, in batches of nBatch items by nShares threads of their own into
    // texts of their own, which this thread hands on in order as they are done (at
    // most one more than the threads are held at once). put must write the same text for the
    // items however they are split into ranges. The first exception put throws is
    // thrown here once every thread has stopped.
    void PutInBatches(size_t n, unsigned nShares, size_t nBatch,
                      const std::function<void(TextBuffer&, size_t, size_t)>& put);

private:
    Sink m_sink;
    std::unique_ptr<char[]> m_data;
    size_t m_nSize = 0;
    bool m_bOk = true;
};
