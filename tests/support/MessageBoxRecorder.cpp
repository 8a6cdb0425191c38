/*
 * Swaps in a presenter that holds a pointer to this object, and puts the previous one back on
 * destruction, so nested recorders must end in reverse order.
 */
#include "support/MessageBoxRecorder.h"

namespace zeltest {

MessageBoxRecorder::MessageBoxRecorder(std::function<void(const platform::MessageBoxCall&)> onShow,
                                       Answer answer)
    : m_onShow(std::move(onShow)), m_answer(std::move(answer)) {
    m_previous = platform::SetMessageBoxPresenter([this](const platform::MessageBoxCall& call) {
        // Recorded before the hook runs, so `onShow` already finds this call in Calls().
        m_calls.push_back(call);
        if (m_onShow) {
            m_onShow(call);
        }
        return m_answer ? m_answer(call) : platform::DefaultAnswer(call.style);
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    platform::SetMessageBoxPresenter(std::move(m_previous));
}

} // namespace zeltest
