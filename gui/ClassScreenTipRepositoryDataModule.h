// The base of the modules that hold one screen tip per value of a status kind: the picture a grid
// cell shows, the value's name and its hint. One shared instance per module class.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ScreenTipRepository.h"

#include <QObject>
#include <QVector>
#include <functional>

namespace bcv {

/// Subclasses (with Q_OBJECT and a public default constructor) fill `strRepository` in their
/// constructor, with designed tips or with BuildStateCombinationScreenTips. Main thread only.
/// Instances are owned by the application object and live until it ends.
class TScreenTipRepositoryDataModule : public QObject
{
    Q_OBJECT

public:
    /// Fills the image indexes of one combination's states (the placeholder for a state that is off)
    /// and its text, given the combination number and the index of the last state.
    using TStateCombinationBuilder
        = std::function<void(int ACombination, QVector<int> &AImageIndexes, QString &AText, int ALastStateIndex)>;

    /// The single instance of a module class, created on first request; its image list is filled
    /// from the tips' pictures (index = value) the first time it is empty while tips exist.
    template<typename TModule> static TModule *GetDataModule()
    {
        static_assert(std::is_base_of_v<TScreenTipRepositoryDataModule, TModule>);
        static_assert(QtPrivate::HasQ_OBJECT_Macro<TModule>::Value, "a module class needs Q_OBJECT");
        TScreenTipRepositoryDataModule *module = FindDataModule(&TModule::staticMetaObject);
        if (!module)
            module = AddDataModule(&TModule::staticMetaObject, new TModule());
        module->FillImageList();
        return static_cast<TModule *>(module);
    }
    template<typename TModule> static TScreenTipRepository &GetScreenTipRepository()
    {
        return GetDataModule<TModule>()->strRepository;
    }

    /// Whether lists built from this module show the values' descriptions.
    virtual bool ShowDescriptions() const = 0;

    /// Replaces the items with one per tip: value and image index = the tip's index, text = its title.
    void PopulateImageComboBoxItems(QVector<TImageComboItem> &AImageComboBoxItems) const;
    /// The description of the tip of an integer value from 0 to count − 1; otherwise empty.
    QString GetHintText(const Variant &ADisplayValue) const;

    /// Stores a state's image index and puts its text in front of the text so far, joined by the
    /// separator when both are non-empty; builders therefore walk the states from last to first.
    static void SetScreenTipStatePart(int AStateIndex, QVector<int> &AImageIndexes, int AImageIndex, QString &AText,
        const QString &AStateText, const QString &ASeparator);

    TScreenTipRepository strRepository;
    TImageList ilImageList;

protected:
    TScreenTipRepositoryDataModule();

    /// Replaces the tips by one per combination of the states 0 to ALastStateIndex, each state having
    /// AValueCounts[i] values: the tip's picture shows the states' images side by side in 16-pixel
    /// slots (images equal to the placeholder left out, free slots on the right as placeholders),
    /// title and description are the builder's text.
    void BuildStateCombinationScreenTips(const TImageList &AImageList, int APlaceholderImageIndex,
        const TStateCombinationBuilder &ABuilder, int ALastStateIndex, const QVector<int> &AValueCounts);

private:
    static TScreenTipRepositoryDataModule *FindDataModule(const QMetaObject *AClass);
    static TScreenTipRepositoryDataModule *AddDataModule(
        const QMetaObject *AClass, TScreenTipRepositoryDataModule *AModule);
    void FillImageList();
};

} // namespace bcv
