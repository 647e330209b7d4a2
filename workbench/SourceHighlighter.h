#pragma once
// CSourceHighlighter: syntax colours of the editor for the three source languages — the
// TChecker model text (".txt", ".tck": declaration kinds, attributes, comments), XML
// (".xml": tags, attributes, strings, comments, and the declarations inside) and the
// property text (".pro", ".q": quantifiers, logical words, comments). Numbers and
// relations are coloured in all three. Other files get no colours.

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

namespace tempa {

enum class ESourceLanguage { None, Tchecker, Xml, Property };

class CSourceHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    CSourceHighlighter(ESourceLanguage language, QTextDocument* document);

    // The language of a file, by its extension ignoring case.
    static ESourceLanguage LanguageOf(const QString& path);
    ESourceLanguage Language() const { return m_language; }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    struct SRule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    ESourceLanguage m_language;
    std::vector<SRule> m_rules;
    QTextCharFormat m_comment;
};

}  // namespace tempa
