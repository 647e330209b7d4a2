#pragma once
// CMainFrame: the workbench's main window — the MDI area of the editor windows, the
// toolbar, the status bar (message pane and the indicators "大写", "数字", "滚动"), the
// output bar "输出" with its tabs "编译" and "其它", and the two menus (128 without a
// document, 129 with one). It owns the one CSystem and the one CStateSpace of the check
// runs and the checked flag; CCheckRunner runs the check commands on them (the engine
// and cross-check settings), and the "其它" tab shows the zone traces they leave.
//
// Commands: every menu item, toolbar button and accelerator is an action bound to a
// command id. OnCommand runs a command when its rule enables it; CommandState is the one
// place where the rules are decided (from the active document, the output bar and the
// checked flag), and UpdateCommandUI applies them to every action and picks the menu.

#include <QMainWindow>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "check/CheckRun.h"
#include "engine/StateSpace.h"
#include "model/System.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QTabWidget;
class QToolBar;

namespace tempa {

class CCheckRunner;
class CChildFrame;
class CCompileResultView;
class COtherInfoView;
class CExternalTools;
class CModelPictureWindow;
class CRecentFiles;
class CTEMPA_InterfaceDoc;
class CTEMPA_InterfaceView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    CMainFrame();
    ~CMainFrame() override;

    // Window creation: toolbar, status bar, output bar (then shown with "编译" active).
    // False when a part cannot be made; the application then ends.
    bool OnCreate();

    // ---- Members, in the order the frame owns them ----
    QDockWidget* m_wndOutputBar = nullptr;         // the output bar "输出"
    CCompileResultView* m_pCompileView = nullptr;  // tab "编译"; null until the bar exists
    COtherInfoView* m_pOtherView = nullptr;        // tab "其它"; null until the bar exists
    CStateSpace m_stateSpace;
    CSystem m_system;
    int m_bChecked = 0;  // 1 after the first check run with generation; never reset
    QStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;

    // ---- Documents ----
    // A new, empty document "Model<n>" in a maximized editor window.
    CChildFrame* OnFileNew();
    // Opens path (an open document of the same file, found by its canonical path, is
    // activated instead); null when the open fails, and then no window stays. Adds the
    // path to the recent-file list.
    CChildFrame* OpenDocumentFile(const QString& path);
    // The active editor window, its view and document (null without one).
    CChildFrame* ActiveChild() const;
    CTEMPA_InterfaceView* ActiveView() const;
    CTEMPA_InterfaceDoc* ActiveDocument() const;
    // The open editor windows, oldest first.
    const QList<CChildFrame*>& Children() const { return m_children; }
    QMdiArea* MdiArea() const { return m_mdiArea; }

    // ---- Commands ----
    struct SCommandUI {
        bool enabled = false;
        bool checkable = false;
        bool checked = false;
    };
    // The rule of command id, read now.
    SCommandUI CommandState(int id) const;
    // Runs command id if its rule enables it, then refreshes the actions.
    void OnCommand(int id);
    // Applies every rule to every action and shows menu 128 or 129.
    void UpdateCommandUI();
    // Every action (menu item, toolbar button, accelerator) bound to id.
    QList<QAction*> CommandActions(int id) const;
    // 128 or 129: the menu on show.
    int CurrentMenu() const { return m_currentMenu; }

    // WM_GOTOLINE: brings the editor of the compile list's file to the front (the active
    // one, else the first behind it front to back) and moves its caret. Ignored without
    // an active editor window; nothing happens when no window shows the file.
    void OnGoToLine(int line, int column);
    // Opens the property source of the last checked document at line (the results table).
    void OnPropertyLine(int line);
    // Shows the output bar (when hidden) with "编译" active.
    void ShowOutputBar();
    bool IsOutputBarVisible() const;

    CExternalTools& Tools() const { return *m_tools; }
    const QStringList& RecentFiles() const;
    CRecentFiles& RecentFileList() const { return *m_recent; }
    // Puts path first in the recent-file list (at most 4) and stores the list.
    void AddToRecentFileList(const QString& path);
    // The picture window of the active model (null until "模型图" was first chosen).
    CModelPictureWindow* ModelPicture() const { return m_picture; }
    // The status-bar pane with the caret's line and column.
    QLabel* CaretPane() const { return m_caretPane; }
    // What the last delay-line check command reported.
    const SCheckRunResult& LastCheck() const;
    // The check commands' runner: engine and cross-check settings, the last results.
    CCheckRunner& Checks() const { return *m_checks; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    using Handler = void (CMainFrame::*)();

    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    bool BuildStatusBar();
    bool BuildOutputBar();
    QAction* MakeAction(int id, const QString& text, QObject* owner);
    void ShowMenu(int menuId);
    void RebuildRecentFiles();
    void UpdateCaretPane();
    void FillWindowList(QMenu* menu);
    CChildFrame* AddChild(CTEMPA_InterfaceView* view);
    void OnChildClosing(CChildFrame* child);
    void OnCompilerFinished(const QString& documentPath, const QString& output);
    // Saves the active document when it is modified; false when it stays unsaved.
    bool SaveBeforeCompile();
    void UpdateTitle();
    void RunCheckCommand(bool generate);
    void OpenRecentFile(int index);

    // Command handlers (the table in MainFrame.cpp binds them to ids).
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFilePrint();
    void OnFilePrintSetup();
    void OnDoNothing() {}
    void OnAppExit();
    void OnAppAbout();
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnViewOutputBar();
    void OnOutputClear();
    void OnModelCompile();
    void OnPropertyCompile();
    void OnModelInput();
    void OnCheckStateSpace();
    void OnCheckProperty();
    void OnCheckZones();
    void OnCheckCross();
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowArrange();
    void OnNewFile() { OnFileNew(); }
    void OnEditFind() { ShowFindBar(false); }
    void OnEditReplace() { ShowFindBar(true); }
    void ShowFindBar(bool replace);
    void OnViewModelPicture();

    static const std::map<int, Handler>& Handlers();

    QMdiArea* m_mdiArea = nullptr;
    QTabWidget* m_pOutputTabs = nullptr;
    CExternalTools* m_tools = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    std::multimap<int, QAction*> m_actions;
    std::map<int, std::vector<QMenu*>> m_menus;  // menu id -> its popups
    std::vector<QMenu*> m_fileMenus;             // the two "文件(&F)" popups
    std::vector<QAction*> m_recentMarkers;       // per file popup: the item after the list
    std::vector<QAction*> m_recentActions;
    QList<CChildFrame*> m_children;
    CRecentFiles* m_recent = nullptr;
    CModelPictureWindow* m_picture = nullptr;
    QLabel* m_caretPane = nullptr;
    SCheckRunResult m_lastCheck;
    QStringList m_recentFiles;
    std::unique_ptr<CCheckRunner> m_checks;
    int m_currentMenu = 0;
    int m_newCount = 0;
    bool m_bRunning = false;
    QString m_checkedDocument;  // the document of the last check, for its results table
    bool m_bShuttingDown = false;
};

}  // namespace tempa
