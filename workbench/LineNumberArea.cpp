/*
 * Passes the margin widget's size request and paint events back to the editor view that is its
 * parent.
 */
#include "workbench/LineNumberArea.h"

#include "workbench/InterfaceView.h"

namespace tempa {

CLineNumberArea::CLineNumberArea(CTEMPA_InterfaceView* view) : QWidget(view), m_view(view) {}

QSize CLineNumberArea::sizeHint() const {
    return {m_view->LineNumberWidth(), 0};
}

void CLineNumberArea::paintEvent(QPaintEvent* event) {
    m_view->PaintLineNumbers(*event);
}

}  // namespace tempa
