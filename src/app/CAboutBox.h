#pragma once

#include <QDialog>

// The modal About box on template 100: the program's name and version, the maker's
// copyright line and OK. OK, Enter, Escape and the close box end it.
class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};
