#pragma once

#include "http/HttpClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zeltest {

// An HTTP client that answers every request itself, at once, as the test scripts it, and
// records what each request asked for.
class CannedClient final : public http::HttpClient {
public:
    struct Answer {
        Answer(std::uint32_t status = 200, std::int32_t result = http::kDone,
               std::string error = {})
            : status(status), result(result), error(std::move(error)) {}
        std::uint32_t status;
        std::int32_t result;
        std::string error; // the error text the request leaves
    };
    // What a request asked for. `block` is the frame's block number (bytes 2 and 3).
    struct Asked {
        std::int32_t mode = 0;
        std::uint32_t address = 0;
        std::string path;
        std::uint32_t length = 0;
        int block = -1;
    };
    // The answer to request n, counted from 0.
    using Script = std::function<Answer(int n)>;

    explicit CannedClient(Script script) : m_script(std::move(script)) {}
    explicit CannedClient(int accepted, std::uint32_t refusal = 500)
        : CannedClient(Accepting(accepted, refusal)) {}

    // Status 200 to the first `accepted` requests, then `refusal`, each without an error
    // text.
    static Script Accepting(int accepted, std::uint32_t refusal = 500) {
        return [accepted, refusal](int n) {
            return Answer{n < accepted ? 200 : refusal, http::kDone, {}};
        };
    }
    // The client's own failure, with `error`, after `accepted` good requests.
    static Script FailingAfter(int accepted, std::string error) {
        return [accepted, error = std::move(error)](int n) {
            return n < accepted ? Answer{} : Answer{0, http::kNoCompletion, error};
        };
    }

    // Called inside each request, before it is answered: what the test looks at then.
    void OnRequest(std::function<void(const Asked&)> look) { m_look = std::move(look); }

    void Request(std::int32_t mode, std::uint32_t address, const char* path, std::uint8_t* data,
                 std::uint32_t* length, std::uint32_t* status, std::int32_t* result) override {
        Asked asked{mode, address, path != nullptr ? path : "", length != nullptr ? *length : 0};
        if (mode == http::kModeSend && data != nullptr && asked.length >= 4) {
            asked.block = data[2] << 8 | data[3];
        }
        if (m_look) {
            m_look(asked);
        }
        const Answer answer = m_script(static_cast<int>(m_asked.size()));
        m_asked.push_back(std::move(asked));
        *status = answer.status;
        *result = answer.result;
        m_error = answer.error;
    }
    const char* GetErrorText() const override { return m_error.c_str(); }

    const std::vector<Asked>& Requests() const { return m_asked; }
    int Calls() const { return static_cast<int>(m_asked.size()); }
    std::vector<int> Blocks() const {
        std::vector<int> blocks;
        blocks.reserve(m_asked.size());
        for (const Asked& a : m_asked) {
            blocks.push_back(a.block);
        }
        return blocks;
    }

private:
    Script m_script;
    std::function<void(const Asked&)> m_look;
    std::vector<Asked> m_asked;
    std::string m_error;
};

} // namespace zeltest
