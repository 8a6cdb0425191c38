#include "app/CZELUpdaterApp.h"

#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/DocumentFile.h"
#include "core/Product.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"
#include "view/CZELUpdaterView.h"

#include <cstdio>

#include <QApplication>
#include <QWidget>

namespace {
using platform::Text;
using platform::Tr;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void WriteNote(const platform::TerminalText& terminalText, const QString& text) {
    std::fprintf(stderr, "zel-updater: %s\n", terminalText.Printable(text).c_str());
}
} // namespace

CZELUpdaterApp::CZELUpdaterApp(QStringList arguments)
    : m_arguments(std::move(arguments)),
      m_sleepInhibitor([terminalText = m_terminalText](const platform::SleepLockFailure& failure) {
          WriteNote(terminalText,
                    terminalText.Tr(Text::NoSleepLock).arg(failure.Describe(terminalText)));
      }) {
    platform::SetCurrentApplication(this);
}

CZELUpdaterApp::~CZELUpdaterApp() {
    // First of all: a worker that outlives the program must not reach a part of it.
    platform::WithdrawApplication(this);
    // Then no signal reaches it either; a call already queued goes with its receiver.
    if (m_signals != nullptr) {
        m_signals->SetListener(nullptr);
    }
    m_signalReceiver.reset();
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveTransferObserver(this);
    }
    m_pMainFrame.reset();
    m_pDocument.reset();
}

void CZELUpdaterApp::IncrementWorkerCount() {
    m_network.AddWorker();
}

int CZELUpdaterApp::DecrementWorkerCount() {
    return m_network.RemoveWorker();
}

void CZELUpdaterApp::Note(const QString& text) const {
    WriteNote(m_terminalText, text);
}

void CZELUpdaterApp::ShowError(const QString& text) const {
    Note(text);
    platform::ShowMessageBox(text, Tr(Text::AppTitle), platform::MB_ICONWARNING);
}

bool CZELUpdaterApp::InitInstance() {
    // One running copy on the computer, whoever started it; a second copy ends silently.
    // If no lock can be had at all, start without one, and say so: a second copy may be
    // running.
    auto lock = platform::InstanceLock::Acquire(product::kLockName);
    if (lock.outcome == platform::InstanceLock::Outcome::HeldElsewhere) {
        return false;
    }
    if (lock.outcome == platform::InstanceLock::Outcome::Unavailable) {
        Note(platform::InstanceLock::UnavailableText(lock.problem, m_terminalText));
    }
    m_hInstanceMutex = std::move(lock.lock);

    // The toolkit registers its own controls; there is no separate common-control step.
    if (!m_network.Start()) {
        platform::ShowMessageBox(Tr(Text::SocketInitFailed), Tr(Text::AppTitle),
                                 platform::MB_ICONWARNING);
        m_nExitCode = kExitFailure;
        return false;
    }
    // No component-object runtime to start on this platform, and no control hosting.

    m_pDocument = std::make_unique<CZELUpdaterDoc>();
    if (m_httpTiming) {
        m_pDocument->SetHttpTiming(*m_httpTiming);
    }
    m_pDocument->AddTransferObserver(this);
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument);
    if (m_searchStep) {
        m_pMainFrame->GetActiveView()->SetSearchStep(m_searchStep);
    }
    if (m_signals != nullptr) {
        // A signal that comes after the search and before the first block keeps the
        // transfer from beginning.
        m_pMainFrame->GetActiveView()->SetTransferGate(
            [transferSignals = m_signals] { return transferSignals->BeginTransfer(); });
        // One that ends the question's loop before it was answered is no answer.
        m_pMainFrame->GetActiveView()->SetEndTest(
            [transferSignals = m_signals] { return transferSignals->EndSignal() != 0; });
        // The signal thread records each signal itself and only tells the UI thread, which
        // may be busy sending a block.
        m_signalReceiver = std::make_unique<QObject>();
        m_signals->SetListener([this, receiver = m_signalReceiver.get()](
                                   int signal, platform::TransferSignals::Effect effect) {
            QMetaObject::invokeMethod(
                receiver, [this, signal, effect] { OnSignal(signal, effect); },
                Qt::QueuedConnection);
        });
    }
    QObject::connect(m_pMainFrame.get(), &CMainFrame::FileDropped, m_pMainFrame.get(),
                     [this](const QString& path) { TakeFileName(path); });
    QObject::connect(m_pMainFrame.get(), &CMainFrame::AppCommand, m_pMainFrame.get(),
                     [this](unsigned id) { OnAppCommand(id); });
    if (!ProcessShellCommand()) {
        return false;
    }

    // The view's first paint starts the update.
    m_pMainFrame->show();
    m_pMainFrame->repaint();
    m_pMainFrame->setAcceptDrops(true);
    return true;
}

bool CZELUpdaterApp::ProcessShellCommand() {
    // main answers --help and --version before the application exists; what reaches the
    // window is a file or nothing, and any option here is a usage error: the window takes
    // none.
    const CommandLine line = ParseCommandLine(m_arguments);
    if (line.action != CommandLine::Action::Run) {
        QString text = Tr(Text::Usage);
        if (line.fault == CommandLine::Fault::TooManyFiles) {
            text.prepend(Tr(Text::OneFileOnly) + u'\n');
        }
        ShowError(text);
        m_nExitCode = kExitUsage;
        return false;
    }

    // A new document, or the one file opened: either way one initial update.
    if (line.file) {
        if (!TakeFileName(*line.file)) {
            m_nExitCode = kExitFailure;
            return false;
        }
    } else {
        m_pMainFrame->GetActiveView()->OnInitialUpdate();
    }
    m_pMainFrame->ResizeParentToFit();
    return true;
}

bool CZELUpdaterApp::TakeFileName(const QString& path) {
    const QString failure = OpenAndCloseUnread(path);
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    m_pDocument->SetPathName(path);
    m_pMainFrame->GetActiveView()->OnInitialUpdate();
    return true;
}

void CZELUpdaterApp::OnSignal(int signal, platform::TransferSignals::Effect effect) {
    if (effect == platform::TransferSignals::Effect::EndNow) {
        // Every loop ends, the modal ones within it too (the search dialog, a message box);
        // the sequence then sends nothing, and main gives 128 + the signal's number.
        QCoreApplication::exit(128 + signal);
        return;
    }
    // Held back: the transfer must now run to its end, and a modal window over it would
    // hold it for as long as nobody closes it. The window opens none of its own then.
    if (CZELUpdaterDoc::IsTransferBusy()) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    }
}

void CZELUpdaterApp::TransferStarted(std::uint32_t address) {
    m_sleepInhibitor.Hold(platform::SleepInhibitor::Reason(address));
}

void CZELUpdaterApp::TransferEnded(std::uint32_t /*address*/, const TransferOutcome& outcome) {
    m_sleepInhibitor.Release();
    const int held = m_signals != nullptr ? m_signals->EndTransfer() : 0;
    if (held == 0) {
        // A damaged installation is the program's own fault, as a bad command line is: said
        // on standard error too, for whoever reads the session's log. The box follows.
        if (outcome.imageDamaged) {
            Note(m_terminalText.Tr(Text::ImageDamaged));
        }
        return;
    }
    // Whoever sent it may not be there to close a box (a logout, a service stopped): the
    // outcome goes to standard error instead, the window closes by itself, and the exit
    // status tells the outcome.
    Note(m_terminalText.Tr(Text::HeldBackTillTheEnd)
             .arg(QString::fromStdString(m_terminalText.SignalName(held))));
    m_nExitCode = outcome.success ? 0 : kExitFailure;
    // The outcome's box, which comes next, as one line in the language of the notes.
    QString text = CZELUpdaterDoc::OutcomeText(
        outcome, [terminalText = m_terminalText](Text id) { return terminalText.Tr(id); });
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    platform::SetMessageBoxPresenter(
        [terminalText = m_terminalText, text](const platform::MessageBoxCall& /*box*/) {
            WriteNote(terminalText, text);
            return platform::IDOK;
        });
}

void CZELUpdaterApp::OnAppCommand(unsigned id) {
    // Nothing new that waits for the user once a signal is held back.
    if (m_signals != nullptr && m_signals->HeldBack() != 0) {
        return;
    }
    if (id == ID_APP_ABOUT) {
        ShowAboutBox();
    } else if (id == ID_FILE_NEW) {
        OnFileNew();
    }
}

void CZELUpdaterApp::ShowAboutBox() {
    CAboutBox box;
    box.exec();
}

void CZELUpdaterApp::OnFileNew() {
    if (m_pDocument == nullptr || !m_pDocument->SaveModified()) {
        return;
    }
    // A new document has no file name; its image, texts and counters stay.
    m_pDocument->SetPathName(QString());
    m_pMainFrame->GetActiveView()->OnInitialUpdate();
}

int CZELUpdaterApp::ExitInstance() {
    // A worker given up after an abort may still be running, inside libcurl. The lock is
    // held meanwhile: the worker is still this copy's.
    m_network.Stop();
    m_hInstanceMutex.reset();
    return m_nExitCode;
}
