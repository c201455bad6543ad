#pragma once

// Reads back a workbook the report wrote, as a spreadsheet program would see its cells,
// through the unzip program of the test machine.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

// One cell of a sheet as the file holds it: "s" (text, resolved), "n" (a number), the
// formula, if any, and where it is ("B2"; empty cells are not in the file).
struct Celula
{
    QString tipo;
    QString valor;
    QString formula;
    QString referencia;
};
using Folha = QVector<QVector<Celula>>;

// One part of the workbook's zip; empty when the part (or the file) is missing.
inline QByteArray parteDoZip(const QString &arquivo, const QString &parte)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

inline QStringList textosCompartilhados(const QString &arquivo)
{
    QStringList textos;
    QXmlStreamReader xml(parteDoZip(arquivo, QStringLiteral("xl/sharedStrings.xml")));
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            textos.append(xml.readElementText());
        else if (!xml.isStartElement())
            xml.readNext();
    }
    return textos;
}

// The rows of a sheet (sheet1 is the first), every cell in order of its row.
inline Folha folha(const QString &arquivo, int numero)
{
    const QStringList textos = textosCompartilhados(arquivo);
    Folha linhas;
    QXmlStreamReader xml(parteDoZip(arquivo, QStringLiteral("xl/worksheets/sheet%1.xml").arg(numero)));
    Celula *celula = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            linhas.append(QVector<Celula>());
        } else if (xml.name() == QLatin1String("c")) {
            const QString tipo = xml.attributes().value(QStringLiteral("t")).toString();
            linhas.last().append(Celula{tipo.isEmpty() ? QStringLiteral("n") : tipo, QString(), QString(),
                                        xml.attributes().value(QStringLiteral("r")).toString()});
            celula = &linhas.last().last();
        } else if (xml.name() == QLatin1String("v") && celula) {
            celula->valor = xml.readElementText();
            if (celula->tipo == QLatin1String("s"))
                celula->valor = textos.value(celula->valor.toInt());
        } else if (xml.name() == QLatin1String("f") && celula) {
            celula->formula = xml.readElementText();
        }
    }
    return linhas;
}

inline QStringList valores(const QVector<Celula> &linha)
{
    QStringList out;
    for (const Celula &c : linha)
        out.append(c.valor);
    return out;
}
