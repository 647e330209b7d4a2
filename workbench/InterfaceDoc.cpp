/*
 * Keeps one document's path, kind, shared text and list of views, and watches its file for
 * changes. To open a file, OnOpenDocument sets the path and has a view load it; the view fills the
 * shared text and reports back through NoteDiskState. CheckDiskState compares the file with that
 * record, so an own load or save that skipped NoteDiskState would look like a change from outside.
 */
#include "workbench/InterfaceDoc.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include "platform/MessageBox.h"
#include "workbench/InterfaceView.h"
#include "workbench/Resources.h"
#include "workbench/SourceHighlighter.h"

namespace tempa {

CTEMPA_InterfaceDoc::CTEMPA_InterfaceDoc(const QString& title)
    : m_title(title), m_text(new QTextDocument(this)), m_watcher(new QFileSystemWatcher(this)) {
    // QPlainTextEdit accepts only documents with this layout, so it must be set before a view
    // takes the text.
    m_text->setDocumentLayout(new QPlainTextDocumentLayout(m_text));
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString&) { CheckDiskState(); });
}

CTEMPA_InterfaceDoc::~CTEMPA_InterfaceDoc() = default;

void CTEMPA_InterfaceDoc::SetPathName(const QString& path) {
    // The old file is dropped first, so its changes no longer reach this document; removePaths
    // warns when given an empty list.
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    m_path = path;
    if (QFileInfo::exists(path)) m_watcher->addPath(path);
    m_title = QFileInfo(path).fileName();
    const ESourceLanguage language = CSourceHighlighter::LanguageOf(path);
    // Rebuilt only when the language changes, so that a single highlighter is attached to the
    // text.
    if (!m_highlighter || m_highlighter->Language() != language) {
        delete m_highlighter;
        m_highlighter =
            language == ESourceLanguage::None ? nullptr : new CSourceHighlighter(language, m_text);
    }
    Q_EMIT TitleChanged();
    Q_EMIT PathNameChanged(path);
}

bool CTEMPA_InterfaceDoc::IsModified() const {
    return m_text->isModified();
}

// No dot is needed: "A.XML" and "myxml" both give kDocXml.
int CTEMPA_InterfaceDoc::KindFromOpenPath(const QString& path) {
    const QString end = path.right(3);
    auto is = [&end](const char* ending) {
        return end.compare(QLatin1String(ending), Qt::CaseInsensitive) == 0;
    };
    if (is("xml")) return kDocXml;
    if (is("txt") || is("tck")) return kDocTxt;
    if (is("pro")) return kDocPro;
    if (is("obj")) return kDocObj;
    return kDocNone;
}

// Case counts here: "A.XML" gives kDocTxt, though opening it gives kDocXml.
int CTEMPA_InterfaceDoc::KindFromSavePath(const QString& path) {
    const QString ext = QFileInfo(path).suffix();
    if (ext == QLatin1String("pro")) return kDocPro;
    if (ext == QLatin1String("obj")) return kDocObj;
    if (ext == QLatin1String("xml")) return kDocXml;
    return kDocTxt;
}

bool CTEMPA_InterfaceDoc::OnOpenDocument(const QString& path, CTEMPA_InterfaceView& view) {
    {
        QFile probe(path);
        if (QFileInfo(path).isDir() || !probe.open(QIODevice::ReadOnly)) {
            InformationBox(QString::fromUtf8(res::kCannotRead).arg(path).toStdString());
            return false;
        }
    }
    // From here on a failure leaves the document with the new path and title but kind kDocNone.
    m_nDocKind = kDocNone;
    SetPathName(path);
    const int kind = KindFromOpenPath(path);
    if (kind == kDocNone) return false;
    // .xml files take the LoadText path, the others StreamInText, as they always have.
    const bool loaded = kind == kDocXml ? view.LoadText(path) : view.StreamInText(path);
    if (!loaded) return false;
    m_nDocKind = kind;
    return true;
}

void CTEMPA_InterfaceDoc::NoteDiskState(const QString& path) {
    const QFileInfo info(path);
    m_diskPath = path;
    m_diskSize = info.size();
    m_diskTime = info.lastModified().toMSecsSinceEpoch();
    // A save replaces the file: the watcher lost the old one.
    if (path == m_path && !m_watcher->files().contains(path)) m_watcher->addPath(path);
}

void CTEMPA_InterfaceDoc::CheckDiskState() {
    const QFileInfo info(m_path);
    // A file replaced by a save or an editor is watched again under its name.
    if (info.exists() && !m_watcher->files().contains(m_path)) m_watcher->addPath(m_path);
    // The file may be missing for a moment while it is being replaced; the record then stays as it
    // was for the next signal.
    if (m_path.isEmpty() || m_diskPath != m_path || !info.exists()) return;
    const qint64 size = info.size();
    const qint64 time = info.lastModified().toMSecsSinceEpoch();
    if (size == m_diskSize && time == m_diskTime) return;
    // Recorded before asking, so neither a No nor another signal for the same state brings the
    // question up again.
    m_diskSize = size;
    m_diskTime = time;
    const QString text = QString::fromUtf8(res::kFileChangedQuestion).arg(m_path);
    if (QuestionBox(text.toStdString(), true) != EAnswer::Yes || m_views.isEmpty()) return;
    // One view is enough, since all of them show the same text.
    CTEMPA_InterfaceView& view = *m_views.first();
    if (m_nDocKind == kDocXml)
        view.LoadText(m_path);
    else
        view.StreamInText(m_path);
}

void CTEMPA_InterfaceDoc::AddView(CTEMPA_InterfaceView* view) {
    m_views.append(view);
    Q_EMIT TitleChanged();
}

void CTEMPA_InterfaceDoc::RemoveView(CTEMPA_InterfaceView* view) {
    // Does nothing for a view that has already left, so the destructor may call this after the
    // window's closing did.
    m_views.removeOne(view);
    Q_EMIT TitleChanged();
}

}  // namespace tempa
