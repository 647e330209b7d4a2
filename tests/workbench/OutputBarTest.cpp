// The output bar's compile-result list: its columns, the cell numbers, compiler
// diagnostics as rows, the double click that moves the caret and the clearing on close.

#include <QHeaderView>
#include <QMdiArea>
#include <QTest>

#include "WorkbenchTestSupport.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/CompileResultView.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"

using namespace tempa;

namespace {

// Writes n numbered lines to a file in dir and returns its path. "abcdef 1" already has eight
// characters, so the small column offsets used below exist in every line.
QString Lines(int n, const test::CTempDir& dir, const char* name) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "abcdef " + std::to_string(i) + "\n";
    const std::string path = dir.File(name);
    test::WriteFile(path, text);
    return QString::fromStdString(path);
}

// Sends a real mouse event rather than calling the list's handler. visualItemRect gives viewport
// coordinates and item views take their clicks there, so the viewport is the target. The row must
// exist.
void DoubleClickRow(CCompileResultView* list, int row) {
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class OutputBar : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }

    void ListHasFourColumns() {
        CCompileResultView list;
        QCOMPARE(list.columnCount(), 4);
        const QStringList headings = {"错误类型", "行", "列", "错误信息"};
        const QList<int> widths = {150, 80, 80, 500};
        // The widths are read before the list is shown, because showing it stretches the last
        // column.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list.headerItem()->text(i), headings[i]);
            QCOMPARE(list.columnWidth(i), widths[i]);
        }
        QCOMPARE(list.m_strFilePath, QString());
        // The message column takes the free width and shows a long message as a tooltip.
        list.resize(1200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The other columns take 150 + 80 + 80 = 310 of the 1200 pixels, so the message column
        // gets close to 890, well over its initial 500.
        QVERIFY(list.columnWidth(3) > 500);
        list.AddRow("error", "行=1", "列=1", "a long message");
        QCOMPARE(list.topLevelItem(0)->toolTip(3), QString("a long message"));
    }

    // Qt runs CellNumberReadsLikeAtoi once for each row added here. The number is read from the
    // text after the first "=", or from the whole text if there is none.
    void CellNumberReadsLikeAtoi_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("行=12") << "行=12" << 12;
        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("no number") << "行=abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Leading blanks and a sign are accepted, and reading stops at the first character that is
        // no digit.
        QTest::newRow("blanks and sign") << "= \t-7x" << -7;
        // The text after the first "=" is "b=5", which does not start with a number, so the result
        // is 0.
        QTest::newRow("first = only") << "a=b=5" << 0;
        // 4294967299 is 2^32 + 3, so the low 32 bits give 3.
        QTest::newRow("wraps to 32 bits") << "4294967299" << 3;
    }
    void CellNumberReadsLikeAtoi() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(CCompileResultView::CellNumber(text), number);
    }

    void CompilerOutputBecomesRows() {
        CCompileResultView list;
        // This row has to vanish: if new output were appended, the count below would be 4, not 3.
        list.AddRow("old", "1", "1", "replaced");
        // Five lines go in and three rows come out. The "compiling" line and the one with x for a
        // line number give no row. The first line ends in \r\n, and its message is expected
        // without the \r but with its own inner colon.
        list.ShowCompilerOutput("/w/m.txt",
                                "/w/m.txt:12:3: error: unknown clock 'x': declare it\r\n"
                                "compiling /w/m.txt\n"
                                "/w/m.txt:7:1: warning: unused variable\n"
                                "/w/m.txt:x:1: error: not a diagnostic\n"
                                "modc: wrote /w/m.obj\n");
        QCOMPARE(list.m_strFilePath, QString("/w/m.txt"));
        QCOMPARE(list.RowCount(), 3);
        // Columns are shown 1-based, as the compiler reports them.
        const QStringList first = {"error", "行=12", "列=3", "unknown clock 'x': declare it"};
        for (int c = 0; c < 4; ++c) QCOMPARE(list.topLevelItem(0)->text(c), first[c]);
        QCOMPARE(list.topLevelItem(1)->text(0), QString("warning"));
        QCOMPARE(list.topLevelItem(1)->text(2), QString("列=1"));
        // What the compiler wrote is one row of kind "信息".
        QCOMPARE(list.topLevelItem(2)->text(0), QString("信息"));
        QCOMPARE(list.topLevelItem(2)->text(3), QString("modc: wrote /w/m.obj"));
        QCOMPARE(list.InfoMessage(), QString("modc: wrote /w/m.obj"));
        // The double click still lands on the reported character: offset column - 1.
        int line = 0, column = -1;
        // The handler runs inside ActivateRow, so both variables can be read right after that
        // call. Their start values, 0 and -1, differ from the expected 12 and 2, so a signal that
        // never comes is noticed.
        connect(&list, &CCompileResultView::GoToLineRequested, [&](int l, int c) {
            line = l;
            column = c;
        });
        list.ActivateRow(0);
        QCOMPARE(line, 12);
        QCOMPARE(column, 2);
    }

    void DoubleClickMovesCaretInInactiveEditor() {
        test::CTempDir dir;
        auto frame = test::MakeFrame();
        const QString listed = Lines(30, dir, "listed.txt");
        CChildFrame* target = frame->OpenDocumentFile(listed);
        CChildFrame* other = frame->OpenDocumentFile(Lines(30, dir, "other.txt"));
        // The file opened last is active, so the jump has to bring the other window to the front
        // as well as move its caret.
        QCOMPARE(frame->ActiveChild(), other);
        CCompileResultView* list = frame->m_pCompileView;
        list->m_strFilePath = listed;
        // A bare "3" in the column cell is used as the offset itself and puts the caret at
        // position 3, whereas the compiler's "列=3" above gave 2.
        list->AddRow("error", "行=12", "3", "message");
        list->AddRow("error", "行=?", "0", "no number");
        // Pending layout work is done before the click positions are taken from the rows.
        QApplication::processEvents();

        DoubleClickRow(list, 0);
        QCOMPARE(frame->ActiveChild(), target);
        QTextCursor caret = target->GetActiveView()->textCursor();
        QCOMPARE(caret.blockNumber(), 11);
        QCOMPARE(caret.positionInBlock(), 3);

        // Line 0 keeps the caret's line; the column still applies.
        DoubleClickRow(list, 1);
        caret = target->GetActiveView()->textCursor();
        QCOMPARE(caret.blockNumber(), 11);
        QCOMPARE(caret.positionInBlock(), 0);

        // Below the rows nothing happens.
        frame->MdiArea()->setActiveSubWindow(other);
        // The other window was made active first, so an unwanted jump would show as a change of
        // the active child. The click lands 40 pixels under the last row.
        const QRect last = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, last.bottomLeft() + QPoint(5, 40));
        QCOMPARE(frame->ActiveChild(), other);

        // A file no window shows: nothing happens either.
        list->m_strFilePath = dir.File("closed.txt").c_str();
        // The path names a file that was never opened, so the row has no window to go to.
        DoubleClickRow(list, 0);
        QCOMPARE(frame->ActiveChild(), other);
        // The caret of the active window is still at the start: a row without a matching window
        // must not fall back to the active editor.
        QCOMPARE(other->GetActiveView()->textCursor().position(), 0);
    }

    void GoToLineComparesPathsIgnoringCase() {
        test::CTempDir dir;
        auto frame = test::MakeFrame();
        const QString path = Lines(10, dir, "m.txt");
        CChildFrame* child = frame->OpenDocumentFile(path);
        // Cuts off the five characters of "m.txt" and appends the name in capitals, so the two
        // paths differ in case only.
        frame->m_pCompileView->m_strFilePath = path.left(path.size() - 5) + "M.TXT";
        // The line counts from 1 and the column is an offset from 0: (4, 1) means block 3,
        // position 1.
        frame->OnGoToLine(4, 1);
        QCOMPARE(child->GetActiveView()->textCursor().blockNumber(), 3);
        QCOMPARE(child->GetActiveView()->textCursor().positionInBlock(), 1);
    }

    void ClosingTheListedFileClearsTheList() {
        test::CTempDir dir;
        auto frame = test::MakeFrame();
        CChildFrame* listed = frame->OpenDocumentFile(Lines(3, dir, "a.txt"));
        CChildFrame* unlisted = frame->OpenDocumentFile(Lines(3, dir, "b.txt"));
        // The path comes from the document itself, so the list holds the same spelling that the
        // closing document has.
        frame->m_pCompileView->ShowCompilerOutput(listed->GetDocument()->GetPathName(),
                                                  "a.txt:1:1: error: e\n");
        // The unlisted file has to close first. Once the listed one is closed the list is empty,
        // and a wrong clearing could no longer be seen.
        unlisted->close();
        QCOMPARE(frame->m_pCompileView->RowCount(), 1);
        listed->close();
        QCOMPARE(frame->m_pCompileView->RowCount(), 0);
    }
};

QTEST_MAIN(OutputBar)
#include "OutputBarTest.moc"
