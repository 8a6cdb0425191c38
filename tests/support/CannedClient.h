#pragma once

#include "http/HttpClient.h"

#include <cstdint>

namespace zeltest {

// An HTTP client that answers every request itself, at once: status 200 to the first
// `accepted` requests, then `refusal`, each without an error text.
class CannedClient final : public http::HttpClient {
public:
    explicit CannedClient(int accepted, std::uint32_t refusal = 500)
        : m_accepted(accepted), m_refusal(refusal) {}

    void Request(std::int32_t /*mode*/, std::uint32_t /*address*/, const char* /*path*/,
                 std::uint8_t* /*data*/, std::uint32_t* /*length*/, std::uint32_t* status,
                 std::int32_t* result) override {
        *status = m_answered++ < m_accepted ? 200 : m_refusal;
        *result = http::kDone;
    }
    const char* GetErrorText() const override { return ""; }

private:
    int m_accepted;
    std::uint32_t m_refusal;
    int m_answered = 0;
};

} // namespace zeltest
