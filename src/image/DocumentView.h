#pragma once

// What the document needs of a view that shows it; the form view implements it.
class DocumentView {
public:
    // Moves the progress display to the document's byte count and lets pending
    // window messages through. Called between blocks of a transfer.
    virtual void RefreshProgress() = 0;
    // The document changed: redraw from it on the next paint.
    virtual void OnUpdate() = 0;
    // Called every few milliseconds while a request of the document's own transfer
    // (SendImage with its built-in client) waits for the unit: a view that must stay live
    // lets pending window messages through here, as between blocks. Nothing by default.
    virtual void WhileRequestWaits() {}

protected:
    DocumentView() = default;
    ~DocumentView() = default;
    DocumentView(const DocumentView&) = default;
    DocumentView& operator=(const DocumentView&) = default;
    DocumentView(DocumentView&&) = default;
    DocumentView& operator=(DocumentView&&) = default;
};
