#pragma once

#include "reporting/PageModel.h"

// A small report of numbered A4 landscape pages: a framed title on top saying
// "Página k de N", a ruled table of rows below, and a footer line at the very bottom
// of the paper, so that scrolling to the bottom of a page can be seen.
inline reporting::PageModel samplePages(int count)
{
    using namespace reporting;
    PageModel model;
    model.title = QStringLiteral("Relatório de exemplo");
    for (int k = 1; k <= count; ++k) {
        Page page;
        page.size = QSizeF(297, 210);
        page.boxes.append({QRectF(10, 10, 277, 16), QColor(230, 230, 230), Qt::black, 0.75});
        TextRun title;
        title.rect = QRectF(14, 12, 269, 12);
        title.text = QStringLiteral("Relatório de exemplo - Página %1 de %2").arg(k).arg(count);
        title.font.pointSize = 14;
        title.font.bold = true;
        title.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        page.texts.append(title);
        const QStringList headings{QStringLiteral("Lote"), QStringLiteral("Sequência"), QStringLiteral("Identificação"),
                                   QStringLiteral("Habilitação"), QStringLiteral("Anomalias")};
        for (int row = 0; row < 20; ++row) {
            const double y = 32 + row * 7.5;
            page.lines.append({QPointF(10, y + 7), QPointF(287, y + 7), 0.25, Qt::gray});
            for (int column = 0; column < headings.size(); ++column) {
                TextRun cell;
                cell.rect = QRectF(12 + column * 55, y, 53, 7);
                cell.text = row == 0 ? headings.at(column) : QString::number(k * 1000 + row * 10 + column);
                cell.font.bold = row == 0;
                cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
                page.texts.append(cell);
            }
        }
        TextRun footer;
        footer.rect = QRectF(10, 198, 277, 6);
        footer.text = QStringLiteral("Fim da página %1").arg(k);
        footer.alignment = Qt::AlignRight | Qt::AlignVCenter;
        page.texts.append(footer);
        model.pages.append(page);
    }
    return model;
}
