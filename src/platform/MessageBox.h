#pragma once

#include <functional>

#include <QString>

namespace platform {

// Message box styles and answers, with the values the program's texts were written for.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30, // also the exclamation icon
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100, // the second button (No of Yes/No) is the default
    MB_DEFMASK = 0xF00,
};
enum MessageBoxAnswer : int { IDNONE = 0, IDOK = 1, IDYES = 6, IDNO = 7 };

struct MessageBoxCall {
    QString text;
    QString caption;
    unsigned style = MB_OK;
    // Shown under the text, smaller: what the user may do about it. Empty for none.
    QString informative;
};

// Shows one modal message box and returns the user's answer. The GUI installs the
// presenter at start-up; a test installs its own to read and answer boxes.
using MessageBoxPresenter = std::function<int(const MessageBoxCall&)>;

// The answer that Enter gives a box of `style`: its default button.
int DefaultAnswer(unsigned style);

// Installs `presenter` and returns the one it replaces. UI thread only.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Shows a box through the installed presenter; without one the text goes to stderr
// and the answer is IDNONE. A Yes/No box counts as yes only for IDYES: Escape, closing
// it and no presenter all mean no.
int ShowMessageBox(const QString& text, const QString& caption, unsigned style,
                   const QString& informative = {});

} // namespace platform
