/*
 * Keeps what one layout carries from band to band: the running totals, the text shapes, and the
 * texts that show page numbers. Totals are reset, then added to row by row, and a dry run puts
 * them back as they were. With a sink, finished pages leave the model in order, and the
 * page-number texts get their values at the very end.
 */
#include "LayoutPass_p.h"

#include "DataSource.h"
#include "ElementContainer.h"
#include "ReportRun_p.h"

#include <cmath>
#include <utility>

namespace reporting {

std::vector<const Element *> pointers(const ElementContainer &container)
{
    std::vector<const Element *> out;
    out.reserve(container.elements().size());
    for (const auto &e : container.elements())
        out.push_back(e.get());
    return out;
}

bool isPageVariable(const TextElement &text)
{
    return text.source() == TextElement::Source::SystemVariable
           && text.systemVariable() != TextElement::SystemVariable::PrintDateTime;
}

// Their place or height depends on how much the band grows, so they are settled after the other
// elements.
bool isDeferred(const Element &e)
{
    return e.anchoredToBottom() || e.stretchesWithParent();
}

LayoutPass::LayoutPass(PageModel &model, const QDateTime &generatedAt, const QString &pageDescription)
    : m_model(model), m_generatedAt(generatedAt), m_pageDescription(pageDescription),
      m_shapes(std::make_shared<TextShapes>())
{
    m_model.shapes = m_shapes;
}

LayoutPass::MeasureScope::MeasureScope(LayoutPass &pass) : m_pass(pass), m_calcs(pass.m_calcs)
{
    // A counter rather than a flag, as one dry run can hold another.
    ++m_pass.m_measuring;
}

LayoutPass::MeasureScope::~MeasureScope()
{
    --m_pass.m_measuring;
    m_pass.m_calcs = std::move(m_calcs);
}

void LayoutPass::resetCalcs(const std::vector<const TextElement *> &calcs, const Group *group)
{
    for (const TextElement *calc : calcs) {
        if (!group || calc->resetGroup() == group)
            m_calcs[calc] = {0.0, true};
    }
}

void LayoutPass::updateCalcs(const std::vector<const TextElement *> &calcs, ReportRun &run)
{
    for (const TextElement *calc : calcs) {
        const DataSource *source = calc->dataSource() ? calc->dataSource() : run.dataSource();
        const QVariant value = source ? source->value(calc->field()) : QVariant();
        // A null value, or no source at all, does not add to a count either.
        if (value.isNull())
            continue;
        // resetCalcs() must have made the entry: a new one would start with the whole flag false.
        // Whole values 2 and 3 give 5, still whole; a double 1.5 after them gives 6.5 and clears
        // the flag until the next reset.
        auto &[total, whole] = m_calcs[calc];
        if (calc->calc() == TextElement::Calc::Count) {
            total += 1;
        } else {
            total += value.toDouble();
            whole = whole && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
        }
    }
}

void LayoutPass::handOver(int end)
{
    for (; m_handed < end; ++m_handed) {
        QList<qsizetype> numbered;
        for (const PageVariable &v : m_pageVariables) {
            if (v.page == m_handed)
                numbered.append(v.text);
        }
        Page &page = m_model.pages[m_handed];
        Page left;
        left.size = page.size;
        m_sink->page(m_handed, std::exchange(page, left), numbered);
    }
}

void LayoutPass::finish()
{
    const int count = int(m_model.pages.size());
    // The pages go first, since the sink must have the empty texts before their values come.
    if (m_sink)
        handOver(count);
    QVector<PageText> numbers;
    for (const PageVariable &v : m_pageVariables) {
        QString text;
        switch (v.variable) {
        case TextElement::SystemVariable::PageNumber: text = QString::number(v.page + 1); break;
        case TextElement::SystemVariable::PageCount: text = QString::number(count); break;
        case TextElement::SystemVariable::PageNofM:
            text = m_pageDescription.arg(v.page + 1).arg(count);
            break;
        case TextElement::SystemVariable::PrintDateTime: break;
        }
        if (m_sink)
            numbers.append(PageText{v.page, v.text, text});
        else
            m_model.pages[v.page].texts[v.text].text = text;
    }
    m_pageVariables.clear();
    if (m_sink)
        m_sink->pageNumbers(numbers);
}

} // namespace reporting
