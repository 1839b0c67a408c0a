// Which grid columns show their values as pictures with screen tips, and from which module; sets
// such a column up as an image combo box and answers its cell hints.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Variant.h"

#include <QString>

namespace bcv {

struct TGridColumn;
class TScreenTipRepositoryDataModule;

/// One per grid frame. Main thread. Neither the columns nor the modules are owned; a column is
/// removed here before it goes.
class TGridViewColumnScreenTipManager
{
public:
    TGridViewColumnScreenTipManager();
    TGridViewColumnScreenTipManager(const TGridViewColumnScreenTipManager &) = delete;
    TGridViewColumnScreenTipManager &operator=(const TGridViewColumnScreenTipManager &) = delete;

    /// Adds or replaces the column's module, then sets the column's properties.
    void AddColumn(
        TGridColumn *AGridColumn, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule, bool AShowCaption);
    void DeleteColumn(TGridColumn *AGridColumn);
    /// The module's hint for the value when the column has one, else empty.
    QString GetHintText(TGridColumn *AGridColumn, const Variant &ADisplayValue) const;

    /// An image combo box editor with the module's images and items: with a caption, descriptions
    /// beside left-aligned images when the module shows them, else centred images alone; without a
    /// caption, centred images and the glyph of the module's last tip in the header.
    static void SetGridColumnProperties(
        TGridColumn *AGridColumn, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule, bool AShowCaption);

private:
    TStdUniquePointerKeyValDictionary<TScreenTipRepositoryDataModule *> FColumns;
};

} // namespace bcv
