#pragma once
// CCheckProgress: the progress dialog of a check run. While it lives it reports the
// progress of a delay-line generation (as the state space's progress callback) or of a
// zone-graph search (through ZoneCallback): once a run has gone on for kShowAfterMs it
// shows what is stored, what waits and the elapsed time with a Cancel button, and it
// processes the dialog's events from the callback (the run stays on the one UI thread).
// Cancel makes the callback return false, which stops the run.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <cstdint>
#include <functional>

#include "engine/StateSpace.h"

namespace tempa {

class CCheckProgress {
  public:
    static constexpr uint32_t kShowAfterMs = 300;

    // Installs the callback on space; the dialog is a child of parent.
    CCheckProgress(CStateSpace& space, QWidget* parent);
    // For a zone-graph search: nothing is installed; hand ZoneCallback to the search.
    // text is the dialog's label with %1 stored, %2 waiting, %3 seconds (UTF-8).
    CCheckProgress(QWidget* parent, const char* text);
    // Removes the callback and closes the dialog.
    ~CCheckProgress();
    CCheckProgress(const CCheckProgress&) = delete;
    CCheckProgress& operator=(const CCheckProgress&) = delete;

    // The callback: updates (and when due shows) the dialog, processes pending events;
    // false once the user has cancelled.
    bool OnProgress(const SGenerationProgress& progress);
    // The zone search's callback (stored, waiting), timed from this call; it lives no
    // longer than this object.
    std::function<bool(uint64_t, uint64_t)> ZoneCallback();
    // The dialog, null until it has been shown.
    QProgressDialog* Dialog() const { return m_dialog; }
    bool Cancelled() const { return m_cancelled; }

  private:
    CStateSpace* m_space = nullptr;
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    const char* m_text;
    QElapsedTimer m_zoneClock;
    bool m_cancelled = false;
};

}  // namespace tempa
