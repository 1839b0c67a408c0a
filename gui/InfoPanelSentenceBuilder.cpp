/*
 * Gathers phrases first and writes nothing until Post, because the punctuation depends on how many
 * there are. The setters and Add return the builder, so calls can be chained. Post moves the
 * phrases out and feeds the panel piece by piece inside one update pair, each phrase keeping its
 * own handler.
 */
#include "gui/InfoPanelSentenceBuilder.h"

#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"

namespace bcv {

TInfoPanelSentenceBuilder::TInfoPanelSentenceBuilder(TInfoPanel *AInfoPanel) : FInfoPanel(AInfoPanel) { }

TInfoPanelSentenceBuilder &TInfoPanelSentenceBuilder::SetSeparator(const QString &ASeparator)
{
    FSeparator = ASeparator;
    return *this;
}

TInfoPanelSentenceBuilder &TInfoPanelSentenceBuilder::SetPrefix(const QString &APrefix)
{
    FPrefix = APrefix;
    return *this;
}

TInfoPanelSentenceBuilder &TInfoPanelSentenceBuilder::SetSuffix(const QString &ASuffix)
{
    FSuffix = ASuffix;
    return *this;
}

TInfoPanelSentenceBuilder &TInfoPanelSentenceBuilder::Add(const TPhraseGetter &APhraseGetter)
{
    TPhrase phrase;
    APhraseGetter(phrase.Text, phrase.Handler);
    if (!phrase.Text.isEmpty())
        FPhrases.append(phrase);
    return *this;
}

void TInfoPanelSentenceBuilder::Post(const QString &ASuffix)
{
    if (!ASuffix.isEmpty())
        FSuffix = ASuffix;
    // Taken out before the checks, so a Post without a panel also empties the builder.
    const QVector<TPhrase> phrases = std::exchange(FPhrases, {});
    if (phrases.isEmpty() || !FInfoPanel)
        return;
    const qsizetype n = phrases.size();
    FInfoPanel->BeginUpdate();
    FInfoPanel->AddText(FPrefix);
    // With the default separator, phrases A, B and C give "A," "B," "or" "C."; two give "A" "or"
    // "B.", without a comma. With a suffix, the sentence end goes on the suffix instead.
    for (qsizetype i = 0; i < n; ++i) {
        const TPhrase &phrase = phrases.at(i);
        if (i == n - 1) {
            if (n > 1)
                FInfoPanel->AddText(FSeparator);
            FInfoPanel->AddText(FSuffix.isEmpty() ? EnsureSentenceEnd(phrase.Text) : phrase.Text, phrase.Handler);
        } else if (n == 2) {
            FInfoPanel->AddText(phrase.Text, phrase.Handler);
        } else {
            FInfoPanel->AddText(phrase.Text + QLatin1Char(','), phrase.Handler);
        }
    }
    if (!FSuffix.isEmpty())
        FInfoPanel->AddText(EnsureSentenceEnd(FSuffix));
    FInfoPanel->EndUpdate();
}

TInfoPanelSentenceBuilder CreateInfoPanelSentenceBuilder(TInfoPanel *AInfoPanel, const QString &APrefix)
{
    TInfoPanelSentenceBuilder builder(AInfoPanel);
    if (!APrefix.isEmpty())
        builder.SetPrefix(APrefix);
    return builder;
}

} // namespace bcv
