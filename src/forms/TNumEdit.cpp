#include "TNumEdit.h"

#include "Beep.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cstdlib>

namespace {

constexpr ushort CtrlC = 3, Backspace = 8, CtrlV = 22, CtrlX = 24, Enter = 13, Escape = 27;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A window's activation moving elsewhere (another window, a menu) is no focus
// change between controls: the box stays its window's active control.
bool leavesWindowOnly(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TNumEdit::setDecimals(quint8 decimals)
{
    const double v = value();
    m_decimals = decimals;
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    if (m_showSeparator == on)
        return;
    m_showSeparator = on;
    update();
}

double TNumEdit::value() const
{
    const QString t = text();
    // A new box in a form designer carries its name as text.
    if (!objectName().isEmpty() && t == objectName())
        return 0;
    const QChar separator = decimalSeparator();
    QByteArray digits("0");
    bool separatorSeen = false;
    for (const QChar c : t) {
        if (isDigit(c)) {
            digits.append(char(c.unicode()));
        } else if (c == separator && !separatorSeen) {
            digits.append('.');
            separatorSeen = true;
        }
    }
    if (digits == "0")
        return 0;
    const double number = std::strtod(digits.constData(), nullptr);
    return t.startsWith(u'-') ? -number : number;
}

void TNumEdit::setValue(double v)
{
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::fixedText(double v) const
{
    return format(v, false);
}

QString TNumEdit::groupedText(double v) const
{
    return format(v, true);
}

QString TNumEdit::paintedText() const
{
    return m_showSeparator ? groupedText(value()) : fixedText(value());
}

QString TNumEdit::format(double v, bool grouped) const
{
    QLocale locale;
    locale.setNumberOptions(grouped ? locale.numberOptions() & ~QLocale::OmitGroupSeparator
                                    : locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0; // a negative zero would show a minus sign
    return locale.toString(v, 'f', m_decimals);
}

QChar TNumEdit::decimalSeparator() const
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 ? point.at(0) : QChar(QChar::ReplacementCharacter);
}

int TNumEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::wholeTextSelected() const
{
    return hasSelectedText() && selectionLength() == text().size();
}

bool TNumEdit::inRange() const
{
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double v = value();
    return m_minValue <= v && v <= m_maxValue;
}

// The character a key press types, as the keyboard of a desktop system delivers it:
// printable characters, and the control characters of Backspace, Enter, Escape and
// Ctrl+letter. Keys that type nothing (arrows, Home, Delete, function keys) give a
// null character and reach the edit unfiltered.
QChar TNumEdit::typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool altOrMeta = mods & (Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    if (altOrMeta)
        return {};
    if (key == Qt::Key_Backspace && !ctrl)
        return QChar(Backspace);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ctrl)
        return QChar(Enter);
    if (key == Qt::Key_Escape)
        return QChar(Escape);
    if (ctrl)
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QChar(ushort(key - Qt::Key_A + 1)) : QChar();
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

bool TNumEdit::event(QEvent *event)
{
    // The edit claims Ctrl+A, Ctrl+Z and the like before the window's shortcuts; the
    // box refuses those keys anyway, so a menu shortcut of the window takes them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const ushort code = typedCharacter(key).unicode();
        if ((key->modifiers() & Qt::ControlModifier) && code != 0 && code != CtrlC && code != CtrlV
            && code != CtrlX) {
            key->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown(event->key(), event->modifiers());
    const QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed;
    validateKey(key);
    if (key.isNull()) {
        event->accept();
    } else if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(key));
        QLineEdit::keyPressEvent(&changed);
        event->setAccepted(changed.isAccepted());
    }
}

// Decides what becomes of one typed character; a refused one beeps and turns null.
void TNumEdit::validateKey(QChar &key)
{
    const QChar separator = decimalSeparator();
    if (key == u',' || key == u'.')
        key = separator;

    const ushort code = key.unicode();
    bool allowed = code == CtrlC || code == Backspace || code == CtrlV || code == CtrlX
                   || key == u',' || key == u'-' || key == u'.' || isDigit(key);
    // Nothing may be typed in front of the minus sign.
    if (allowed && key != u'-' && value() < 0 && selStart() == 0 && !hasSelectedText())
        allowed = false;
    if (allowed && key == separator && m_decimals == 0)
        allowed = false;
    if (!allowed) {
        forms::beep();
        key = QChar();
        return;
    }

    // The minus key switches the sign and keeps the caret among the same digits.
    if (key == u'-' && !wholeTextSelected()) {
        const int caret = selStart();
        const double v = value();
        QString t = text();
        if (v > 0)
            t.prepend(u'-');
        else if (v < 0)
            t.remove(0, 1);
        const int shift = int(t.size() - text().size());
        if (t != text())
            setText(t);
        setCursorPosition(qBound(0, caret + shift, int(t.size())));
        key = QChar();
        return;
    }

    if (key == separator) {
        const int existing = int(text().indexOf(separator));
        if (existing >= 0 && !wholeTextSelected()) {
            // No second separator: the caret jumps behind the one there is.
            setCursorPosition(existing + 1);
            key = QChar();
            return;
        }
        // The separator goes in at the caret and leaves at most decimals() digits after it.
        const int caret = selStart();
        if (!wholeTextSelected() && caret + m_decimals < text().size()) {
            setText(text().left(caret + m_decimals));
            setCursorPosition(caret);
        }
    }

    // All places taken: a character typed among the decimals pushes the last one out;
    // at the end of the text it is refused. Keys that put nothing into the text
    // (backspace, copy, cut) are left alone, so that they never lose a digit.
    if (!isDigit(key) && code != CtrlV)
        return;
    const QString t = text();
    const int p = int(t.indexOf(separator));
    if (p < 0 || hasSelectedText() || selStart() < p + 1 || t.size() - p - 1 < m_decimals)
        return;
    if (cursorPosition() < t.size()) {
        const int caret = cursorPosition();
        setText(t.left(t.size() - 1));
        setCursorPosition(caret);
    } else {
        forms::beep();
        key = QChar();
    }
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    if (m_entered) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_entered = true;
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
    setText(fixedText(value()));
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnPress = false;
    if (leavesWindowOnly(event->reason()) || !m_entered) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!inRange()) {
        QLineEdit::focusOutEvent(event);
        if (m_onOutOfRange)
            m_onOutOfRange(this);
        else
            forms::beep();
        selectAll();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    m_entered = false;
    update();
    QLineEdit::focusOutEvent(event);
    Q_EMIT exited();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool selectAllNow = m_selectOnPress && event->button() == Qt::LeftButton;
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
    if (selectAllNow)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    // The same text rectangle as the edit's own painting (2 pixels aside, 1 above and below).
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 1, -2, -1);
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(r, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, paintedText());
}
