#pragma once

#include <optional>
#include <vector>

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace platform {

// One control of a form or dialog template; the rectangle is in dialog units.
struct DialogControl {
    int id = -1;  // -1: a control the code never addresses
    QString kind; // groupbox, edit, static, progress, button, defbutton, icon (text: its id)
    QString text;
    QRect rect;
    QStringList style;
};

// A form or dialog as laid out in res/forms/<id>.json, in dialog units of its font.
struct DialogTemplate {
    int id = 0;
    QString caption;
    QString fontFamily;
    int fontPoints = 9;
    QSize size;
    QStringList style;
    std::vector<DialogControl> controls;

    static std::optional<DialogTemplate> Load(int id);
    QFont Font() const;
};

// Pixels per 4 horizontal and 8 vertical dialog units of `font`: the average width of
// the Latin letters and the line height, as dialog units were defined.
QSize DialogBaseUnits(const QFont& font);
QRect DialogUnitsToPixels(const QRect& dlu, const QSize& baseUnits);

// The widgets made from a template on a parent; the parent owns them.
class DialogForm {
public:
    static DialogForm Build(const DialogTemplate& tmpl, QWidget* parent);
    // Builds a dialog template on `dialog` and gives the dialog its caption, its fixed
    // size and the frame of a modal popup.
    static DialogForm BuildDialog(const DialogTemplate& tmpl, QDialog* dialog);

    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }
    template <class T> T* Control(int id) const { return qobject_cast<T*>(Control(id)); }
    QSize PixelSize() const { return m_pixelSize; }

private:
    QHash<int, QWidget*> m_controls;
    QSize m_pixelSize;
};

} // namespace platform
