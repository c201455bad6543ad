#pragma once

#include "Element.h"
#include "PageModel.h"

#include <QColor>
#include <QString>

namespace reporting {

class DataSource;
class Group;

// A text element: a fixed caption (label), a field of the current row (data text),
// a count or sum (calc) or a value of the run (system variable), printed on one
// line or wrapped over several (memo). Created through ElementContainer.
class TextElement : public Element
{
public:
    enum class Source { Caption, Field, Calc, SystemVariable };
    enum class Wrap { None, Words, AnyCharacter };
    enum class Calc { Count, Sum };             // Count: the non-null values of the field
    enum class SystemVariable {
        PrintDateTime,  // when the report was generated
        PageNumber,
        PageCount,
        PageNofM,       // page number and count in the report's page description
    };

    explicit TextElement(Source source, const QRectF &rect) : Element(Kind::Text, rect), m_source(source) {}

    Source source() const { return m_source; }

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &text) { m_caption = text; }

    // Field of the current row of a data source; the source defaults to the one of
    // the report (or sub-report) whose band holds the element. Not owned.
    const QString &field() const { return m_field; }
    void setField(const QString &field) { m_field = field; }
    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *source) { m_dataSource = source; }

    // Calc: counts or sums the field over the rows of its report; restarts at each
    // new group of resetGroup (null: once per run of the report).
    Calc calc() const { return m_calc; }
    void setCalc(Calc calc) { m_calc = calc; }
    const Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(const Group *group) { m_resetGroup = group; }

    SystemVariable systemVariable() const { return m_systemVariable; }
    void setSystemVariable(SystemVariable variable) { m_systemVariable = variable; }

    // Display format: date-times "dd/mm/yyyy hh:nn", numbers "#,0.00;-#,0.00;zero".
    // Empty: the value's default display.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { m_blankWhenZero = on; }

    const FontSpec &font() const { return m_font; }
    FontSpec &font() { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // Wrapping breaks the text into lines that fit the width; line breaks in the
    // text and empty lines are kept. A stretching text grows its height (and its
    // band, when the band may grow) to show every line; otherwise the lines that do
    // not fit the height are dropped, and those that print stand at the top, in the
    // middle or at the bottom of the rectangle as the vertical alignment says.
    Wrap wrap() const { return m_wrap; }
    void setWrap(Wrap wrap) { m_wrap = wrap; }
    bool stretches() const { return m_stretch; }
    void setStretches(bool on) { m_stretch = on; }

private:
    Source m_source;
    QString m_caption;
    QString m_field;
    DataSource *m_dataSource = nullptr;
    Calc m_calc = Calc::Count;
    const Group *m_resetGroup = nullptr;
    SystemVariable m_systemVariable = SystemVariable::PageNofM;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
    FontSpec m_font;
    QColor m_color = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    Wrap m_wrap = Wrap::None;
    bool m_stretch = false;
};

} // namespace reporting
