// Helpers of the PDF tests: page fragments with text, and checks of written files by qpdf and Qt PDF.
#pragma once

#include "documents/pdf/ExtPdfProducer.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace bcv::pdftest {

/// Adds a page (number APageID) that shows AText in the font object AFontID, with its contents.
inline void AddTextPage(
    TExtPdfProducer &AProducer, qint32 APageID, qint32 AContentsID, qint32 AFontID, const QByteArray &AText)
{
    const QByteArray content = "BT /F1 24 Tf 72 700 Td (" + AText + ") Tj ET";
    TExtPdfProducerObject *page = AProducer.AddObject(APageID, 0, otPage);
    page->AppendHeader("<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <</Font <</F1 ##"
        + QByteArray::number(AFontID) + " 0##>> >> /Contents ##" + QByteArray::number(AContentsID) + " 0##>>");
    TExtPdfProducerObject *contents = AProducer.AddObject(AContentsID, 0, otPageContents);
    contents->AppendHeader("<</Length " + QByteArray::number(content.size()) + ">>");
    contents->AppendStream(content);
    if (!AProducer.HasObjectByID(MakeJointID(AFontID, 0)))
        AProducer.AddObject(AFontID, 0, otFont)
            ->AppendHeader("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>");
}

/// Runs "qpdf --check" on the file; its output, with the exit code in AExitCode.
inline QString QpdfCheck(const QByteArray &AFile, int &AExitCode, const QString &APassword = {})
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("check.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(AFile);
    file.close();
    QProcess process;
    QStringList arguments {QStringLiteral("--check")};
    if (!APassword.isEmpty())
        arguments << QStringLiteral("--password=") + APassword;
    process.start(QStringLiteral("qpdf"), arguments << path);
    process.waitForFinished(120000);
    AExitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

/// Loads the file into ADocument from ABuffer (which must outlive the document's use of it).
inline QPdfDocument::Error LoadInQtPdf(
    QPdfDocument &ADocument, QBuffer &ABuffer, const QByteArray &AFile, const QString &APassword = {})
{
    ADocument.setPassword(APassword);
    ABuffer.setData(AFile);
    ABuffer.open(QIODevice::ReadOnly);
    ADocument.load(&ABuffer);
    return ADocument.error();
}

} // namespace bcv::pdftest
