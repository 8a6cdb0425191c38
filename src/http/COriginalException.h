#pragma once

#include <cstdint>
#include <exception>

// The client's own exception: carries control from a failure inside CHttp::Request to
// its clean-up. It never leaves the call.
class COriginalException : public std::exception {
public:
    explicit COriginalException(std::int32_t code = 0) : m_nCode(code) {}
    const char* what() const noexcept override { return "COriginalException"; }

    std::int32_t m_nCode;
};
