/*
 * Prints one band into a flow of columns and pages. A plain band is measured as a whole, moved to
 * the next area if it does not fit, and drawn. A band with visible sub-reports is drawn in stages:
 * the fixed elements, then the sub-reports and what follows them, and last the elements tied to
 * the band's bottom. Sub-reports print through the same flow, so after each of them the page and
 * column may have changed. With a sink, pages that no band can still draw on are handed over
 * afterwards.
 */
#include "LayoutPass_p.h"

#include "Band.h"
#include "Flow_p.h"
#include "Report.h"
#include "ReportRun_p.h"
#include "SubReport.h"

#include <algorithm>
#include <utility>

namespace reporting {

void LayoutPass::printBand(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline)
{
    if (!m_sink || measuring()) {
        printBandAt(band, flow, run, groupOutline);
        return;
    }
    // A band that runs over pages may still draw on the page it began on (what
    // stretches with it), and so may the bands around it: a page is finished once the
    // outermost band printing on it is.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    {
        const Depth depth(m_printing);
        printBandAt(band, flow, run, groupOutline);
    }
    // The last page stays, as the next band may still print on it.
    if (m_printing == 0)
        handOver(int(m_model.pages.size()) - 1);
}

void LayoutPass::printBandAt(Band &band, Flow &flow, ReportRun &run, const std::function<QString()> *groupOutline)
{
    run.reposition();
    if (band.beforePrint()) {
        band.beforePrint()();
        run.reposition();
    }
    if (!band.isVisible()) {
        // A group whose header is hidden still starts here.
        addOutline({groupOutline}, flow.page(), flow.y());
        return;
    }
    if (band.startsNewPage() && !flow.atTop())
        flow.breakPage();
    // Holds for both measurements below, and takes in what the callback has just shown or hidden.
    const CellScope cells(*this, band);

    const auto all = pointers(band);
    const bool flowing = std::any_of(all.begin(), all.end(), [](const Element *e) {
        return e->kind() == Element::Kind::SubReport && e->isVisible();
    });
    if (flowing) {
        printFlowingBand(band, flow, run, groupOutline);
        if (band.endsPage())
            flow.breakPage();
        return;
    }
    const Strips strips = Strips::of(all, 0);
    Block block = measure(all, 0, band.height(), band.mayGrow(), run, strips);
    // With the band at 250, 30 high, and the area ending at 277, it moves on whole. At the top of
    // an area it stays even when too tall, since moving on would only leave that area empty.
    if (flow.y() + block.height > flow.bottom() + kEpsilon && !flow.atTop()) {
        flow.breakArea();
        block = measure(all, 0, band.height(), band.mayGrow(), run, strips); // the break may change what prints
    }
    addOutline({groupOutline, &band.outlineCaption()}, flow.page(), flow.y());
    emitCells(band, block, flow.page(), flow.left(), flow.y());
    flow.advanceTo(flow.y() + block.height);
    if (band.endsPage())
        flow.breakPage();
}

// A band holding sub-reports: its other elements print where the band starts, the
// sub-reports run on (possibly over columns and pages), elements placed below them
// follow where they end, and the band ends below the last of them.
void LayoutPass::printFlowingBand(Band &band, Flow &flow, ReportRun &run,
                                  const std::function<QString()> *groupOutline)
{
    const auto all = pointers(band);
    const size_t n = all.size();
    auto indexOf = [&all](const Element *e) {
        return size_t(std::find(all.begin(), all.end(), e) - all.begin());
    };
    std::vector<bool> dependent(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Element *e = all[i];
        // The element followed must stand earlier in the band; indexOf() gives n for one that is
        // not there, which the same test rules out. With a text below a sub-report and a line
        // below that text, all three are dependent.
        dependent[i] = e->kind() == Element::Kind::SubReport
                       || (e->placedBelow() && indexOf(e->placedBelow()) < i && dependent[indexOf(e->placedBelow())]);
    }
    std::vector<const Element *> fixed;
    for (size_t i = 0; i < n; ++i) {
        if (!dependent[i] && !isDeferred(*all[i]))
            fixed.push_back(all[i]);
    }
    const Strips strips = Strips::of(all, 0);
    const double ownHeight = band.height() - strips.total();
    auto shiftedTop = [&strips](const Element *e) { return e->rect().top() - strips.shift(e->rect().top()); };

    Block block = measure(fixed, 0, band.height(), band.mayGrow(), run, strips);
    double need = 0;
    for (const Placed &p : block.items)
        need = std::max(need, p.top + p.height);
    for (size_t i = 0; i < n; ++i) {
        // A sub-report needs only its start to fit, as it can run on: with fixed elements down to
        // 12 and a sub-report from 15, need is 15 however long the sub-report is.
        if (dependent[i] && !all[i]->placedBelow() && all[i]->isVisible())
            need = std::max(need, shiftedTop(all[i]));
    }
    if (flow.y() + need > flow.bottom() + kEpsilon && !flow.atTop()) {
        flow.breakArea();
        block = measure(fixed, 0, band.height(), band.mayGrow(), run, strips);
    }
    // Kept because the flow moves on below, while stretching elements are still drawn here at the
    // end.
    const int startPage = flow.page();
    const double startX = flow.left();
    const double startY = flow.y();
    addOutline({groupOutline, &band.outlineCaption()}, startPage, startY);
    emitCells(band, block, startPage, startX, startY);

    struct End
    {
        int page;
        double y;
    };
    std::vector<End> ends(n, End{startPage, startY});
    for (const Placed &p : block.items)
        ends[indexOf(p.element)] = {startPage, startY + p.top + p.height};
    int lastPage = startPage;
    double lastBottom = startY + block.height;
    // The furthest page wins, whatever the height: after 250 on one page, 40 on the next gives 40.
    auto reach = [&](int page, double y) {
        if (page > lastPage) {
            lastPage = page;
            lastBottom = y;
        } else if (page == lastPage) {
            lastBottom = std::max(lastBottom, y);
        }
    };
    // Moving on from an area that holds nothing of the band yet (and nothing but
    // repeated headers before it) would only leave that area empty: a page with
    // nothing between its header and footer. What does not fit there runs on.
    struct Where
    {
        bool any = false;
        int page = 0;
        double left = 0;
    };
    Where printedAt;
    auto printed = [&](int page) {
        if (page == flow.page())
            printedAt = {true, page, flow.left()};
    };
    auto areaEmpty = [&] {
        return flow.atTop() && !(printedAt.any && printedAt.page == flow.page() && printedAt.left == flow.left());
    };
    if (std::any_of(block.items.begin(), block.items.end(), [](const Placed &p) { return p.shown; }))
        printed(startPage);

    for (size_t i = 0; i < n; ++i) {
        if (!dependent[i])
            continue;
        const Element *e = all[i];
        // The design's distance from the element's bottom to the band's: for an element from 5 to
        // 20 in a band of 30 it is 10, and the band then ends at least 10 below the element's real
        // end.
        const double padding = ownHeight - (shiftedTop(e) + e->rect().height());
        const bool follows = e->placedBelow() != nullptr;
        const End ref = follows ? ends[indexOf(e->placedBelow())] : End{startPage, startY};
        End start = follows ? End{ref.page, ref.y + e->gap()} : End{startPage, startY + shiftedTop(e)};
        // Another sub-report has moved the flow on meanwhile, so the page where this one would
        // start is already behind.
        if (start.page != flow.page())
            start = {flow.page(), flow.y()};
        if (!e->isVisible()) {
            // When it gives back its space, the element ends where the one it follows does, so its
            // gap goes too.
            if (e->givesBackSpace())
                ends[i] = follows ? ref : start;
            else
                ends[i] = {start.page, start.y + e->rect().height()};
            reach(ends[i].page, ends[i].y + padding);
            continue;
        }
        if (e->kind() == Element::Kind::SubReport) {
            auto &sub = static_cast<SubReport &>(*band.elements()[i]);
            if (sub.keepsTogether() && !areaEmpty()) {
                const double height = measureSubReport(sub);
                // Moved only if a fresh area can hold it: one longer than that would be split
                // anyway.
                if (start.y + height > flow.bottom() + kEpsilon && height <= flow.freshHeight() + kEpsilon) {
                    flow.breakArea();
                    start = {flow.page(), flow.y()};
                }
            }
            // measureSubReport() runs this callback as well, so it can run more than once for one
            // print.
            if (sub.report().beforePrint())
                sub.report().beforePrint()();
            const int pageBefore = flow.page();
            ReportRun child(*this, sub.report(), flow, e->rect().left(), e->rect().width(), measuring());
            child.run(start.y, !areaEmpty());
            ends[i] = {flow.page(), child.endY()};
            // A sub-report that printed nothing leaves the area as empty as it was.
            if (flow.page() != pageBefore || child.endY() > start.y + kEpsilon)
                printed(flow.page());
        } else {
            Placed p = measureOne(*e, 0, band.mayGrow(), run);
            if (start.y + p.height > flow.bottom() + kEpsilon && !areaEmpty()) {
                flow.breakArea();
                start = {flow.page(), flow.y()};
            }
            emit(p, flow.page(), flow.left(), start.y);
            printed(flow.page());
            ends[i] = {flow.page(), start.y + p.height};
        }
        reach(ends[i].page, ends[i].y + padding);
    }

    // Elements that follow the band's bottom or stretch with it.
    const double growth = lastPage == startPage ? std::max(0.0, lastBottom - (startY + ownHeight)) : 0;
    for (size_t i = 0; i < n; ++i) {
        const Element *e = all[i];
        if (dependent[i] || !isDeferred(*e) || !e->isVisible())
            continue;
        Placed p = measureOne(*e, 0, band.mayGrow(), run);
        if (e->anchoredToBottom()) {
            const double fromBottom = ownHeight - shiftedTop(e);
            // An element designed to start 10 above the band's bottom starts 10 above where the
            // band really ends: at 140 for 150.
            double top = lastBottom - fromBottom;
            if (lastPage != startPage)
                top = std::max(top, flow.y());
            if (top + p.height > flow.bottom() + kEpsilon && !areaEmpty()) {
                flow.breakArea();
                top = flow.y();
            }
            emit(p, flow.page(), flow.left(), top);
            printed(flow.page());
            reach(flow.page(), top + fromBottom);
        } else {
            // The growth is zero once the band has run on to another page, so the element then
            // keeps its measured height.
            p.height += growth;
            emit(p, startPage, startX, startY + shiftedTop(e));
        }
    }
    flow.advanceTo(lastPage == flow.page() ? lastBottom : flow.y());
}

} // namespace reporting
