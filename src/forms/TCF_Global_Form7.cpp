#include "TCF_Global_Form7.h"

#include "HandleEvent.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

namespace {

constexpr int ToolBarHeight = 37;

QFrame *whitePanel(QWidget *parent, const QString &name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
    return panel;
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool typesEnter(const QKeyEvent *event)
{
    return isEnterKey(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool typesCtrlEnter(const QKeyEvent *event)
{
    return isEnterKey(event)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Ctrl+Enter in a multi-line box starts a new line there, since Enter moves on.
bool startNewLine(QWidget *control)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control); plain && !plain->isReadOnly()) {
        plain->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    if (auto *rich = qobject_cast<QTextEdit *>(control); rich && !rich->isReadOnly()) {
        rich->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return false;
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // A fixed-size window with the system menu and the close box only: no minimise
    // or maximise button is asked of the window manager.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    forms::keepFromMinimising(this);
    setFixedSize(615, 335);
    setFont(forms::windowFont());

    Panel_ToolBar = whitePanel(this, QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // Buttons stand side by side from the left margin on, as the template places them.
    ToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->setPalette(Panel_TopToolBar->palette());
    ToolBar1->setAutoFillBackground(true);
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setFixedSize(4, 26);
    ToolBar1->addWidget(Template_Separator1);
    Panel_Separator_1 = whitePanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    ToolBar1->addWidget(Panel_Separator_1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    // The form previews every key of its controls and sees them lose the focus.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7()
{
    qApp->removeEventFilter(this);
    // The controls die after this class's members, in the base destructor.
    for (QObject *control : m_exitHandlers.keys())
        disconnect(control, &QObject::destroyed, this, nullptr);
}

void TCF_Global_Form7::setVisible(bool visible)
{
    if (visible && !isVisible() && !testAttribute(Qt::WA_Moved))
        forms::placeOverOpeningWindow(this);
    QDialog::setVisible(visible);
}

void TCF_Global_Form7::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Panel_ToolBar->setGeometry(0, 0, width(), ToolBarHeight);
    Panel_TopToolBar->setGeometry(0, 0, width(), 5);
    ToolBar1->setGeometry(0, 5, width(), 30);
    Bevel_Panel->setGeometry(0, ToolBarHeight - 3, width(), 3);
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *event)
{
    // The template closes nothing on Escape: keys other than Enter are the controls'.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return previewKey(watched, static_cast<QKeyEvent *>(event));
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a move to another control is an exit; the window losing its
        // activation or opening a menu is not.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && m_exitHandlers.contains(watched))
            runExitHandler(watched);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TCF_Global_Form7::previewKey(QObject *receiver, QKeyEvent *event)
{
    // A key reaches the focus widget first and then, when ignored, its parents:
    // the form sees it once, on its way to the focused control of this window.
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget != QApplication::focusWidget() || widget->window() != this)
        return false;
    if (typesCtrlEnter(event))
        return startNewLine(widget);
    if (!typesEnter(event))
        return false;
    QChar key(13);
    FormKeyPress(this, key);
    return key.isNull();
}

void TCF_Global_Form7::FormKeyPress(QObject *, QChar &Key)
{
    if (Key != QChar(13))
        return;
    auto *grid = qobject_cast<QAbstractItemView *>(focusWidget());
    if (!grid) {
        Key = QChar();
        focusNextPrevChild(true);
        return;
    }
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const QModelIndex root = grid->rootIndex();
    const int columns = model->columnCount(root);
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (columns == 0 || row >= model->rowCount(root))
        return;
    const int column = current.isValid() ? (current.column() + 1) % columns : 0;
    grid->setCurrentIndex(model->index(row, column, root));
}

void TCF_Global_Form7::setOnExit(QWidget *control, Handler handler)
{
    // The form's filter on the application already sees the control's focus events.
    if (!m_exitHandlers.contains(control))
        connect(control, &QObject::destroyed, this, [this](QObject *gone) { m_exitHandlers.remove(gone); });
    m_exitHandlers.insert(control, std::move(handler));
}

void TCF_Global_Form7::runExitHandler(QObject *control)
{
    const Handler handler = m_exitHandlers.value(control);
    if (!m_clearingActiveControl) {
        forms::handleEvent(this, [&] { handler(control); });
        return;
    }
    try {
        handler(control);
    } catch (...) {
        m_exitError = std::current_exception();
    }
}

void TCF_Global_Form7::clearActiveControl()
{
    QWidget *active = focusWidget();
    if (!active || active == this)
        return;
    m_exitError = nullptr;
    m_clearingActiveControl = true;
    setFocus(Qt::OtherFocusReason);
    m_clearingActiveControl = false;
    if (m_exitError)
        std::rethrow_exception(std::exchange(m_exitError, nullptr));
}

void TCF_Global_Form7::SetFlagField(data::DataSet &DataSet, const QStringList &Field, data::ProviderFlags Flags)
{
    for (const QString &name : Field) {
        data::FieldDef &field = DataSet.fieldByName(name);
        field.providerFlags = Flags;
        field.required = false;
    }
}

void TCF_Global_Form7::SetFlagKey(data::DataSet &DataSet, const QStringList &Keys)
{
    if (Keys.isEmpty())
        return;
    // Several names make a composite key: each named field is part of it.
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        data::FieldDef &field = DataSet.field(i);
        if (Keys.contains(field.name, Qt::CaseSensitive))
            field.providerFlags = data::ProviderFlag::InUpdate | data::ProviderFlag::InWhere | data::ProviderFlag::InKey;
        else
            field.providerFlags &= ~data::ProviderFlags(data::ProviderFlag::InWhere);
    }
}
