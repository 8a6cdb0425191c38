/*
 * Ties a TransferHistory to the window's document and view for as long as this object lives. The
 * document's transfers reach it as an observer, and an update declined in the view reaches it
 * through a signal connection.
 */
#include "app/WindowHistory.h"

#include "app/CMainFrame.h"
#include "app/CZELUpdaterApp.h"
#include "image/CZELUpdaterDoc.h"
#include "view/CZELUpdaterView.h"

WindowHistory::WindowHistory(CZELUpdaterApp& app, HistoryFile file)
    : m_app(app),
      m_history(
          TransferHistory::FrontEnd::Window, std::move(file), app.GetDocument()->GetVersion(),
          [&app] { return app.GetMainWnd()->GetActiveView()->FoundUnit(); },
          [&app](TransferHistory::Part part, const HistoryProblem& problem) {
              app.Note(TransferHistory::NotKeptNotice(part, problem, app.NoteTexts()));
          }) {
    m_app.GetDocument()->AddTransferObserver(&m_history);
    m_declined = QObject::connect(
        m_app.GetMainWnd()->GetActiveView(), &CZELUpdaterView::UpdateDeclined,
        [this](std::uint32_t address, const QString& reason) {
            m_history.NothingSent(address, HistoryRecord::Outcome::Declined, reason);
        });
}

// The document holds a pointer to m_history and the lambda holds this, so both ties are cut before
// the members go.
WindowHistory::~WindowHistory() {
    QObject::disconnect(m_declined);
    m_app.GetDocument()->RemoveTransferObserver(&m_history);
}
