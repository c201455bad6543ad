/*
 * Runs the poppler and qpdf command-line programs on a PDF and turns their output into strings,
 * words, JSON or images. Those calls go through runBytes, which fails the current test when a
 * program does not succeed. structureFaults starts qpdf itself, because there a nonzero exit is an
 * answer and not a failure. familyWithOutlines reads no PDF; it searches the installed fonts.
 */
#include "PdfTools.h"

#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

namespace pdftools {

namespace {

QByteArray runBytes(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started. qFail marks the
    // test as failed but does not leave the test function, so callers go on with empty output.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ")
                                + QString::fromLocal8Bit(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromUtf8(runBytes(program, arguments));
}

} // namespace

QString text(const QString &path, int first, int last)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    // The final "-" sends the text to standard output; without it pdftotext writes a file next to
    // the PDF.
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QStringList pageTexts(const QString &path)
{
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // piece that is dropped. Just one piece is removed, so a blank last page keeps its entry.
    QStringList pages = text(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QList<Word> words(const QString &path)
{
    QList<Word> out;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 needs at least one character in a word match, so an empty one means the "<page "
        // alternative matched and the words that follow are on the next page.
        if (m.capturedLength(1) == 0) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // "&amp;" must be replaced last: "&amp;lt;" stands for the literal text "&lt;", and would
        // end up as "<" if the ampersand came first.
        text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.append({page, text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

QString info(const QString &path)
{
    return run(QStringLiteral("pdfinfo"), {path});
}

QString fonts(const QString &path)
{
    return run(QStringLiteral("pdffonts"), {path});
}

QString metadata(const QString &path)
{
    return run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
}

namespace {

QJsonObject qpdfJson(const QString &path, const QString &key)
{
    const QString json = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=") + key, path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Goes depth first, each bookmark before its children: "A" on page 1 with a child "B" on page 3
// gives "A @ 1", "B @ 3". The nesting itself is lost. A missing "kids" reads as an empty array,
// which ends the recursion.
void addItems(const QJsonArray &items, QStringList &out)
{
    for (const QJsonValue &item : items) {
        const QJsonObject o = item.toObject();
        out.append(o.value(QStringLiteral("title")).toString() + QStringLiteral(" @ ")
                   + QString::number(o.value(QStringLiteral("destpageposfrom1")).toInt()));
        addItems(o.value(QStringLiteral("kids")).toArray(), out);
    }
}

} // namespace

QStringList outline(const QString &path)
{
    QStringList out;
    addItems(qpdfJson(path, QStringLiteral("outlines")).value(QStringLiteral("outlines")).toArray(), out);
    return out;
}

QJsonObject objects(const QString &path)
{
    // In version 2 of the JSON, "qpdf" is an array of two: a header, then the map of objects taken
    // here.
    return qpdfJson(path, QStringLiteral("qpdf")).value(QStringLiteral("qpdf")).toArray().at(1).toObject();
}

QString structureFaults(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    if (!process.waitForFinished(30000))
        return QStringLiteral("qpdf did not finish");
    return process.exitCode() == 0 ? QString()
                                   : QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

QByteArray streamData(const QString &path, const QString &object)
{
    // "obj:12 0 R" becomes "12 0 R" after the colon, then "12" before the first space.
    const QString number = object.section(QLatin1Char(':'), 1).section(QLatin1Char(' '), 0, 0);
    return runBytes(QStringLiteral("qpdf"),
                    {QStringLiteral("--show-object=") + number, QStringLiteral("--filtered-stream-data"), path});
}

QString familyWithOutlines(const QByteArray &table)
{
    for (const QString &family : QFontDatabase::families()) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        // Qt substitutes another font when it cannot load a family; comparing the names skips
        // those, whose tables would describe the wrong font.
        if (!raw.isValid() || raw.familyName() != family)
            continue;
        const bool trueType = !raw.fontTable("glyf").isEmpty();
        const bool cff = !raw.fontTable("CFF ").isEmpty();
        // An absent table reads as empty, so both flags false means neither kind of outline. An
        // argument other than the two tags asks for that case.
        if (table == "glyf" ? trueType : table == "CFF " ? cff : !trueType && !cff)
            return family;
    }
    return {};
}

QImage page(const QString &path, int n, int dpi)
{
    // With no output name, pdftoppm writes the image to standard output. If it fails, the empty
    // bytes give a null image.
    return QImage::fromData(runBytes(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(n),
                                      QStringLiteral("-l"), QString::number(n), path}),
                            "PNG");
}

} // namespace pdftools
