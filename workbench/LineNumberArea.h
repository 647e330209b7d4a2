#pragma once
// CLineNumberArea: the margin left of an editor view that shows the line numbers; the
// view lays it out and paints it (CTEMPA_InterfaceView::PaintLineNumbers).

#include <QWidget>

namespace tempa {

class CTEMPA_InterfaceView;

class CLineNumberArea : public QWidget {
    Q_OBJECT
  public:
    explicit CLineNumberArea(CTEMPA_InterfaceView* view);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CTEMPA_InterfaceView* m_view;
};

}  // namespace tempa
