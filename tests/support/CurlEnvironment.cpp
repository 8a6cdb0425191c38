// libcurl is set up once per test program, as the application does at start-up. Proxy
// settings of the machine would route the test LAN's requests elsewhere: the tests
// start without them and set their own where they test them.
#include <cstdlib>
#include <memory>

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace {

class CurlEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
        ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    }
    void TearDown() override { curl_global_cleanup(); }
};

[[maybe_unused]] const ::testing::Environment* const kCurl =
    ::testing::AddGlobalTestEnvironment(std::make_unique<CurlEnvironment>().release());

} // namespace
