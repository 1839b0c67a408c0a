// Keeps a command's caption and pictures in step with its description and with the number of items
// it would act on ("Delete Client", "Delete 3 Clients"), choosing among alternative descriptions
// ("mark as read", "mark as unread") by the items at hand.
#pragma once

#include "gui/VdcActionDescription.h"

#include <QString>
#include <QVector>
#include <functional>

namespace bcv {

class TAction;
class TVdcActionLinkedControls;

/// Main thread; owned by an action view. The linked controls are borrowed. Operations raise what the
/// linked controls raise for unsupported controls.
class TVdcActionCaptionBuilder
{
public:
    /// Called after every change of the description (the view's BuildCaption).
    using TTextTemplateUpdater = std::function<void()>;
    /// Gives the item's index when the command would act on exactly one (-1 otherwise) and the number
    /// of items it would act on.
    using TItemCountGetter = std::function<void(int &AItemIndex, int &AItemCount)>;
    /// Called with an item index; may change the small image index, the caption and the large one.
    using TEditCaptionAndImageBuilder
        = std::function<void(int AItemIndex, int &ASmallImageIndex, QString &ACaption, int &ALargeImageIndex)>;
    using TEditCaptionBuilder = std::function<void(int AItemIndex, QString &ACaption)>;
    /// Whether an entry applies to the item at a position (0 to count - 1).
    using TCustomCaptionFilter = std::function<bool(int AItemPosition)>;

    struct TCustomCaptionBuilderRecord {
        QString ActionNameActive;
        QString ActionNamePassive;
        QString ObjectNameSingle;
        QString ObjectNamePlural;
        int SmallImageIndex = -1;
        int LargeImageIndex = -1;
        TCustomCaptionFilter CustomCaptionFilter;
    };

    /// Starts with a custom description holding the action's caption; the updater is not called.
    TVdcActionCaptionBuilder(
        TVdcActionLinkedControls *AActionLinkedControls, TTextTemplateUpdater ATextTemplateUpdater);
    TVdcActionCaptionBuilder(const TVdcActionCaptionBuilder &) = delete;
    TVdcActionCaptionBuilder &operator=(const TVdcActionCaptionBuilder &) = delete;

    /// A described command; its caption follows the count.
    void SetActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNameSingle, const QString &AObjectNamePlural, TItemCountGetter AItemCountGetter);
    /// A custom caption with a count template of its own ("{…|…|…}", "%0:d").
    void SetActionInfo(
        const QString &ACustomCaptionName, const QString &ACaptionNameTemplate, TItemCountGetter AItemCountGetter);
    /// A fixed custom caption.
    void SetActionInfo(const QString &ACustomCaptionName);
    /// An alternative description with its pictures, chosen when its filter accepts every item. The
    /// first call also records the current description, with this call's pictures, as the default.
    void AddCustomActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNameSingle, const QString &AObjectNamePlural, int ASmallImageIndex, int ALargeImageIndex,
        TCustomCaptionFilter ACustomCaptionFilter);
    void SetEditCaptionAndImageBuilder(TEditCaptionAndImageBuilder AEditCaptionAndImageBuilder);
    /// Installs a caption builder per item; an empty one makes the caption always the description's
    /// caption without count.
    void SetEditCaptionBuilder(TEditCaptionBuilder AEditCaptionBuilder);

    /// Asks the count, picks the description and pictures, and pushes caption and pictures to the
    /// linked controls.
    void UpdateActionCaption();

    bool IsCustomActionDescription() const { return FActionDescription.IsCustom(); }
    const QString &ActionCaption() const { return FActionCaption; }
    const QString &ActionCaptionTemplate() const { return FActionCaptionTemplate; }
    const TVdcActionDescription &ActionDescription() const { return FActionDescription; }
    const QString &ActionNameActive() const { return FActionDescription.ActionNameActive; }
    const QString &ActionNamePassive() const { return FActionDescription.ActionNamePassive; }
    const QString &ObjectNameSingle() const { return FActionDescription.ObjectNameSingle; }
    const QString &ObjectNamePlural() const { return FActionDescription.ObjectNamePlural; }

private:
    void UpdateDescription(const QString &ACustomCaption, const QString &ATemplate, const QString &AActionNameActive,
        const QString &AActionNamePassive, const QString &AObjectNameSingle, const QString &AObjectNamePlural);

    TVdcActionLinkedControls *FActionLinkedControls;
    TAction *FAction;
    TItemCountGetter FItemCountGetter;
    TTextTemplateUpdater FTextTemplateUpdater;
    TEditCaptionAndImageBuilder FEditCaptionAndImageBuilder;
    QVector<TCustomCaptionBuilderRecord> FCustomCaptionBuilders;
    TVdcActionDescription FActionDescription;
    QString FActionCaption;
    QString FActionCaptionTemplate;
};

} // namespace bcv
