#include "app/CZELUpdaterApp.h"

#include "app/CAboutBox.h"
#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/DocumentFile.h"
#include "image/CZELUpdaterDoc.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Texts.h"
#include "view/CZELUpdaterView.h"

#include <cstdio>

#include <curl/curl.h>

namespace {
using platform::Text;
using platform::Tr;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

bool InitNetworkLibrary() {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
} // namespace

CZELUpdaterApp::CZELUpdaterApp(QStringList arguments)
    : m_arguments(std::move(arguments)), m_networkInit(InitNetworkLibrary),
      m_networkCleanup(curl_global_cleanup) {
    platform::SetCurrentApplication(this);
}

CZELUpdaterApp::~CZELUpdaterApp() {
    // First of all: a worker that outlives the program must not reach a part of it.
    platform::WithdrawApplication(this);
    m_pMainFrame.reset();
    m_pDocument.reset();
}

void CZELUpdaterApp::IncrementWorkerCount() {
    m_nWorkerCount.fetch_add(1, std::memory_order_acq_rel);
}

int CZELUpdaterApp::DecrementWorkerCount() {
    return m_workersIdle.Lower(m_nWorkerCount);
}

bool CZELUpdaterApp::WaitForWorkers(std::chrono::milliseconds wait) {
    return m_workersIdle.WaitForNone(m_nWorkerCount, wait);
}

void CZELUpdaterApp::ShowError(const QString& text) const {
    std::fprintf(stderr, "zel-updater: %s\n", text.toUtf8().constData());
    platform::ShowMessageBox(text, Tr(Text::AppTitle), platform::MB_ICONWARNING);
}

bool CZELUpdaterApp::InitInstance() {
    // One running copy per user, across all of the user's sessions; a second copy ends
    // silently. If no lock can be had at all (no private directory), start without one,
    // and say so: the user may have a second copy running.
    auto lock = platform::InstanceLock::Acquire("ZELUpdater");
    if (lock.outcome == platform::InstanceLock::Outcome::HeldElsewhere) {
        return false;
    }
    if (lock.outcome == platform::InstanceLock::Outcome::Unavailable) {
        std::fprintf(stderr, "zel-updater: %s\n",
                     platform::InstanceLock::UnavailableText(lock.problem).c_str());
    }
    m_hInstanceMutex = std::move(lock.lock);

    // The toolkit registers its own controls; there is no separate common-control step.
    if (!m_networkInit()) {
        platform::ShowMessageBox(Tr(Text::SocketInitFailed), Tr(Text::AppTitle),
                                 platform::MB_ICONWARNING);
        m_nExitCode = kExitFailure;
        return false;
    }
    m_bNetworkReady = true;
    // No component-object runtime to start on this platform, and no control hosting.

    m_pDocument = std::make_unique<CZELUpdaterDoc>();
    if (m_httpTiming) {
        m_pDocument->SetHttpTiming(*m_httpTiming);
    }
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument);
    if (m_searchStep) {
        m_pMainFrame->GetActiveView()->SetSearchStep(m_searchStep);
    }
    QObject::connect(m_pMainFrame.get(), &CMainFrame::FileDropped, m_pMainFrame.get(),
                     [this](const QString& path) { OpenDocumentFile(path); });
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
    // window is a file or nothing, and any option here is a usage error, as it always was.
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
        if (!OpenDocumentFile(*line.file)) {
            m_nExitCode = kExitFailure;
            return false;
        }
    } else {
        m_pMainFrame->GetActiveView()->OnInitialUpdate();
    }
    m_pMainFrame->ResizeParentToFit();
    return true;
}

bool CZELUpdaterApp::OpenDocumentFile(const QString& path) {
    const QString failure = OpenAndCloseUnread(path);
    if (!failure.isEmpty()) {
        ShowError(failure);
        return false;
    }
    m_pDocument->SetPathName(path);
    m_pMainFrame->GetActiveView()->OnInitialUpdate();
    return true;
}

void CZELUpdaterApp::OnAppCommand(unsigned id) {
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
    // A worker given up after an abort may still be running, inside libcurl. Give it a
    // while to end; one that is still running after that keeps libcurl as it is, and the
    // process, which ends next, takes it back. The lock is held meanwhile: the worker is
    // still this copy's.
    const bool idle = WaitForWorkers(kWorkerExitWait);
    m_hInstanceMutex.reset();
    if (m_bNetworkReady && idle) {
        m_networkCleanup();
        m_bNetworkReady = false;
    }
    return m_nExitCode;
}
