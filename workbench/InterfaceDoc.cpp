#include "workbench/InterfaceDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>

#include "platform/MessageBox.h"
#include "workbench/InterfaceView.h"
#include "workbench/Resources.h"
#include "workbench/SourceHighlighter.h"

namespace tempa {

CTEMPA_InterfaceDoc::CTEMPA_InterfaceDoc(const QString& title)
    : m_title(title), m_text(new QTextDocument(this)) {
    m_text->setDocumentLayout(new QPlainTextDocumentLayout(m_text));
}

CTEMPA_InterfaceDoc::~CTEMPA_InterfaceDoc() = default;

void CTEMPA_InterfaceDoc::SetPathName(const QString& path) {
    m_path = path;
    m_title = QFileInfo(path).fileName();
    const ESourceLanguage language = CSourceHighlighter::LanguageOf(path);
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

void CTEMPA_InterfaceDoc::AddView(CTEMPA_InterfaceView* view) {
    m_views.append(view);
    Q_EMIT TitleChanged();
}

void CTEMPA_InterfaceDoc::RemoveView(CTEMPA_InterfaceView* view) {
    m_views.removeOne(view);
    Q_EMIT TitleChanged();
}

}  // namespace tempa
