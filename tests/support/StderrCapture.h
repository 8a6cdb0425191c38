#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <QtGlobal>

namespace zeltest {

// Standard error of this process, caught in a file while the object lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    Q_DISABLE_COPY_MOVE(StderrCapture)

    // The lines written so far.
    std::vector<std::string> Lines() const;

private:
    std::FILE* m_file;
    int m_saved = -1;
};

} // namespace zeltest
