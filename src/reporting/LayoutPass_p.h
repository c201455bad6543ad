#pragma once

#include "Cells_p.h"
#include "Layout.h"
#include "PageModel.h"
#include "TextElement.h"
#include "TextMetrics.h"

#include <QDateTime>
#include <QStringList>
#include <deque>
#include <memory>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reporting {

class Band;
class Element;
class ElementContainer;
class Flow;
class Group;
class ReportRun;
class SubReport;

// The state of one layout: the page model being filled, running counts and sums,
// the page numbers still to write, the fonts measured so far. It prints bands
// into flows; report runs decide which band goes where. Its jobs sit in one file
// each: measuring bands and sub-reports (LayoutPassMeasure.cpp), emitting placed
// elements onto pages (LayoutPassEmit.cpp), flowing bands across columns and pages
// (LayoutPassFlow.cpp); LayoutPass.cpp keeps the pass's counts and hands pages over.
class LayoutPass
{
public:
    // pageDescription: the wording of "page N of M", %1 the number, %2 the count.
    LayoutPass(PageModel &model, const QDateTime &generatedAt, const QString &pageDescription);

    PageModel &model() { return m_model; }
    // Finished pages go to the sink as layout goes on (none: they stay in the model).
    void setSink(PageSink *sink) { m_sink = sink; }

    // Runs the band's callback, then prints it at the flow's position, moving to the
    // next column or page first when it does not fit. Sub-reports inside run on.
    // The band's outline entry, and groupOutline's when given (a group starting with
    // this header), point where the band landed.
    void printBand(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline = nullptr);

    // Height a sub-report would take if nothing stopped it.
    double measureSubReport(SubReport &subReport);

    // Counts and sums.
    void resetCalcs(const std::vector<const TextElement *> &calcs, const Group *group);
    void updateCalcs(const std::vector<const TextElement *> &calcs, ReportRun &run);

    // While measuring, nothing is written to pages and counts are put back after.
    class MeasureScope
    {
    public:
        explicit MeasureScope(LayoutPass &pass);
        ~MeasureScope();

    private:
        LayoutPass &m_pass;
        std::unordered_map<const TextElement *, std::pair<double, bool>> m_calcs;
    };
    bool measuring() const { return m_measuring > 0; }

    // Writes page numbers and counts once every page exists (to the sink, when there
    // is one, after handing it the pages not handed yet).
    void finish();

    // One element laid out relative to its container.
    struct Placed
    {
        const Element *element = nullptr;
        double top = 0, height = 0;
        double designBottom = 0; // where it would end unshifted and ungrown
        double left = 0, width = 0; // texts: the span they print in, band coordinates
        double pointSize = 0;       // a caption shrunk to fit its cell; 0: the element's own size
        bool shown = true;
        QStringList lines;       // text elements
        std::vector<Placed> children; // regions
    };
    struct Block
    {
        double height = 0;
        std::vector<Placed> items;
    };

private:
    struct Strips;
    void printBandAt(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline);
    // Hands the sink the pages before `end` not handed yet.
    void handOver(int end);
    Block measure(const std::vector<const Element *> &elements, double originTop, double designHeight,
                  bool mayGrow, ReportRun &run, const Strips &strips);
    Placed measureOne(const Element &element, double top, bool mayGrow, ReportRun &run);
    void emit(const Block &block, int page, double x, double y);
    void emitCells(const Band &band, const Block &block, int page, double x, double y);
    void emit(const Placed &item, int page, double x, double y);
    void printFlowingBand(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline);
    // Entries for the given captions (null or empty ones add none), in that order.
    void addOutline(std::initializer_list<const std::function<QString()> *> captions, int page, double top);
    QString textOf(const TextElement &text, ReportRun &run) const;
    const TextMetrics &metrics(const FontSpec &font);
    // The largest size, in steps of a twentieth of a point, at which a text fits a width.
    double sizeToFit(const FontSpec &font, const QString &text, double widthMm);

    // The cells of the band being printed, for the margin of its texts.
    class CellScope
    {
    public:
        CellScope(LayoutPass &pass, const Band &band);
        ~CellScope();

    private:
        LayoutPass &m_pass;
        std::vector<CellFrame> m_cells;
        const std::vector<CellFrame> *m_saved;
        double m_savedMargin;
    };

    PageModel &m_model;
    QDateTime m_generatedAt;
    QString m_pageDescription;
    const std::vector<CellFrame> *m_cells = nullptr;
    double m_cellMargin = 0;
    int m_measuring = 0;
    std::shared_ptr<TextShapes> m_shapes; // also the model's

    // Running value and "every value was whole" of each calc.
    std::unordered_map<const TextElement *, std::pair<double, bool>> m_calcs;
    struct PageVariable
    {
        int page;
        qsizetype text;
        TextElement::SystemVariable variable;
    };
    std::vector<PageVariable> m_pageVariables;

    PageSink *m_sink = nullptr; // not owned
    int m_handed = 0;           // pages handed to the sink so far
    int m_printing = 0;         // bands being printed, one inside the other
};

// The horizontal strips that hidden elements giving back their space leave empty
// (where no visible element shares them). Whatever lies below moves up by the
// height of the strips above it.
struct LayoutPass::Strips
{
    std::vector<std::pair<double, double>> removed; // sorted, disjoint [top, bottom)

    static Strips of(const std::vector<const Element *> &elements, double originTop);
    static std::vector<std::pair<double, double>> merged(std::vector<std::pair<double, double>> spans);
    double shift(double y) const;
    double total() const;
};

// Shared by the pass's parts: measuring, emitting and flowing bands.
std::vector<const Element *> pointers(const ElementContainer &container);
bool isPageVariable(const TextElement &text);
// Elements placed from the band's bottom or stretching with it, once its height is known.
bool isDeferred(const Element &e);

} // namespace reporting
