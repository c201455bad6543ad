#pragma once

#include "reporting/PageModel.h"

#include <QImage>
#include <QScrollArea>
#include <functional>
#include <memory>

namespace forms {

// Shows a laid-out report one page at a time on a grey desk, the page on white
// paper with 30 pixels of desk around it, scrolled with the view's scroll bars. The
// viewer knows nothing of the report it shows: it asks a generator for the page
// model when told to generate.
//
// Page numbers count from 1; a page number outside 1..pageCount() goes to the
// nearest page (the first or the last). The wheel goes on through the pages: past
// the bottom of a page to the top of the next, past the top to the bottom of the
// one before. The viewer takes no focus: a click on it leaves the keys with the
// window's controls, and tells the window (clicked()).
class PageViewer : public QScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget *parent);
    ~PageViewer() override;

    // The report to show; nothing is generated until generate().
    void setReport(std::function<reporting::PageModel()> report);
    // Runs the generator and shows the first page. Errors of the generator propagate.
    void generate();
    bool isGenerated() const { return m_model != nullptr; }
    const reporting::PageModel *pageModel() const { return m_model.get(); }

    int pageCount() const;
    int absolutePageNo() const { return m_page + 1; } // 0 before generation or with no pages
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int number);

    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);
    void setZoomPercentage(int percent);
    // The zoom in effect, in percent of the page's natural size (96 dots per inch).
    double zoomPercentage() const;
    // Where the page stands in the scrolled content, in pixels.
    QRect pageRect() const;

    QString status() const { return m_status; }

    // Asks for printer, pages and copies with the print dialog, then prints the
    // report. Nothing happens when the dialog is cancelled or nothing is generated.
    void print();

Q_SIGNALS:
    void pageChanged();
    void statusChanged();
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    class Sheet;

    void showPage(int index);
    void render();
    double fittingDpi() const;
    void setStatus(const QString &text);

    std::function<reporting::PageModel()> m_report;
    std::unique_ptr<const reporting::PageModel> m_model;
    int m_page = -1;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percentage = 100;
    double m_dpi = 96;
    Sheet *m_sheet;
    QString m_status;
};

} // namespace forms
