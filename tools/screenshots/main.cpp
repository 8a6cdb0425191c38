// Saves pictures of the program's windows for the documentation. It drives the real
// classes in-process and grabs their widgets; the scenes that search run inside the
// private network (scripts/screenshots starts the simulated unit for them).
//
// usage: zel-screenshots OUTDIR SCENE
//   about     the About box
//   update    a unit answers: search dialog, main window mid-transfer, success box
//   failure   the unit refuses a block: failure box
//   reinstall a unit on the image's version: the question, answered no, and the box that
//             says nothing was sent
//   downgrade a unit on a newer version: the question, answered no
//   notfound  no unit answers: the search dialog's not-found state, with the search again,
//             the likely cause and the address field
//   choice    two base units answer: the search dialog's list to choose from
#include "WindowPicture.h"
#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "app/VersionInfo.h"
#include "discovery/CDlgProg.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/MessageBox.h"
#include "platform/Translations.h"
#include "platform/widgets/AppIcon.h"
#include "platform/widgets/FontSetup.h"
#include "platform/widgets/QtMessageBoxPresenter.h"
#include "support/PrivateNetwork.h"
#include "view/CZELUpdaterView.h"

#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

int Fail(const char* why) {
    std::fprintf(stderr, "zel-screenshots: %s\n", why);
    return 1;
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

QWidget* SearchDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->objectName() == QLatin1String("searchDialog") ? modal
                                                                                    : nullptr;
}

int ShotAbout(const QString& dir) {
    CAboutBox box;
    box.setWindowIcon(platform::LoadIcon(128));
    box.show();
    Settle();
    return SavePicture(&box, dir, QStringLiteral("about")) ? 0 : 1;
}

// A message box the program shows, in turn: the name of its picture (none when empty)
// and the answer this tool gives it, as the user would.
struct BoxShot {
    QString name;
    int answer = platform::IDOK;
};

// Runs the program until its window closes; `watch` runs every few milliseconds, also
// inside the search dialog's and the transfer's event dispatching. The boxes are
// pictured as `boxes` says and then answered here: this tool stands in for the user.
int RunProgram(const QString& dir, const std::vector<BoxShot>& boxes,
               const std::function<void()>& watch) {
    bool saved = true;
    std::size_t shown = 0;
    platform::SetMessageBoxPresenter([&](const platform::MessageBoxCall& call) {
        const BoxShot shot = shown < boxes.size() ? boxes[shown] : BoxShot{};
        ++shown;
        const auto box = platform::MakeQtMessageBox(call);
        box->setWindowIcon(platform::LoadIcon(128));
        box->show();
        Settle();
        if (!shot.name.isEmpty()) {
            saved = SavePicture(box.get(), dir, shot.name) && saved;
        }
        return shot.answer;
    });
    CZELUpdaterApp app({});
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, watch);
    poll.start(5);
    if (!app.InitInstance()) {
        return Fail("the program did not start (is another copy running?)");
    }
    QElapsedTimer limit;
    limit.start();
    while (app.GetMainWnd()->isVisible() && limit.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    app.ExitInstance();
    return saved ? 0 : 1;
}

CMainFrame* MainFrame() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CMainFrame*>(w)) {
            return frame;
        }
    }
    return nullptr;
}

int ShotUpdate(const QString& dir) {
    bool searchSaved = false;
    bool transferSaved = false;
    QElapsedTimer searching;
    return RunProgram(dir, {{QStringLiteral("success-box")}}, [&] {
        if (QWidget* dialog = SearchDialog(); dialog != nullptr && !searchSaved) {
            if (!searching.isValid()) {
                searching.start();
            }
            // The bar has moved by a few ticks; the unit's answer comes in between.
            searchSaved = searching.elapsed() > 100 &&
                          SavePicture(dialog, dir, QStringLiteral("search-dialog"));
        }
        CMainFrame* frame = MainFrame();
        if (!transferSaved && frame != nullptr && CZELUpdaterDoc::IsTransferBusy() &&
            frame->GetActiveView()->GetDocument().GetSentBytes() >= 0x50000) {
            transferSaved = SavePicture(frame, dir, QStringLiteral("main-window"));
        }
    });
}

// The search dialog once `shown` holds for it, pictured as `name`; then "戻る", so
// nothing is sent, and the window closes once the sequence has returned.
int ShotDialogState(const QString& dir, const QString& name,
                    const std::function<bool(QWidget*)>& shown) {
    bool saved = false;
    return RunProgram(dir, {}, [&] {
        QWidget* dialog = SearchDialog();
        if (saved) {
            if (dialog == nullptr && !MainFrame()->GetActiveView()->IsSequenceRunning()) {
                MainFrame()->close();
            }
            return;
        }
        if (dialog != nullptr && shown(dialog)) {
            saved = SavePicture(dialog, dir, name);
            dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        }
    });
}

// The not-found state: search again or go back, the likely cause and the address field.
int ShotNotFound(const QString& dir) {
    return ShotDialogState(dir, QStringLiteral("search-not-found"), [](QWidget* dialog) {
        // Once shown, the dialog's tick timer stops only when the time is up.
        const auto* search = qobject_cast<CDlgProg*>(dialog);
        return search != nullptr && search->TimerId() == 0;
    });
}

// The list of two base units that answered.
int ShotChoice(const QString& dir) {
    return ShotDialogState(dir, QStringLiteral("search-choice"), [](QWidget* dialog) {
        const auto* list = dialog->findChild<QWidget*>(QStringLiteral("unitList"));
        return list != nullptr && list->isVisible();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    platform::InstallTranslators();
    VersionInfo::Apply();
    QApplication::setWindowIcon(platform::LoadIcon(128));
    platform::InstallFontSubstitutes();
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        return Fail("usage: zel-screenshots OUTDIR "
                    "about|update|failure|reinstall|downgrade|notfound|choice");
    }
    // Its scenes search the LAN as the program does: only the test network may hear them.
    zeltest::RequirePrivateNetwork();
    const QString& dir = args[1];
    const QString& scene = args[2];
    if (scene == QLatin1String("about")) {
        return ShotAbout(dir);
    }
    if (scene == QLatin1String("update")) {
        return ShotUpdate(dir);
    }
    if (scene == QLatin1String("failure")) {
        return RunProgram(dir, {{QStringLiteral("failure-box")}}, [] {});
    }
    if (scene == QLatin1String("reinstall")) {
        return RunProgram(dir,
                          {{QStringLiteral("reinstall-question"), platform::IDNO},
                           {QStringLiteral("nothing-sent-box")}},
                          [] {});
    }
    if (scene == QLatin1String("downgrade")) {
        return RunProgram(dir, {{QStringLiteral("downgrade-question"), platform::IDNO}, {}}, [] {});
    }
    if (scene == QLatin1String("notfound")) {
        return ShotNotFound(dir);
    }
    if (scene == QLatin1String("choice")) {
        return ShotChoice(dir);
    }
    return Fail("unknown scene");
}
