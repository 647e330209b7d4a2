/*
 * Turns progress reports from either engine into one cancellable dialog. The callback installed on
 * the state space and the closure handed out by ZoneCallback both end in OnProgress, whose return
 * value tells the search whether to go on. Both capture this object, so it has to outlive the run
 * that calls them.
 */
#include "workbench/CheckProgress.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>

#include "workbench/Resources.h"

namespace tempa {

CCheckProgress::CCheckProgress(CStateSpace& space, QWidget* parent)
    : m_space(&space), m_parent(parent), m_text(res::kProgressText) {
    m_space->SetProgressCallback(
        [this](const SGenerationProgress& progress) { return OnProgress(progress); });
}

CCheckProgress::CCheckProgress(QWidget* parent, const char* text)
    : m_parent(parent), m_text(text) {}

CCheckProgress::~CCheckProgress() {
    // Null after the zone constructor, which installs nothing; otherwise the callback has to go
    // because it points at this object.
    if (m_space) m_space->SetProgressCallback({});
    delete m_dialog;
}

std::function<bool(uint64_t, uint64_t)> CCheckProgress::ZoneCallback() {
    m_zoneClock.start();
    return [this](uint64_t stored, uint64_t waiting) {
        SGenerationProgress p;
        // Counts are capped before narrowing: 3000000000 stored is shown as 2147483647 rather than
        // a negative number.
        p.stored = static_cast<int>(std::min<uint64_t>(stored, INT_MAX));
        p.waiting = static_cast<int>(std::min<uint64_t>(waiting, INT_MAX));
        p.elapsedMs = static_cast<uint32_t>(m_zoneClock.elapsed());
        return OnProgress(p);
    };
}

bool CCheckProgress::OnProgress(const SGenerationProgress& progress) {
    if (!m_dialog && !m_cancelled && progress.elapsedMs >= kShowAfterMs) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setWindowTitle(QString::fromUtf8(res::kProgressTitle));
        m_dialog->setCancelButtonText(QString::fromUtf8(res::kProgressCancel));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setRange(0, 0);  // no end is known: a busy indicator
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    if (m_dialog) {
        m_dialog->setLabelText(QString::fromUtf8(m_text)
                                   .arg(progress.stored)
                                   .arg(progress.waiting)
                                   .arg(progress.elapsedMs / 1000.0, 0, 'f', 1));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The events just processed may have destroyed the dialog, so the QPointer is tested
        // again. m_cancelled is not cleared afterwards, so later calls return false too.
        if (m_dialog && m_dialog->wasCanceled()) m_cancelled = true;
    }
    return !m_cancelled;
}

}  // namespace tempa
