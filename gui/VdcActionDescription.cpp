/*
 * Builds a command's captions, log sentences and progress texts from stored verb and object names
 * or from one custom caption. The names are normalised on the way in, so the getters only join
 * them and choose the case. A text with a count takes two steps: a template gets a
 * "{zero|one|other}" block and a "%0:d" mark, and FormatPlural then resolves both from the count.
 * Where a custom description would need a verb or object name, the generic arguments take their
 * place, so callers pass them even when they expect a described command.
 */
#include "gui/VdcActionDescription.h"

#include "foundation/text/Format.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

namespace {

// The false keeps the first word uncapitalised, so a stored name can stand in the middle of a
// sentence: " Delete " becomes "delete". Routines that open a caption or sentence with a name
// raise its case themselves.
QString NormalizedName(const QString &AName)
{
    return TStdStringCutter::ToSentenceCase(Trim(AName), false);
}

QString CaptionCase(const QString &AText)
{
    return TStdStringCutter::ToCaptionCase(AText, false);
}

// The block is read as zero, one, other, so the plural stands at both ends: "client" and "clients"
// give "{clients|client|clients}", which yields 0 clients, 1 client and 3 clients.
QString CountBlock(const QString &ASingle, const QString &APlural)
{
    return QStringLiteral("{") + APlural + QLatin1Char('|') + ASingle + QLatin1Char('|') + APlural + QLatin1Char('}');
}

} // namespace

TVdcActionDescription TVdcActionDescription::Create(const QString &AActionNameActive, const QString &AActionNamePassive,
    const QString &AObjectNameSingle, const QString &AObjectNamePlural)
{
    TVdcActionDescription description;
    description.Init(AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural);
    return description;
}

// A non-empty custom name makes the description custom even when verbs and objects are given with
// it. Those are still stored, but the text getters then pass them over.
void TVdcActionDescription::Init(const QString &ACustomActionName, const QString &AActionNameActive,
    const QString &AActionNamePassive, const QString &AObjectNameSingle, const QString &AObjectNamePlural)
{
    CustomActionName = ACustomActionName;
    ActionNameActive = NormalizedName(AActionNameActive);
    ActionNamePassive = NormalizedName(AActionNamePassive);
    SetObjectName(AObjectNameSingle, AObjectNamePlural);
}

void TVdcActionDescription::Init(const QString &AActionNameActive, const QString &AActionNamePassive,
    const QString &AObjectNameSingle, const QString &AObjectNamePlural)
{
    // The empty custom name ends an earlier custom state when a description is initialised again.
    Init(QString(), AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural);
}

// Verbs and custom name stay as they are, so the object can change without a new Init, and a
// custom description remains custom.
void TVdcActionDescription::SetObjectName(const QString &AObjectNameSingle, const QString &AObjectNamePlural)
{
    ObjectNameSingle = NormalizedName(AObjectNameSingle);
    ObjectNamePlural = NormalizedName(AObjectNamePlural);
}

void TVdcActionDescription::Clear()
{
    *this = TVdcActionDescription();
}

QString TVdcActionDescription::GetActionCaption() const
{
    if (IsCustom())
        return CaptionCase(CustomActionName);
    return Format(QStringLiteral("%s %s"), {CaptionCase(ActionNameActive), CaptionCase(ObjectNameSingle)});
}

QString TVdcActionDescription::GetActionCaptionTemplate() const
{
    if (IsCustom())
        return CaptionCase(CustomActionName);
    const QString verb = CaptionCase(ActionNameActive);
    // Format turns "%%" into "%", so "%0:d" leaves this call as plain text and is filled only when
    // FormatPlural sees the count.
    return Format(QStringLiteral("{%s %s|%s %s|%s %%0:d %s}"),
        {verb, CaptionCase(ObjectNameSingle), verb, CaptionCase(ObjectNameSingle), verb,
            CaptionCase(ObjectNamePlural)});
}

// The generic names enter the block as passed, without normalising, so the caller gives them in
// the case they should have inside a sentence.
QString TVdcActionDescription::GetObjectNameCountTemplate(
    const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    if (IsCustom())
        return QStringLiteral("%0:d ") + CountBlock(AGenericObjectNameSingle, AGenericObjectNamePlural);
    return QStringLiteral("%0:d ") + CountBlock(ObjectNameSingle, ObjectNamePlural);
}

QString TVdcActionDescription::GetObjectNameCountOfTotalTemplate(
    int AOfTotalCount, const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    const QString block = IsCustom() ? CountBlock(AGenericObjectNameSingle, AGenericObjectNamePlural)
                                     : CountBlock(ObjectNameSingle, ObjectNamePlural);
    // The total is written as digits at once; only the acted-on count is left for FormatPlural,
    // and it alone selects the form of the noun.
    return QStringLiteral("%0:d of ") + QString::number(AOfTotalCount) + QLatin1Char(' ') + block;
}

QString TVdcActionDescription::GetActiveActionName(int ACount, const QString &AGenericActionName,
    const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    const QString verb = IsCustom() ? AGenericActionName : ActionNameActive;
    return FormatPlural(
        verb + QLatin1Char(' ') + GetObjectNameCountTemplate(AGenericObjectNameSingle, AGenericObjectNamePlural),
        ACount);
}

QString TVdcActionDescription::GetActiveActionCaption(int ACount) const
{
    return FormatPlural(GetActionCaptionTemplate(), ACount);
}

QString TVdcActionDescription::GetActiveActionSentence(int ACount, const QString &AGenericActionName,
    const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    const QString verb = IsCustom() ? AGenericActionName : ActionNameActive;
    // Only the verb is put in caption case. The object keeps its stored lower case, which is what
    // makes this a sentence and not a button caption.
    return FormatPlural(CaptionCase(verb) + QLatin1Char(' ')
            + GetObjectNameCountTemplate(AGenericObjectNameSingle, AGenericObjectNamePlural) + QLatin1Char('.'),
        ACount);
}

QString TVdcActionDescription::GetPassiveActionSentence(int ACount, const QString &AGenericActionName,
    const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    const QString verb = IsCustom() ? AGenericActionName : ActionNamePassive;
    return FormatPlural(CaptionCase(verb) + QLatin1Char(' ')
            + GetObjectNameCountTemplate(AGenericObjectNameSingle, AGenericObjectNamePlural) + QLatin1Char('.'),
        ACount);
}

// The generic action name must be in the passive form here ("deleted"), as it replaces
// ActionNamePassive.
QString TVdcActionDescription::GetPassiveActionSentence(int ACount, int AOfTotalCount,
    const QString &AGenericActionName, const QString &AGenericObjectNameSingle,
    const QString &AGenericObjectNamePlural) const
{
    const QString verb = IsCustom() ? AGenericActionName : ActionNamePassive;
    return FormatPlural(CaptionCase(verb) + QLatin1Char(' ')
            + GetObjectNameCountOfTotalTemplate(AOfTotalCount, AGenericObjectNameSingle, AGenericObjectNamePlural)
            + QLatin1Char('.'),
        ACount);
}

// "is" and "are" change together with the noun, so both sit inside the block: 1 gives "1 client is
// deleted", 3 gives "3 clients are deleted". The verb follows the block because it is the same for
// every count.
QString TVdcActionDescription::GetPleaseWaitSentence(int ACount, const QString &AGenericActionNamePassive,
    const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const
{
    const bool custom = IsCustom();
    const QString verb = custom ? AGenericActionNamePassive : ActionNamePassive;
    const QString single = custom ? AGenericObjectNameSingle : ObjectNameSingle;
    const QString plural = custom ? AGenericObjectNamePlural : ObjectNamePlural;
    return FormatPlural(QStringLiteral("Please wait while %0:d {") + plural + QStringLiteral(" are|") + single
            + QStringLiteral(" is|") + plural + QStringLiteral(" are} ") + verb + QLatin1Char('.'),
        ACount);
}

QString TVdcActionDescription::GetObjectName(const QString &AGenericObjectName) const
{
    return IsCustom() ? AGenericObjectName : ObjectNameSingle;
}

QString TVdcActionDescription::GetObjectNameCaption(const QString &AGenericObjectName) const
{
    return CaptionCase(GetObjectName(AGenericObjectName));
}

// AIndex is printed as given, so the caller counts from 1 if the first item is to read "#1".
QString TVdcActionDescription::GetObjectName(int AIndex, int ACount, const QString &AGenericObjectName) const
{
    return GetObjectName(AGenericObjectName) + QStringLiteral(" #") + QString::number(AIndex) + QStringLiteral(" of ")
        + QString::number(ACount);
}

} // namespace bcv
