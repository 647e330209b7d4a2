// The model as a picture: a tab per process laid out by Graphviz, locations and jumps
// counted, a click leading to the source line, the export as SVG and PNG.

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTextBlock>

#include "WorkbenchTestSupport.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "workbench/ChildFrame.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/ModelPictureView.h"
#include "workbench/ModelPictureWindow.h"
#include "workbench/Resources.h"

using namespace tempa;

namespace {

// Two processes on channel c; the line numbers are what the clicks must reach.
const char* const kTwoProcesses =
    "system:pair\n"                                        // 1
    "event:c\n"                                            // 2
    "clock:1:x\n"                                          // 3
    "process:Sender\n"                                     // 4
    "location:Sender:idle{initial: : invariant: x<=2}\n"   // 5
    "location:Sender:sent{}\n"                             // 6
    "location:Sender:done{}\n"                             // 7
    "edge:Sender:idle:sent:c{provided: x>=1 : do: x=0}\n"  // 8
    "edge:Sender:sent:done:c\n"                            // 9
    "edge:Sender:done:idle:c\n"                            // 10
    "process:Receiver\n"                                   // 11
    "location:Receiver:wait{initial:}\n"                   // 12
    "location:Receiver:got{}\n"                            // 13
    "edge:Receiver:wait:got:c\n"                           // 14
    "sync:Sender@c:Receiver@c\n";                          // 15

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Clicks the view at a scene position, as the user would.
void ClickAt(CModelPictureView* view, QPointF scenePos) {
    // Scrolls first, because mapFromScene gives viewport coordinates and a point outside the
    // visible part would map to where no click can reach it. The mapping must come after the
    // scrolling, which changes it.
    view->ensureVisible(QRectF(scenePos, QSizeF(1, 1)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scenePos));
}

}  // namespace

// The first test goes through the main frame, since clicks have to open and move an editor there.
// The others use a CModelPictureWindow by itself, which needs no frame to show or export a model.
class ModelPicture : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { test::UseTestSettings(); }

    void TwoProcessesAndClicksToTheSource() {
        test::CTempDir dir;
        const std::string source = dir.File("pair.txt");
        test::WriteFile(source, kTwoProcesses);
        // Only the name matters here: pair.obj leads the picture to pair.txt beside it, and the
        // drawing is made from that source.
        test::WriteFile(dir.File("pair.obj"), "[General]\n");
        auto frame = test::MakeFrame();
        // From the compiled model's window the picture shows its source.
        QVERIFY(frame->OpenDocumentFile(Q(dir.File("pair.obj"))));
        QVERIFY(test::Enabled(*frame, ID_VIEW_MODELPICTURE));
        frame->OnCommand(ID_VIEW_MODELPICTURE);
        CModelPictureWindow* picture = frame->ModelPicture();
        QVERIFY(picture && picture->isVisible());
        QCOMPARE(picture->SourcePath(), Q(source));
        // Tabs follow the order of the processes in the source, so view 0 is Sender and view 1 is
        // Receiver.
        QCOMPARE(picture->TabCount(), 2);
        CModelPictureView* sender = picture->View(0);
        CModelPictureView* receiver = picture->View(1);
        // Sender has the locations idle, sent and done and the jumps idle to sent, sent to done
        // and done to idle. Receiver has wait and got with one jump between them. The sync line
        // adds no jump to either.
        QCOMPARE(sender->Count(CModelPictureView::EItem::Location), 3);
        QCOMPARE(sender->Count(CModelPictureView::EItem::Jump), 3);
        QCOMPARE(receiver->Count(CModelPictureView::EItem::Location), 2);
        QCOMPARE(receiver->Count(CModelPictureView::EItem::Jump), 1);

        // A click on a location opens the source at its declaration.
        ClickAt(sender, sender->LocationCenter("sent"));
        // Fetched after the click, because the click opened the source in a new window and made it
        // active.
        CTEMPA_InterfaceView* editor = frame->ActiveView();
        QCOMPARE(editor->GetDocument()->GetPathName(), Q(source));
        QCOMPARE(editor->CaretLine(), 6);
        QCOMPARE(editor->HighlightedLine(), 6);
        // A click on a jump's label goes to the edge; the source window is reused.
        const QPointF guard = sender->JumpLabelCenter("x >= 1");
        // A null point means that no label has this text. The source says "x>=1" while the picture
        // writes it with blanks, so the search uses the picture's form.
        QVERIFY(!guard.isNull());
        // Asks for the line without clicking, so a wrong target can be told from a click that
        // missed.
        QCOMPARE(sender->SourceLineAt(guard), 8);
        ClickAt(sender, guard);
        QCOMPARE(frame->ActiveView()->CaretLine(), 8);
        // The windows of pair.obj and pair.txt; a second click must not open the source again.
        QCOMPARE(frame->Children().size(), 2);
        // Empty space leads nowhere.
        QCOMPARE(sender->SourceLineAt(sender->sceneRect().topLeft()), 0);
    }

    void ExportsSvgAndPng() {
        test::CTempDir dir;
        const std::string source = dir.File("pair.tck");
        // A source file can be shown directly, without a compiled model beside it.
        test::WriteFile(source, kTwoProcesses);
        CModelPictureWindow picture;
        QVERIFY(!picture.ExportSvg(Q(dir.File("none.svg"))));  // no tab yet
        QVERIFY(picture.ShowModel(Q(source)));
        const QString svg = Q(dir.File("p.svg"));
        const QString png = Q(dir.File("p.png"));
        QVERIFY(picture.ExportSvg(svg));
        QVERIFY(picture.ExportPng(png));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<svg"));
        // The location names stay readable text in the SVG and are not turned into outlines.
        QVERIFY(text.contains("idle"));
        // QImage is null when the file is missing or cannot be decoded, so this proves a real
        // picture and not just a file.
        const QImage image(png);
        QVERIFY(!image.isNull());
        // A loose lower limit that rules out an empty drawing without tying the test to Graphviz's
        // exact layout or fonts.
        QVERIFY(image.width() > 50 && image.height() > 50);
        // The folder "no/such" does not exist, so the file cannot be written and the export has to
        // report false.
        QVERIFY(!picture.ExportPng(Q(dir.File("no/such/p.png"))));
    }

    // In the first row m.obj stands alone in its folder, with no source to draw. In the second the
    // source is there but does not parse.
    void ModelWithoutSourceOrWithErrorsTellsTheUser_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("told");
        QTest::newRow("no source") << "m.obj"
                                   << "[General]\n"
                                   << "找不到";
        QTest::newRow("errors") << "m.txt"
                                << "process:P\nlocation:P:a{committed:}\n"
                                << "有错误";
    }
    // In both cases ShowModel returns false, tells the user exactly once and leaves the window
    // without tabs.
    void ModelWithoutSourceOrWithErrorsTellsTheUser() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(QString, told);
        test::CTempDir dir;
        const std::string path = dir.File(file.toStdString());
        test::WriteFile(path, text.toStdString());
        // Must exist before ShowModel, or a real box would open and wait for a user.
        CRecordingMessageBox boxes;
        CModelPictureWindow picture;
        QVERIFY(!picture.ShowModel(Q(path)));
        QCOMPARE(boxes.infos.size(), size_t{1});
        // Only a telling part of the message is compared, so the path and details around it may
        // vary. On failure the whole message is printed.
        QVERIFY2(Q(boxes.infos[0]).contains(told), boxes.infos[0].c_str());
        QCOMPARE(picture.TabCount(), 0);
    }
};

QTEST_MAIN(ModelPicture)
#include "ModelPictureTest.moc"
