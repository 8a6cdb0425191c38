#pragma once

#include <memory>

#include <QDialog>

namespace Ui {
class CAboutBox;
}

// The modal About box (res/forms/CAboutBox.ui): the program's name and version, the
// maker's copyright line and OK. OK, Enter, Escape and the close box end it.
class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
    ~CAboutBox() override;
    Q_DISABLE_COPY_MOVE(CAboutBox)

private:
    std::unique_ptr<Ui::CAboutBox> ui;
};
