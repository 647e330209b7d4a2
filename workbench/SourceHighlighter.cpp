/*
 * Colours text line by line with a list of regular expressions chosen once, in the constructor, by
 * language. highlightBlock runs the rules in list order and then paints comments; a later format
 * replaces an earlier one on the same characters, so the order of the tables and of the steps
 * decides the final colour. For XML the block state carries an open comment from one line to the
 * next.
 */
#include "workbench/SourceHighlighter.h"

#include <QFileInfo>

namespace tempa {

namespace {

// Block state of an XML line that ends inside "<!-- ... -->".
constexpr int kInXmlComment = 1;

struct SPattern {
    const char* regex;
    QColor color;
    bool bold;
};

const QColor kKeyword(0, 0, 160);
const QColor kAttribute(130, 40, 150);
const QColor kNumber(170, 90, 0);
const QColor kString(0, 120, 40);
const QColor kOperator(150, 0, 0);
const QColor kCommentColor(110, 110, 110);

// The word boundaries leave digits inside names alone: in "x1 <= 10" the 10 is coloured as a
// number, the 1 is not.
const SPattern kCommon[] = {
    {R"(\b\d+\b)", kNumber, false},
    {R"(<=|>=|==|!=|&&|\|\||:=)", kOperator, false},
};

// The lookahead demands the colon without colouring it. Declaration kinds match only at the start
// of a line, so in "clock:1:x" the word clock is a keyword.
const SPattern kTchecker[] = {
    {R"(^\s*(system|event|clock|int|process|location|edge|sync)(?=\s*:))", kKeyword, true},
    {R"(\b(initial|committed|urgent|invariant|provided|do|labels)(?=\s*:))", kAttribute, false},
};

// Order matters here: the string rule repaints numbers inside quotes, and the last rule then
// repaints type words, even those inside a string.
const SPattern kXml[] = {
    {R"(</?[A-Za-z_][\w.:-]*|/?>)", kKeyword, true},
    {R"(\b[A-Za-z_][\w.:-]*(?=\s*=\s*["']))", kAttribute, false},
    {R"("[^"]*"|'[^']*')", kString, false},
    {R"(\b(int|clock|chan|broadcast|urgent|const|bool|typedef|void|return|system)\b)", kAttribute,
     false},
};

const SPattern kProperty[] = {
    {R"(E<>|A\[\]|E\[\]|A<>|-->)", kKeyword, true},
    {R"(\b(and|or|not|imply|forall|exists|true|false|deadlock)\b)", kAttribute, false},
};

}  // namespace

CSourceHighlighter::CSourceHighlighter(ESourceLanguage language, QTextDocument* document)
    : QSyntaxHighlighter(document), m_language(language) {
    // Compiles the patterns here, so highlightBlock only has to run them on each line.
    auto add = [this](const auto& patterns) {
        for (const SPattern& p : patterns) {
            QTextCharFormat format;
            format.setForeground(p.color);
            if (p.bold) format.setFontWeight(QFont::Bold);
            m_rules.push_back({QRegularExpression(QString::fromUtf8(p.regex)), format});
        }
    };
    add(kCommon);
    switch (language) {
        case ESourceLanguage::Tchecker:
            add(kTchecker);
            break;
        case ESourceLanguage::Xml:
            add(kXml);
            break;
        case ESourceLanguage::Property:
            add(kProperty);
            break;
        case ESourceLanguage::None:
            // Drops the common rules added above, which would otherwise stay in the list.
            m_rules.clear();
            break;
    }
    m_comment.setForeground(kCommentColor);
    m_comment.setFontItalic(true);
}

ESourceLanguage CSourceHighlighter::LanguageOf(const QString& path) {
    // suffix() is the part after the last dot, so "a.b.XML" gives "xml".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("txt") || ext == QLatin1String("tck"))
        return ESourceLanguage::Tchecker;
    if (ext == QLatin1String("xml")) return ESourceLanguage::Xml;
    if (ext == QLatin1String("pro") || ext == QLatin1String("q")) return ESourceLanguage::Property;
    return ESourceLanguage::None;
}

void CSourceHighlighter::highlightBlock(const QString& text) {
    if (m_language == ESourceLanguage::None) return;
    for (const SRule& rule : m_rules) {
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()),
                      rule.format);
        }
    }
    // Has to be set before the comment search, which may raise it to kInXmlComment. When the state
    // of a line changes, Qt highlights the next line again, so opening or closing a comment
    // recolours the lines after it.
    setCurrentBlockState(0);
    if (m_language != ESourceLanguage::Xml) {
        // "#" in the model text, "//" in both texts, to the end of the line.
        static const QRegularExpression lineComment(QStringLiteral("#.*$|//.*$"));
        static const QRegularExpression propertyComment(QStringLiteral("//.*$"));
        const QRegularExpression& comment =
            m_language == ESourceLanguage::Tchecker ? lineComment : propertyComment;
        // The leftmost match wins and runs to the end of the line, so one match is enough. It
        // comes after the rules to cover their colours.
        const QRegularExpressionMatch m = comment.match(text);
        if (m.hasMatch())
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()),
                      m_comment);
        return;
    }
    // XML comments may span lines.
    qsizetype start =
        previousBlockState() == kInXmlComment ? 0 : text.indexOf(QLatin1String("<!--"));
    // A line that begins inside a comment starts at 0 without an opening mark; a start of -1 means
    // that no comment is left.
    while (start >= 0) {
        const qsizetype end = text.indexOf(QLatin1String("-->"), start);
        qsizetype length;
        if (end < 0) {
            setCurrentBlockState(kInXmlComment);
            length = text.size() - start;
        } else {
            // The 3 is the length of "-->". For "<!--a-->" at 0 the end is found at 5, which gives
            // a length of 8.
            length = end - start + 3;
        }
        setFormat(static_cast<int>(start), static_cast<int>(length), m_comment);
        start = text.indexOf(QLatin1String("<!--"), start + length);
    }
}

}  // namespace tempa
