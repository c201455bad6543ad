#pragma once

#include <QLineEdit>
#include <functional>

// A single-line box for one number. While focused the user edits the raw text, and
// only digits, one decimal separator, the minus sign (a sign switch) and the
// clipboard and backspace keys get through, with at most decimals() places. While
// unfocused the box paints the value itself, in the grouped or fixed format.
// Leaving it checks an optional range. The value is not stored: it is read from the
// text each time (parse rule in value()) and written into the text by formatting.
// Formats and parsing follow the process locale (QLocale()).
//
// Pasted or dropped text is not filtered; every text still reads as a number.
class TNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TNumEdit(QWidget *parent);

    quint8 decimals() const { return m_decimals; }
    // Rewrites the text as the current value with the new number of places.
    void setDecimals(quint8 decimals);

    // Both 0: no range check on exit. Bounds are inclusive.
    double minValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);

    // Reads the text: a "0" followed by its digits and its first decimal separator,
    // everything else skipped, negative when the text starts with '-'.
    // So "1.234,56" reads 1234.56 (pt_BR), "12-3" reads 123, "-" and "" read 0.
    double value() const;
    void setValue(double v);

    // Called with the box when the value is out of range on exit; unset, the box beeps.
    void setOnOutOfRange(std::function<void(TNumEdit *)> handler) { m_onOutOfRange = std::move(handler); }

    QString fixedText(double v) const;   // 1234,50 (pt_BR, 2 places)
    QString groupedText(double v) const; // 1.234,50
    // What the box paints while it does not have the focus.
    QString paintedText() const;

Q_SIGNALS:
    // The focus came into the box from another control (also on the window's first
    // activation); the text is already the value in fixed format.
    void entered();
    // The focus left the box with the value in range. Not emitted when the range
    // check keeps the focus, nor when only the window lost its activation.
    void exited();
    // A key went down in the box, before the box validates it (the box still
    // handles the key afterwards).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QChar typedCharacter(const QKeyEvent *event);
    void validateKey(QChar &key);
    QString format(double v, bool grouped) const;
    QChar decimalSeparator() const;
    int selStart() const;
    bool wholeTextSelected() const;
    bool inRange() const;

    quint8 m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    std::function<void(TNumEdit *)> m_onOutOfRange;
    bool m_entered = false;       // the box is its window's active control
    bool m_selectOnPress = false; // the focus came with a mouse press
};
