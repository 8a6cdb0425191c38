#include "terminal/TerminalApplication.h"

TerminalApplication::TerminalApplication() {
    m_network.Start();
    platform::SetCurrentApplication(this);
}

TerminalApplication::~TerminalApplication() {
    // Workers count down until this returns; none reaches this object once it is gone.
    m_network.Stop();
    platform::WithdrawApplication(this);
}
