#pragma once

#include <cstdint>

namespace http {

// Outcome of one request.
enum HttpResultCode : std::int32_t {
    kDone = 0,
    kInUse = 1,        // the client was already serving a request
    kBadUrl = 2,       // address and path make no HTTP URL
    kNoCompletion = 3, // every attempt was still running when its watchdog ended
    kUnauthorised = 4, // mode 0: status 401
    kFailure = 5,      // the exchange failed, or mode 0 got a status other than 200 or 401
};

// Request modes.
inline constexpr std::int32_t kModeReceive = 0; // no body sent; the answer's body is read
inline constexpr std::int32_t kModeSend = 1;    // the body is sent; only the status is used

// What the block transfer needs of an HTTP client; CHttp is the real one.
class HttpClient {
public:
    // Sends one request to `address` (host order) and `path`; everything comes back
    // through the out-parameters. `data` and `length`: body to send (mode 1) or buffer
    // and its capacity, then bytes received (mode 0).
    virtual void Request(std::int32_t mode, std::uint32_t address, const char* path,
                         std::uint8_t* data, std::uint32_t* length, std::uint32_t* status,
                         std::int32_t* result) = 0;
    // The last request's error text: zero-terminated UTF-8, at most 79 bytes, empty
    // when it recorded no error.
    virtual const char* GetErrorText() const = 0;

protected:
    HttpClient() = default;
    ~HttpClient() = default;
    HttpClient(const HttpClient&) = default;
    HttpClient& operator=(const HttpClient&) = default;
    HttpClient(HttpClient&&) = default;
    HttpClient& operator=(HttpClient&&) = default;
};

} // namespace http
