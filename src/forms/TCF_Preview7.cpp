/*
 * Builds a modal report preview window and ties its toolbar, menu and keyboard to one page viewer,
 * which holds the report and the current page. Execute hands over the report, generates it and
 * only then enters the modal loop. Showing the window resets its state and focuses the page box,
 * whose enter handler generates the report if that is still to be done. Commands flow from the
 * controls through run() to the viewer; page and status changes come back as signals that update
 * the page box and the status line. The widgets must all exist before bind() connects them.
 */
#include "TCF_Preview7.h"

#include "BusyInput.h"
#include "HandleEvent.h"
#include "PageViewer.h"
#include "locale/StrToInt.h"
#include "TNumEdit.h"
#include "WindowLook.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set by Execute alone. As a QPointer it turns null when the window is destroyed, so the
// destructor has nothing to reset.
QPointer<TCF_Preview7> TCF_Preview7::s_current;

namespace {

// The paging glyphs: a triangle pointing left or right, with or without a bar at
// the end it points to.
QIcon pagingGlyph(bool right, bool bar)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The two directions mirror each other about x = 8: the right tip at 11 becomes the left tip
    // at 5. The bar stands one pixel beyond the tip, at 12 to 14 or at 2 to 4.
    const QPolygonF triangle = right ? QPolygonF({QPointF(5, 3), QPointF(11, 8), QPointF(5, 13)})
                                     : QPolygonF({QPointF(11, 3), QPointF(5, 8), QPointF(11, 13)});
    painter.drawPolygon(triangle);
    if (bar)
        painter.drawRect(right ? QRectF(12, 3, 2, 10) : QRectF(2, 3, 2, 10));
    return QIcon(pixmap);
}

// A flat paging button of 25 x 25 with its glyph; like every speed button it never
// takes the focus.
QToolButton *pagingButton(QWidget *parent, const QString &name, const QString &hint, bool right, bool bar, int x)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    button->setIcon(pagingGlyph(right, bar));
    button->setToolTip(hint);
    // The panel has no layout, so x places the button by hand, below the group title. Neighbours
    // touch: the first button at 4 is 25 wide and the second starts at 29.
    button->move(x, 20);
    return button;
}

QFrame *loweredPanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(geometry);
    return panel;
}

QLabel *groupTitle(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    // palette() gives a copy, so the changed colour takes effect only once the palette is set back
    // on the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, forms::navy());
    label->setPalette(palette);
    label->move(6, 3);
    return label;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    // Opened maximised, it offers maximise and close; never minimise, which would
    // leave the windows under this modal one blocked with nothing to bring it back.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    forms::keepFromMinimising(this);
    // The size the window falls back to when the user restores it from the maximised state that
    // Execute asks for.
    resize(941, 658);
    setFont(forms::windowFont());

    // The order matters: the layout below needs the toolbar, the viewer and the status panel, and
    // bind() comes last because it connects buttons, viewer and menu actions, which must exist by
    // then.
    buildToolBar();
    ppViewer1 = new forms::PageViewer(this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    L_Status->move(11, 2);
    // The label is in no layout and does not grow with its text, so it gets room here for messages
    // longer than the initial dots.
    L_Status->setMinimumWidth(600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // Only the viewer stretches. The toolbar keeps 55 and the status panel 15, so at a window
    // height of 658 the pages get 588.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    buildMenu();
    bind();
}

TCF_Preview7::~TCF_Preview7() = default;

TCF_Preview7 *TCF_Preview7::current()
{
    return s_current;
}

void TCF_Preview7::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedHeight(55);

    B_Sair = forms::commandButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                  QStringLiteral("Fechar a janela"), QSize(65, 50));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = forms::commandButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                     QStringLiteral("Imprimir o relatório"), QSize(65, 50));
    // Takes the desktop theme's printer icon where there is one, otherwise the style's generic
    // file icon.
    B_Imprime->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    auto *divider = new QFrame(ToolBar1);
    divider->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    divider->setFixedSize(8, 50);
    // The member is a plain QWidget pointer, so the frame style is set through the local QFrame
    // pointer first.
    ToolButton7 = divider;
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolBar1->addWidget(ToolButton7);

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The toolbar arranges only its direct widgets. This fixed panel is one of them, and the
    // groups inside it are placed by coordinates: paging from 0 to 155, zoom from 160 to 298.
    Panel4->setFixedSize(543, 50);
    ToolBar1->addWidget(Panel4);

    Panel2 = loweredPanel(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49));
    Label2 = groupTitle(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    SpeedButton3 = pagingButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"), false, true, 4);
    SpeedButton4 = pagingButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"), false, false, 29);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(60, 21, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont pageFont = NumEdit1->font();
    pageFont.setBold(true);
    pageFont.setPointSize(10);
    NumEdit1->setFont(pageFont);
    // Set before bind() connects the box, so no handler of this window reacts to it.
    NumEdit1->setValue(1);
    SpeedButton5 = pagingButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"), true, false, 98);
    SpeedButton6 = pagingButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("Última página"), true, true, 123);

    Panel3 = loweredPanel(Panel4, QStringLiteral("Panel3"), QRect(160, 0, 138, 49));
    Label3 = groupTitle(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 20, 124, 22);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // AdrockComboBox1Change recognises the entries by their text: the first three literally, the
    // others as a whole number followed by one character. A changed caption must be changed there
    // too. Page width has to stay first, because FormShow selects index 0 to match the viewer's
    // initial zoom.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    setTabOrder(NumEdit1, AdrockComboBox1);
}

void TCF_Preview7::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates one menu entry; the menu owns the action, and the returned pointer is kept so that
    // bind() can connect it.
    const auto item = [this](const QString &name, const QString &caption, const QKeySequence &shortcut) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // The window's menu: its shortcuts work from every control, and it opens
    // anywhere on the window where a control has no menu of its own.
    addActions(PopupMenu1->actions());
    // With this policy Qt emits customContextMenuRequested instead of handling the request itself.
    // The position arrives in window coordinates, while popup() wants screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
}

// Handlers that generate, move, zoom, print or close go through run(), so that an exception ends
// in the error handling and does not travel through Qt's signal delivery. The connections that
// only move the focus or copy the viewer's state are made directly.
void TCF_Preview7::bind()
{
    connect(B_Sair, &QToolButton::clicked, this, [this] { run([this] { B_SairClick(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { run([this] { B_ImprimeClick(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { run([this] { ppViewer1->firstPage(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { run([this] { ppViewer1->priorPage(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { run([this] { ppViewer1->nextPage(); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { run([this] { ppViewer1->lastPage(); }); });
    connect(NumEdit1, &TNumEdit::entered, this, [this] { run([this] { NumEdit1Enter(); }); });
    connect(NumEdit1, &TNumEdit::exited, this, [this] { run([this] { NumEdit1Exit(); }); });
    connect(NumEdit1, &TNumEdit::keyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
        run([&] { NumEdit1KeyDown(key, shift); });
    });
    // activated is emitted for a choice by the user and not for setCurrentIndex, which lets
    // FormShow reset the list without changing the zoom.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] { run([this] { AdrockComboBox1Change(); }); });
    connect(ppViewer1, &forms::PageViewer::pageChanged, this, &TCF_Preview7::ppViewer1PageChange);
    connect(ppViewer1, &forms::PageViewer::statusChanged, this, &TCF_Preview7::ppViewer1StatusChange);
    // After a click on the page the page box has the keys, so that they go on
    // turning the pages.
    connect(ppViewer1, &forms::PageViewer::clicked, this, [this] { NumEdit1->setFocus(Qt::MouseFocusReason); });
    // The menu entries for printing and closing click the buttons, so they take the same path
    // through run() and have no effect while the button is disabled.
    connect(Imprime1, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
}

void TCF_Preview7::run(const std::function<void()> &handler)
{
    forms::handleEvent(this, handler);
}

void TCF_Preview7::Execute(Report report)
{
    // Set before the generation, so that current() already returns this window while the report is
    // being made.
    s_current = this;
    ppViewer1->setReport(std::move(report));
    // Adds the maximised state to whatever is set; the window is still hidden, so it takes effect
    // when exec() shows it.
    setWindowState(windowState() | Qt::WindowMaximized);
    // The pages are generated, and the first one drawn, before the window appears:
    // it never shows an empty frame while they are made.
    ppViewer1->generate();
    // Escape pressed while they were made: the user no longer wants them.
    if (forms::escapePressedWhileBusy())
        return;
    // Showing the window focuses the page box, and NumEdit1Enter then finds the report generated
    // and does not make it again. The call returns when the window closes.
    exec();
}

void TCF_Preview7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when the window is
    // restored. Running FormShow for them would put the zoom list back to page width while the
    // viewer kept its zoom.
    if (!event->spontaneous())
        FormShow();
}

void TCF_Preview7::FormShow()
{
    // Reset before the focus moves, because the page box's enter handler reads it.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0); // no change event: the viewer starts at page width
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The page box is the first control to take the focus: the report is generated as
// the window opens, unless Execute generated it just before.
void TCF_Preview7::NumEdit1Enter()
{
    // Coming back to the box later, for example after a zoom choice, generates nothing.
    if (Executed)
        return;
    if (!ppViewer1->isGenerated())
        ppViewer1->generate();
    // Set only after generate() has returned: if it throws, the next entry into the box tries
    // again.
    Executed = true;
}

// Sends the viewer to the page typed in the box. It runs when the focus leaves the box and also on
// Enter, through NumEdit1KeyDown.
void TCF_Preview7::NumEdit1Exit()
{
    QLocale locale;
    // The text has to be plain digits for the conversion: 1234 becomes "1234", without a thousands
    // separator. The 15 significant digits matter as well, since the default of 6 would write
    // 1234567 in exponent form.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    ppViewer1->gotoPage(locale::StrToInt(locale.toString(NumEdit1->value(), 'g', 15)));
    // A number beyond the pages went to the nearest page: the box shows that one.
    if (ppViewer1->isGenerated())
        NumEdit1->setValue(ppViewer1->absolutePageNo());
}

// Lets the keys scroll and turn pages while the focus stays in the page box. The scroll bars clamp
// what they are given: with a maximum of 1000 and a step of 20, Page Down at 950 asks for 1150 and
// stops at 1000, and the next press turns the page. When the page fits the view, minimum equals
// maximum and each press turns a page.
void TCF_Preview7::NumEdit1KeyDown(int key, Qt::KeyboardModifiers shift)
{
    QScrollBar *sv = ppViewer1->verticalScrollBar();
    QScrollBar *sh = ppViewer1->horizontalScrollBar();
    // True for Ctrl with no other modifier and no mouse button held. The keypad flag is masked
    // out, so Home and End on the numeric keypad count too.
    const bool ctrlAlone = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier
                           && QApplication::mouseButtons() == Qt::NoButton;
    // Remembered to tell whether a turn really happened: on the first or last page the number
    // stays the same and the scroll position is left alone.
    const int page = ppViewer1->absolutePageNo();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        if (sv->value() == sv->minimum()) {
            // Up from the top of a page: the bottom of the page before (none on page 1).
            ppViewer1->priorPage();
            if (ppViewer1->absolutePageNo() != page)
                sv->setValue(sv->maximum());
        } else {
            sv->setValue(sv->value() - 10 * sv->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        if (sv->value() == sv->maximum()) {
            ppViewer1->nextPage();
            if (ppViewer1->absolutePageNo() != page)
                sv->setValue(sv->minimum());
        } else {
            sv->setValue(sv->value() + 10 * sv->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            sv->setValue(sv->minimum());
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            sv->setValue(sv->maximum());
        break;
    case Qt::Key_Left:
        sh->setValue(sh->value() - sh->singleStep());
        break;
    case Qt::Key_Right:
        sh->setValue(sh->value() + sh->singleStep());
        break;
    case Qt::Key_Up:
        sv->setValue(sv->value() - sv->singleStep());
        break;
    case Qt::Key_Down:
        sv->setValue(sv->value() + sv->singleStep());
        break;
    default:
        break;
    }
}

void TCF_Preview7::AdrockComboBox1Change()
{
    // For a percentage the last character is cut off and the rest converted: "75%" gives 75.
    const QString item = AdrockComboBox1->currentText();
    if (item == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomMode(forms::PageViewer::ZoomMode::PageWidth);
    else if (item == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomMode(forms::PageViewer::ZoomMode::WholePage);
    else if (item == QStringLiteral("Tamanho Normal"))
        ppViewer1->setZoomPercentage(100);
    else
        ppViewer1->setZoomPercentage(QStringView(item).chopped(1).toInt());
    // Hands the keys back to the page box, so that they scroll the pages again instead of changing
    // the zoom entry.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Keeps the box in step however the page was turned. Otherwise leaving the box would undo the
// turn: after going from page 3 to 4, a box still showing 3 would make NumEdit1Exit go back to 3.
void TCF_Preview7::ppViewer1PageChange()
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TCF_Preview7::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->status());
}

void TCF_Preview7::B_ImprimeClick()
{
    ppViewer1->print();
}

// Closing a visible dialog rejects it, which ends exec() and lets Execute return to its caller.
void TCF_Preview7::B_SairClick()
{
    close();
}
