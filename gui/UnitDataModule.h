// The shared GUI resources of the main program: the command image lists, the images of the two mail
// windows, two text styles, the check-box editor of grid columns and the screen tips of the dashboard's
// and the list windows' commands. Windows reach them through the single instance DM().
#pragma once

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ScreenTipRepository.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

namespace bcv {

/// A text style: a font and the palette role of its colour.
struct TTextStyle {
    QFont Font;
    QPalette::ColorRole TextColor = QPalette::WindowText;
};

/// The shared check-box editor of grid columns: centred, posting its value at the click, drawn with one
/// glyph per state.
struct TEditRepositoryCheckBoxItem {
    TGridEditorProperties Properties;
    TImageList Glyph {16, 16}; ///< 0 unchecked, 1 checked
};

/// The image lists of the module, for IconName.
enum class TDMImageList {
    ToolbarsSmall,
    ToolbarsLarge,
    ViewEmailSmall,
    ViewEmailLarge,
    EditEmailSmall,
    EditEmailLarge,
};

/// Holds no database components. Main thread only: create, use and destroy it there, after the
/// QApplication exists. Pictures come from the icon theme by name through one table per list; an index
/// the table lacks is an empty slot, so that the indexes the windows use keep their meaning. Not copyable.
class TDM : public QObject
{
    Q_OBJECT

public:
    /// Subscribes to the DPI-changed event (without an immediate call), then builds the resources.
    explicit TDM(QObject *AOwner = nullptr);
    /// Unsubscribes from the DPI-changed event.
    ~TDM() override;

    // Styles.
    /// Segoe UI, 8 points, bold, window text: dashboard tree-list nodes whose first column holds "[".
    TTextStyle srsUnreadStyle;
    /// The program face (Tahoma), 8 points at 96 DPI, bold, window text: the default item of a grid's
    /// popup menu. Its size follows the DPI.
    TTextStyle srsBoldPopupMenuItem;

    // Image lists: commands of ribbons, toolbars and menus (16 and 32 pixels), and of the mail viewer and
    // editor windows.
    TImageList ilToolbarsSmall {16, 16};
    TImageList ilToolbarsLarge {32, 32};
    TImageList FormViewEmail_ilSmall {16, 16};
    TImageList FormViewEmail_ilLarge {32, 32};
    TImageList FormEditEmail_ilSmall {16, 16};
    TImageList FormEditEmail_ilLarge {32, 32};

    TEditRepositoryCheckBoxItem cxEditRepositoryCheckBoxItem;

    /// The command screen tips, in the order of ScreenTipNames.
    TScreenTipRepository bstRepository;
    /// The tip of that name ("stTaskNew" …). Throws bcv::Exception "Screen tip not found: NAME".
    const TScreenTip &ScreenTip(const QString &AName) const;
    /// The names of the tips, in repository order.
    static QStringList ScreenTipNames();

    /// Gives the shared check box to a column whose editor asks for it (a Boolean column with the
    /// display format "CheckBox", as the grid column behaviours set it up); other columns are left alone.
    void AssignSharedEditor(TGridColumn &AColumn) const;

    /// The theme icon name behind an index of a list, empty for an empty slot.
    static QString IconName(TDMImageList AList, int AIndex);
    /// The number of images of a list.
    static int ImageCount(TDMImageList AList);

    /// The DPI-changed handler: with a scale factor other than 0 the bold popup style takes the font size
    /// for Round(96 × factor); the DPI itself is not used.
    void DpiChanged(int ADpi, double AScaleFactor);
};

/// Creates the single instance (owned by the application object) and gives the alert windows their
/// default image, image 469 of the large toolbar images. Main thread, once at start-up after the
/// QApplication exists; later calls return the existing instance.
TDM *RegisterDataModule();
/// The single instance; null before RegisterDataModule and after FreeDataModule.
TDM *DM();
/// Frees the single instance (also freed with the application object).
void FreeDataModule();

} // namespace bcv
