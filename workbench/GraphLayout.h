#pragma once
// CGraphLayout: lays out a DOT graph with Graphviz's "dot" layout, called through its
// libraries (gvc, cgraph), and hands back the positions as plain data in Qt's
// coordinates (points, y growing downwards, the graph's box at the origin). It reads the
// attributes the model picture needs: label, peripheries, fillcolor and source_line.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace tempa {

struct SLaidOutNode {
    QString name;
    QString label;         // lines separated by '\n'
    QRectF box;            // the node's ellipse
    bool initial = false;  // drawn with a double outline
    QString fill;          // fill colour ("" none)
    int sourceLine = 0;
};

struct SLaidOutEdge {
    QString tail, head;  // node names
    QString label;
    std::vector<QPointF> spline;  // start point, then control, control, end per piece
    bool arrow = false;           // an arrow head from the spline's end to arrowTip
    QPointF arrowTip;
    QPointF labelCenter;
    int sourceLine = 0;
};

struct SGraphLayout {
    QRectF bounds;
    std::vector<SLaidOutNode> nodes;
    std::vector<SLaidOutEdge> edges;  // in the order the tail nodes come, then outgoing
};

class CGraphLayout {
  public:
    // Parses dot and lays it out into layout; false with error set when the text is not
    // DOT or the layout fails (layout is then empty).
    static bool Run(const QString& dot, SGraphLayout& layout, QString& error);
};

}  // namespace tempa
