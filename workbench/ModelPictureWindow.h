#pragma once
// CModelPictureWindow: the model as a picture, a window beside the main window with one
// tab per process of the network (CModelPictureView). The network is the one the model
// compiler builds from the model's source; a document that is no source (".obj", ".pro")
// is pictured from the source with the same base (".txt", ".tck", ".xml", in this order).
// A click on a location or a jump asks for its line in the source (SourceLineRequested);
// the toolbar exports the shown tab as SVG or PNG.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTabWidget;

namespace tempa {

class CModelPictureView;

class CModelPictureWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CModelPictureWindow(QWidget* parent = nullptr);

    // The model source pictured for documentPath ("" when there is none).
    static QString SourceOf(const QString& documentPath);
    // Builds the tabs for documentPath's model. When there is no source, the source has
    // errors or the layout fails, the user is told (information box) and false is
    // returned; the tabs then stay as they were.
    bool ShowModel(const QString& documentPath);
    const QString& SourcePath() const { return m_source; }

    // Marks in tab i the location perProcess[i] (a trace step's locations, one per
    // process in the network's order); tabs beyond the list are unmarked.
    void HighlightLocations(const QStringList& perProcess);

    int TabCount() const;
    CModelPictureView* View(int tab) const;
    // Writes the shown tab's picture; false (and nothing written) when there is no tab or
    // the file cannot be written.
    bool ExportSvg(const QString& path) const;
    bool ExportPng(const QString& path) const;

  Q_SIGNALS:
    void SourceLineRequested(const QString& sourcePath, int line);

  private:
    // Asks for a file name and writes the shown tab as PNG (png) or SVG.
    void Export(bool png);

    QTabWidget* m_tabs;
    QString m_source;
};

}  // namespace tempa
