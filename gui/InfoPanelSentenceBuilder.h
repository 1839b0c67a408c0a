// Writes one sentence that lists a variable number of linked phrases into an information panel:
// a prefix, the phrases with commas and a final conjunction, and an optional suffix.
#pragma once

#include "foundation/threads/StdMethodTypes.h"

#include <QString>
#include <QVector>
#include <functional>

namespace bcv {

class TInfoPanel;

/// Used once: configure, add phrases, then Post, which writes the sentence and empties the builder
/// (a second Post writes nothing). Main thread; the panel is borrowed and must outlive Post.
class TInfoPanelSentenceBuilder
{
public:
    /// A phrase and what clicking it runs (empty: plain text).
    struct TPhrase {
        QString Text;
        TReferenceToProcedure Handler;
    };
    /// Fills a phrase's text and handler.
    using TPhraseGetter = std::function<void(QString &AText, TReferenceToProcedure &AHandler)>;

    explicit TInfoPanelSentenceBuilder(TInfoPanel *AInfoPanel);

    /// The conjunction before the last phrase; "or" at creation.
    TInfoPanelSentenceBuilder &SetSeparator(const QString &ASeparator);
    TInfoPanelSentenceBuilder &SetPrefix(const QString &APrefix);
    TInfoPanelSentenceBuilder &SetSuffix(const QString &ASuffix);
    /// Calls the getter once and keeps the phrase when its text is not empty.
    TInfoPanelSentenceBuilder &Add(const TPhraseGetter &APhraseGetter);
    /// Writes "prefix A, B, or C." (or "prefix A or B suffix."), phrases with handlers as links; a
    /// non-empty ASuffix replaces the suffix. Nothing is written without phrases.
    void Post(const QString &ASuffix = QString());

private:
    TInfoPanel *FInfoPanel;
    QVector<TPhrase> FPhrases;
    QString FPrefix;
    QString FSuffix;
    QString FSeparator = QStringLiteral("or");
};

/// A builder for the panel, with the prefix when it is not empty.
TInfoPanelSentenceBuilder CreateInfoPanelSentenceBuilder(TInfoPanel *AInfoPanel, const QString &APrefix);

} // namespace bcv
