#include "PdfTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace pdftools {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ")
                                + QString::fromLocal8Bit(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString text(const QString &path, int first, int last)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    arguments << path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QStringList pageTexts(const QString &path)
{
    QStringList pages = text(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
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
    return qpdfJson(path, QStringLiteral("qpdf")).value(QStringLiteral("qpdf")).toArray().at(1).toObject();
}

} // namespace pdftools
