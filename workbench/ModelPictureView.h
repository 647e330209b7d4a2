#pragma once
// CModelPictureView: one process of the model picture, drawn from its Graphviz layout
// with Qt's graphics view: locations as ellipses (the initial one with a double outline
// and a fill), their labels inside, jumps as arrows with their labels. Read-only: a click
// on a location, an arrow or an arrow's label reports the source line it came from.

#include <QGraphicsView>
#include <vector>

class QGraphicsEllipseItem;

#include "workbench/GraphLayout.h"

namespace tempa {

class CModelPictureView : public QGraphicsView {
    Q_OBJECT
  public:
    enum class EItem { Location, Jump };

    explicit CModelPictureView(const SGraphLayout& layout, QWidget* parent = nullptr);

    // How many locations and jumps the picture shows.
    int Count(EItem kind) const;
    // The scene position of a location's centre (by its label's first line) or of a
    // jump's label (by its label's first line); a null point when there is none.
    QPointF LocationCenter(const QString& name) const;
    QPointF JumpLabelCenter(const QString& firstLine) const;
    // The source line of what lies at scene position at; 0 when nothing (or nothing with
    // a line) lies there.
    int SourceLineAt(const QPointF& at) const;
    // Marks the location named name (by its label's first line) as the one a trace step
    // stands in, and no other; "" or an unknown name marks none.
    void HighlightLocation(const QString& name);
    // The marked location's name, "" when none is.
    const QString& HighlightedLocation() const { return m_highlighted; }

  Q_SIGNALS:
    void SourceLineClicked(int line);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    SGraphLayout m_layout;
    std::vector<QGraphicsEllipseItem*> m_ellipses;  // parallel to m_layout.nodes
    QString m_highlighted;
};

}  // namespace tempa
