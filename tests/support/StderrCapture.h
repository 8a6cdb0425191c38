#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zeltest {

// Standard error of this process, caught in a file while the object lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    StderrCapture(StderrCapture&&) = delete;
    StderrCapture& operator=(StderrCapture&&) = delete;

    // The lines written so far.
    std::vector<std::string> Lines() const;

private:
    std::FILE* m_file;
    int m_saved = -1;
};

} // namespace zeltest
