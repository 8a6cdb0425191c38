/*
 * Points the stderr descriptor at a temporary file while the object lives, so that writes past the
 * C stream are caught as well.
 */
#include "support/StderrCapture.h"

#include "support/Fixtures.h"

#include <unistd.h>

namespace zeltest {

StderrCapture::StderrCapture() : m_file(std::tmpfile()) {
    // Sends text buffered earlier to the real stderr, not into the file.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_file != nullptr) {
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

std::vector<std::string> StderrCapture::Lines() const {
    std::fflush(stderr);
    if (m_file == nullptr) {
        return {};
    }
    // The descriptor shares this file position; reading to the end puts it back where later output
    // belongs.
    std::fseek(m_file, 0, SEEK_SET);
    std::string text;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, m_file) != nullptr) {
        text += chunk;
    }
    return zeltest::Lines(text);
}

} // namespace zeltest
