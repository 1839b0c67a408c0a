/*
 * Links grid columns to the modules that supply their pictures and hints. Adding a column records
 * its module and sets up the column's editor and header from it; later hint requests look the
 * module up by column and pass it the displayed value.
 */
#include "gui/GridViewColumnScreenTipManager.h"

#include "gui/ClassScreenTipRepositoryDataModule.h"
#include "platform/widgets/GridColumn.h"

namespace bcv {

TGridViewColumnScreenTipManager::TGridViewColumnScreenTipManager() : FColumns(16, false) { }

void TGridViewColumnScreenTipManager::AddColumn(
    TGridColumn *AGridColumn, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule, bool AShowCaption)
{
    FColumns.AddOrSetValue(AGridColumn, AScreenTipRepositoryDataModule);
    SetGridColumnProperties(AGridColumn, AScreenTipRepositoryDataModule, AShowCaption);
}

void TGridViewColumnScreenTipManager::DeleteColumn(TGridColumn *AGridColumn)
{
    FColumns.TryDeleteByKey(AGridColumn);
}

QString TGridViewColumnScreenTipManager::GetHintText(TGridColumn *AGridColumn, const Variant &ADisplayValue) const
{
    TScreenTipRepositoryDataModule *module = nullptr;
    // A column can be registered with a null module, so the pointer is tested as well as the
    // lookup; both cases give an empty hint.
    return FColumns.TryGetValueByKey(AGridColumn, module) && module ? module->GetHintText(ADisplayValue) : QString();
}

void TGridViewColumnScreenTipManager::SetGridColumnProperties(
    TGridColumn *AGridColumn, TScreenTipRepositoryDataModule *AModule, bool AShowCaption)
{
    if (!AGridColumn || !AModule)
        return;
    TGridEditorProperties &editor = AGridColumn->Properties;
    editor.Kind = TGridEditorKind::ImageComboBox;
    // Descriptions need both the caption and the module's consent; otherwise the images stand
    // alone, centred.
    if (AShowCaption && AModule->ShowDescriptions()) {
        editor.Alignment = Qt::AlignLeft;
        editor.ImagesOnRight = false;
        editor.ShowDescriptions = true;
    } else {
        editor.Alignment = Qt::AlignHCenter;
        editor.ImagesOnRight = true;
        editor.ShowDescriptions = false;
    }
    AGridColumn->HeaderAlignment = editor.Alignment;
    AGridColumn->ShowCaption = AShowCaption;
    if (!AShowCaption) {
        AGridColumn->HeaderGlyphAlignment = Qt::AlignHCenter;
        const TScreenTipRepository &tips = AModule->strRepository;
        // The last tip supplies the glyph: with three tips that is Item(2). Without tips a null
        // pixmap clears the header's glyph.
        AGridColumn->HeaderGlyph = tips.Count() > 0 ? tips.Item(tips.Count() - 1).Header.Glyph : QPixmap();
    }
    // The column keeps a pointer to the module's own image list, so the module must outlive the
    // column's use of it.
    editor.Images = &AModule->ilImageList;
    AModule->PopulateImageComboBoxItems(editor.Items);
}

} // namespace bcv
