#pragma once
// CCheckProgress: the progress dialog of a check run. While it lives it is the state
// space's progress callback: once a generation has run for kShowAfterMs it shows nodes
// stored, nodes waiting and elapsed time with a Cancel button, and it processes the
// dialog's events from the callback (the run stays on the one UI thread). Cancel makes
// the callback return false, which stops the generation.

#include <QPointer>
#include <QProgressDialog>

#include "engine/StateSpace.h"

namespace tempa {

class CCheckProgress {
  public:
    static constexpr uint32_t kShowAfterMs = 300;

    // Installs the callback on space; the dialog is a child of parent.
    CCheckProgress(CStateSpace& space, QWidget* parent);
    // Removes the callback and closes the dialog.
    ~CCheckProgress();
    CCheckProgress(const CCheckProgress&) = delete;
    CCheckProgress& operator=(const CCheckProgress&) = delete;

    // The callback: updates (and when due shows) the dialog, processes pending events;
    // false once the user has cancelled.
    bool OnProgress(const SGenerationProgress& progress);
    // The dialog, null until it has been shown.
    QProgressDialog* Dialog() const { return m_dialog; }
    bool Cancelled() const { return m_cancelled; }

  private:
    CStateSpace& m_space;
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

}  // namespace tempa
