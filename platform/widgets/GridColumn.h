// The properties of one grid column as the grid view draws and edits it: value type, caption and
// header, editor kind with its settings, widths and footer summaries.
#pragma once

#include "foundation/core/Variant.h"
#include "platform/widgets/ImageList.h"

#include <QPixmap>
#include <QString>
#include <QVector>

class QWidget;

namespace bcv {

/// The type of the values a column holds.
enum class TGridValueType : quint8 {
    None, ///< not set: a column must be given one before use
    String,
    LargeInt,
    Integer,
    Boolean,
    Currency,
    Float,
    DateTime,
    Variant,
};

/// Horizontal text alignment as column records store it, in one byte.
enum TAlignment : quint8 { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

/// The Qt alignment of a stored one.
Qt::Alignment ToQtAlignment(TAlignment AAlignment);

/// Options of a grid's data controller that custom sort comparisons receive.
using TGridDataControllerOptions = quint32;

/// The editor a column shows and edits its cells with.
enum class TGridEditorKind : quint8 { Text, Currency, ToggleSwitch, CheckBox, ImageComboBox };

/// Footer summaries; 0 is none, as stored column records keep it in one byte.
enum class TGridSummaryKind : quint8 { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };

/// One value of an image combo box: the cell value, its picture and its text.
struct TImageComboItem {
    Variant Value;
    int ImageIndex = -1;
    QString Description;
};

/// The editor of a column with the settings of every kind; only those of `Kind` matter.
struct TGridEditorProperties {
    TGridEditorKind Kind = TGridEditorKind::Text;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QString DisplayFormat;
    // ToggleSwitch
    bool ImmediatePost = false;
    bool StateIndicatorInside = false;
    QString CheckedText;
    QString UncheckedText;
    // CheckBox: the application's one shared check box rather than an own editor
    bool SharedCheckBox = false;
    // ImageComboBox
    const TImageList *Images = nullptr; ///< not owned
    QVector<TImageComboItem> Items;
    bool ShowDescriptions = false;
    bool ImagesOnRight = false;
};

/// The sort direction of a column, as layouts store it.
enum TGridSortOrder : qint32 { soNone = 0, soAscending = 1, soDescending = 2 };

/// A footer or group-footer summary.
struct TGridSummary {
    TGridSummaryKind Kind = TGridSummaryKind::None;
    QString Format;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

/// One column of a grid view. Main thread; a value object owned by its grid view.
struct TGridColumn {
    QString Name; ///< component name, unique in its view
    QString Caption;
    bool ShowCaption = true;
    bool Visible = true;
    TGridValueType ValueType = TGridValueType::None;
    int Width = 64;
    int MinWidth = 20;
    int BestFitMaxWidth = 0; ///< 0 = the grid's default maximum
    Qt::Alignment HeaderAlignment = Qt::AlignLeft;
    QPixmap HeaderGlyph;
    Qt::Alignment HeaderGlyphAlignment = Qt::AlignLeft;
    TGridEditorProperties Properties;
    TGridSummary FooterSummary;
    TGridSummary GroupFooterSummary;
    bool VisibleForCustomization = true; ///< offered in the column chooser
    int GroupIndex = -1; ///< grouping level, -1 when not grouped
    int SortIndex = -1; ///< sort priority, -1 when not sorted
    TGridSortOrder SortOrder = soNone;
    qint64 Tag = 0;
    int ItemIndex = -1; ///< the slot of its values in every record; set by its view, never reused
};

/// The text a cell of the column shows for a value: numbers and dates through the display format
/// ("#,##0.00" style: literal prefix and suffix, thousands separator, decimals), image combo values
/// through their item's description, Booleans as no text (their check shows). Null shows nothing.
QString GridDisplayText(const TGridColumn &AColumn, const Variant &AValue);

/// A number through a "#,##0.00" style format with literal text around the placeholders and up to
/// three ";"-separated sections (positive, negative without an automatic sign, zero), as in
/// "Total = 0.00;Total = -0.00"; an empty format gives the shortest exact text.
QString FormatGridNumber(const QString &AFormat, double AValue);

/// Creates the editor widget a column's properties describe, owned by AParent: a line edit aligned
/// and validated for the type, a switch or a check box, or an image combo box with the column's
/// items. Main thread.
QWidget *CreateGridColumnEditor(const TGridColumn &AColumn, QWidget *AParent);

} // namespace bcv
