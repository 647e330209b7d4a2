// Editor documents and views: opening by ending, whole-file loading and encodings, Save,
// Save As, failed saves, the save prompt and GoToLine.

#include <QDir>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/Resources.h"
#include "workbench/TextCodec.h"

using namespace tempa;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The last line ends with a newline too, so the loaded document has one more, empty block:
// Numbered(200) gives 201.
std::string Numbered(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

void Type(CTEMPA_InterfaceView* view, const QString& text) {
    // Appends whatever the caret position was. insertPlainText edits the document as typing does,
    // so it also sets the modified flag, which setPlainText would clear.
    view->moveCursor(QTextCursor::End);
    view->insertPlainText(text);
}

}  // namespace

// A slot named X_data fills a table, and QtTest then runs X once for each row, with QFETCH reading
// the columns by name.
class Editor : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }

    void OpensByEnding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");  // 0: the open fails
        // Opening ignores case: "A.XML" and "a.Pro" get the XML and property kinds. A first save
        // does not; see FirstSaveSetsKindByExactExtension.
        QTest::newRow("A.XML") << "A.XML" << 1;
        QTest::newRow("a.Pro") << "a.Pro" << 4;
        QTest::newRow("b.txt") << "b.txt" << 2;
        QTest::newRow("c.obj") << "c.obj" << 3;
        // Only the last letters count when opening, so a name without a dot still gets kind 1.
        QTest::newRow("no dot, xml ending") << "modelxml" << 1;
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
        // This holds for the failing row as well: an unknown ending is turned down without a
        // message, unlike a missing file.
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
        // Loading must not count as an edit, or closing an untouched file would bring up the save
        // prompt.
        QVERIFY(!child->GetActiveView()->IsModified());
        // Opening it again activates the window it has.
        frame->OnFileNew();
        // The new document has taken the active place, so the open has to find the earlier window
        // by its path. The count of 2 is that window and the new one; a duplicate would make it 3.
        QCOMPARE(frame->OpenDocumentFile(Q(path)), child);
        QCOMPARE(frame->Children().size(), 2);
    }

    void MissingFileTellsTheUser() {
        test::CTempDir dir;
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        // The ending is one that opens, so the missing file is the only reason left for the
        // failure.
        QVERIFY(!frame->OpenDocumentFile(Q(dir.File("gone.txt"))));
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(frame->Children().isEmpty());
    }

    void LoadsAndSavesTheWholeFile() {
        // Beyond the old 1 MiB buffer: saving must not cut the file.
        test::CTempDir dir;
        const std::string path = dir.File("big.xml");
        std::string text;
        // Each line carries its own offset as the id, so no two lines are alike and a cut,
        // repeated or shifted block shows up in the comparison. The loop ends just past 1,500,000
        // bytes, above the 1,048,576 of 1 MiB.
        while (text.size() < 1'500'000)
            text += "<location id=\"" + std::to_string(text.size()) + "\"/>\n";
        test::WriteFile(path, text);
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        Type(view, "<!-- end -->\n");
        QVERIFY(view->OnFileSave());
        // The marker typed at the end proves that the tail was written, and the full comparison
        // that nothing before it changed.
        QCOMPARE(test::ReadFile(path), text + "<!-- end -->\n");
    }

    void KeepsEncodingAndLineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // This row and the next show the same two characters, stored as three bytes each in UTF-8
        // and two each in GBK. The view's text cannot tell them apart, so the save depends on the
        // encoding noted at load.
        QTest::newRow("UTF-8") << QByteArray("\xE6\xA8\xA1\xE5\x9E\x8B\n") << QString("模型\n");
        QTest::newRow("GBK") << QByteArray("\xC4\xA3\xD0\xCD\n") << QString("模型\n");
        // The view holds plain "\n" only, so the line end has to be remembered apart from the
        // text; the same goes for the byte order mark in the next row.
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QString("a\nb\n");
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
        // Marks the document modified without touching the text, so the saved bytes have to equal
        // the loaded ones.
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
        // Compared with the codec's own fallback and not with a fixed value, since GBK converters
        // may be absent. The emoji below fits neither GBK nor single bytes, so the test holds both
        // ways.
        QCOMPARE(view->GetDocument()->m_format.encoding, CTextCodec::FallbackEncoding());
        Type(view, QString::fromUtf8("\xF0\x9F\x98\x80"));  // an emoji: no GBK code
        QVERIFY(!view->OnFileSave());
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(view->IsModified());
        // The refusal has to come before the file is opened for writing; otherwise the old text
        // would already be lost.
        QCOMPARE(test::ReadFile(path), std::string("\xC4\xA3\xD0\xCD\n"));
    }

    void ByteFallbackRoundTrips() {
        // Without GBK converters every non-ASCII byte still comes back unchanged.
        QByteArray bytes;
        // Covers all 256 values, zero included, so the text must not be cut at a null character on
        // the way there or back.
        for (int b = 0; b < 256; ++b) bytes.append(static_cast<char>(b));
        const QString text = CTextCodec::DecodeAs(bytes, ETextEncoding::Bytes);
        STextFormat format;
        format.encoding = ETextEncoding::Bytes;
        QByteArray back;
        QVERIFY(CTextCodec::Encode(text, format, back));
        QCOMPARE(back, bytes);
        // One byte has no room for this character, and Encode must return false instead of writing
        // a substitute.
        QVERIFY(!CTextCodec::Encode(QString("模"), format, back));
    }

    void FirstSaveSetsKindByExactExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        // The first save compares the extension exactly: ".XML" falls back to kind 2, although
        // opening "A.XML" gives kind 1. A name without an extension falls back to 2 as well.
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
        // A new, empty document offers neither command. Typing enables Save, and once the document
        // has a path Save As is enabled too.
        QVERIFY(!test::Enabled(*frame, ID_FILE_SAVE));
        QVERIFY(!test::Enabled(*frame, ID_FILE_SAVE_AS));
        Type(view, "text");
        QVERIFY(test::Enabled(*frame, ID_FILE_SAVE));
        frame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(dialogs.requests.size(), size_t{1});
        // A reference into the script's list of requests; it stays valid because no further dialog
        // opens in this test.
        const SFileDialogRequest& asked = dialogs.requests[0];
        QVERIFY(asked.save);
        // The suggested name is the same for each row, so the kind checked below comes from the
        // chosen path and not from the preset.
        QCOMPARE(asked.preset, QString("Property.pro"));
        QCOMPARE(asked.filters,
                 QStringList({"Text Files (*.txt)", "Property Files (*.pro)", "XML Files (*.xml)",
                              "Objective Files (*.obj)", "所有文件 (*.*)"}));
        QCOMPARE(view->GetDocument()->m_nDocKind, kind);
        // The path is taken as the dialog gave it: "model" does not gain an ending.
        QCOMPARE(view->GetDocument()->GetPathName(), path);
        QCOMPARE(view->GetDocument()->GetTitle(), name);
        QVERIFY(!view->IsModified());
        QCOMPARE(test::ReadFile(path.toStdString()), std::string("text"));
        QVERIFY(frame->RecentFiles().contains(path));
        QVERIFY(test::Enabled(*frame, ID_FILE_SAVE_AS));
    }

    void FirstSaveCancelledChangesNothing() {
        test::CDialogScript dialogs;  // no answer: cancel
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OnFileNew()->GetActiveView();
        Type(view, "text");
        QVERIFY(!view->OnFileSave());
        // Path, title and kind all keep the values of a document that was never saved; kind 0
        // means none has been set.
        QCOMPARE(view->GetDocument()->GetPathName(), QString());
        QCOMPARE(view->GetDocument()->GetTitle(), QString("Model1"));
        QCOMPARE(view->GetDocument()->m_nDocKind, 0);
        QVERIFY(view->IsModified());
    }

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
        // windowTitle() returns the raw text with Qt's "[*]" placeholder, so the comparison below
        // does not depend on the modified flag.
        const QString title = child->windowTitle();
        Type(view, " new");
        frame->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(dialogs.requests[0].preset, Q(path));
        // Unlike a first save, the filters offer only the document's own kind, here .pro, and all
        // files.
        QCOMPARE(dialogs.requests[0].filters,
                 QStringList({"Property Files (*.pro)", "所有文件 (*.*)"}));
        QCOMPARE(test::ReadFile(copy), std::string("old new"));
        QCOMPARE(child->windowTitle(), title);
        QCOMPARE(view->GetDocument()->GetPathName(), Q(path));
        QCOMPARE(view->GetDocument()->m_nDocKind, 4);
        // Only the copy received the new text. The document's own file still holds "old", so the
        // flag must stay set or closing would lose the edit without asking.
        QVERIFY(view->IsModified());
        // The next Save goes to the old path.
        frame->OnCommand(ID_FILE_SAVE);
        QCOMPARE(test::ReadFile(path), std::string("old new"));
        // Still the one request from Save As: the document has a path, so Save does not ask for
        // one.
        QCOMPARE(dialogs.requests.size(), size_t{1});
    }

    void FailedSaveKeepsTextModified() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "kept");
        CRecordingMessageBox boxes;
        test::CDialogScript dialogs;
        // The folder "missing" is never made, so the dialog succeeds and the write after it fails.
        dialogs.answers = {Q(dir.File("missing/new.txt"))};
        auto frame = test::MakeFrame();
        // A first save into a folder that does not exist.
        CTEMPA_InterfaceView* fresh = frame->OnFileNew()->GetActiveView();
        Type(fresh, "x");
        QVERIFY(!fresh->OnFileSave());
        QCOMPARE(boxes.infos.size(), size_t{1});
        QVERIFY(fresh->IsModified());
        // Path and kind may change only after a successful write. Otherwise the next Save would go
        // straight to the bad path without asking again.
        QCOMPARE(fresh->GetDocument()->GetPathName(), QString());
        QCOMPARE(fresh->GetDocument()->m_nDocKind, 0);
        // A save over a path that turned into a folder: the old file stays untouched.
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        Type(view, " more");
        const std::string blocked = dir.File("blocked.txt");
        // A folder already stands under the target name, so it cannot be opened as a file.
        // SaveText is called directly to aim at it without a dialog.
        QVERIFY(QDir().mkpath(Q(blocked)));
        QVERIFY(!view->SaveText(Q(blocked)));
        // The count runs on from the first failure: one box for each failed save.
        QCOMPARE(boxes.infos.size(), size_t{2});
        QVERIFY(view->IsModified());
        QCOMPARE(test::ReadFile(path), std::string("kept"));
    }

    void SavePromptOnClose_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No discards") << false;
        QTest::newRow("Yes saves") << true;
    }
    void SavePromptOnClose() {
        QFETCH(bool, yes);
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "a");
        CRecordingMessageBox boxes;
        // Two equal answers, one for the opened file and one for the new document further down.
        boxes.answers = {yes ? EAnswer::Yes : EAnswer::No, yes ? EAnswer::Yes : EAnswer::No};
        test::CDialogScript dialogs;
        dialogs.answers = {Q(dir.File("new.pro"))};
        auto frame = test::MakeFrame();
        // An unmodified window closes without a question.
        frame->OpenDocumentFile(Q(path))->close();
        QVERIFY(boxes.questions.empty());

        CChildFrame* child = frame->OpenDocumentFile(Q(path));
        Type(child->GetActiveView(), "b");
        child->close();
        QCOMPARE(boxes.questions, std::vector<std::string>{"是否保存修改？"});
        QCOMPARE(boxes.questionIcons, std::vector<bool>{true});
        // "a" was on disk and "b" was typed, so Yes leaves "ab" and No leaves "a".
        QCOMPARE(test::ReadFile(path), std::string(yes ? "ab" : "a"));

        // A new document saves through the save dialog.
        CChildFrame* fresh = frame->OnFileNew();
        Type(fresh->GetActiveView(), "p");
        fresh->close();
        QCOMPARE(boxes.questions.size(), size_t{2});
        // The unsigned literals matter: braces reject an int chosen at run time as a narrowing
        // conversion to size_t.
        QCOMPARE(dialogs.requests.size(), size_t{yes ? 1u : 0u});
        // ReadFile returns "" for a file that does not exist, which is what the No row expects
        // here.
        QCOMPARE(test::ReadFile(dir.File("new.pro")), std::string(yes ? "p" : ""));
        QTRY_VERIFY(frame->Children().isEmpty());
    }

    void SecondWindowSharesTheDocument() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, "a");
        CRecordingMessageBox boxes;
        auto frame = test::MakeFrame();
        CChildFrame* first = frame->OpenDocumentFile(Q(path));
        frame->OnCommand(ID_WINDOW_NEW);
        CChildFrame* second = frame->ActiveChild();
        QVERIFY(second != first);
        QCOMPARE(second->GetDocument(), first->GetDocument());
        // The ":1" and ":2" numbers appear only while the document has more than one window; they
        // go again after second->close() below. "[*]" is where Qt shows the modified mark.
        QCOMPARE(first->windowTitle(), QString("m.txt:1[*]"));
        QCOMPARE(second->windowTitle(), QString("m.txt:2[*]"));
        Type(second->GetActiveView(), "b");
        // The text was typed in the second window only; both views show one document, so the first
        // has it too.
        QCOMPARE(first->GetActiveView()->toPlainText(), QString("ab"));
        // Only the last window of a modified document asks.
        second->close();
        QVERIFY(boxes.questions.empty());
        QCOMPARE(first->windowTitle(), QString("m.txt[*]"));
        // Also when all its windows close at once ("关闭(&C)" closes the document).
        frame->OnCommand(ID_WINDOW_NEW);
        frame->OnCommand(ID_FILE_CLOSE);
        // Two windows were open on the modified document, yet the user is asked once and not once
        // per window.
        QCOMPARE(boxes.questions.size(), size_t{1});
        QTRY_VERIFY(frame->Children().isEmpty());
    }

    void GoToLinePlacesTheCaret() {
        test::CTempDir dir;
        const std::string path = dir.File("m.txt");
        test::WriteFile(path, Numbered(200));
        auto frame = test::MakeFrame();
        CTEMPA_InterfaceView* view = frame->OpenDocumentFile(Q(path))->GetActiveView();
        // Lines count from 1 but block numbers from 0, while columns count from 0 in both:
        // GoToLine(12, 3) below lands in block 11 at position 3.
        view->GoToLine(5, 0);
        QCOMPARE(view->textCursor().blockNumber(), 4);
        QCOMPARE(view->textCursor().positionInBlock(), 0);
        QVERIFY(!view->textCursor().hasSelection());
        QCOMPARE(view->FirstVisibleLine(), 0);  // no scroll from the top

        view->GoToLine(12, 3);
        QCOMPARE(view->textCursor().blockNumber(), 11);
        QCOMPARE(view->textCursor().positionInBlock(), 3);

        // From a scrolled view it scrolls by line - first visible - 10 before moving.
        view->verticalScrollBar()->setValue(100);
        QCOMPARE(view->FirstVisibleLine(), 100);
        // Here the step is 150 - 100 - 10 = 40 lines, which leaves about ten lines above the
        // target. Placing the caret may scroll further, depending on the window's height, so the
        // check below is a bound and not an exact line.
        view->GoToLine(150, 2);
        QCOMPARE(view->textCursor().blockNumber(), 149);
        QVERIFY(view->FirstVisibleLine() <= 149);

        // Out-of-range lines and columns stay inside the text.
        view->GoToLine(5, 1000000);
        QCOMPARE(view->textCursor().position(), view->document()->characterCount() - 1);
        view->GoToLine(100000, 0);
        QCOMPARE(view->textCursor().position(), view->document()->characterCount() - 1);
        view->GoToLine(1, -5);
        QCOMPARE(view->textCursor().position(), 0);
        view->GoToLine(3, 0);
        // The call before put the caret in block 2, so the row below must still be 2 while the
        // column moves from 0 to 2.
        view->GoToLine(0, 2);  // line 0: the caret's own line
        QCOMPARE(view->textCursor().blockNumber(), 2);
        QCOMPARE(view->textCursor().positionInBlock(), 2);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(Editor)
#include "EditorTest.moc"
