#pragma once

#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zeltest {

// A test that starts the application object: its single-instance lock goes to a runtime
// directory of the test's own.
class WithPrivateRuntimeDir : public ::testing::Test {
protected:
    void SetUp() override;
    QTemporaryDir m_runtime;
};

// SHA-256 (hex) of the built-in image's payload: what a unit must end up with.
std::string EmbeddedPayloadSha256();

} // namespace zeltest
