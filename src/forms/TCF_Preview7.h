#pragma once

#include "reporting/PageModel.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TNumEdit;

namespace forms {
class PageViewer;
}

// The on-screen preview of a report: a maximised modal window with close and print
// commands, paging buttons and a page box, a zoom list, the page viewer and a status
// line. It shows whatever page model its caller's generator produces. Execute
// generates the report before the window appears; a window shown otherwise generates
// it when the page box first takes the focus, that is as the window opens.
//
// Use: create, Execute(report), release when Execute returns.
class TCF_Preview7 : public QDialog
{
    Q_OBJECT

public:
    using Report = std::function<reporting::PageModel()>;

    explicit TCF_Preview7(QWidget *parent = nullptr);
    ~TCF_Preview7() override;

    // Generates the report, then shows it modally; returns when the window closes.
    // Errors of the generator reach the caller, and Escape pressed meanwhile ends it:
    // nothing is shown then. The window
    // becomes the module's current preview window while it lives.
    void Execute(Report report);
    // The preview window shown last, while it exists.
    static TCF_Preview7 *current();

    QToolBar *ToolBar1;
    QToolButton *B_Sair;
    QToolButton *B_Imprime;
    QWidget *ToolButton7;
    QFrame *Panel4;
    QFrame *Panel2;
    QLabel *Label2;
    QToolButton *SpeedButton3;
    QToolButton *SpeedButton4;
    TNumEdit *NumEdit1;
    QToolButton *SpeedButton5;
    QToolButton *SpeedButton6;
    QFrame *Panel3;
    QLabel *Label3;
    QComboBox *AdrockComboBox1;
    forms::PageViewer *ppViewer1;
    QFrame *Panel1;
    QLabel *L_Status;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *Sair1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    void buildMenu();
    void bind();
    // Runs an event handler through the application's standard error handling.
    void run(const std::function<void()> &handler);

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift);
    void AdrockComboBox1Change();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void B_ImprimeClick();
    void B_SairClick();

    bool Executed = false;
    static QPointer<TCF_Preview7> s_current;
};
