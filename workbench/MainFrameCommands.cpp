// CMainFrame's command table: the handler of every command id, and the one function that
// decides each command's enabling and check state.

#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>

#include "workbench/CheckRunner.h"
#include "workbench/CompileResultView.h"
#include "workbench/InterfaceDoc.h"
#include "workbench/InterfaceView.h"
#include "workbench/MainFrame.h"
#include "workbench/Resources.h"

namespace tempa {

// Built on the first call and shared by later ones. Two ids may use one handler, as ID_OUTPUT_HIDE
// and ID_VIEW_OUTPUTBAR do. A new entry also needs a case in CommandState: without one its id
// falls to the default there, stays disabled, and so is never run by OnCommand.
const std::map<int, CMainFrame::Handler>& CMainFrame::Handlers() {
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

// Works from the state at the moment of the call and changes nothing, so it can be asked at any
// time after construction. The result starts with all three flags false, and a case sets only what
// differs from that.
CMainFrame::SCommandUI CMainFrame::CommandState(int id) const {
    const CTEMPA_InterfaceView* view = ActiveView();
    const CTEMPA_InterfaceDoc* doc = view ? view->GetDocument() : nullptr;
    // -1 stands for "no document", which lets the cases below compare kind without testing doc
    // first.
    const int kind = doc ? doc->m_nDocKind : -1;
    // Holds back the four check commands while a run is in progress; the other rules do not look
    // at it.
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
            // Arranging needs an open window, not an active one, hence the list of children
            // instead of view.
            ui.enabled = !m_children.isEmpty();
            break;
        case ID_FILE_SAVE:
            ui.enabled = view && view->IsModified();
            break;
        case ID_FILE_SAVE_AS:
            // Depends on the path name alone; whether the text is modified plays no part.
            ui.enabled = doc && !doc->GetPathName().isEmpty();
            break;
        case ID_EDIT_UNDO:
            ui.enabled = view && view->document()->isUndoAvailable();
            break;
        case ID_EDIT_CUT:
            // Cutting changes the text, so a read-only view rules it out; copying below needs only
            // the selection.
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
            // A range test on the numeric order of the kinds: a new kind numbered between kDocXml
            // and kDocPro would be enabled here and for ID_CHECK_STATESPACE without further
            // change.
            ui.enabled = kind >= kDocXml && kind <= kDocPro;
            break;
        case ID_VIEW_TOOLBAR:
            // The values are enabled, checkable, checked, in that order. isVisibleTo(this) tells
            // whether the bar would show once the frame does, so the check mark is right even
            // while the frame itself is hidden, where isVisible() would give false. The pointer
            // test covers the time before the bar is made.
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
            // A kDocTxt document passes both this rule and the next one, so it can be compiled as
            // a model and as a property; kDocXml passes only this one and kDocPro only the next.
            ui.enabled = kind == kDocXml || kind == kDocTxt;
            break;
        case ID_PROPERTY_COMPILE:
            ui.enabled = kind == kDocTxt || kind == kDocPro;
            break;
        case ID_CHECK_STATESPACE:
            ui.enabled = idle && kind >= kDocXml && kind <= kDocPro;
            break;
        case ID_CHECK_PROPERTY:
            // No active document is required: the runner alone decides whether there is something
            // to check.
            ui.enabled = idle && m_checks->CanCheckProperties();
            break;
        case ID_CHECK_ZONES:
            // The engine setting is both this item's check mark and the switch of the next rule:
            // with it on and no run in progress, this gives {true, true, true} and ID_CHECK_CROSS
            // is disabled, though its own check mark still shows.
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

}  // namespace tempa
