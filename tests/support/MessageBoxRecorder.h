#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <vector>

#include <QString>

namespace zeltest {

// Stands in for the message box while it lives: records each box and answers it at
// once with OK, after running the optional `onShow` (a test's look at the state while
// the box would be on screen).
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(std::function<void(const platform::MessageBoxCall&)> onShow = {});
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder(MessageBoxRecorder&&) = delete;
    MessageBoxRecorder& operator=(MessageBoxRecorder&&) = delete;

    const std::vector<platform::MessageBoxCall>& Calls() const { return m_calls; }

private:
    std::vector<platform::MessageBoxCall> m_calls;
    std::function<void(const platform::MessageBoxCall&)> m_onShow;
    platform::MessageBoxPresenter m_previous;
};

} // namespace zeltest

// Readable failures for Qt strings and recorded boxes.
void PrintTo(const QString& s, std::ostream* os);
