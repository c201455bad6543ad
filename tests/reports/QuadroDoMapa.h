#pragma once

#include "PdfTools.h"

#include <QList>
#include <QString>
#include <optional>

// The total printed under a chamber's caption on a map page: the largest number of
// the tile's top left, where the caption's words start. Null when the caption is
// not on the page.
std::optional<QString> totalDoQuadro(const QList<pdftools::Word> &palavras, int pagina, const QString &camara);
