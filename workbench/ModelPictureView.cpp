/*
 * Draws one laid-out graph as a Qt graphics scene and turns clicks on it into source lines. The
 * constructor copies the layout and builds the whole scene once, tagging the clickable items with
 * their line and kind. A left press is mapped to the scene, SourceLineAt reads the tag of the
 * topmost tagged item, and a line above 0 goes out as a signal. HighlightLocation later only
 * recolours ellipses, relying on m_ellipses and m_layout.nodes having the same indices. Locations
 * and jumps are looked up by the first line of their label.
 */
#include "workbench/ModelPictureView.h"

#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace tempa {

namespace {

constexpr int kLineKey = 0;  // item data: the source line
constexpr int kKindKey = 1;  // item data: EItem of the item a click selects
constexpr double kMargin = 12;
constexpr double kInnerRing = 4;     // gap of the initial location's second outline
constexpr double kArrowWidth = 3.5;  // half width of an arrow head
const QColor kInk(40, 40, 40);
const QColor kJumpInk(30, 60, 130);
const QColor kStepFill(255, 214, 120);  // the location a trace step stands in
constexpr double kStepPen = 2.6;

constexpr double kClickWidth = 6;  // width around an arrow that a click hits

// An arrow's line that a click hits only near the line itself, not inside its curve.
class CJumpLine : public QGraphicsPathItem {
  public:
    using QGraphicsPathItem::QGraphicsPathItem;
    // The base class would count the area the curve encloses as part of the item. Stroking the
    // bare path leaves a band of 3 scene units on each side of the line, which grows and shrinks
    // with the zoom.
    QPainterPath shape() const override {
        QPainterPathStroker stroker;
        stroker.setWidth(kClickWidth);
        return stroker.createStroke(path());
    }
};

// The lines of text, each centred on center's vertical, the block centred on center. The
// first line's item is returned; the others are its children.
QGraphicsSimpleTextItem* CenteredText(QGraphicsScene& scene, const QString& text, QPointF center,
                                      const QFont& font) {
    // Splitting an empty text still gives one empty line, so at least one item is made and the
    // result is never null; callers use it without a test.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    const double height = metrics.lineSpacing() * static_cast<double>(lines.size());
    QGraphicsSimpleTextItem* first = nullptr;
    // Top of the block. With three lines, a spacing of 12 and a centre at y = 100, the height is
    // 36 and the lines start at 82, 94 and 106.
    double y = center.y() - height / 2;
    for (const QString& line : lines) {
        auto* item = new QGraphicsSimpleTextItem(line);
        item->setFont(font);
        const QPointF at(center.x() - item->boundingRect().width() / 2, y);
        if (first) {
            // A child's position is relative to its parent, hence the subtraction of first->pos().
            // Getting a parent also puts the item into the scene, so only the first line needs
            // addItem.
            item->setParentItem(first);
            item->setPos(at - first->pos());
        } else {
            scene.addItem(item);
            item->setPos(at);
            first = item;
        }
        y += metrics.lineSpacing();
    }
    return first;
}

// Only the outermost item of a group needs this: SourceLineAt climbs from an untagged child to its
// tagged parent.
void Tag(QGraphicsItem* item, int line, CModelPictureView::EItem kind) {
    item->setData(kLineKey, line);
    item->setData(kKindKey, static_cast<int>(kind));
    item->setCursor(Qt::PointingHandCursor);
}

QString FirstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

}  // namespace

CModelPictureView::CModelPictureView(const SGraphLayout& layout, QWidget* parent)
    : QGraphicsView(parent), m_layout(layout) {
    // setScene does not take ownership, so the view is made the scene's parent and deletes it.
    auto* scene = new QGraphicsScene(this);
    scene->setBackgroundBrush(Qt::white);
    QFont nodeFont = font();
    nodeFont.setPointSizeF(9);
    QFont edgeFont = nodeFont;
    edgeFont.setPointSizeF(8);
    for (const SLaidOutNode& node : m_layout.nodes) {
        auto* ellipse =
            scene->addEllipse(node.box, QPen(kInk, 1.2),
                              node.fill.isEmpty() ? QBrush(Qt::white) : QBrush(QColor(node.fill)));
        ellipse->setZValue(1);  // over the arrows that end at it
        // Done for every node without exception, which keeps the index equal to the node's index
        // in m_layout.nodes.
        m_ellipses.push_back(ellipse);
        Tag(ellipse, node.sourceLine, EItem::Location);
        if (node.initial) {
            auto* inner = scene->addEllipse(
                node.box.adjusted(kInnerRing, kInnerRing, -kInnerRing, -kInnerRing),
                QPen(kInk, 1.0));
            // The ellipse's own position stays (0, 0), its box being held in the rectangle, so a
            // child keeps its scene coordinates when it is attached. The same holds for the label
            // below.
            inner->setParentItem(ellipse);
        }
        CenteredText(*scene, node.label, node.box.center(), nodeFont)->setParentItem(ellipse);
    }
    for (const SLaidOutEdge& edge : m_layout.edges) {
        // front() and back() below need a point. An edge without any gets neither line nor label.
        if (edge.spline.empty()) continue;
        QPainterPath path(edge.spline.front());
        // The points are a start followed by groups of three: two control points and an end. Seven
        // points give two curves, at i = 1 and i = 4; the bound i + 2 drops an incomplete last
        // group.
        for (size_t i = 1; i + 2 < edge.spline.size(); i += 3)
            path.cubicTo(edge.spline[i], edge.spline[i + 1], edge.spline[i + 2]);
        QPen pen(kJumpInk, 1.2);
        auto* line = new CJumpLine(path);
        line->setPen(pen);
        scene->addItem(line);
        Tag(line, edge.sourceLine, EItem::Jump);
        if (edge.arrow) {
            const QPointF from = edge.spline.back();
            const QPointF d = edge.arrowTip - from;
            const double length = std::hypot(d.x(), d.y());
            // Guards the division when the tip coincides with the end of the spline. side is
            // perpendicular to the arrow: from (0, 0) with the tip at (0, 10) it is (-3.5, 0), so
            // the head's base runs from (-3.5, 0) to (3.5, 0).
            if (length > 0) {
                const QPointF side(-d.y() / length * kArrowWidth, d.x() / length * kArrowWidth);
                QPolygonF head({edge.arrowTip, from + side, from - side});
                scene->addPolygon(head, pen, QBrush(kJumpInk))->setParentItem(line);
            }
        }
        if (!edge.label.isEmpty()) {
            auto* label = CenteredText(*scene, edge.label, edge.labelCenter, edgeFont);
            label->setBrush(kJumpInk);
            // A brush is not inherited, so each further line is coloured too. The cast holds
            // because CenteredText attaches only simple text items.
            for (QGraphicsItem* more : label->childItems())
                static_cast<QGraphicsSimpleTextItem*>(more)->setBrush(kJumpInk);
            // Stacking is arrows 0, ellipses 1, jump labels 2, and clicks follow it as well. The
            // label is not a child of its arrow, so it carries its own tag.
            label->setZValue(2);
            Tag(label, edge.sourceLine, EItem::Jump);
        }
    }
    // This rectangle is also what the SVG and PNG export take as the picture's extent, margin
    // included.
    scene->setSceneRect(m_layout.bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    setScene(scene);
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::ScrollHandDrag);
}

int CModelPictureView::Count(EItem kind) const {
    if (kind == EItem::Location) return static_cast<int>(m_layout.nodes.size());
    return static_cast<int>(m_layout.edges.size());
}

QPointF CModelPictureView::LocationCenter(const QString& name) const {
    for (const SLaidOutNode& node : m_layout.nodes)
        if (FirstLine(node.label) == name) return node.box.center();
    return {};
}

// Each ellipse is repainted in the same pass, so an earlier mark is undone and the node's own fill
// restored. Clearing m_highlighted first leaves it empty when no label matches.
void CModelPictureView::HighlightLocation(const QString& name) {
    m_highlighted.clear();
    for (size_t i = 0; i < m_ellipses.size(); ++i) {
        const SLaidOutNode& node = m_layout.nodes[i];
        // The empty test keeps "" from matching a node whose label is empty.
        const bool marked = !name.isEmpty() && FirstLine(node.label) == name;
        if (marked) m_highlighted = name;
        m_ellipses[i]->setPen(QPen(kInk, marked ? kStepPen : 1.2));
        m_ellipses[i]->setBrush(marked                ? QBrush(kStepFill)
                                : node.fill.isEmpty() ? QBrush(Qt::white)
                                                      : QBrush(QColor(node.fill)));
    }
}

QPointF CModelPictureView::JumpLabelCenter(const QString& firstLine) const {
    for (const SLaidOutEdge& edge : m_layout.edges)
        if (FirstLine(edge.label) == firstLine) return edge.labelCenter;
    return {};
}

int CModelPictureView::SourceLineAt(const QPointF& at) const {
    // Topmost first: a label over an arrow wins; a child (ring, text) stands for its
    // location.
    for (QGraphicsItem* item : scene()->items(at)) {
        // The first tagged item ends the search even when its line is 0, so it hides whatever lies
        // beneath it. An arrow head, for instance, resolves to its line's tag.
        for (QGraphicsItem* i = item; i; i = i->parentItem())
            if (i->data(kKindKey).isValid()) return i->data(kLineKey).toInt();
    }
    return 0;
}

// A press that hits no source line goes on to the base class, which starts the hand drag that
// scrolls the picture; an accepted click must not reach it.
void CModelPictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int line = SourceLineAt(mapToScene(event->position().toPoint()));
        if (line > 0) {
            Q_EMIT SourceLineClicked(line);
            event->accept();
            return;
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void CModelPictureView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // The two factors are reciprocal, so one step in and one step out restore the former
        // scale.
        const double factor = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        scale(factor, factor);
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

}  // namespace tempa
