#pragma once
// CChildFrame: the MDI subwindow of every editor window; it holds one view. It is the
// class by which the go-to-line path recognises editor windows. Under the view sits its
// find/replace bar. Closing it asks "是否保存修改？" (CSavePrompt, naming the document)
// when its document is modified and this is its last view: Yes saves first, No discards;
// Cancel, or a save that is cancelled or fails, keeps the window open.

#include <QMdiSubWindow>

namespace tempa {

class CFindBar;
class CTEMPA_InterfaceDoc;
class CTEMPA_InterfaceView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    // Takes view as its widget; the frame deletes itself when closed.
    explicit CChildFrame(CTEMPA_InterfaceView* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTEMPA_InterfaceView* GetActiveView() const { return m_view; }
    CTEMPA_InterfaceDoc* GetDocument() const;
    CFindBar* FindBar() const { return m_findBar; }

  Q_SIGNALS:
    // The window is closing (after the save prompt); its document still exists.
    void Closing(CChildFrame* frame);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void UpdateTitle();

    CTEMPA_InterfaceView* m_view;
    CFindBar* m_findBar;
    bool m_closing = false;
};

}  // namespace tempa
