// The reader of existing PDF files into a producer: the file is parsed by libqpdf (object streams,
// repairs, decryption and passwords), every object a page uses is collected byte for byte as program
// objects with reference markers, and the pages come out, in document order, as one new producer.
//
// Threads: one reader per call; any thread. Ownership: the returned producer belongs to the caller.
// Failures: "The document contains no pages", and for a file that cannot be read or opened an
// Exception that names the cause; structural problems met while collecting go to Errors().
#pragma once

#include "documents/pdf/ExtPdfProducer.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

namespace bcv {

class TExtPdfProducerDevEx : public TExtPdfProducer
{
public:
    /// Asked when the file needs a password; false cancels. Called on the reading thread.
    using TOnGetPassword = std::function<bool(QString &APassword)>;

    TExtPdfProducerDevEx();
    ~TExtPdfProducerDevEx() override;

    void Clear() override;
    /// Problems met while reading; reading went on past each.
    const QStringList &Errors() const { return FErrors; }

    static std::unique_ptr<TExtPdfProducer> ReadPdfProducerFromFile(
        const QString &AFileName, const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword);
    static std::unique_ptr<TExtPdfProducer> ReadPdfProducerFromStream(
        QIODevice &AStream, const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword);
    /// Reads the file's bytes; the pages in a new producer. AErrors, when given, receives Errors().
    static std::unique_ptr<TExtPdfProducer> ReadPdfProducerFromBytes(const QByteArray &AData,
        const TProgressLauncher &AProgressLauncher, const TOnGetPassword &AOnGetPassword,
        QStringList *AErrors = nullptr);

private:
    struct TDocumentAccess;
    std::unique_ptr<TExtPdfProducer> ReadDocument(
        TDocumentAccess &ADocument, const TProgressLauncher &AProgressLauncher);
    void CollectPage(TDocumentAccess &ADocument, int APage);
    std::unique_ptr<TExtPdfProducer> ExtractObjects(TDocumentAccess &ADocument);

    QStringList FErrors;
    QSet<qint64> FUsedObjectIDs;
};

} // namespace bcv
