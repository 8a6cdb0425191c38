#pragma once

#include <functional>

#include <QString>

namespace platform {

// Message box styles and answers, with the values the program's texts were written for.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_ICONERROR = 0x10,
    MB_ICONWARNING = 0x30, // also the exclamation icon
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};
enum MessageBoxAnswer : int { IDNONE = 0, IDOK = 1 };

struct MessageBoxCall {
    QString text;
    QString caption;
    unsigned style = MB_OK;
};

// Shows one modal message box and returns the user's answer. The GUI installs the
// presenter at start-up; a test installs its own to read and answer boxes.
using MessageBoxPresenter = std::function<int(const MessageBoxCall&)>;

// Installs `presenter` and returns the one it replaces. UI thread only.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Shows a box through the installed presenter; without one the text goes to stderr
// and the answer is IDNONE.
int ShowMessageBox(const QString& text, const QString& caption, unsigned style);

} // namespace platform
