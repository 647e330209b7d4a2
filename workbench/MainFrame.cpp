/*
 * Runs the main window of an MDI text editor with compile and check commands. The constructor sets
 * up the helpers, then OnCreate builds the widgets, menus and shortcuts. A command from a menu,
 * toolbar or key goes through OnCommand, which asks CommandState whether it is allowed, calls the
 * method listed in Handlers and then refreshes the user interface. UpdateCommandUI derives enabled
 * states, check marks, menu set and title from the active window, so whatever changes one of those
 * inputs must call it. Open windows are tracked in m_children, and compile and check results go to
 * the tabs of the output bar.
 */
#include "workbench/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>

#include "workbench/AboutDlg.h"
#include "workbench/CheckRunner.h"
#include "workbench/ChildFrame.h"
#include "workbench/CompileResultView.h"
#include "workbench/DocumentPath.h"
#include "workbench/ExternalTools.h"
#include "workbench/FileDialogs.h"
#include "workbench/FindBar.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/ModelPictureWindow.h"
#include "workbench/OtherInfoView.h"
#include "workbench/RecentFiles.h"
#include "workbench/Resources.h"

// The icons live in a resource file of the static workbench library; a static library's
// resources are registered by hand, outside every namespace.
static void InitWorkbenchResources() {
    Q_INIT_RESOURCE(icons);
}

namespace tempa {

namespace {

constexpr int kOutputBarHeight = 200;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The name documents are titled from: the second part of the document string.
QString DocumentName() {
    // Sections count from 0, so "a\nb\nc" gives "b"; a string without a line break gives an empty
    // name.
    return Utf8(res::kDocString).section(QLatin1Char('\n'), 1, 1);
}

// The items of "窗口(&W)", the popup that also lists the open windows.
std::span<const res::SMenuItem> WindowMenuItems() {
    // The popup is recognised by the New Window command inside it, not by its title, so the title
    // can be reworded freely.
    for (const res::SMenu& popup : res::Menu(kMenuDocument))
        for (const res::SMenuItem& item : popup.items)
            if (item.id == ID_WINDOW_NEW) return popup.items;
    return {};
}

// Compares the strings as they are, ignoring case only: a relative and an absolute path to one
// file differ, and two empty paths are equal. Callers that may hold an empty path must test for
// that first.
bool SamePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

const std::map<int, CMainFrame::Handler>& CMainFrame::Handlers() {
    // Built once, on the first call. ID_VIEW_OUTPUTBAR and ID_OUTPUT_HIDE share one toggle: the
    // hide command sits in the context menu of the bar itself, where toggling means hiding.
    static const std::map<int, Handler> handlers = {
        {ID_FILE_NEW, &CMainFrame::OnNewFile},
        {ID_FILE_OPEN, &CMainFrame::OnFileOpen},
        {ID_FILE_CLOSE, &CMainFrame::OnFileClose},
        {ID_FILE_SAVE, &CMainFrame::OnFileSave},
        {ID_FILE_SAVE_AS, &CMainFrame::OnFileSaveAs},
        {ID_FILE_PRINT, &CMainFrame::OnFilePrint},
        {ID_FILE_PRINT_PREVIEW, &CMainFrame::OnDoNothing},
        {ID_FILE_PRINT_SETUP, &CMainFrame::OnFilePrintSetup},
        {ID_APP_EXIT, &CMainFrame::OnAppExit},
        {ID_APP_ABOUT, &CMainFrame::OnAppAbout},
        {ID_EDIT_UNDO, &CMainFrame::OnEditUndo},
        {ID_EDIT_CUT, &CMainFrame::OnEditCut},
        {ID_EDIT_COPY, &CMainFrame::OnEditCopy},
        {ID_EDIT_PASTE, &CMainFrame::OnEditPaste},
        {ID_EDIT_FIND, &CMainFrame::OnEditFind},
        {ID_EDIT_REPLACE, &CMainFrame::OnEditReplace},
        {ID_VIEW_MODELPICTURE, &CMainFrame::OnViewModelPicture},
        {ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar},
        {ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar},
        {ID_VIEW_OUTPUTBAR, &CMainFrame::OnViewOutputBar},
        {ID_OUTPUT_HIDE, &CMainFrame::OnViewOutputBar},
        {ID_OUTPUT_CLEAR, &CMainFrame::OnOutputClear},
        {ID_MODEL_COMPILE, &CMainFrame::OnModelCompile},
        {ID_PROPERTY_COMPILE, &CMainFrame::OnPropertyCompile},
        {ID_MODEL_INPUT, &CMainFrame::OnModelInput},
        {ID_CHECK_STATESPACE, &CMainFrame::OnCheckStateSpace},
        {ID_CHECK_PROPERTY, &CMainFrame::OnCheckProperty},
        {ID_CHECK_ZONES, &CMainFrame::OnCheckZones},
        {ID_CHECK_CROSS, &CMainFrame::OnCheckCross},
        {ID_WINDOW_NEW, &CMainFrame::OnWindowNew},
        {ID_WINDOW_CASCADE, &CMainFrame::OnWindowCascade},
        {ID_WINDOW_TILE_HORZ, &CMainFrame::OnWindowTileHorz},
        {ID_WINDOW_ARRANGE, &CMainFrame::OnWindowArrange},
    };
    return handlers;
}

CMainFrame::CMainFrame()
    : m_checks(std::make_unique<CCheckRunner>(m_system, m_stateSpace, m_bChecked)) {
    setWindowTitle(Utf8(res::kAppTitle));
    m_tools = new CExternalTools(this);
    connect(m_tools, &CExternalTools::CompilerFinished, this, &CMainFrame::OnCompilerFinished);
    // Must come before OnCreate, because BuildToolBar and BuildOutputBar load icons.
    InitWorkbenchResources();
    m_recent = new CRecentFiles(res::kRecentFiles, this);
    // If the list changes before BuildMenus has run, the rebuild finds no file menus and adds
    // nothing.
    connect(m_recent, &CRecentFiles::Changed, this, &CMainFrame::RebuildRecentFiles);
}

CMainFrame::~CMainFrame() {
    // Children go while the frame's members still stand, so no signal of theirs reaches
    // a half-destroyed frame.
    m_bShuttingDown = true;
    // The clipboard belongs to the application and outlives the frame. Qt would drop the
    // connection only in the QObject destructor, after the members of this class are gone.
    QApplication::clipboard()->disconnect(this);
    delete m_tools;
    m_tools = nullptr;
    // Takes the editor windows with it as its children, so the raw pointers in m_children are dead
    // from here on and are dropped without being deleted.
    delete m_mdiArea;
    m_mdiArea = nullptr;
    m_children.clear();
    // The dock owns the tab widget and through it both views; their pointers are only set to null,
    // since deleting them again would free them twice.
    delete m_wndOutputBar;
    m_wndOutputBar = nullptr;
    m_pCompileView = nullptr;
    m_pOtherView = nullptr;
    m_pOutputTabs = nullptr;
    delete m_wndToolBar;
    m_wndToolBar = nullptr;
    m_stateSpace.ClearSpace();
}

bool CMainFrame::OnCreate() {
    // Comes first because UpdateCommandUI returns at once while m_mdiArea is null. The calls at
    // the end set the first state, when all actions exist.
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUI(); });

    BuildToolBar();
    if (!m_wndToolBar || !BuildStatusBar()) return false;
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    if (!BuildOutputBar()) return false;
    BuildActions();
    BuildMenus();
    // Whether Paste is enabled depends on the clipboard, which other programs can change too.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UpdateCommandUI(); });
    ShowOutputBar();
    UpdateCommandUI();
    return true;
}

QAction* CMainFrame::MakeAction(int id, const QString& text, QObject* owner) {
    // One command can have several actions, for example one in the toolbar, one in each menu set
    // and one for its keys; all are filed under the same id so that UpdateCommandUI reaches them
    // together. Entries are never taken out of m_actions, so the owner must live as long as the
    // frame keeps updating. Actions that are deleted and rebuilt, such as recent files and the
    // window list, are therefore not made here.
    auto* action = new QAction(text, owner);
    action->setData(id);
    action->setStatusTip(res::StatusPrompt(id));
    const QString tip = res::TooltipPrompt(id);
    // Without a tooltip of its own an action shows one taken from its text, so an empty tip is not
    // set.
    if (!tip.isEmpty()) action->setToolTip(tip);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_actions.emplace(id, action);
    return action;
}

void CMainFrame::BuildToolBar() {
    m_wndToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar128"));
    m_wndToolBar->setIconSize(QSize(16, 15));
    m_wndToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndToolBar->setMovable(true);
    for (int id : res::ToolbarButtons()) {
        // Id 0 in the button table stands for a separator.
        if (id == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = MakeAction(id, res::TooltipPrompt(id), m_wndToolBar);
        action->setIcon(QIcon(res::CommandIconPath(id)));
        m_wndToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    // The bar can also be shown or hidden without our command, for example from the main window's
    // own context menu; this keeps the check mark of the View command right.
    connect(m_wndToolBar, &QToolBar::visibilityChanged, this, [this] { UpdateCommandUI(); });
}

bool CMainFrame::BuildStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    setStatusBar(m_wndStatusBar);
    // The message pane: status prompts cover it while a command is highlighted.
    auto* pane = new QLabel(Utf8(res::kIdle));
    // Stretch 1 gives this pane all spare width and so pushes the others to the right edge.
    m_wndStatusBar->addWidget(pane, 1);
    // A permanent widget, unlike the message pane, is not covered by temporary messages, so the
    // caret position stays readable. UpdateCaretPane fills it.
    m_caretPane = new QLabel;
    m_wndStatusBar->addPermanentWidget(m_caretPane);
    for (int id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        auto* indicator = new QLabel(res::IndicatorName(id));
        indicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        indicator->setAlignment(Qt::AlignCenter);
        // Qt cannot read the lock keys' state on every platform: the panes stay grey.
        indicator->setEnabled(false);
        m_wndStatusBar->addPermanentWidget(indicator);
    }
    return true;
}

bool CMainFrame::BuildOutputBar() {
    m_wndOutputBar = new QDockWidget(Utf8(res::kOutputBarTitle), this);
    m_wndOutputBar->setObjectName(QStringLiteral("OutputBar32771"));
    m_wndOutputBar->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pOutputTabs = new QTabWidget(m_wndOutputBar);
    m_pOutputTabs->setTabPosition(QTabWidget::South);
    m_pOutputTabs->setIconSize(QSize(13, 13));
    m_pCompileView = new CCompileResultView;
    m_pOtherView = new COtherInfoView;
    // Adding a view as a tab hands it to the tab widget, which is why both were created without a
    // parent.
    m_pOutputTabs->addTab(m_pCompileView, QIcon(Utf8(res::kCompileTabIcon)),
                          Utf8(res::kCompileTab));
    m_pOutputTabs->addTab(m_pOtherView, QIcon(Utf8(res::kOtherTabIcon)), Utf8(res::kOtherTab));
    m_wndOutputBar->setWidget(m_pOutputTabs);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutputBar);
    resizeDocks({m_wndOutputBar}, {kOutputBarHeight}, Qt::Vertical);

    connect(m_pCompileView, &CCompileResultView::GoToLineRequested, this, &CMainFrame::OnGoToLine);
    connect(m_pOtherView->Results(), &CResultsView::SourceLineRequested, this,
            &CMainFrame::OnPropertyLine);
    // A trace's steps are shown in the model picture, which a trace from the results
    // table opens.
    connect(m_pOtherView, &CTraceView::StepChosen, this, [this](const QStringList& locations) {
        // The picture window exists only after OnViewModelPicture has made it; until then a chosen
        // step has nowhere to be shown.
        if (m_picture) m_picture->HighlightLocations(locations);
    });
    connect(m_pOtherView->Results(), &CResultsView::TraceRequested, this, [this] {
        CTEMPA_InterfaceDoc* doc = ActiveDocument();
        // OnViewModelPicture is called directly here, past the enabled check of OnCommand, so the
        // document is tested first and one without a model source ends the request.
        if (!doc || CModelPictureWindow::SourceOf(doc->GetPathName()).isEmpty()) return;
        OnViewModelPicture();
        // A picture created just now has missed the earlier StepChosen signals, so the current
        // step is sent to it explicitly.
        if (m_picture)
            m_picture->HighlightLocations(m_pOtherView->StepLocations(m_pOtherView->CurrentStep()));
    });
    // The clear command is enabled only while the compile view has rows.
    connect(m_pCompileView, &CCompileResultView::RowCountChanged, this,
            [this] { UpdateCommandUI(); });
    connect(m_wndOutputBar, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandUI(); });

    // Context menu 130 has no resource; the bar offers its two commands in one.
    auto* context = new QMenu(m_pOutputTabs);
    context->addAction(MakeAction(ID_OUTPUT_CLEAR, Utf8(res::kOutputClearLabel), context));
    context->addAction(MakeAction(ID_OUTPUT_HIDE, Utf8(res::kOutputHideLabel), context));
    for (QWidget* w :
         {static_cast<QWidget*>(m_pCompileView), static_cast<QWidget*>(m_pOtherView)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, context](QPoint at) {
            // Refreshed before the menu appears so that its two actions show their current state.
            // The point arrives in the coordinates of the clicked view and has to be mapped to the
            // screen.
            UpdateCommandUI();
            context->popup(w->mapToGlobal(at));
        });
    }
    return true;
}

void CMainFrame::BuildActions() {
    // The accelerators work wherever the focus is in the main window.
    std::map<int, QList<QKeySequence>> keys;
    // Keys are collected by command first, so a command with two accelerators gets one action with
    // two shortcuts instead of two actions.
    for (const res::SAccelerator& a : res::Accelerators())
        keys[a.id] << QKeySequence(QString::fromLatin1(a.keys), QKeySequence::PortableText);
    for (const auto& [id, sequences] : keys) {
        QAction* action = MakeAction(id, res::TooltipPrompt(id), this);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
        // The action belongs to the frame and not to a menu, so its keys keep working whichever
        // menu set ShowMenu has put in the bar. The menu actions get no shortcuts: the same key on
        // two active actions would be ambiguous to Qt, and neither would be triggered.
        addAction(action);
    }
}

void CMainFrame::BuildMenus() {
    // Both menu sets are built once here; afterwards ShowMenu only swaps which one is in the bar.
    for (int menuId : {kMenuNoDocument, kMenuDocument}) {
        for (const res::SMenu& popup : res::Menu(menuId)) {
            auto* menu = new QMenu(Utf8(popup.title), this);
            menu->setToolTipsVisible(false);
            bool recentNext = false;
            for (const res::SMenuItem& item : popup.items) {
                if (item.id == 0) {
                    QAction* sep = menu->addSeparator();
                    // The recent-files item adds no action itself. It records its menu, and the
                    // next separator becomes the place before which the files are inserted. With
                    // the items recent files, separator, Exit, the files end up above that
                    // separator. m_fileMenus and m_recentMarkers are read by the same index, so
                    // each recent-files item needs a separator after it.
                    if (recentNext) m_recentMarkers.push_back(sep);
                    recentNext = false;
                } else if (item.id == ID_FILE_MRU_FILE1) {
                    m_fileMenus.push_back(menu);
                    recentNext = true;
                } else {
                    QAction* action = MakeAction(item.id, Utf8(item.label), menu);
                    menu->addAction(action);
                }
            }
            // Compares the addresses of the item tables, so only the very popup that
            // WindowMenuItems finds gets the window list.
            const bool isWindowMenu = popup.items.data() == WindowMenuItems().data();
            connect(menu, &QMenu::aboutToShow, this, [this, menu, isWindowMenu] {
                // States are brought up to date each time the menu opens, and the window list is
                // rebuilt then too, so it need not follow every window that opens, closes or
                // changes its title.
                UpdateCommandUI();
                if (isWindowMenu) FillWindowList(menu);
            });
            m_menus[menuId].push_back(menu);
        }
    }
    // Needs the menus and markers of both sets, so it runs after the loop.
    RebuildRecentFiles();
    ShowMenu(kMenuNoDocument);
}

void CMainFrame::ShowMenu(int menuId) {
    // UpdateCommandUI calls this very often; the bar is refilled only when the set really changes,
    // as when the first editor window opens or the last one closes.
    if (menuId == m_currentMenu) return;
    m_currentMenu = menuId;
    // The menus are owned by the frame, so clearing the bar only takes them out of it and they can
    // be added again later.
    menuBar()->clear();
    for (QMenu* menu : m_menus[menuId]) menuBar()->addMenu(menu);
}

void CMainFrame::RebuildRecentFiles() {
    // Deleting an action also removes it from its menu, so every rebuild starts from menus without
    // recent entries.
    for (QAction* a : m_recentActions) delete a;
    m_recentActions.clear();
    const QStringList& files = RecentFiles();
    for (size_t m = 0; m < m_fileMenus.size() && m < m_recentMarkers.size(); ++m) {
        QMenu* menu = m_fileMenus[m];
        QAction* before = m_recentMarkers[m];
        if (files.isEmpty()) {
            // With no files, a disabled label keeps the place in the menu visible.
            auto* placeholder = new QAction(Utf8(res::kRecentFilesLabel), menu);
            placeholder->setEnabled(false);
            menu->insertAction(before, placeholder);
            m_recentActions.push_back(placeholder);
            continue;
        }
        for (int i = 0; i < files.size(); ++i) {
            QString label = files[i];
            // A single "&" marks a mnemonic in a menu, so those in the path are doubled:
            // "/r&d/a.txt" as first file becomes "&1 /r&&d/a.txt", shown as "1 /r&d/a.txt". The
            // path is inserted last, so a "%2" inside it is not taken for a placeholder.
            label.replace(QLatin1Char('&'), QLatin1String("&&"));
            auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label), menu);
            action->setStatusTip(res::StatusPrompt(ID_FILE_MRU_FILE1 + i));
            // The captured index matches the list because the Changed signal rebuilds these
            // actions.
            connect(action, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
            menu->insertAction(before, action);
            m_recentActions.push_back(action);
        }
    }
}

const QStringList& CMainFrame::RecentFiles() const {
    return m_recent->Files();
}

void CMainFrame::AddToRecentFileList(const QString& path) {
    m_recent->Add(path);
}

void CMainFrame::OpenRecentFile(int index) {
    if (index < 0 || index >= RecentFiles().size()) return;
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(RecentFiles()[index])) m_recent->Remove(index);
    UpdateCommandUI();
}

void CMainFrame::FillWindowList(QMenu* menu) {
    // The window list follows the menu's own items, as the platform appends it.
    const auto items = WindowMenuItems();
    const QList<QAction*> actions = menu->actions();
    // BuildMenus added one action for each item of this popup, so whatever lies beyond
    // items.size() is the separator and window entries of the last call. The loop walks a copy of
    // the list, so deleting does not shift the indices.
    for (qsizetype i = static_cast<qsizetype>(items.size()); i < actions.size(); ++i)
        delete actions[i];
    if (m_children.isEmpty()) return;
    menu->addSeparator();
    CChildFrame* active = ActiveChild();
    for (int i = 0; i < m_children.size(); ++i) {
        CChildFrame* child = m_children[i];
        QString title = child->windowTitle();
        // "[*]" is Qt's marker for the modified sign in window titles; a menu would show it
        // literally.
        title.remove(QLatin1String("[*]"));
        auto* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        action->setStatusTip(res::StatusPrompt(ID_WINDOW_ACTIVATE));
        action->setCheckable(true);
        action->setChecked(child == active);
        connect(action, &QAction::triggered, this,
                [this, child] { m_mdiArea->setActiveSubWindow(child); });
    }
}

QList<QAction*> CMainFrame::CommandActions(int id) const {
    QList<QAction*> list;
    auto range = m_actions.equal_range(id);
    // Gives the toolbar, menu and shortcut actions of one command; an unknown id gives an empty
    // list.
    for (auto it = range.first; it != range.second; ++it) list << it->second;
    return list;
}

CChildFrame* CMainFrame::ActiveChild() const {
    if (!m_mdiArea) return nullptr;
    // currentSubWindow stays set while a modal box has the focus, activeSubWindow not.
    auto* child = qobject_cast<CChildFrame*>(m_mdiArea->currentSubWindow());
    // A window that has announced its closing is already out of m_children though the MDI area may
    // still name it as current; it no longer counts as active. A null child is not in the list
    // either and gives null.
    return m_children.contains(child) ? child : nullptr;
}

CTEMPA_InterfaceView* CMainFrame::ActiveView() const {
    CChildFrame* child = ActiveChild();
    return child ? child->GetActiveView() : nullptr;
}

CTEMPA_InterfaceDoc* CMainFrame::ActiveDocument() const {
    CTEMPA_InterfaceView* view = ActiveView();
    return view ? view->GetDocument() : nullptr;
}

CMainFrame::SCommandUI CMainFrame::CommandState(int id) const {
    // The one place that decides whether a command may run: UpdateCommandUI uses it for display
    // and OnCommand as the gate before a handler. A new command needs a case here as well as an
    // entry in Handlers.
    const CTEMPA_InterfaceView* view = ActiveView();
    const CTEMPA_InterfaceDoc* doc = view ? view->GetDocument() : nullptr;
    // -1 stands for no document, because 0 is already the kind of a real one.
    const int kind = doc ? doc->m_nDocKind : -1;
    const bool idle = !m_bRunning;
    SCommandUI ui;
    switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_PRINT_PREVIEW:
        case ID_FILE_PRINT_SETUP:
        case ID_APP_ABOUT:
        case ID_APP_EXIT:
        case ID_MODEL_INPUT:
        case ID_OUTPUT_HIDE:
            ui.enabled = true;
            break;
        case ID_FILE_CLOSE:
        case ID_FILE_PRINT:
        case ID_WINDOW_NEW:
            ui.enabled = view != nullptr;
            break;
        case ID_WINDOW_CASCADE:
        case ID_WINDOW_TILE_HORZ:
        case ID_WINDOW_ARRANGE:
            ui.enabled = !m_children.isEmpty();
            break;
        case ID_FILE_SAVE:
            ui.enabled = view && view->IsModified();
            break;
        case ID_FILE_SAVE_AS:
            // A new document has no path, so it can be saved but not copied with Save As until its
            // first save has given it one.
            ui.enabled = doc && !doc->GetPathName().isEmpty();
            break;
        case ID_EDIT_UNDO:
            ui.enabled = view && view->document()->isUndoAvailable();
            break;
        case ID_EDIT_CUT:
            ui.enabled = view && view->textCursor().hasSelection() && !view->isReadOnly();
            break;
        case ID_EDIT_COPY:
            ui.enabled = view && view->textCursor().hasSelection();
            break;
        case ID_EDIT_PASTE:
            ui.enabled = view && view->canPaste();
            break;
        case ID_EDIT_FIND:
            ui.enabled = view != nullptr;
            break;
        case ID_EDIT_REPLACE:
            ui.enabled = view && !view->isReadOnly();
            break;
        case ID_VIEW_MODELPICTURE:
            // The range test relies on the numeric order of the kDoc constants: a kind numbered
            // between these two would be let through as well.
            ui.enabled = kind >= kDocXml && kind <= kDocPro;
            break;
        case ID_VIEW_TOOLBAR:
            // The values are enabled, checkable and checked. isVisibleTo tells whether the bar
            // would show if the frame did, so the check mark is already right during OnCreate,
            // before the frame is on screen; isVisible would say false there.
            ui = {true, true, m_wndToolBar && m_wndToolBar->isVisibleTo(this)};
            break;
        case ID_VIEW_STATUS_BAR:
            ui = {true, true, m_wndStatusBar && m_wndStatusBar->isVisibleTo(this)};
            break;
        case ID_VIEW_OUTPUTBAR:
            ui = {true, true, IsOutputBarVisible()};
            break;
        case ID_OUTPUT_CLEAR:
            ui.enabled = m_pCompileView && m_pCompileView->RowCount() > 0;
            break;
        case ID_MODEL_COMPILE:
            ui.enabled = kind == kDocXml || kind == kDocTxt;
            break;
        case ID_PROPERTY_COMPILE:
            ui.enabled = kind == kDocTxt || kind == kDocPro;
            break;
        case ID_CHECK_STATESPACE:
            ui.enabled = idle && kind >= kDocXml && kind <= kDocPro;
            break;
        case ID_CHECK_PROPERTY:
            ui.enabled = idle && m_checks->CanCheckProperties();
            break;
        case ID_CHECK_ZONES:
            // While a check runs the command is disabled but keeps its check mark, so the user
            // still sees which engine is chosen.
            ui = {idle, true, m_checks->ZoneEngine()};
            break;
        case ID_CHECK_CROSS:
            // The cross-check follows a delay-line check only.
            ui = {idle && !m_checks->ZoneEngine(), true, m_checks->CrossCheckOn()};
            break;
        default:
            // ID_NEXT_PANE, ID_PREV_PANE: an editor window has no split panes.
            break;
    }
    return ui;
}

void CMainFrame::UpdateCommandUI() {
    if (m_bShuttingDown || !m_mdiArea) return;
    ShowMenu(m_children.isEmpty() ? kMenuNoDocument : kMenuDocument);
    // Actions with the same id are neighbours in m_actions. CommandState is asked once for each
    // id, and the inner loop applies the answer and moves the iterator on, which is why the outer
    // loop has no increment: a command with three actions costs one query and three updates.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        const int id = it->first;
        const SCommandUI ui = CommandState(id);
        for (; it != m_actions.end() && it->first == id; ++it) {
            QAction* action = it->second;
            action->setEnabled(ui.enabled);
            if (ui.checkable) {
                // Only a checkable action can be checked, so this goes first. setChecked emits
                // toggled and not triggered, so no command is started from here.
                action->setCheckable(true);
                action->setChecked(ui.checked);
            }
        }
    }
    UpdateTitle();
    UpdateCaretPane();
}

void CMainFrame::UpdateCaretPane() {
    // Kept apart from UpdateCommandUI because the caret moves with nearly every key, and that
    // alone changes no command state that needs recomputing here.
    if (m_bShuttingDown || !m_caretPane) return;
    const CTEMPA_InterfaceView* view = ActiveView();
    m_caretPane->setText(
        view ? Utf8(res::kCaretPane).arg(view->CaretLine()).arg(view->CaretColumn()) : QString());
}

void CMainFrame::UpdateTitle() {
    const CTEMPA_InterfaceDoc* doc = ActiveDocument();
    const QString app = Utf8(res::kAppTitle);
    setWindowTitle(doc ? QStringLiteral("%1 - %2").arg(app, doc->GetTitle()) : app);
}

void CMainFrame::OnCommand(int id) {
    if (m_bShuttingDown) return;
    const auto& handlers = Handlers();
    auto it = handlers.find(id);
    // The state is asked again because what the action shows may be out of date. Handlers rely on
    // this gate: the window commands, for instance, use m_mdiArea without testing it.
    if (it != handlers.end() && CommandState(id).enabled) (this->*(it->second))();
    // Runs even when no handler was called: Qt flips the check mark of a clicked checkable action
    // by itself, and this puts back the real state.
    UpdateCommandUI();
}

// ---- Documents ----

CChildFrame* CMainFrame::AddChild(CTEMPA_InterfaceView* view) {
    auto* child = new CChildFrame(view);
    m_mdiArea->addSubWindow(child);
    // Must happen before the window is activated below, or ActiveChild would not accept it yet and
    // the commands would be set as if no document were active.
    m_children.append(child);
    CTEMPA_InterfaceDoc* doc = view->GetDocument();
    auto refresh = [this] { UpdateCommandUI(); };
    // The child is the context of these connections, so they end with the window even when the
    // document lives on in another view. Every window connects for itself: with two windows on one
    // document, a new path is reported twice.
    connect(doc->TextDocument(), &QTextDocument::modificationChanged, child, refresh);
    connect(doc->TextDocument(), &QTextDocument::undoAvailable, child, refresh);
    connect(view, &QPlainTextEdit::copyAvailable, child, refresh);
    connect(view, &CTEMPA_InterfaceView::CaretMoved, child, [this] { UpdateCaretPane(); });
    connect(doc, &CTEMPA_InterfaceDoc::PathNameChanged, child, [this](const QString& path) {
        AddToRecentFileList(path);
        UpdateCommandUI();
    });
    connect(child, &CChildFrame::Closing, this, &CMainFrame::OnChildClosing);
    child->showMaximized();
    m_mdiArea->setActiveSubWindow(child);
    UpdateCommandUI();
    return child;
}

void CMainFrame::OnChildClosing(CChildFrame* child) {
    // Removed first, so that the refresh below no longer counts this window; after the last one
    // the menu set without a document comes back. closeEvent also relies on this list to see which
    // windows stayed open.
    m_children.removeOne(child);
    CTEMPA_InterfaceDoc* doc = child->GetDocument();
    // The compile output goes with the document it belongs to. Without the test for an empty path,
    // closing an untitled document would match an output view that has no file.
    if (doc && m_pCompileView && !m_pCompileView->m_strFilePath.isEmpty() &&
        SamePath(doc->GetPathName(), m_pCompileView->m_strFilePath))
        m_pCompileView->Clear();
    UpdateCommandUI();
}

CChildFrame* CMainFrame::OnFileNew() {
    // The counter only goes up, so the number of a closed document is not given out again.
    auto doc =
        std::make_shared<CTEMPA_InterfaceDoc>(DocumentName() + QString::number(++m_newCount));
    return AddChild(new CTEMPA_InterfaceView(doc));
}

CChildFrame* CMainFrame::OpenDocumentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    for (CChildFrame* child : m_children) {
        const CTEMPA_InterfaceDoc* doc = child->GetDocument();
        if (doc && CDocumentPath::Same(doc->GetPathName(), full)) {
            // A file that is already open is brought to the front and not read again, so unsaved
            // changes in it are kept.
            m_mdiArea->setActiveSubWindow(child);
            return child;
        }
    }
    auto doc = std::make_shared<CTEMPA_InterfaceDoc>(QFileInfo(full).fileName());
    auto* view = new CTEMPA_InterfaceView(doc);
    if (!doc->OnOpenDocument(full, *view)) {
        // The view has no parent yet and must be deleted by hand; with it and the local pointer
        // the document goes too. After AddChild the child window has taken the view over.
        delete view;
        return nullptr;
    }
    CChildFrame* child = AddChild(view);
    // The file was loaded before AddChild connected PathNameChanged, so the recent list has to be
    // told here.
    AddToRecentFileList(full);
    return child;
}

void CMainFrame::OnFileOpen() {
    const QString path = CFileDialogs::GetOpenFileName(this, res::OpenFilters());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CMainFrame::OnFileClose() {
    CTEMPA_InterfaceDoc* doc = ActiveDocument();
    if (!doc) return;
    // Closing the document closes every window on it; the last one asks to save.
    const QList<CChildFrame*> children = m_children;
    for (CChildFrame* child : children)
        if (child->GetDocument() == doc) child->close();
}

void CMainFrame::OnFileSave() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->OnFileSave();
}

void CMainFrame::OnFileSaveAs() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->OnFileSaveAs();
}

void CMainFrame::OnFilePrint() {
    CTEMPA_InterfaceView* view = ActiveView();
    if (!view) return;
    // Created on first use and then kept, so choices made in the page setup dialog apply to later
    // prints.
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted) view->OnFilePrint(*m_printer);
}

void CMainFrame::OnFilePrintSetup() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.exec();
}

void CMainFrame::OnAppExit() {
    // Only a request: closeEvent may refuse it while a check runs or when the user cancels.
    close();
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnEditUndo() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->undo();
}

void CMainFrame::OnEditCut() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->cut();
}

void CMainFrame::OnEditCopy() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->copy();
}

void CMainFrame::OnEditPaste() {
    if (CTEMPA_InterfaceView* view = ActiveView()) view->paste();
}

void CMainFrame::ShowFindBar(bool replace) {
    if (CChildFrame* child = ActiveChild()) child->FindBar()->Open(replace);
}

void CMainFrame::OnViewModelPicture() {
    CTEMPA_InterfaceDoc* doc = ActiveDocument();
    if (!doc) return;
    if (!m_picture) {
        // One picture window serves all documents. The signal is connected only when it is
        // created; doing so on each call would make one click jump several times.
        m_picture = new CModelPictureWindow(this);
        // A click in the picture shows the source at the line it came from.
        connect(m_picture, &CModelPictureWindow::SourceLineRequested, this,
                [this](const QString& path, int line) {
                    if (CChildFrame* child = OpenDocumentFile(path))
                        child->GetActiveView()->GoToLine(line, 0);
                });
    }
    if (m_picture->ShowModel(doc->GetPathName())) {
        m_picture->show();
        // The window may already be open behind another one, where show alone would not bring it
        // forward.
        m_picture->raise();
    }
}

void CMainFrame::OnWindowNew() {
    // The new view shares the document, so edits appear in both windows, and the document lives
    // until its last view is gone.
    if (CTEMPA_InterfaceView* view = ActiveView())
        AddChild(new CTEMPA_InterfaceView(view->SharedDocument()));
}

void CMainFrame::OnWindowCascade() {
    m_mdiArea->cascadeSubWindows();
}

void CMainFrame::OnWindowTileHorz() {
    m_mdiArea->tileSubWindows();
}

void CMainFrame::OnWindowArrange() {
    // Minimized windows line up along the bottom of the MDI area.
    int x = 0;
    const int bottom = m_mdiArea->viewport()->height();
    for (CChildFrame* child : m_children) {
        if (!child->isMinimized()) continue;
        // With a viewport 600 high and two minimized windows of 160 by 30, the first goes to (0,
        // 570) and the second to (160, 570). Windows that are not minimized take no place in the
        // row.
        child->move(x, bottom - child->height());
        x += child->width();
    }
}

// ---- Output bar ----

bool CMainFrame::IsOutputBarVisible() const {
    return m_wndOutputBar && m_wndOutputBar->isVisibleTo(const_cast<CMainFrame*>(this));
}

void CMainFrame::ShowOutputBar() {
    if (!m_wndOutputBar) return;
    if (!IsOutputBarVisible()) m_wndOutputBar->show();
    // Always selects the compile tab, so a caller that wants the other tab must switch after this
    // call.
    m_pOutputTabs->setCurrentWidget(m_pCompileView);
}

void CMainFrame::OnViewToolBar() {
    m_wndToolBar->setVisible(!m_wndToolBar->isVisibleTo(this));
}

void CMainFrame::OnViewStatusBar() {
    m_wndStatusBar->setVisible(!m_wndStatusBar->isVisibleTo(this));
}

void CMainFrame::OnViewOutputBar() {
    m_wndOutputBar->setVisible(!IsOutputBarVisible());
}

void CMainFrame::OnOutputClear() {
    m_pCompileView->Clear();
}

void CMainFrame::OnPropertyLine(int line) {
    // Results belong to the document that was checked last, whichever window is active now; before
    // the first check there is nothing to jump to.
    if (m_checkedDocument.isEmpty()) return;
    const QFileInfo checked(m_checkedDocument);
    // Only the last extension is replaced: "/work/a.b.xml" leads to "/work/a.b.pro".
    const QString source =
        checked.path() + QLatin1Char('/') + checked.completeBaseName() + QStringLiteral(".pro");
    CChildFrame* child = OpenDocumentFile(source);
    // A line of 0 or less still opens the file but leaves the caret where it is.
    if (child && child->GetActiveView() && line > 0) child->GetActiveView()->GoToLine(line, 1);
}

void CMainFrame::OnGoToLine(int line, int column) {
    CChildFrame* active = ActiveChild();
    if (!active || !active->GetActiveView()) return;
    const QString target = m_pCompileView->m_strFilePath;
    // The active window wins when several show the compiled file, so the user is not moved to
    // another one. If no window shows it, nothing happens: unlike OnPropertyLine, this does not
    // open the file.
    if (SamePath(active->GetDocument()->GetPathName(), target)) {
        active->GetActiveView()->GoToLine(line, column);
        return;
    }
    // Stacking order lists back to front; walk it front to back behind the active one.
    const QList<QMdiSubWindow*> stack = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        auto* child = qobject_cast<CChildFrame*>(stack[i]);
        if (!child || child == active || !m_children.contains(child)) continue;
        CTEMPA_InterfaceDoc* doc = child->GetDocument();
        if (doc && SamePath(doc->GetPathName(), target)) {
            m_mdiArea->setActiveSubWindow(child);
            child->GetActiveView()->GoToLine(line, column);
            return;
        }
    }
}

// ---- External tools ----

bool CMainFrame::SaveBeforeCompile() {
    // The compilers read the file: what the user sees is saved first.
    CTEMPA_InterfaceView* view = ActiveView();
    // An unmodified text is not written again. A cancelled or failed save gives false, and the
    // callers then start no compiler.
    return view && (!view->IsModified() || view->OnFileSave());
}

void CMainFrame::OnModelCompile() {
    CTEMPA_InterfaceDoc* doc = ActiveDocument();
    // The path is read after the save, which may just have given a new document its path.
    if (doc && SaveBeforeCompile()) m_tools->Start(ETool::ModelCompiler, doc->GetPathName());
    ShowOutputBar();
}

void CMainFrame::OnPropertyCompile() {
    CTEMPA_InterfaceDoc* doc = ActiveDocument();
    if (doc && SaveBeforeCompile()) m_tools->Start(ETool::PropertyCompiler, doc->GetPathName());
}

void CMainFrame::OnModelInput() {
    m_tools->Start(ETool::ModelInput, QString());
}

void CMainFrame::OnCompilerFinished(const QString& documentPath, const QString& output) {
    if (m_bShuttingDown || !m_pCompileView) return;
    m_pCompileView->ShowCompilerOutput(documentPath, output);
    // Used for both compilers. The bar is brought up only when there are rows to show; a plain
    // message goes to the status bar.
    if (m_pCompileView->RowCount() > 0) ShowOutputBar();
    const QString info = m_pCompileView->InfoMessage();
    if (!info.isEmpty()) m_wndStatusBar->showMessage(info);
}

// ---- Check commands ----

void CMainFrame::RunCheckCommand(bool generate) {
    CTEMPA_InterfaceDoc* doc = ActiveDocument();
    if (!doc) return;
    const std::string path = QFile::encodeName(doc->GetPathName()).toStdString();
    // While this is set, CommandState disables the check commands and closeEvent refuses to close,
    // so events handled during Run can neither start a second check nor end the frame under it.
    m_bRunning = true;
    UpdateCommandUI();
    m_checks->Run(generate, path, this);
    m_bRunning = false;
    if (!m_checks->StatusText().isEmpty()) m_wndStatusBar->showMessage(m_checks->StatusText());
    m_pOtherView->ShowTraces(m_checks->TraceNames(), m_checks->Traces(), m_checks->TraceNote());
    m_pOtherView->Results()->ShowResults(m_checks->Results());
    // Remembered for OnPropertyLine, which derives the property file from this path.
    m_checkedDocument = doc->GetPathName();
    if (!m_checks->Traces().empty() || !m_checks->Results().empty()) {
        ShowOutputBar();
        // Has to follow ShowOutputBar, which selects the compile tab.
        m_pOutputTabs->setCurrentWidget(m_pOtherView);
    }
    // Enables the check commands again, now judged by what this run left behind.
    UpdateCommandUI();
}

const SCheckRunResult& CMainFrame::LastCheck() const {
    return m_checks->LastCheck();
}

void CMainFrame::OnCheckStateSpace() {
    RunCheckCommand(true);
}

void CMainFrame::OnCheckProperty() {
    RunCheckCommand(false);
}

void CMainFrame::OnCheckZones() {
    // Only flips the setting; OnCommand refreshes afterwards, which moves the check mark and
    // enables or disables the cross-check command.
    m_checks->SetZoneEngine(!m_checks->ZoneEngine());
}

void CMainFrame::OnCheckCross() {
    m_checks->SetCrossCheck(!m_checks->CrossCheckOn());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The check still works with members of the frame, so closing has to wait until it is done.
    if (m_bRunning) {
        event->ignore();
        return;
    }
    // Every editor window asks for its own document before it goes; one that is kept
    // (Cancel) keeps the application.
    m_mdiArea->closeAllSubWindows();
    if (!m_children.isEmpty()) {
        event->ignore();
        return;
    }
    // Closed only when nothing can stop the exit any more, so a cancelled exit leaves the picture
    // open.
    if (m_picture) m_picture->close();
    event->accept();
}

}  // namespace tempa
