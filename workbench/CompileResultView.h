#pragma once
// CCompileResultView: the "编译" tab of the output bar, a report list with the columns
// "错误类型" (150), "行" (80), "列" (80), "错误信息" (500, and whatever width is free; its
// tooltip shows the whole message). It shows the diagnostics of the
// last compilation of one file, m_strFilePath. A double click on a row asks the main
// window to go to its line and column (GoToLineRequested, delivered before the double
// click's handling returns).

#include <QString>
#include <QTreeWidget>

namespace tempa {

// One diagnostic line of a compiler: FILE:LINE:COLUMN: KIND: MESSAGE (LINE and COLUMN
// 1-based).
struct SDiagnostic {
    QString file;
    int line = 0;
    int column = 0;
    QString kind;
    QString message;
};

class CCompileResultView : public QTreeWidget {
    Q_OBJECT
  public:
    explicit CCompileResultView(QWidget* parent = nullptr);

    // Path of the file whose diagnostics the list shows; "" at construction.
    QString m_strFilePath;

    // Deletes every row (m_strFilePath stays).
    void Clear();
    int RowCount() const;
    // Appends a row of four texts.
    void AddRow(const QString& kind, const QString& line, const QString& column,
                const QString& message);
    // Replaces the rows with the diagnostics in a compiler's output and sets
    // m_strFilePath to filePath. Each row's line text is "行=LINE" and its column text
    // "列=COLUMN", both 1-based as the compiler reports them; the row keeps the offset
    // COLUMN-1 from the line's start for the double click. A line "PROGRAM: wrote FILE"
    // becomes a row of kind "信息" with the line as its message; other lines are skipped.
    void ShowCompilerOutput(const QString& filePath, const QString& output);
    // The message of the last "信息" row ("" without one).
    QString InfoMessage() const;

    // Reads a diagnostic line; false (d unspecified) when line is not one.
    static bool ParseDiagnostic(const QString& line, SDiagnostic& d);
    // The number in a line or column text: what follows the first "=" (the whole text
    // without one), read as the C library's atoi reads it (leading blanks, optional sign,
    // digits; 0 without digits), wrapped to 32 bits.
    static int CellNumber(const QString& text);
    // The double-click action on row: reads its line and column (a compiler row's kept
    // offset, else the column text's number) and asks for them.
    void ActivateRow(int row);

  Q_SIGNALS:
    void GoToLineRequested(int line, int column);
    void RowCountChanged();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // A row of the four texts, with the whole message as the message cell's tooltip.
    static QTreeWidgetItem* MakeRow(const QStringList& texts);
};

}  // namespace tempa
