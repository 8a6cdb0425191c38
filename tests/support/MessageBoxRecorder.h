#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <vector>

#include <QtGlobal>

namespace zeltest {

// Stands in for the message box while it lives: records each box and answers it at
// once, after running the optional `onShow` (a test's look at the state while the box
// would be on screen). The answer is `answer`'s, or else the box's default button, as
// a user who presses Enter gives it.
class MessageBoxRecorder {
public:
    using Answer = std::function<int(const platform::MessageBoxCall&)>;

    explicit MessageBoxRecorder(std::function<void(const platform::MessageBoxCall&)> onShow = {},
                                Answer answer = {});
    ~MessageBoxRecorder();
    Q_DISABLE_COPY_MOVE(MessageBoxRecorder)

    const std::vector<platform::MessageBoxCall>& Calls() const { return m_calls; }

private:
    std::vector<platform::MessageBoxCall> m_calls;
    std::function<void(const platform::MessageBoxCall&)> m_onShow;
    Answer m_answer;
    platform::MessageBoxPresenter m_previous;
};

} // namespace zeltest
