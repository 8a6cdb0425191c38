#include "app/CAboutBox.h"

#include "platform/DialogTemplate.h"

#include <QPushButton>

namespace {
constexpr int kTemplateId = 100;
constexpr int kOkButton = 1;
} // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    if (const auto tmpl = platform::DialogTemplate::Load(kTemplateId)) {
        const platform::DialogForm form = platform::DialogForm::BuildDialog(*tmpl, this);
        if (auto* ok = form.Control<QPushButton>(kOkButton)) {
            connect(ok, &QPushButton::clicked, this, &QDialog::accept);
            ok->setFocus();
        }
    }
}
