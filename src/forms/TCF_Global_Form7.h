#pragma once

#include "data/DataSet.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <exception>
#include <functional>

class QFrame;
class QToolBar;

// The product's form template: a fixed-size window centred on the screen with a
// white toolbar strip across its top. Enter moves the focus on to the next control
// (the form sees every key before the focused control); in a data grid Enter moves
// the current column instead. As Enter moves on, Ctrl+Enter starts a new line in a
// multi-line box. Descendants put their command buttons into ToolBar1
// and their controls below the strip (y >= 37).
//
// Exit handlers: a control's exit handler (setOnExit) runs when the focus leaves the
// control for another control of the form. An error in it is shown by the standard
// error handling, except while clearActiveControl() runs, which throws it to its
// caller so that the caller's command does not start.
class TCF_Global_Form7 : public QDialog
{
    Q_OBJECT

public:
    using Handler = std::function<void(QObject *Sender)>;

    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    // The first showing centres the window over the window it is opened from (on the
    // screen when there is none), and makes it transient for that window; unless it
    // was placed.
    void setVisible(bool visible) override;

    void setOnExit(QWidget *control, Handler handler);
    // The focus leaves the focused control for the form itself, so that the control's
    // exit handler runs now. Throws what the exit handler threw.
    void clearActiveControl();

    // Gives each named field (looked up by name regardless of case) the provider
    // flags and clears its required mark. An unknown name throws the data set's
    // error; the names before it keep their new flags.
    static void SetFlagField(data::DataSet &DataSet, const QStringList &Field, data::ProviderFlags Flags);
    // Marks the fields named in Keys (exact, case-sensitive names) as the key:
    // exactly {InUpdate, InWhere, InKey}; every other field leaves the row-locating
    // condition (loses InWhere) and keeps its other flags. An empty list changes
    // nothing; names that match no field are ignored.
    static void SetFlagKey(data::DataSet &DataSet, const QStringList &Keys);

    // Components of the template, owned by the form.
    QFrame *Panel_ToolBar;
    QFrame *Bevel_Panel;
    QFrame *Panel_TopToolBar;
    QToolBar *ToolBar1;
    QWidget *Template_Separator1;
    QFrame *Panel_Separator_1;

protected:
    // Every character key of the form and its controls passes here first. Enter
    // (code 13) outside a data grid is swallowed (Key becomes null) and the focus
    // moves to the next tab stop, wrapping; in a grid the current column moves one
    // to the right, wrapping, and the grid still receives the key.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool previewKey(QObject *receiver, QKeyEvent *event);
    void runExitHandler(QObject *control);

    QHash<QObject *, Handler> m_exitHandlers;
    bool m_clearingActiveControl = false;
    std::exception_ptr m_exitError;
};
