#pragma once

#include "http/HttpTiming.h"
#include "image/TransferOutcome.h"
#include "platform/Texts.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

class DocumentView;
class TransferObserver;
namespace http {
class HttpClient;
}

// The single document: holds the built-in update image, the version line shown in the
// form, the count of payload bytes the unit has accepted, and the process-wide
// transfer-busy flag. It never opens, stores or saves a file.
class CZELUpdaterDoc {
public:
    // `image` must point at a full image that outlives the document; by default the
    // built-in one.
    explicit CZELUpdaterDoc(const std::uint8_t* image = nullptr);
    ~CZELUpdaterDoc();
    Q_DISABLE_COPY_MOVE(CZELUpdaterDoc)

    QString GetVersionText() const { return m_strVersionText; }
    void SetProgressView(DocumentView* view) { m_pProgressView = view; }
    std::uint32_t GetSentBytes() const { return m_nSentBytes; }
    std::uint16_t GetVersion() const { return m_wVersion; }

    // Sends the payload to the unit at `address` (host order) in 32 blocks, then shows
    // the outcome in a message box and tells the views. Blocks the calling (UI) thread;
    // the progress view is refreshed after each accepted block and once at the end, and
    // while a request waits for the unit it is called every few milliseconds
    // (DocumentView::WhileRequestWaits). Without a progress view the transfer runs all
    // the same.
    void SendImage(std::uint32_t address);
    // The same through `http`, for a client other than the real one.
    void SendImage(std::uint32_t address, http::HttpClient& http);
    // The block transfer of SendImage alone: the same blocks, progress refreshes and
    // busy flag, and the outcome given back instead of shown. The views are not told.
    // First the payload is checked against the digest the build took; when it differs,
    // nothing is sent and the outcome says imageDamaged.
    TransferOutcome TransferBlocks(std::uint32_t address, http::HttpClient& http);

    // The times of SendImage's own client (tests scale them down).
    void SetHttpTiming(const http::HttpTiming& timing) { m_httpTiming = timing; }

    static bool IsTransferBusy();
    // The outcome box's text, its words through `tr`.
    static QString OutcomeText(const TransferOutcome& outcome,
                               const std::function<QString(platform::Text)>& tr = platform::Tr);
    // Under a failed transfer's text: the block the unit refused or gave no whole answer
    // to, and what to do next; empty for any other outcome.
    static QString OutcomeAdvice(const TransferOutcome& outcome,
                                 const std::function<QString(platform::Text)>& tr = platform::Tr);
    static QString FormatVersionText(std::uint16_t version);

    // The document never asks to save and never saves.
    bool SaveModified() { return true; }

    // The name of the file the document was last opened from or dropped on; the
    // document keeps nothing else of it.
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }

    // Views to tell when the document changes.
    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);
    void UpdateAllViews();

    // Told when each transfer begins and ends; not owned, removed before it goes.
    void AddTransferObserver(TransferObserver* observer);
    void RemoveTransferObserver(TransferObserver* observer);

private:
    // The outcome of a transfer that cannot begin as the payload is not the one the build
    // hashed; none when it is.
    std::optional<TransferOutcome> CheckImage() const;
    void RefreshProgress();
    void WhileRequestWaits();

    const std::uint8_t* m_pImage;
    DocumentView* m_pProgressView = nullptr;
    QString m_strVersionText;
    std::uint32_t m_nSentBytes = 0;
    std::uint16_t m_wVersion = 0;
    http::HttpTiming m_httpTiming;

    QString m_strPathName;
    std::vector<DocumentView*> m_views;
    std::vector<TransferObserver*> m_transferObservers;

    // One flag for the process, written and read on the UI thread only.
    static inline bool s_bTransferBusy = false;
};
