/*
 * Supplies the Qt side of ShowMessageBox: once installed, the presenter turns each call into a
 * modal QMessageBox, runs it and answers IDOK however the box was closed. MakeQtMessageBox only
 * builds the box, so it can be examined without running it.
 */
#include "platform/QtMessageBoxPresenter.h"

#include "platform/DialogFrame.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace platform {
namespace {

// The mask leaves only the icon bits, so other style bits play no part: 0x31 & 0xF0 is 0x30, a
// warning.
QMessageBox::Icon IconFor(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QWidget* OwnerWindow() {
    if (QWidget* active = QApplication::activeWindow(); active != nullptr) {
        return active->window();
    }
    return MainWindow();
}

int ShowQtBox(const MessageBoxCall& call) {
    const std::unique_ptr<QMessageBox> box = MakeQtMessageBox(call);
    box->exec();
    return IDOK;
}

} // namespace

std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxCall& call) {
    auto box = std::make_unique<QMessageBox>(IconFor(call.style), call.caption, call.text,
                                             QMessageBox::Ok, OwnerWindow());
    box->setObjectName(QStringLiteral("messageBox"));
    // Plain text keeps Qt from reading markup into a message that contains tags.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void InstallQtMessageBoxPresenter() {
    SetMessageBoxPresenter(ShowQtBox);
}

} // namespace platform
