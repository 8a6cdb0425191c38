#include "platform/widgets/QtMessageBoxPresenter.h"

#include "platform/MessageBox.h"
#include "platform/Texts.h"
#include "platform/widgets/DialogFrame.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QWidget>

namespace platform {
namespace {

QMessageBox::Icon IconFor(unsigned style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The text as the box shows it: a line break of the texts written for another platform
// ("\r\n") is one break, so that no control character reaches a screen reader.
QString ShownText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

bool IsQuestion(unsigned style) {
    return (style & MB_TYPEMASK) == MB_YESNO;
}

int ShowQtBox(const MessageBoxCall& call) {
    const std::unique_ptr<QMessageBox> box = MakeQtMessageBox(call);
    box->exec();
    if (!IsQuestion(call.style)) {
        return IDOK;
    }
    // Escape and the close box press the escape button, No; so does a loop that ended.
    return box->clickedButton() == box->button(QMessageBox::Yes) ? IDYES : IDNO;
}

} // namespace

std::unique_ptr<QMessageBox> MakeQtMessageBox(const MessageBoxCall& call) {
    const bool question = IsQuestion(call.style);
    auto box = std::make_unique<QMessageBox>(
        IconFor(call.style), call.caption, ShownText(call.text),
        question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, MainWindow());
    box->setObjectName(QStringLiteral("messageBox"));
    // As wide as its title needs: the box sizes itself to its layout, whose widest row is
    // the buttons'.
    if (auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"))) {
        const QMargins margins = box->layout()->contentsMargins();
        buttons->setMinimumWidth(WidthForTitle(call.caption) - margins.left() - margins.right());
    }
    box->setTextFormat(Qt::PlainText);
    if (!call.informative.isEmpty()) {
        box->setInformativeText(call.informative);
        if (auto* informative =
                box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            informative->setTextFormat(Qt::PlainText);
        }
    }
    if (question) {
        // The program's own words, not the toolkit's ("&Yes"), in both languages.
        box->button(QMessageBox::Yes)->setText(Tr(Text::YesButton));
        box->button(QMessageBox::No)->setText(Tr(Text::NoButton));
        box->setDefaultButton(DefaultAnswer(call.style) == IDYES ? QMessageBox::Yes
                                                                 : QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
    }
    return box;
}

void InstallQtMessageBoxPresenter() {
    SetMessageBoxPresenter(ShowQtBox);
}

} // namespace platform
