#pragma once

#include "core/NetworkWorkers.h"
#include "http/HttpTiming.h"
#include "image/TransferObserver.h"
#include "platform/Application.h"
#include "platform/TerminalText.h"
#include "platform/TransferSignals.h"
#include "platform/systembus/SleepInhibitor.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QStringList>

class CMainFrame;
class CZELUpdaterDoc;
class QObject;
namespace platform {
class InstanceLock;
}

// The application object: single-instance guard, start-up and shutdown, and the count
// of running worker threads. The caller owns the QApplication and runs its loop when
// InitInstance returns true. While blocks are being sent it holds off sleep and shutdown,
// and holds back the signals that would end the program.
class CZELUpdaterApp final : public platform::ApplicationObject, private TransferObserver {
public:
    // `arguments` are the command-line arguments after the program name, with the
    // toolkit's own options already taken out.
    explicit CZELUpdaterApp(QStringList arguments);
    ~CZELUpdaterApp();
    Q_DISABLE_COPY_MOVE(CZELUpdaterApp)

    bool InitInstance();
    // Returns the process exit code. Waits up to NetworkWorkers::kWorkerExitWait for the
    // worker count to reach 0; libcurl is released only when it has.
    int ExitInstance();

    void IncrementWorkerCount() override;
    int DecrementWorkerCount() override;
    int WorkerCount() const { return m_nWorkerCount.load(std::memory_order_acquire); }

    CMainFrame* GetMainWnd() const { return m_pMainFrame.get(); }
    CZELUpdaterDoc* GetDocument() const { return m_pDocument.get(); }
    bool HoldsInstanceLock() const { return m_hInstanceMutex != nullptr; }

    // A line on standard error, after the program's name, and the texts such lines are
    // written in: the user's language, or English in ASCII where the locale is not UTF-8.
    void Note(const QString& text) const;
    const platform::TerminalText& NoteTexts() const { return m_terminalText; }

    // A dropped file or the file argument: the document takes the name of the file at
    // `path`, which is opened and closed unread, never read, and the view is initialised
    // again. Reports a file that cannot be opened in a message box.
    bool TakeFileName(const QString& path);

    // Command 57664: the About box, modal, with no explicit parent.
    void ShowAboutBox();
    // Command 57600 once the window is up: the one document is re-initialised in place
    // and the view gets its initial update again; the update does not run again.
    void OnFileNew();

    // The signals that end the program, as the signal thread records them: at once outside
    // a transfer, after it during one. Set before InitInstance; they outlive this object.
    void SetTransferSignals(platform::TransferSignals* transferSignals) {
        m_signals = transferSignals;
    }

    // Test seams: replace the HTTP library's global initialisation and clean-up.
    void SetNetworkInit(std::function<bool()> init) { m_network.SetLibraryInit(std::move(init)); }
    void SetNetworkCleanup(std::function<void()> cleanup) {
        m_network.SetLibraryCleanup(std::move(cleanup));
    }
    // Test seam: replaces the search dialog of the update sequence; gives the address
    // found, 0 for none. Set before InitInstance.
    void SetSearchStep(std::function<std::uint32_t()> step) { m_searchStep = std::move(step); }
    // Test seam: the HTTP client's times for the transfer. Set before InitInstance.
    void SetHttpTiming(const http::HttpTiming& timing) { m_httpTiming = timing; }

private:
    void OnAppCommand(unsigned id);
    bool ProcessShellCommand();
    void ShowError(const QString& text) const;
    // UI thread: what a signal recorded by the signal thread does.
    void OnSignal(int signal, platform::TransferSignals::Effect effect);
    void TransferStarted(std::uint32_t address) override;
    void TransferEnded(std::uint32_t address, const TransferOutcome& outcome) override;

    QStringList m_arguments;
    std::unique_ptr<platform::InstanceLock> m_hInstanceMutex;
    std::atomic<int> m_nWorkerCount{0};
    // libcurl and the wait for the workers counted in m_nWorkerCount.
    NetworkWorkers m_network{m_nWorkerCount};
    std::function<std::uint32_t()> m_searchStep;
    std::optional<http::HttpTiming> m_httpTiming;
    int m_nExitCode = 0;
    platform::TransferSignals* m_signals = nullptr;
    // Where the signal thread's queued calls go; they go with it.
    std::unique_ptr<QObject> m_signalReceiver;
    // The notes on standard error: the user's language, or English in ASCII where the
    // locale is not UTF-8, whatever the window speaks.
    platform::TerminalText m_terminalText{platform::LocaleIsUtf8()};
    platform::SleepInhibitor m_sleepInhibitor;

    // The document outlives the frame and its view, which refer to it.
    std::unique_ptr<CZELUpdaterDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
