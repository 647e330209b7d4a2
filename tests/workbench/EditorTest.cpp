// Editor documents and views: opening by ending, whole-file loading and encodings, Save,
// Save As, failed saves, the save prompt and GoToLine.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/FindBar.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/Resources.h"
#include "workbench/SourceHighlighter.h"
#include "workbench/TextCodec.h"

using namespace tempa;

namespace {

// Puts editor documents and views through their life in a real main frame: a test writes exact
// bytes to a scratch folder, opens the file, edits at the end of the text, saves or closes, and
// compares the bytes on disk with the state of the view. File dialogs, save prompts and message
// boxes are replaced by script objects, which have to exist before the step that would raise them.
// They hand out their prepared answers in order, record what was asked, and act as a cancel when
// no answer is left. Functions ending in _data supply the rows for the test of the same name.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Each line ends with a newline, so the document gets one more, empty block at the end:
// Numbered(200) loads as 201 blocks.
std::string Numbered(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// Moves the caret to the end first, so the text is appended wherever the caret was: "old" and "
// new" give "old new". The insertion counts as an edit and sets the modified flag.
void Type(CTEMPA_InterfaceView* view, const QString& text) {
    view->moveCursor(QTextCursor::End);
    view->insertPlainText(text);
}

}  // namespace

class Editor : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }

    void OpensByEnding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");  // 0: the open fails
        QTest::newRow("A.XML") << "A.XML" << 1;
        QTest::newRow("a.Pro") << "a.Pro" << 4;
        QTest::newRow("b.txt") << "b.txt" << 2;
        QTest::newRow("c.obj") << "c.obj" << 3;
        // The ending is compared without its dot, so "modelxml" opens as XML just like "A.XML",
        // whose case is ignored as well.
        QTest::newRow("no dot, xml ending") << "modelxml" << 1;
        QTest::newRow("e.tck like .txt") << "e.tck" << 2;
        QTest::newRow("d.doc") << "d.doc" << 0;
    }
    void OpensByEnding() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        test::CTempDir dir;
        const std::string path = dir.File(name.toStdString());
        test::WriteFile(path, "first\nsecond\n");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        // An ending that is not accepted makes the open return null without a message, unlike a
        // file that does not exist.
        QVERIFY(boxes.infos.empty());
        if (kind == 0) {
            QVERIFY(!child);
            QVERIFY(frame->Children().isEmpty());
            return;
        }
        QVERIFY(child);
        QCOMPARE(child->GetDocument()->m_nDocKind, kind);
        QCOMPARE(child->GetDocument()->GetPathName(), Q(path));
        QCOMPARE(child->GetDocument()->GetTitle(), name);
        QCOMPARE(child->GetActiveView()->toPlainText(), QString("first\nsecond\n"));
        QVERIFY(!child->GetActiveView()->IsModified());
        // Opening it again activates the window it has.
        frame->OnFileNew();
        QCOMPARE(frame->OpenDocumentFile(Q(path)), child);
        QCOMPARE(frame->Children().size(), 2);
    }

    // An accepted ending with no file behind it gives exactly one message and leaves no empty
    // window.
    void MissingFileTellsTheUser() {
        test::CTempDir dir;
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        QVERIFY(!frame->OpenDocumentFile(Q(dir.File("gone.txt"))));
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(frame->Children().isEmpty());
    }

    void LoadsAndSavesTheWholeFile() {
        // Beyond the old 1 MiB buffer: saving must not cut the file.
        test::CTempDir dir;
        const std::string path = dir.File("big.xml");
        std::string text;
        // 1,500,000 bytes is well past 1 MiB (1,048,576). Each id is the offset at which its line
        // starts, so no two lines are alike and a dropped or repeated block shows in the
        // comparison.
        while (text.size() < 1'500'000)
            text += "<location id=\"" + std::to_string(text.size()) + "\"/>\n";
        test::WriteFile(path, text);
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        Type(view, "<!-- end -->\n");
        QVERIFY(view->OnFileSave());
        QCOMPARE(test::ReadFile(path), text + "<!-- end -->\n");
    }

    void KeepsEncodingAndLineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // This row and the next show the same two characters from different bytes. The GBK bytes
        // are not valid UTF-8, which is how the loader can tell them apart.
        QTest::newRow("UTF-8") << QByteArray("\xE6\xA8\xA1\xE5\x9E\x8B\n") << QString("模型\n");
        QTest::newRow("GBK") << QByteArray("\xC4\xA3\xD0\xCD\n") << QString("模型\n");
        // The view holds bare "\n", four characters for these six bytes, so the document has to
        // remember the line end style for the save.
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QString("a\nb\n");
        // The mark is hidden from the text but has to be written back. The hex escape ends before
        // the "x", since x is not a hex digit.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFx\n") << QString("x\n");
    }
    void KeepsEncodingAndLineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, bytes.toStdString());
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        QCOMPARE(view->toPlainText(), text);
        // Marks the text as changed without touching it, so the save must reproduce the loaded
        // bytes exactly.
        view->document()->setModified(true);
        QVERIFY(view->OnFileSave());
        QCOMPARE(QByteArray::fromStdString(test::ReadFile(path)), bytes);
    }

    void GbkFileRefusesCharactersGbkLacks() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "\xC4\xA3\xD0\xCD\n");  // "模型" in GBK, not valid UTF-8
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        // Confirms that the file was taken as the fallback encoding; as UTF-8 the emoji below
        // could be saved and the test would prove nothing.
        QCOMPARE(view->GetDocument()->m_format.encoding, CTextCodec::FallbackEncoding());
        Type(view, QString::fromUtf8("\xF0\x9F\x98\x80"));  // an emoji: no GBK code
        // The save is refused as a whole rather than writing a substitute character. The text
        // stays modified and the old bytes stay on disk.
        QVERIFY(!view->OnFileSave());
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(view->IsModified());
        QCOMPARE(test::ReadFile(path), std::string("\xC4\xA3\xD0\xCD\n"));
    }

    void ByteFallbackRoundTrips() {
        // Without GBK converters every non-ASCII byte still comes back unchanged.
        QByteArray bytes;
        // Covers all 256 byte values, zero included. The counter is an int because a char could
        // not reach 256 to end the loop. Bytes 10 and 13 are not adjacent, so no CRLF pair arises.
        for (int b = 0; b < 256; ++b) bytes.append(static_cast<char>(b));
        const QString text = CTextCodec::DecodeAs(bytes, ETextEncoding::Bytes);
        STextFormat format;
        format.encoding = ETextEncoding::Bytes;
        QByteArray back;
        QVERIFY(CTextCodec::Encode(text, format, back));
        QCOMPARE(back, bytes);
        // A character above 255 has no single byte to stand for it, so encoding must report
        // failure.
        QVERIFY(!CTextCodec::Encode(QString("模"), format, back));
    }

    void FirstSaveSetsKindByExactExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        // Stricter than opening: "A.XML" opens as kind 1, but a first save to "m.XML" gives kind
        // 2, since here the case has to match. A name with no extension also falls to 2.
        QTest::newRow(".XML") << "m.XML" << 2;
        QTest::newRow(".xml") << "m.xml" << 1;
        QTest::newRow(".obj") << "m.obj" << 3;
        QTest::newRow(".pro") << "Property.pro" << 4;
        QTest::newRow("no extension") << "model" << 2;
    }
    void FirstSaveSetsKindByExactExtension() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        test::CTempDir dir;
        const QString path = Q(dir.File(name.toStdString()));
        test::CDialogScript dialogs;
        dialogs.answers = {path};
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OnFileNew()->GetActiveView();
        // An untouched new document has nothing to save. Typing enables Save, and Save As is
        // tested again at the end, when the document has a path.
        QVERIFY(!test::Enabled(*frame, ID_FILE_SAVE));
        QVERIFY(!test::Enabled(*frame, ID_FILE_SAVE_AS));
        Type(view, "text");
        QVERIFY(test::Enabled(*frame, ID_FILE_SAVE));
        frame->OnCommand(ID_FILE_SAVE);
        // Checks the count before the first request is read, and shows that one Save asks for a
        // name once.
        QCOMPARE(dialogs.requests.size(), size_t{1});
        const SFileDialogRequest& asked = dialogs.requests[0];
        QVERIFY(asked.save);
        QCOMPARE(asked.preset, QString("Property.pro"));
        QCOMPARE(asked.filters,
                 QStringList({"Text Files (*.txt)", "Property Files (*.pro)", "XML Files (*.xml)",
                              "Objective Files (*.obj)", "所有文件 (*.*)"}));
        QCOMPARE(view->GetDocument()->m_nDocKind, kind);
        QCOMPARE(view->GetDocument()->GetPathName(), path);
        QCOMPARE(view->GetDocument()->GetTitle(), name);
        QVERIFY(!view->IsModified());
        // The file holds exactly what was typed: no newline is added at the end.
        QCOMPARE(test::ReadFile(path.toStdString()), std::string("text"));
        QVERIFY(frame->RecentFiles().contains(path));
        QVERIFY(test::Enabled(*frame, ID_FILE_SAVE_AS));
    }

    // A cancelled first save returns false and leaves the document as new: no path, its default
    // title, kind 0 and still modified.
    void FirstSaveCancelledChangesNothing() {
        test::CDialogScript dialogs;  // no answer: cancel
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OnFileNew()->GetActiveView();
        Type(view, "text");
        QVERIFY(!view->OnFileSave());
        QCOMPARE(view->GetDocument()->GetPathName(), QString());
        QCOMPARE(view->GetDocument()->GetTitle(), QString("Model1"));
        QCOMPARE(view->GetDocument()->m_nDocKind, 0);
        QVERIFY(view->IsModified());
    }

    // Save As here writes a copy and does not move the document to it: path, title and kind stay
    // with the original.
    void SaveAsWritesACopy() {
        test::CTempDir dir;
        const std::string path = dir.File("m.pro");
        const std::string copy = dir.File("copy.pro");
        test::WriteFile(path, "old");
        test::CDialogScript dialogs;
        dialogs.answers = {Q(copy)};
        auto frame = test::MakeFrame();
        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        CTEMPA_InterfaceView* view = child->GetActiveView();
        // Taken before the edit. Qt keeps the modified mark in the title as the placeholder "[*]",
        // so typing does not alter this string.
        const QString title = child->windowTitle();
        Type(view, " new");
        frame->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(dialogs.requests[0].preset, Q(path));
        QCOMPARE(dialogs.requests[0].filters,
                 QStringList({"Property Files (*.pro)", "所有文件 (*.*)"}));
        QCOMPARE(test::ReadFile(copy), std::string("old new"));
        QCOMPARE(child->windowTitle(), title);
        QCOMPARE(view->GetDocument()->GetPathName(), Q(path));
        QCOMPARE(view->GetDocument()->m_nDocKind, 4);
        // The original on disk still says "old", so the document has to stay modified or the edit
        // could be lost on close.
        QVERIFY(view->IsModified());
        // The next Save goes to the old path.
        frame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(test::ReadFile(path), std::string("old new"));
        // Still the one request from Save As, so the plain Save went to the known path without
        // asking.
        QCOMPARE(dialogs.requests.size(), size_t{1});
    }

    void FailedSaveKeepsTextModified() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "kept");
        CRecordingMessageBox boxes;
        test::CDialogScript dialogs;
        // The "missing" folder is not created, so writing there has to fail.
        dialogs.answers = {Q(dir.File("missing/new.txt"))};
        auto frame = test::MakeFrame();
        // A first save into a folder that does not exist.
        CTEMPA_InterfaceView* fresh = frame->OnFileNew()->GetActiveView();
        Type(fresh, "x");
        QVERIFY(!fresh->OnFileSave());
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(fresh->IsModified());
        // Path and kind are taken over only after a successful write; otherwise a later Save would
        // go silently to a place that failed.
        QCOMPARE(fresh->GetDocument()->GetPathName(), QString());
        QCOMPARE(fresh->GetDocument()->m_nDocKind, 0);
        // A save over a path that turned into a folder: the old file stays untouched.
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        Type(view, " more");
        const std::string blocked = dir.File("blocked.txt");
        // Creates a folder with the name of a text file, which cannot be opened for writing as a
        // file.
        QVERIFY(QDir().mkpath(Q(blocked)));
        // Calls SaveText directly with the blocked path, so no dialog takes part. The message
        // count reaches 2 because the first failure is still recorded.
        QVERIFY(!view->SaveText(Q(blocked)));
        QCOMPARE(boxes.infos.size(), size_t{2});
        QVERIFY(view->IsModified());
        QCOMPARE(test::ReadFile(path), std::string("kept"));
    }

    void SavePromptOnClose_data() {
        QTest::addColumn<int>("answer");
        // The enum travels as an int, a type that test columns accept without registration, and is
        // cast back in the test.
        QTest::newRow("No discards") << int(ESaveAnswer::Discard);
        QTest::newRow("Yes saves") << int(ESaveAnswer::Save);
    }
    void SavePromptOnClose() {
        QFETCH(int, answer);
        const bool yes = ESaveAnswer(answer) == ESaveAnswer::Save;
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "a");
        test::CSavePromptScript prompts;
        // One answer for each of the two modified windows closed below; the first close, of an
        // unmodified window, must not use one up.
        prompts.answers = {ESaveAnswer(answer), ESaveAnswer(answer)};
        test::CDialogScript dialogs;
        dialogs.answers = {Q(dir.File("new.pro"))};
        auto frame = test::MakeFrame();
        // An unmodified window closes without a question.
        frame->OpenDocumentFile(Q(path))->close();
        QVERIFY(prompts.titles.empty());

        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        Type(child->GetActiveView(), "b");
        child->close();
        // The prompt names the document it asks about.
        QCOMPARE(prompts.titles, QStringList{"m.txt"});
        // Starting from "a" with "b" typed, saving gives "ab" and discarding leaves "a".
        QCOMPARE(test::ReadFile(path), std::string(yes ? "ab" : "a"));

        // A new document saves through the save dialog.
        CChildFrame* fresh = frame->OnFileNew();
        Type(fresh->GetActiveView(), "p");
        fresh->close();
        QCOMPARE(prompts.titles, QStringList({"m.txt", "Model1"}));
        QCOMPARE(dialogs.requests.size(), size_t{yes ? 1u : 0u});
        // ReadFile returns "" for a file that does not exist, so the discard row passes here
        // because new.pro was not created.
        QCOMPARE(test::ReadFile(dir.File("new.pro")), std::string(yes ? "p" : ""));
        QTRY_VERIFY(frame->Children().isEmpty());
    }

    void SavePromptCancelKeepsWindowAndApplication() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "a");
        test::CSavePromptScript prompts;  // no answers: Cancel
        test::CDialogScript dialogs;      // no answers: the save dialog is cancelled
        auto frame = test::MakeFrame();
        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        Type(child->GetActiveView(), "b");
        child->close();
        QCOMPARE(prompts.titles.size(), 1);
        QCOMPARE(frame->Children().size(), 1);
        QVERIFY(child->GetActiveView()->IsModified());

        // Exit asks too, and Cancel keeps the main window open.
        QVERIFY(!frame->close());
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->Children().size(), 1);

        // Yes, then a cancelled save dialog: nothing was saved, so nothing is lost.
        CChildFrame* fresh = frame->OnFileNew();
        Type(fresh->GetActiveView(), "unsaved");
        // The script can be refilled during a test. Only the prompt gets an answer here; the save
        // dialog still has none and so cancels.
        prompts.answers = {ESaveAnswer::Save};
        fresh->close();
        QCOMPARE(dialogs.requests.size(), size_t{1});
        QCOMPARE(frame->Children().size(), 2);
        QCOMPARE(fresh->GetActiveView()->toPlainText(), QString("unsaved"));
        QCOMPARE(test::ReadFile(path), std::string("a"));

        // Discarding both lets the application end.
        prompts.answers = {ESaveAnswer::Discard, ESaveAnswer::Discard};
        // Two modified documents are open, m.txt and the new one, so closing the application asks
        // twice.
        QVERIFY(frame->close());
        QTRY_VERIFY(frame->Children().isEmpty());
    }

    void SecondWindowSharesTheDocument() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "a");
        test::CSavePromptScript prompts;
        prompts.answers = {ESaveAnswer::Discard};
        auto frame = test::MakeFrame();
        CChildFrame* first = frame->OpenDocumentFile(Q(path));
        frame->OnCommand(ID_WINDOW_NEW);
        CChildFrame* second = frame->ActiveChild();
        QVERIFY(second != first);
        // Both windows hold the same document object, so text typed in one shows in the other and
        // there is one modified state to ask about.
        QCOMPARE(second->GetDocument(), first->GetDocument());
        // The windows are numbered while the document has more than one; when the second closes,
        // the first goes back to the plain title.
        QCOMPARE(first->windowTitle(), QString("m.txt:1[*]"));
        QCOMPARE(second->windowTitle(), QString("m.txt:2[*]"));
        Type(second->GetActiveView(), "b");
        QCOMPARE(first->GetActiveView()->toPlainText(), QString("ab"));
        // Only the last window of a modified document asks.
        second->close();
        QVERIFY(prompts.titles.empty());
        QCOMPARE(first->windowTitle(), QString("m.txt[*]"));
        // Also when all its windows close at once ("关闭(&C)" closes the document).
        frame->OnCommand(ID_WINDOW_NEW);
        frame->OnCommand(ID_FILE_CLOSE);
        // Two windows close but one title is recorded, and the script holds a single Discard, so
        // the document is asked about once.
        QCOMPARE(prompts.titles, QStringList{"m.txt"});
        QTRY_VERIFY(frame->Children().isEmpty());
    }

    void GoToLinePlacesTheCaret() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, Numbered(200));
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        view->GoToLine(5, 0);
        QCOMPARE(view->textCursor().blockNumber(), 4);
        QCOMPARE(view->textCursor().positionInBlock(), 0);
        QVERIFY(!view->textCursor().hasSelection());
        QCOMPARE(view->FirstVisibleLine(), 0);  // no scroll from the top

        view->GoToLine(12, 3);
        QCOMPARE(view->textCursor().blockNumber(), 11);
        QCOMPARE(view->textCursor().positionInBlock(), 3);
        // The line jumped to stays highlighted until the caret leaves it.
        QCOMPARE(view->HighlightedLine(), 12);
        QCOMPARE(view->extraSelections().size(), 1);
        // Moves within the same line, so the highlight has to stay; the Down below leaves the line
        // and clears it. HighlightedLine returns 0 for none.
        view->moveCursor(QTextCursor::EndOfBlock);
        QCOMPARE(view->HighlightedLine(), 12);
        view->moveCursor(QTextCursor::Down);
        QCOMPARE(view->HighlightedLine(), 0);
        QVERIFY(view->extraSelections().isEmpty());

        // From a scrolled view it scrolls by line - first visible - 10 before moving.
        view->verticalScrollBar()->setValue(100);
        QCOMPARE(view->FirstVisibleLine(), 100);
        view->GoToLine(150, 2);
        QCOMPARE(view->textCursor().blockNumber(), 149);
        // A loose bound on purpose: it asks only that the target, block 149, is not above the top
        // edge, since the exact top depends on the window's height.
        QVERIFY(view->FirstVisibleLine() <= 149);

        // Out-of-range lines and columns stay inside the text.
        view->GoToLine(5, 1000000);
        QCOMPARE(view->textCursor().position(), view->document()->characterCount() - 1);
        view->GoToLine(100000, 0);
        QCOMPARE(view->textCursor().position(), view->document()->characterCount() - 1);
        view->GoToLine(1, -5);
        QCOMPARE(view->textCursor().position(), 0);
        view->GoToLine(3, 0);
        view->GoToLine(0, 2);  // line 0: the caret's own line
        QCOMPARE(view->textCursor().blockNumber(), 2);
        QCOMPARE(view->textCursor().positionInBlock(), 2);
    }

    void OpenAndSaveAsFiltersShowTheirPatterns() {
        test::CTempDir dir;
        const std::string tck = dir.File("m.tck");
        test::WriteFile(tck, "system:s\n");
        test::CDialogScript dialogs;
        dialogs.answers = {Q(tck), ""};
        auto frame = test::MakeFrame();
        frame->OnCommand(ID_FILE_OPEN);
        QCOMPARE(
            dialogs.requests[0].filters,
            QStringList({"XML Files (*.xml)", "Text Files (*.txt)", "TChecker Files (*.tck)",
                         "Objective Files (*.obj)", "Property Files (*.pro)", "所有文件 (*.*)"}));
        QVERIFY(!dialogs.requests[0].save);
        // A .tck file shares kind 2 with plain text, so the kind alone cannot choose its Save As
        // filter; the file name has to take part.
        QCOMPARE(frame->ActiveDocument()->m_nDocKind, 2);
        // Save As of a .tck document offers its own filter first.
        Type(frame->ActiveView(), "x");
        frame->OnCommand(ID_FILE_SAVE_AS);
        // The document's own pattern comes first, then plain text. The pattern for all files is
        // "*", which matches names without a dot too, though its label reads "*.*".
        QCOMPARE(dialogs.requests[1].patterns, QStringList({"*.tck", "*.txt", "*"}));
        QCOMPARE(res::SaveAsFilters(1, "m.xml")[0].label, "XML Files (*.xml)");
    }

    void LineNumbersAndCaretInStatusBar() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, Numbered(120));
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        // The margin leaves room for the widest number, three digits here.
        const int digit = view->fontMetrics().horizontalAdvance('9');
        QVERIFY(view->LineNumberWidth() >= 3 * digit);
        // The number margin is made by shifting the viewport right, so the gap to the contents
        // edge has to equal the margin's width; otherwise numbers and text would overlap or leave
        // a strip.
        QCOMPARE(view->viewport()->geometry().left() - view->contentsRect().left(),
                 view->LineNumberWidth());
        QCOMPARE(frame->CaretPane()->text(), QString("行 1, 列 1"));
        view->GoToLine(3, 4);
        // The pane counts columns from 1 and GoToLine from 0, so column 4 is shown as 5.
        QCOMPARE(frame->CaretPane()->text(), QString("行 3, 列 5"));
        frame->OnFileNew();
        QCOMPARE(frame->CaretPane()->text(), QString("行 1, 列 1"));
    }

    void HighlightingFollowsTheLanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("keywordAt");  // a coloured position; -1: no colours
        QTest::newRow(".txt") << "m.txt" << int(ESourceLanguage::Tchecker)
                              << "location:P:a{initial:}" << 0;
        // The upper-case ending shows that the language lookup ignores case. Position 2 is inside
        // the comment's text, so the colour has to reach past the "#".
        QTest::newRow(".TCK") << "m.TCK" << int(ESourceLanguage::Tchecker) << "# comment" << 2;
        QTest::newRow(".xml") << "m.xml" << int(ESourceLanguage::Xml) << "<nta>" << 1;
        QTest::newRow(".pro") << "m.pro" << int(ESourceLanguage::Property) << "E<> P.a" << 0;
        // For this ending no highlighter is created at all, which the test reads from the -1.
        QTest::newRow(".obj") << "m.obj" << int(ESourceLanguage::None) << "[General]" << -1;
    }
    void HighlightingFollowsTheLanguage() {
        QFETCH(QString, name);
        QFETCH(int, language);
        QFETCH(QString, line);
        QFETCH(int, keywordAt);
        test::CTempDir dir;
        const std::string path = dir.File(name.toStdString());
        test::WriteFile(path, line.toStdString() + "\n");
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceDoc* doc = frame->OpenDocumentFile(Q(path))->GetDocument();
        QCOMPARE(int(CSourceHighlighter::LanguageOf(Q(path))), language);
        QCOMPARE(doc->Highlighter() != nullptr, keywordAt >= 0);
        const QList<QTextLayout::FormatRange> formats =
            doc->TextDocument()->firstBlock().layout()->formats();
        bool coloured = false;
        for (const QTextLayout::FormatRange& r : formats)
            coloured |= r.start <= keywordAt && keywordAt < r.start + r.length;
        QCOMPARE(coloured, keywordAt >= 0);
        // Colouring must not count as an edit, or merely opening a file would bring up the save
        // prompt on close.
        QVERIFY(!doc->IsModified());
    }

    void FindAndReplaceBar() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "clock x\nx := 1\nX\n");
        auto frame = test::MakeFrame();
        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        CTEMPA_InterfaceView* view = child->GetActiveView();
        CFindBar* bar = child->FindBar();
        // isVisibleTo asks whether the bar would show if the child window did, so the result does
        // not depend on the child being on screen.
        QVERIFY(!bar->isVisibleTo(child));
        frame->OnCommand(ID_EDIT_FIND);
        QVERIFY(bar->isVisibleTo(child));
        QVERIFY(!bar->ReplaceField()->isVisibleTo(child));
        bar->FindField()->setText("x");
        // With case respected the "X" on the third line is no match, which leaves two: in block 0
        // after "clock ", and at the start of block 1.
        bar->MatchCase()->setChecked(true);
        QVERIFY(bar->FindNext());
        QCOMPARE(view->textCursor().blockNumber(), 0);
        QVERIFY(bar->FindNext());
        QCOMPARE(view->textCursor().blockNumber(), 1);
        // Past the last match it wraps to the first; backwards it goes the other way.
        QVERIFY(bar->FindNext());
        QCOMPARE(view->textCursor().blockNumber(), 0);
        // True searches backwards. From the first match there is nothing before it, so it wraps to
        // the last one, in block 1.
        QVERIFY(bar->FindNext(true));
        QCOMPARE(view->textCursor().blockNumber(), 1);
        bar->FindField()->setText("y");
        QVERIFY(!bar->FindNext());
        QCOMPARE(bar->Message(), QString("未找到“y”"));

        frame->OnCommand(ID_EDIT_REPLACE);
        QVERIFY(bar->ReplaceField()->isVisibleTo(child));
        bar->FindField()->setText("x");
        bar->ReplaceField()->setText("clk");
        bar->MatchCase()->setChecked(false);
        // Without case the "X" counts as well, hence 3. The replacement "clk" contains no x, so
        // replaced text cannot match again.
        QCOMPARE(bar->ReplaceAll(), 3);
        QCOMPARE(view->toPlainText(), QString("clock clk\nclk := 1\nclk\n"));
        // All replacements are one undo step.
        view->undo();
        QCOMPARE(view->toPlainText(), QString("clock x\nx := 1\nX\n"));
        // Drops the selection and returns to the top, so the next search starts before the first
        // match.
        view->moveCursor(QTextCursor::Start);
        QVERIFY(!bar->ReplaceOne());  // nothing selected yet: only finds
        // The call before selected the "x" in block 0, so this one replaces it and returns true.
        // One match changes and the other two stay.
        QVERIFY(bar->ReplaceOne());
        QCOMPARE(view->toPlainText(), QString("clock clk\nx := 1\nX\n"));
    }
};

// Creates the application object that widgets, fonts and the event loop need, then runs the test
// slots.
QTEST_MAIN(Editor)
#include "EditorTest.moc"
