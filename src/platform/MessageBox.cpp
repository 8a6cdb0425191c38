#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {
MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}
} // namespace

int DefaultAnswer(unsigned style) {
    if ((style & MB_TYPEMASK) != MB_YESNO) {
        return IDOK;
    }
    return (style & MB_DEFMASK) == MB_DEFBUTTON2 ? IDNO : IDYES;
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    return std::exchange(Presenter(), std::move(presenter));
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned style,
                   const QString& informative) {
    // Copy, so a presenter may replace itself while its box is up.
    const MessageBoxPresenter presenter = Presenter();
    if (!presenter) {
        const QString said = informative.isEmpty() ? text : text + u'\n' + informative;
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), said.toUtf8().constData());
        return IDNONE;
    }
    return presenter(MessageBoxCall{text, caption, style, informative});
}

} // namespace platform
