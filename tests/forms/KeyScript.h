#pragma once

#include "forms/Beep.h"

#include <QString>
#include <QTest>

// Types a script of keys into a widget with real key events. Control characters
// stand for keys: \b Backspace, \r Enter, \x1b Escape, \x03 \x16 \x18 \x1a for
// Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z; every other character is typed as it stands.
inline void typeKeys(QWidget *widget, const QString &script)
{
    for (const QChar c : script) {
        switch (c.unicode()) {
        case '\b': QTest::keyClick(widget, Qt::Key_Backspace); break;
        case '\r': QTest::keyClick(widget, Qt::Key_Return); break;
        case 0x1b: QTest::keyClick(widget, Qt::Key_Escape); break;
        case 0x03: QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier); break;
        case 0x16: QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier); break;
        case 0x18: QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier); break;
        case 0x1a: QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier); break;
        default: QTest::keyClick(widget, char(c.toLatin1())); break;
        }
    }
}

// Counts the beeps given while it lives (the offscreen platform makes no sound).
class BeepCounter
{
public:
    BeepCounter() { m_previous = forms::setBeepHandler([this] { ++m_count; }); }
    ~BeepCounter() { forms::setBeepHandler(std::move(m_previous)); }
    BeepCounter(const BeepCounter &) = delete;
    BeepCounter &operator=(const BeepCounter &) = delete;
    int count() const { return m_count; }

private:
    int m_count = 0;
    std::function<void()> m_previous;
};
