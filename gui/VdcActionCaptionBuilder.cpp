/*
 * Composes the caption, and where chosen the small and large image, of an action and pushes them
 * to its linked controls. The SetActionInfo overloads store the item count getter, rebuild the
 * description and refresh the controls, whereas adding a custom entry or setting an edit builder
 * changes only stored state until the next UpdateActionCaption. That refresh asks the getter for
 * an item index and count, lets a custom entry replace the description, and takes the caption from
 * the edit builder, else the plural template, else the plain caption.
 */
#include "gui/VdcActionCaptionBuilder.h"

#include "foundation/text/TextRoutines.h"
#include "gui/VdcActionLinkedControls.h"
#include "platform/widgets/Action.h"

namespace bcv {

// AActionLinkedControls must not be null, since it is dereferenced here; a null action merely
// gives an empty starting caption. Nothing is pushed to the controls yet.
TVdcActionCaptionBuilder::TVdcActionCaptionBuilder(
    TVdcActionLinkedControls *AActionLinkedControls, TTextTemplateUpdater ATextTemplateUpdater)
    : FActionLinkedControls(AActionLinkedControls),
      FAction(AActionLinkedControls->Action()),
      FTextTemplateUpdater(std::move(ATextTemplateUpdater))
{
    const QString caption = FAction ? FAction->Caption() : QString();
    FActionDescription.Clear();
    FActionDescription.CustomActionName = caption;
    FActionCaption = caption;
}

void TVdcActionCaptionBuilder::SetActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
    const QString &AObjectNameSingle, const QString &AObjectNamePlural, TItemCountGetter AItemCountGetter)
{
    FItemCountGetter = std::move(AItemCountGetter);
    UpdateDescription(
        QString(), QString(), AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural);
    UpdateActionCaption();
}

void TVdcActionCaptionBuilder::SetActionInfo(
    const QString &ACustomCaptionName, const QString &ACaptionNameTemplate, TItemCountGetter AItemCountGetter)
{
    FItemCountGetter = std::move(AItemCountGetter);
    UpdateDescription(ACustomCaptionName, ACaptionNameTemplate, QString(), QString(), QString(), QString());
    UpdateActionCaption();
}

void TVdcActionCaptionBuilder::SetActionInfo(const QString &ACustomCaptionName)
{
    // Without a getter the count stays 0 in UpdateActionCaption, so the plural template is skipped
    // and custom entries fall back to entry 0.
    FItemCountGetter = nullptr;
    UpdateDescription(ACustomCaptionName, QString(), QString(), QString(), QString(), QString());
    UpdateActionCaption();
}

void TVdcActionCaptionBuilder::AddCustomActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
    const QString &AObjectNameSingle, const QString &AObjectNamePlural, int ASmallImageIndex, int ALargeImageIndex,
    TCustomCaptionFilter ACustomCaptionFilter)
{
    // Entry 0 is the fallback without a filter. It copies the names the description holds at this
    // moment, so names given to SetActionInfo later do not reach it.
    if (FCustomCaptionBuilders.isEmpty())
        FCustomCaptionBuilders.append({FActionDescription.ActionNameActive, FActionDescription.ActionNamePassive,
            FActionDescription.ObjectNameSingle, FActionDescription.ObjectNamePlural, ASmallImageIndex,
            ALargeImageIndex, nullptr});
    FCustomCaptionBuilders.append({AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural,
        ASmallImageIndex, ALargeImageIndex, std::move(ACustomCaptionFilter)});
}

void TVdcActionCaptionBuilder::SetEditCaptionAndImageBuilder(TEditCaptionAndImageBuilder AEditCaptionAndImageBuilder)
{
    FEditCaptionAndImageBuilder = std::move(AEditCaptionAndImageBuilder);
}

void TVdcActionCaptionBuilder::SetEditCaptionBuilder(TEditCaptionBuilder AEditCaptionBuilder)
{
    if (AEditCaptionBuilder) {
        // The wrapper ignores both image indexes, so images taken from a custom entry pass through
        // unchanged.
        FEditCaptionAndImageBuilder = [builder = std::move(AEditCaptionBuilder)](int AItemIndex, int &,
                                          QString &ACaption, int &) { builder(AItemIndex, ACaption); };
    } else {
        // An empty builder still installs a callback, which yields the description's own caption
        // and so bypasses plural formatting.
        FEditCaptionAndImageBuilder
            = [this](int, int &, QString &ACaption, int &) { ACaption = FActionDescription.GetActionCaption(); };
    }
}

void TVdcActionCaptionBuilder::UpdateDescription(const QString &ACustomCaption, const QString &ATemplate,
    const QString &AActionNameActive, const QString &AActionNamePassive, const QString &AObjectNameSingle,
    const QString &AObjectNamePlural)
{
    FActionDescription.Init(
        ACustomCaption, AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural);
    if (FActionDescription.IsCustom()) {
        FActionCaption = ACustomCaption;
        FActionCaptionTemplate = ATemplate;
    } else {
        FActionCaption = FActionDescription.GetActionCaption();
        FActionCaptionTemplate
            = FEditCaptionAndImageBuilder ? FActionCaption : FActionDescription.GetActionCaptionTemplate();
    }
    // Runs last, so the new caption and template are already in place when the updater is called.
    if (FTextTemplateUpdater)
        FTextTemplateUpdater();
}

void TVdcActionCaptionBuilder::UpdateActionCaption()
{
    int itemIndex = -1;
    int count = 0;
    if (FItemCountGetter)
        FItemCountGetter(itemIndex, count);

    int smallImageIndex = -1;
    int largeImageIndex = -1;
    if (!FCustomCaptionBuilders.isEmpty()) {
        int chosen = 0;
        if (FItemCountGetter && count > 0) {
            // Counts the positions each filter accepts; an entry without a filter stays at 0 and
            // cannot win.
            QVector<int> hits(FCustomCaptionBuilders.size(), 0);
            for (int position = 0; position < count; ++position)
                for (int entry = 1; entry < FCustomCaptionBuilders.size(); ++entry)
                    if (FCustomCaptionBuilders[entry].CustomCaptionFilter
                        && FCustomCaptionBuilders[entry].CustomCaptionFilter(position))
                        ++hits[entry];
            // The earliest entry that accepts every item wins: with count 3 and hits {0, 2, 3},
            // entry 1 fails and entry 2 is chosen. If none does, entry 0 stays.
            for (int entry = 1; entry < FCustomCaptionBuilders.size(); ++entry) {
                if (hits[entry] == count) {
                    chosen = entry;
                    break;
                }
            }
        }
        const TCustomCaptionBuilderRecord record = FCustomCaptionBuilders[chosen];
        UpdateDescription(QString(), QString(), record.ActionNameActive, record.ActionNamePassive,
            record.ObjectNameSingle, record.ObjectNamePlural);
        smallImageIndex = record.SmallImageIndex;
        largeImageIndex = record.LargeImageIndex;
    }

    // Edits go to a local copy, so FActionCaption keeps the unedited text.
    QString caption = FActionCaption;
    // The builder gets the getter's index only when the count is 1; with 0 or 3 items it gets -1.
    if (FEditCaptionAndImageBuilder)
        FEditCaptionAndImageBuilder(count == 1 ? itemIndex : -1, smallImageIndex, caption, largeImageIndex);
    else if (!FActionCaptionTemplate.isEmpty() && FActionCaptionTemplate != FActionCaption && count > 0)
        caption = FormatPlural(FActionCaptionTemplate, count);
    FActionLinkedControls->SetCaption(caption);
    // At -1 no image was chosen, and the controls keep their present one.
    if (smallImageIndex != -1)
        FActionLinkedControls->SetSmallImageIndex(smallImageIndex, nullptr);
    if (largeImageIndex != -1)
        FActionLinkedControls->SetLargeImageIndex(largeImageIndex, nullptr);
}

} // namespace bcv
