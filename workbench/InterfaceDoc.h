#pragma once
// CTEMPA_InterfaceDoc: one editor document. It records the kind of file it holds (which
// decides the enabled model-checking commands and the Save As filter), its path and
// title, and the text that its views show. The modified state of the document is the
// modified flag of that text.

#include <QList>
#include <QObject>
#include <QString>

#include "workbench/DocKind.h"
#include "workbench/TextCodec.h"

class QFileSystemWatcher;
class QTextDocument;

namespace tempa {

class CSourceHighlighter;
class CTEMPA_InterfaceView;

class CTEMPA_InterfaceDoc : public QObject {
    Q_OBJECT
  public:
    // A document without a path, titled title (a new document: "Model1", ...).
    explicit CTEMPA_InterfaceDoc(const QString& title);
    ~CTEMPA_InterfaceDoc() override;

    // An EDocKind value.
    int m_nDocKind = kDocNone;
    // Encoding, line ends and BOM of the file the text came from; written back the same.
    STextFormat m_format;

    const QString& GetPathName() const { return m_path; }
    // Sets the path and makes its file name the title; the syntax colours follow the
    // path's extension. Reports PathNameChanged.
    void SetPathName(const QString& path);
    const QString& GetTitle() const { return m_title; }
    // The syntax colouring of the text (null while the path names no source language).
    CSourceHighlighter* Highlighter() const { return m_highlighter; }
    // The text shared by every view of the document.
    QTextDocument* TextDocument() const { return m_text; }
    bool IsModified() const;

    // The opening step: fails with "无法打开文件 …" when path cannot be read; else sets
    // the kind to 0 and the path, then loads by the path's last three characters, ignoring
    // case: "xml" LoadText (kind 1), "txt" and "tck" StreamInText (2), "pro" StreamInText
    // (4), "obj" StreamInText (3). Any other ending fails without a message. The kind is set only
    // after a successful load. Returns success.
    bool OnOpenDocument(const QString& path, CTEMPA_InterfaceView& view);
    // Kind of a path being opened, by its last three characters ignoring case; 0 when the
    // ending is none of the four.
    static int KindFromOpenPath(const QString& path);
    // Kind after a first save, by the file name's extension compared exactly: "pro" 4,
    // "obj" 3, "xml" 1, anything else 2.
    static int KindFromSavePath(const QString& path);

    // The views showing the document, in the order they were made. A view joins when it
    // is made and leaves when its window closes (or it is deleted).
    const QList<CTEMPA_InterfaceView*>& Views() const { return m_views; }
    void AddView(CTEMPA_InterfaceView* view);
    void RemoveView(CTEMPA_InterfaceView* view);

    // The document's own load or save of path has just ended: what the file on disk is
    // now (size, time) is no change to tell the user of.
    void NoteDiskState(const QString& path);
    // Called when the file at the path may have changed on disk (the watcher's signal):
    // when its size or time differ from the last own load or save, asks "文件 %1 已在磁盘上
    // 被改变。\n是否重新载入？" once per change; Yes loads the file again into the text.
    void CheckDiskState();

  Q_SIGNALS:
    void PathNameChanged(const QString& path);
    // The title or the number of views changed (child-frame titles read both).
    void TitleChanged();

  private:
    QString m_path;
    QString m_title;
    QTextDocument* m_text;
    CSourceHighlighter* m_highlighter = nullptr;
    QList<CTEMPA_InterfaceView*> m_views;
    QFileSystemWatcher* m_watcher;
    QString m_diskPath;      // the file of the last own load or save
    qint64 m_diskSize = -1;  // and its size and time then
    qint64 m_diskTime = 0;
};

}  // namespace tempa
