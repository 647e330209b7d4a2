#include "workbench/ChildFrame.h"

#include <QCloseEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include "workbench/FindBar.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/SavePrompt.h"

namespace tempa {

CChildFrame::CChildFrame(CTEMPA_InterfaceView* view, QWidget* parent)
    : QMdiSubWindow(parent), m_view(view), m_findBar(new CFindBar(view)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view, 1);
    layout->addWidget(m_findBar);
    setWidget(box);
    setFocusProxy(view);
    CTEMPA_InterfaceDoc* doc = view->GetDocument();
    connect(doc, &CTEMPA_InterfaceDoc::TitleChanged, this, &CChildFrame::UpdateTitle);
    connect(doc->TextDocument(), &QTextDocument::modificationChanged, this,
            &QWidget::setWindowModified);
    UpdateTitle();
}

CChildFrame::~CChildFrame() {
    // The view goes first, while this frame's connections to its document still stand.
    CTEMPA_InterfaceView* view = m_view;
    m_view = nullptr;
    delete view;
}

CTEMPA_InterfaceDoc* CChildFrame::GetDocument() const {
    return m_view ? m_view->GetDocument() : nullptr;
}

void CChildFrame::UpdateTitle() {
    CTEMPA_InterfaceDoc* doc = GetDocument();
    if (!doc) return;
    QString title = doc->GetTitle();
    const qsizetype views = doc->Views().size();
    if (views > 1) title += QStringLiteral(":%1").arg(doc->Views().indexOf(m_view) + 1);
    setWindowTitle(title + QStringLiteral("[*]"));
    setWindowModified(doc->IsModified());
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (!m_closing && m_view) {
        CTEMPA_InterfaceDoc* doc = m_view->GetDocument();
        if (doc->Views().size() == 1 && m_view->IsModified()) {
            const ESaveAnswer answer = CSavePrompt::Ask(this, doc->GetTitle());
            // A save that is cancelled or fails keeps the text, and with it the window.
            if (answer == ESaveAnswer::Cancel ||
                (answer == ESaveAnswer::Save && !m_view->OnFileSave())) {
                event->ignore();
                return;
            }
        }
        m_closing = true;
        // The view leaves its document now, not when it is deleted later, so a window of
        // the same document closed right after this one knows it is the last.
        doc->RemoveView(m_view);
        Q_EMIT Closing(this);
    }
    QMdiSubWindow::closeEvent(event);
}

}  // namespace tempa
