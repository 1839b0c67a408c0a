// The summary of one stored e-mail for a summary report: a header table of sender, recipients and
// subject, then the message rendered as rich text. Rendering never loads a remote or local resource:
// only the message's own "cid:" parts are shown.
#pragma once

#include <QTextDocument>

namespace bcv {

class TDBC_SyncedEmailRecord;
class TExtEmailMessage;
class TSummaryReport;

/// A document for showing a received message: resources come only from the message's parts named by
/// "cid:"; every other name (web, file, resource) yields nothing. Main thread; the message is borrowed.
class TEmailMessageDocument : public QTextDocument
{
public:
    explicit TEmailMessageDocument(const TExtEmailMessage &AMessage, QObject *AParent = nullptr);
    /// The resource names the body asked for, in order (for tests and diagnostics).
    const QStringList &RequestedResources() const { return FRequested; }

protected:
    QVariant loadResource(int AType, const QUrl &AName) override;

private:
    const TExtEmailMessage &FMessage;
    QStringList FRequested;
};

/// Inserts the message's HTML body (its text body made HTML when it has none) at the end of the view's
/// document. Pictures of the message's "cid:" parts are copied along; any other picture stays empty.
void RenderEmailMessage(const TExtEmailMessage &AMessage, QTextDocument &ATarget);

/// Adds the e-mail's sections to the report: when the row has an identity, a name/value table ("From:"
/// with the send time, "To:", "CC:", "Subject:") and the message. The record must outlive the report's
/// build; AFlags is not used (callers pass 1). A body that cannot be read leaves its section empty.
void AddSyncedEmailRecordSummaryReport(TSummaryReport &AReport, const TDBC_SyncedEmailRecord *ARecord, int AFlags);

} // namespace bcv
