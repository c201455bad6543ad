/*
 * Turns a page model into an image of one page at a time on a scrolled sheet. generate() obtains
 * the model, and the navigation methods end in showPage(), which keeps the zero-based m_page and
 * calls render(); zoom changes and resizes reach render() directly. render() chooses the
 * resolution and hands the drawn page to the sheet, whose size sets the scroll range. setReport()
 * must come before generate(), which otherwise does nothing.
 */
#include "PageViewer.h"

#include "PrintReport.h"
#include "reporting/Painters.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace forms {

namespace {

constexpr int DeadSpace = 30;       // desk around the page, in pixels
constexpr double ScreenDpi = 96;    // 100 %
constexpr double MmPerInch = 25.4;

} // namespace

// The scrolled content: the desk with the current page's image on it.
class PageViewer::Sheet : public QWidget
{
public:
    explicit Sheet(QWidget *parent) : QWidget(parent) {}

    void setImage(QImage image)
    {
        m_image = std::move(image);
        // The desk is added on both sides: an image 800 pixels wide makes a sheet of 860.
        resize(m_image.width() + 2 * DeadSpace, m_image.height() + 2 * DeadSpace);
        update();
    }
    QRect pageRect() const { return QRect(QPoint(DeadSpace, DeadSpace), m_image.size()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        if (!m_image.isNull())
            painter.drawImage(DeadSpace, DeadSpace, m_image);
    }

private:
    QImage m_image;
};

PageViewer::PageViewer(QWidget *parent) : QScrollArea(parent), m_sheet(new Sheet(this))
{
    setObjectName(QStringLiteral("ppViewer1"));
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setWidget(m_sheet);
    setFocusPolicy(Qt::NoFocus);
    m_sheet->resize(2 * DeadSpace, 2 * DeadSpace);
}

PageViewer::~PageViewer() = default;

void PageViewer::setReport(std::function<reporting::PageModel()> report)
{
    m_report = std::move(report);
    m_model.reset();
    m_page = -1;
}

void PageViewer::generate()
{
    if (!m_report)
        return;
    // The generator runs before the assignment, so if it throws, the previous model and page stay.
    m_model = std::make_unique<const reporting::PageModel>(m_report());
    // No index equals -1, so showPage(0) draws the new report even when the old one stood at its
    // first page.
    m_page = -1;
    showPage(0);
}

int PageViewer::pageCount() const
{
    return m_model ? int(m_model->pages.size()) : 0;
}

void PageViewer::firstPage()
{
    gotoPage(1);
}

void PageViewer::priorPage()
{
    gotoPage(absolutePageNo() - 1);
}

void PageViewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}

void PageViewer::lastPage()
{
    gotoPage(pageCount());
}

void PageViewer::gotoPage(int number)
{
    // With 5 pages, 9 becomes page 5, index 4. The inner qMax keeps the bounds in order when there
    // are no pages.
    showPage(qBound(1, number, qMax(1, pageCount())) - 1);
}

void PageViewer::showPage(int index)
{
    if (!m_model)
        return;
    if (m_model->pages.isEmpty()) {
        m_page = -1;
        m_sheet->setImage(QImage());
        setStatus(QStringLiteral("O relatório não tem páginas."));
        Q_EMIT pageChanged();
        return;
    }
    // Asking for the page already shown keeps its scroll position and emits nothing.
    if (index == m_page)
        return;
    m_page = index;
    render();
    verticalScrollBar()->setValue(0);
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(pageCount()));
    Q_EMIT pageChanged();
}

void PageViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    render();
}

void PageViewer::setZoomPercentage(int percent)
{
    m_zoomMode = ZoomMode::Percentage;
    m_percentage = percent;
    render();
}

double PageViewer::zoomPercentage() const
{
    // Taken from the last resolution rendered, so it holds for the fitted modes too: 120 dpi gives
    // 125.
    return m_dpi / ScreenDpi * 100;
}

QRect PageViewer::pageRect() const
{
    return m_sheet->pageRect();
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percentage)
        render();
}

void PageViewer::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    const int page = absolutePageNo();
    if (delta < 0 && bar->value() == bar->maximum() && page < pageCount()) {
        nextPage();
        bar->setValue(bar->minimum());
    } else if (delta > 0 && bar->value() == bar->minimum() && page > 1) {
        priorPage();
        // showPage() has just scrolled to the top, so the move to the bottom must come after it.
        bar->setValue(bar->maximum());
    } else {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
}

void PageViewer::mousePressEvent(QMouseEvent *event)
{
    QScrollArea::mousePressEvent(event);
    Q_EMIT clicked();
}

// The resolution at which the page fills the view's width, or the whole view.
double PageViewer::fittingDpi() const
{
    const QSizeF paper = m_model->pages.at(m_page).size;
    // The size without scroll bars, so the result does not depend on whether one is showing now.
    // For paper 210 mm wide and a view of 900 pixels, forWidth is 840 * 25.4 / 210 = 101.6 dpi.
    const QSize view = maximumViewportSize();
    const double forWidth = (view.width() - 2 * DeadSpace) * MmPerInch / paper.width();
    const double forHeight = (view.height() - 2 * DeadSpace) * MmPerInch / paper.height();
    if (m_zoomMode == ZoomMode::WholePage)
        return qMin(forWidth, forHeight);
    if (forWidth <= forHeight)
        return forWidth;
    // Too tall for the view at full width: the vertical scroll bar takes its share.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return (view.width() - bar - 2 * DeadSpace) * MmPerInch / paper.width();
}

void PageViewer::render()
{
    // Zoom and resize may come before a page exists; the zoom mode is kept for the first page
    // drawn.
    if (!m_model || m_page < 0)
        return;
    const double dpi = m_zoomMode == ZoomMode::Percentage ? ScreenDpi * m_percentage / 100 : fittingDpi();
    // A view narrower than the 60 pixels of desk gives a negative fit; the floor keeps the
    // resolution positive.
    m_dpi = qMax(1.0, dpi);
    m_sheet->setImage(reporting::renderPage(m_model->pages.at(m_page), m_dpi));
}

void PageViewer::setStatus(const QString &text)
{
    // Listeners hear statusChanged() only when the text really differs.
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged();
}

void PageViewer::print()
{
    if (m_model)
        forms::printWithDialog(this, *m_model);
}

} // namespace forms
