#include "app/CAboutBox.h"

#include "platform/widgets/AppIcon.h"
#include "platform/widgets/DialogFrame.h"
#include "ui_CAboutBox.h"

namespace {
constexpr int kIconId = 128;
constexpr int kIconPixels = 32;
} // namespace

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::CAboutBox>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("aboutBox"));
    platform::UseDialogFrame(*this);
    ui->iconLabel->setPixmap(platform::LoadIcon(kIconId).pixmap(kIconPixels, kIconPixels));
    ui->okButton->setFocus();
}

// Defined here, where Ui::CAboutBox is complete, as unique_ptr needs to delete it.
CAboutBox::~CAboutBox() = default;
