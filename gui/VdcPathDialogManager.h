// Every open, save and folder dialog of the desktop programs: one prepared dialog per kind of file
// with its title, filter and default extension, and the folder last chosen for each of eight
// locations, remembered per user and connection in the registry.
#pragma once

#include "gui/DialogHook.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace bcv {

enum TVdcDialogLocationType {
    dtLocCustom,
    dtLocExport,
    dtLocInvoices,
    dtLocSyncedDocuments,
    dtLocConnectionFiles,
    dtLocDocuments,
    dtLocQuickBooks,
    dtLocPictures,
};
inline constexpr int VdcDialogLocationCount = 8;

enum TVdcSaveDialogType {
    dtSaveCustom,
    dtSaveExportXLS,
    dtSaveInvoicePDF,
    dtSaveInvoiceXLS,
    dtSaveDocSyncXMLRulesFile,
    dtSaveConnectionFile,
    dtSaveDocumentPDF,
};
inline constexpr int VdcSaveDialogCount = 7;

enum TVdcOpenDialogType {
    dtOpenCustom,
    dtOpenDocSyncXMLRulesFile,
    dtOpenConnectionFile,
    dtOpenQuickBooksFile,
    dtOpenPictureFile,
    dtOpenDocumentPDF,
};
inline constexpr int VdcOpenDialogCount = 6;

struct TLocationSettings {
    QString Name; ///< the registry key
    QString DialogTitle; ///< the folder prompt
};

struct TDialogSettings {
    TVdcDialogLocationType LocationType;
    QString Title;
    QString Filter;
    QString DefaultExtension;
};

/// A prepared file dialog: what the manager sets before it runs and reads afterwards. Filters are
/// "description|mask;mask|…" texts; FilterIndex is 1-based (0: none). Main thread.
class TVdcFileDialog
{
public:
    enum TKind { dkOpen, dkSave };
    /// Answers in place of the user (tests): set the results and return true for OK.
    using THook = TDialogHook<TVdcFileDialog, bool>::THook;

    explicit TVdcFileDialog(TKind AKind) : Kind(AKind) { }

    /// Shows the dialog (or calls the hook); on OK FileName, Files and FilterIndex hold the choice.
    bool Execute();
    /// Installs a hook for every file dialog and returns the previous one.
    static THook SetHook(THook AHook) { return TDialogHook<TVdcFileDialog, bool>::Set(std::move(AHook)); }

    TKind Kind;
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;
    QString FileName;
    QString InitialDir;
    bool AllowMultiSelect = false;
    QStringList Files;
};

/// The process-wide dialogs and remembered folders. Main thread only. Registry failures are silent
/// (a location keeps its default on load, stays marked modified on save); dialogs raise nothing.
class TVdcPathDialogManager
{
public:
    struct TLocationRecord {
        QString Path;
        bool Modified = false;
    };
    /// Answers the folder dialog in place of the user (tests): set the path and return true for OK.
    using TFolderHook = std::function<bool(QString &APath, const QString &ACaption)>;
    using TOpenCallback = std::function<void(const QString &AFileName)>;
    using TMultiSelectCallback = std::function<bool(const QString &AFullFileName, const QString &ABareName)>;

    /// The single manager: default folders set and the dialogs prepared on first use.
    static TVdcPathDialogManager &Instance();

    QString ExecuteSaveDialog(TVdcSaveDialogType AType, const QString &AFileName, const QString &AFolder = QString());
    QString ExecuteOpenDialog(TVdcOpenDialogType AType, const QString &AFileName, const QString &AFolder = QString());
    void ExecuteOpenDialogWithCallback(TVdcOpenDialogType AType, const TOpenCallback &ACallback);
    /// The title defaults to "Save to file" or "Open file"; the extension and filter may be empty.
    QString ExecuteCustomSaveDialog(TVdcDialogLocationType ALocation, const QString &AFileName, const QString &ATitle,
        const QString &ADefaultExt, const QString &AFilter);
    QString ExecuteCustomOpenDialog(TVdcDialogLocationType ALocation, const QString &AFileName, const QString &ATitle,
        const QString &ADefaultExt, const QString &AFilter);
    /// Adds every chosen file to AFileList; true when any was chosen. Multiple selection holds for
    /// this call only.
    bool ExecuteMultiSelectOpenDialog(TVdcDialogLocationType ALocation, const QString &ATitle,
        const QString &ADefaultExt, const QString &AFilter, QStringList &AFileList);
    /// Calls the callback for each chosen file with the full name and the name without folder and
    /// extension; true when any call returned true.
    bool ExecuteMultiSelectOpenDialogWithCallback(
        TVdcDialogLocationType ALocation, const QString &ATitle, const TMultiSelectCallback &ACallback);
    /// Lets the user choose a folder starting at the location's; on OK the choice is remembered and
    /// APath holds it with a trailing "/".
    bool SelectFolder(TVdcDialogLocationType ALocation, QString &APath);
    /// The folder dialog itself: starts at APath, which holds the choice on OK.
    bool BrowseForFolder(QString &APath, const QString &ACaption);
    static TFolderHook SetFolderHook(TFolderHook AHook);

    /// Resets every location to its default, then reads HKEY_CURRENT_USER\<R>\FileDialogs\<Name>,
    /// value "Path", of each; a folder that no longer exists is ignored.
    void LoadDialogLocations(const QString &AConnectionRegistryPath);
    /// Writes the modified locations under the same keys.
    void SaveDialogLocations(const QString &AConnectionRegistryPath);

    /// The 1-based filter entry whose masks hold "*." + the extension; 0 when none.
    static int GetFilterIndex(const QString &AFilter, const QString &AExtension);
    static const TLocationSettings &LocationSettings(TVdcDialogLocationType ALocation);
    static const TDialogSettings &SaveDialogSettings(TVdcSaveDialogType AType);
    static const TDialogSettings &OpenDialogSettings(TVdcOpenDialogType AType);
    /// The default folder of a location (empty when the desktop has none).
    static QString DefaultLocationPath(TVdcDialogLocationType ALocation);

    TLocationRecord &Location(TVdcDialogLocationType ALocation) { return FLocations[ALocation]; }
    TVdcFileDialog &SaveDialog(TVdcSaveDialogType AType) { return *FSaveDialogs[AType]; }
    TVdcFileDialog &OpenDialog(TVdcOpenDialogType AType) { return *FOpenDialogs[AType]; }
    /// Every location back to its default folder, not modified.
    void ResetLocations();

private:
    TVdcPathDialogManager();
    ~TVdcPathDialogManager();
    QString RunDialog(
        TVdcFileDialog &ADialog, TVdcDialogLocationType ALocation, QString AFileName, const QString &AFolder);
    QString RunCustomDialog(TVdcFileDialog &ADialog, TVdcDialogLocationType ALocation, const QString &AFileName,
        const QString &ATitle, const QString &ADefaultTitle, const QString &ADefaultExt, const QString &AFilter);

    TLocationRecord FLocations[VdcDialogLocationCount];
    std::unique_ptr<TVdcFileDialog> FSaveDialogs[VdcSaveDialogCount];
    std::unique_ptr<TVdcFileDialog> FOpenDialogs[VdcOpenDialogCount];
};

// The routines of the manager, as the windows call them.
QString ExecuteSaveDialog(TVdcSaveDialogType AType, const QString &AFileName, const QString &AFolder = QString());
QString ExecuteOpenDialog(TVdcOpenDialogType AType, const QString &AFileName, const QString &AFolder = QString());
bool SelectFolder(TVdcDialogLocationType ALocation, QString &APath);
void LoadDialogLocations(const QString &AConnectionRegistryPath);
void SaveDialogLocations(const QString &AConnectionRegistryPath);

} // namespace bcv
