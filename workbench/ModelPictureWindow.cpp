/*
 * Makes one picture tab per process of a model and writes the current tab to an SVG or PNG file.
 * ShowModel finds the model source, reads and analyses it, lays out the graph of each process and
 * only then replaces the tabs, so a failure on the way leaves the former pictures and m_source as
 * they were. Tab index equals process index, which HighlightLocations depends on. A click in a
 * view is passed on together with m_source, and failures are told in a message box.
 */
#include "workbench/ModelPictureWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <sstream>

#include "compilers/Compilation.h"
#include "compilers/core/DotWriter.h"
#include "platform/MessageBox.h"
#include "workbench/FileDialogs.h"
#include "workbench/GraphLayout.h"
#include "workbench/ModelPictureView.h"
#include "workbench/Resources.h"

namespace tempa {

namespace {

// The order is a preference: SourceOf takes the first of these endings for which a file exists.
constexpr const char* kSourceEndings[] = {"txt", "tck", "xml"};
constexpr int kPngScale = 2;  // the PNG is drawn at twice the picture's size

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

void Tell(const QString& text) {
    InformationBox(text.toStdString());
}

QGraphicsScene* SceneOf(const CModelPictureView* view) {
    return view ? view->scene() : nullptr;
}

}  // namespace

// Qt::Window gives it a window of its own even with a parent, which still owns it. m_tabs starts
// without a parent and gets this one when it joins the layout.
CModelPictureWindow::CModelPictureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_tabs(new QTabWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar;
    connect(tools->addAction(Utf8(res::kExportSvg)), &QAction::triggered, this,
            [this] { Export(false); });
    connect(tools->addAction(Utf8(res::kExportPng)), &QAction::triggered, this,
            [this] { Export(true); });
    layout->addWidget(tools);
    layout->addWidget(m_tabs, 1);
    resize(900, 640);
}

// A path that already has a source ending is returned without looking on disk. Otherwise the
// file's siblings are tried: for "m/a.pro" with a.tck and a.xml present, a.txt is missing and
// "m/a.tck" is returned. completeBaseName cuts only the last ending, so "a.b.pro" looks for
// "a.b.txt" first.
QString CModelPictureWindow::SourceOf(const QString& documentPath) {
    const QFileInfo info(documentPath);
    const QString suffix = info.suffix().toLower();
    for (const char* ending : kSourceEndings)
        if (suffix == QLatin1String(ending)) return documentPath;
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char* ending : kSourceEndings) {
        const QString candidate = base + QLatin1Char('.') + QLatin1String(ending);
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return QString();
}

bool CModelPictureWindow::ShowModel(const QString& documentPath) {
    const QString source = SourceOf(documentPath);
    if (source.isEmpty()) {
        Tell(Utf8(res::kPictureNoModel).arg(documentPath));
        return false;
    }
    compiler::CNetwork network;
    compiler::CDiagnostics diags;
    if (!compiler::ReadAnalysedNetwork(QFile::encodeName(source).toStdString(), {}, network,
                                       diags)) {
        std::ostringstream listed;
        diags.Print(listed);
        Tell(Utf8(res::kPictureErrors).arg(source, QString::fromStdString(listed.str())));
        return false;
    }
    // Collected completely before a tab is touched: if the last process fails to lay out, the
    // window still shows the previous model in full.
    std::vector<std::pair<QString, SGraphLayout>> pictures;
    for (size_t p = 0; p < network.processes.size(); ++p) {
        const std::string dot = compiler::CDotWriter::ProcessGraph(network, static_cast<int>(p));
        SGraphLayout layout;
        QString error;
        if (!CGraphLayout::Run(QString::fromStdString(dot), layout, error)) {
            Tell(Utf8(res::kPictureLayoutFailed).arg(error));
            return false;
        }
        pictures.emplace_back(QString::fromStdString(network.processes[p].name), layout);
    }
    // removeTab only takes the page out and does not delete it, so the view is deleted here. The
    // remaining tabs move down, hence always index 0.
    while (m_tabs->count() > 0) {
        QWidget* old = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete old;
    }
    m_source = source;
    for (const auto& [name, layout] : pictures) {
        auto* view = new CModelPictureView(layout);
        // The handler reads m_source at the time of the click, so it must name the model whose
        // tabs are on show.
        connect(view, &CModelPictureView::SourceLineClicked, this,
                [this](int line) { Q_EMIT SourceLineRequested(m_source, line); });
        m_tabs->addTab(view, name);
    }
    setWindowTitle(Utf8(res::kPictureTitle).arg(QFileInfo(source).fileName()));
    return true;
}

// Tabs beyond the end of the list get an empty name, which removes their mark: two names for three
// tabs clear the third.
void CModelPictureWindow::HighlightLocations(const QStringList& perProcess) {
    for (int i = 0; i < TabCount(); ++i)
        if (CModelPictureView* view = View(i))
            view->HighlightLocation(i < perProcess.size() ? perProcess[i] : QString());
}

int CModelPictureWindow::TabCount() const {
    return m_tabs->count();
}

// Null for an index without a page, including the -1 that currentIndex() gives when there are no
// tabs; the export methods depend on that.
CModelPictureView* CModelPictureWindow::View(int tab) const {
    return qobject_cast<CModelPictureView*>(m_tabs->widget(tab));
}

bool CModelPictureWindow::ExportSvg(const QString& path) const {
    QGraphicsScene* scene = SceneOf(View(m_tabs->currentIndex()));
    if (!scene) return false;
    const QRectF box = scene->sceneRect();
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(box.size().toSize());
    // The scene rectangle need not start at (0, 0), while the drawing does; render moves box to
    // the origin, at the same size.
    svg.setViewBox(QRectF(QPointF(0, 0), box.size()));
    svg.setTitle(m_tabs->tabText(m_tabs->currentIndex()));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    scene->render(&painter, QRectF(QPointF(0, 0), box.size()), box);
    return painter.end();
}

// Image and target rectangle are scaled alike, so a scene of 300 by 200 becomes 600 by 400 pixels,
// with lines and text drawn at the larger size instead of being enlarged afterwards.
bool CModelPictureWindow::ExportPng(const QString& path) const {
    QGraphicsScene* scene = SceneOf(View(m_tabs->currentIndex()));
    if (!scene) return false;
    const QRectF box = scene->sceneRect();
    QImage image((box.size() * kPngScale).toSize(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be filled before painting.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter, QRectF(QPointF(0, 0), box.size() * kPngScale), box);
    }
    return image.save(path, "PNG");
}

void CModelPictureWindow::Export(bool png) {
    if (m_tabs->count() == 0) return;
    const QString ending = png ? QStringLiteral(".png") : QStringLiteral(".svg");
    const QString name = m_tabs->tabText(m_tabs->currentIndex()) + ending;
    // The offered filter is picked by position, the first for SVG and the second for PNG, so the
    // order in PictureFilters matters.
    QString path =
        CFileDialogs::GetSaveFileName(this, name, res::PictureFilters().subspan(png ? 1 : 0, 1));
    if (path.isEmpty()) return;
    // "a.PNG" is kept, as case is ignored; "a.svg" chosen for a PNG becomes "a.svg.png", so the
    // ending always matches the format written.
    if (!path.endsWith(ending, Qt::CaseInsensitive)) path += ending;
    if (!(png ? ExportPng(path) : ExportSvg(path))) Tell(Utf8(res::kExportFailed).arg(path));
}

}  // namespace tempa
