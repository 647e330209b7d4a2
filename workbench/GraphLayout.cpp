#include "workbench/GraphLayout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <memory>

// The dot layout, linked in: the context loads no plugins of its own, so no text-layout
// plugin measures the labels (the pango one keeps a pointer to a freed font name from one
// graph to the next); Graphviz's built-in estimate sizes them instead.
extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

namespace tempa {

namespace {

const lt_symlist_t kBuiltinPlugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {nullptr, nullptr},
};

// An attribute of an object; "" when the graph does not declare it.
QString Attribute(void* object, const char* name) {
    const char* value = agget(object, const_cast<char*>(name));
    return value ? QString::fromUtf8(value) : QString();
}

// A DOT label as shown: "\n", "\l", "\r" end lines; other escapes stand for the character.
QString Unescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('n') || next == QLatin1Char('l') || next == QLatin1Char('r')
                   ? QChar(QLatin1Char('\n'))
                   : next;
    }
    while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}

struct SContextDeleter {
    void operator()(GVC_t* gvc) const { gvFreeContext(gvc); }
};

}  // namespace

bool CGraphLayout::Run(const QString& dot, SGraphLayout& layout, QString& error) {
    layout = SGraphLayout{};
    std::unique_ptr<GVC_t, SContextDeleter> gvc(gvContextPlugins(kBuiltinPlugins, 0));
    if (!gvc) {
        error = QStringLiteral("Graphviz could not start");
        return false;
    }
    const QByteArray text = dot.toUtf8();
    Agraph_t* graph = agmemread(text.constData());
    if (!graph) {
        error = QStringLiteral("the graph text is not DOT");
        return false;
    }
    if (gvLayout(gvc.get(), graph, "dot") != 0) {
        agclose(graph);
        error = QStringLiteral("the dot layout failed");
        return false;
    }
    const boxf bb = GD_bb(graph);
    const double top = bb.UR.y;
    auto toQt = [top, &bb](pointf p) { return QPointF(p.x - bb.LL.x, top - p.y); };
    layout.bounds = QRectF(0, 0, bb.UR.x - bb.LL.x, bb.UR.y - bb.LL.y);
    for (Agnode_t* n = agfstnode(graph); n; n = agnxtnode(graph, n)) {
        SLaidOutNode node;
        node.name = QString::fromUtf8(agnameof(n));
        node.label = Unescaped(Attribute(n, "label"));
        const double w = ND_width(n) * 72.0;
        const double h = ND_height(n) * 72.0;
        const QPointF c = toQt(ND_coord(n));
        node.box = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
        node.initial = Attribute(n, "peripheries").toInt() >= 2;
        node.fill = Attribute(n, "fillcolor");
        node.sourceLine = Attribute(n, "source_line").toInt();
        layout.nodes.push_back(node);
        for (Agedge_t* e = agfstout(graph, n); e; e = agnxtout(graph, e)) {
            SLaidOutEdge edge;
            edge.tail = node.name;
            edge.head = QString::fromUtf8(agnameof(aghead(e)));
            edge.label = Unescaped(Attribute(e, "label"));
            edge.sourceLine = Attribute(e, "source_line").toInt();
            if (const splines* spl = ED_spl(e); spl && spl->size > 0) {
                const bezier& bz = spl->list[0];
                for (int i = 0; i < bz.size; ++i) edge.spline.push_back(toQt(bz.list[i]));
                edge.arrow = bz.eflag != 0;
                edge.arrowTip = toQt(bz.ep);
            }
            if (const textlabel_t* label = ED_label(e)) edge.labelCenter = toQt(label->pos);
            layout.edges.push_back(edge);
        }
    }
    gvFreeLayout(gvc.get(), graph);
    agclose(graph);
    return true;
}

}  // namespace tempa
