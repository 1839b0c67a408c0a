/*
 * Adds a synced email to a summary report: a header table with sender, time, recipients and
 * subject, then the message body as rich text. The values are supplied by callbacks that hold the
 * raw record pointer, so the record must live as long as the report can call them. The body is
 * loaded from the record, laid out in a temporary TEmailMessageDocument that finds pictures only
 * among the message's own parts, and then copied with those pictures into the report's view.
 */
#include "app/dashboard/SyncedEmailSummaryReport.h"

#include "datacache/DBC_Factory.h"
#include "gui/SummaryReport.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ExtEmailMessage.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextImageFormat>

namespace bcv {

namespace {

/// The content id of a "cid:" name, without "<" and ">"; empty for any other name.
QString ContentIdOf(const QUrl &AName)
{
    const QString text = AName.toString();
    if (!text.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
        return QString();
    // For "cid:%3Clogo1%3E" the text after the first four characters decodes to "<logo1>", and the
    // brackets are then cut, giving "logo1".
    QString id = QUrl::fromPercentEncoding(text.mid(4).toUtf8());
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2);
    return id;
}

const TMimePart *FindContentIdPart(const TExtEmailMessage &AMessage, const QString &AContentId)
{
    // An empty id would otherwise match the first part that has no content id.
    if (AContentId.isEmpty())
        return nullptr;
    // Ids are compared without brackets and case, and the first matching part wins.
    for (const TMimePart &part : AMessage.GetIdMessage().Parts) {
        QString id = part.ContentID.trimmed();
        if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
            id = id.mid(1, id.size() - 2);
        if (id.compare(AContentId, Qt::CaseInsensitive) == 0)
            return &part;
    }
    return nullptr;
}

} // namespace

TEmailMessageDocument::TEmailMessageDocument(const TExtEmailMessage &AMessage, QObject *AParent)
    : QTextDocument(AParent), FMessage(AMessage)
{ }

QVariant TEmailMessageDocument::loadResource(int AType, const QUrl &AName)
{
    // Each requested name is recorded, including those that are refused below.
    FRequested << AName.toString();
    if (AType != QTextDocument::ImageResource)
        return QVariant();
    if (const TMimePart *part = FindContentIdPart(FMessage, ContentIdOf(AName))) {
        const QImage image = QImage::fromData(part->Data);
        // Data that Qt cannot decode as a picture falls through to the null image, like an unknown
        // content id.
        if (!image.isNull())
            return image;
    }
    // Never the base: it would read local files named by the message.
    return QImage();
}

void RenderEmailMessage(const TExtEmailMessage &AMessage, QTextDocument &ATarget)
{
    TEmailMessageDocument document(AMessage);
    document.setHtml(AMessage.GetHtmlBody(true));
    // Every picture the body names gets its resource in the target before the text arrives there, so the
    // target never looks one up itself.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            // The first request for a name goes through loadResource above, which resolves it
            // against the message.
            const QVariant image = document.resource(QTextDocument::ImageResource, name);
            // An invalid variant would count as no resource and make the target search for itself;
            // a variant holding a null image is valid and prevents that.
            ATarget.addResource(QTextDocument::ImageResource, name, image.isValid() ? image : QVariant(QImage()));
        }
    QTextCursor cursor(&ATarget);
    // The message is appended, so text already in the target stays.
    cursor.movePosition(QTextCursor::End);
    cursor.insertFragment(QTextDocumentFragment(&document));
}

void AddSyncedEmailRecordSummaryReport(TSummaryReport &AReport, const TDBC_SyncedEmailRecord *ARecord, int AFlags)
{
    Q_UNUSED(AFlags);
    // The cast is unchecked: the record must belong to a TDBC_SyncedEmails cache, whose column
    // indexes are used below.
    const auto *controller = static_cast<const TDBC_SyncedEmails *>(ARecord->ParentDBC());
    const int idxBody = controller->IDX_EE_BODY;
    const int idxZipped = controller->IDX_EE_BODY_ZIPPED;
    const int idxSent = controller->IDX_EE_TIMESTAMP;
    // Zero stands for no sent time and is returned before any conversion, so the callbacks can
    // test for it. Without a time manager the stored value is used unconverted.
    auto sentLocal = [ARecord, controller, idxSent]() -> TDateTime {
        const TDateTime value = ARecord->GetDateTimeOrZeroByIndex(idxSent);
        if (value == 0)
            return 0;
        TServerTimeManager *times
            = controller->DBC_Factory() ? controller->DBC_Factory()->ServerTimeManager() : nullptr;
        return times ? times->ServerTimeTzToLocalTime(value) : value;
    };
    // Everything up to EndIf depends on this condition, so a record with identity 0 gets neither
    // table nor body.
    AReport.BeginIf([ARecord] { return ARecord->GetIdentityValue() != 0; });
    AReport.AddNameValueTable(75)
        .AddName(QStringLiteral("From:"))
        .AddValue(TSummaryReport::TStyleStringGetter([ARecord](int &AStyleNo) {
            AStyleNo = TdmSummaryReport::tsBold;
            return ARecord->GetFrom();
        }))
        .AddValue(TSummaryReport::TStyleStringGetter([sentLocal](int &AStyleNo) {
            AStyleNo = TdmSummaryReport::tsNormal;
            // Tests the same value as the date after it, so the words and the date disappear
            // together when there is no sent time.
            return sentLocal() == 0 ? QString() : QStringLiteral("sent on");
        }))
        .AddValue(TSummaryReport::TStyleStringGetter([sentLocal](int &AStyleNo) {
            AStyleNo = TdmSummaryReport::tsBold;
            const TDateTime sent = sentLocal();
            return sent == 0 ? QString() : DateTimeToYmdHmsText(true, sent);
        }))
        .AddName(QStringLiteral("To:"))
        .AddValue(TSummaryReport::TStringGetter([ARecord] { return ARecord->GetTo(); }))
        .AddName(QStringLiteral("CC:"))
        .AddValue(TSummaryReport::TStringGetter([ARecord] { return ARecord->GetCC(); }))
        .AddName(QStringLiteral("Subject:"))
        .AddValue(TSummaryReport::TStringGetter([ARecord] { return ARecord->GetSubject(); }))
        .CloseTable();
    AReport.AddRichText(QString(), TSummaryReport::TRichTextSaver([ARecord, idxBody, idxZipped](QTextEdit *AView) {
        TExtEmailMessage message;
        try {
            const Variant zipped = ARecord->GetValueByIndex(idxZipped);
            const Variant body = ARecord->GetValueByIndex(idxBody);
            // A null or empty flag counts as not zipped, and the body is then read as plain EML.
            if (!zipped.IsEmptyOrNull() && zipped.ToBool())
                message.LoadFromBlobVariantZipped(body);
            else
                message.LoadFromBlobVariantUnzippedEml(body);
            RenderEmailMessage(message, *AView->document());
        } catch (const std::exception &) {
            // A body that cannot be read leaves the message section empty; the header table stays.
        }
    }));
    AReport.EndIf();
}

} // namespace bcv
