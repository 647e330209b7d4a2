#pragma once
// CTEMPA_InterfaceView: the plain-text editor of a document (no word wrap). It loads and
// saves the text itself, moves the caret for the compile output, and runs the document
// commands Save, Save As and Print. Several views may show one document (新建窗口).
// It shows line numbers in a left margin, reports the caret's line and column
// (CaretMoved), and highlights the line that GoToLine jumped to until the caret leaves it.

#include <QPlainTextEdit>
#include <memory>

class QPaintEvent;
class QPrinter;

namespace tempa {

class CLineNumberArea;
class CTEMPA_InterfaceDoc;

class CTEMPA_InterfaceView : public QPlainTextEdit {
    Q_OBJECT
  public:
    // A view of doc; the view keeps the document alive.
    explicit CTEMPA_InterfaceView(std::shared_ptr<CTEMPA_InterfaceDoc> doc,
                                  QWidget* parent = nullptr);
    ~CTEMPA_InterfaceView() override;

    CTEMPA_InterfaceDoc* GetDocument() const { return m_doc.get(); }
    const std::shared_ptr<CTEMPA_InterfaceDoc>& SharedDocument() const { return m_doc; }
    bool IsModified() const;

    // Both loaders read the whole file (UTF-8 when valid, otherwise GBK; "\r\n" read as
    // one line end), make it the whole text, remember the file's format in the document
    // and clear the modified flag. They return 0 (false) when the file cannot be read,
    // leaving the text as it was.
    bool LoadText(const QString& path);
    bool StreamInText(const QString& path);
    // Writes the whole text to path atomically, in the document's format. On failure the
    // user is told why, the file on disk is left as it was, and false is returned. The
    // modified flag is not touched.
    bool SaveText(const QString& path);
    // Focuses the view; when the first visible line (0-based) is above 0, scrolls by
    // line - first visible - 10 lines; then puts the caret, as an empty selection, at the
    // start of line (1-based) plus column characters. A line below 1 means the caret's
    // line, one past the end the end of the text; the position is kept inside the text.
    void GoToLine(int line, int column);
    // Index (0-based) of the first line the view shows.
    int FirstVisibleLine() const;
    // The line (1-based) GoToLine highlighted, 0 when none is (the caret left it).
    int HighlightedLine() const { return m_jumpLine; }
    // The caret's line and column, both 1-based.
    int CaretLine() const;
    int CaretColumn() const;

    // The line-number margin: its width for the current line count, and its painting.
    int LineNumberWidth() const;
    void PaintLineNumbers(const QPaintEvent& event);

    // Save: to the document's path; without one through the save dialog preset to
    // "Property.pro", and when confirmed and written the path, the kind (by the
    // extension, case-sensitive) and a clear modified flag. Cancelling or a failed write
    // changes nothing. Returns true when the text was written.
    bool OnFileSave();
    // Save As: writes a copy through the save dialog (filter by the document's kind,
    // preset to its path); the document keeps path, title, kind and modified state. Does
    // nothing for kind 0.
    void OnFileSaveAs();
    // Prints the text on printer.
    void OnFilePrint(QPrinter& printer);

  Q_SIGNALS:
    // The caret moved (or the text under it changed); line and column 1-based.
    void CaretMoved(int line, int column);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool ReadWholeFile(const QString& path);
    void OnCaretMoved();
    void ShowJumpLine();
    void UpdateLineNumberMargin();

    std::shared_ptr<CTEMPA_InterfaceDoc> m_doc;
    CLineNumberArea* m_lineNumbers;
    int m_jumpLine = 0;
};

}  // namespace tempa
