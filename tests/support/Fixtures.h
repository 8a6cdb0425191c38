#pragma once

#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zeltest {

// A test that starts the application object, with a runtime directory of the test's own.
// The run's own directory is back after the test. (The single-instance lock does not live
// there: it is the network namespace's.)
class WithPrivateRuntimeDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QTemporaryDir m_runtime;

private:
    QByteArray m_previous;
};

// A private runtime directory for a whole test program, made when the session has none
// (as on CI): without one Qt warns as it starts, and a warning fails the run. Lives in
// main, around the application object.
class RuntimeDirForTheRun {
public:
    RuntimeDirForTheRun();

private:
    QTemporaryDir m_dir;
};

// The name of the user the test runs as, as the lock's holder is named; empty for none.
std::string ThisUserName();

// SHA-256 (hex) of the built-in image's payload: what a unit must end up with.
std::string EmbeddedPayloadSha256();

// Writes a file at `path` that holds `contents`; false when it cannot.
bool WriteFile(const QString& path, const QByteArray& contents = {});

// `text` split at its line ends, without them.
std::vector<std::string> Lines(const std::string& text);

} // namespace zeltest
