// The window that copies the documents of one folder (with its child folders) or of one private client
// sub-folder to a local disk folder, rebuilding the client and folder structure as directories.
#pragma once

#include "foundation/threads/StdThreadPool.h"

#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace bcv {

class TDBC_Factory;

/// A child window of the main window; main thread. A pooled thread paces the export and each document
/// is written on the main thread, so the window stays responsive and can be stopped between documents.
class TfrmExportDocuments : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmExportDocuments(TDBC_Factory *ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmExportDocuments() override;

    /// The export root: a folder (with AParentFolderID 0; 0 is the root) or, with AParentFolderID, the
    /// sub-folder AName of that folder.
    void SetExportRoot(const QString &AName, qint64 AParentFolderID, qint64 AFolderID);
    /// The local folder chosen in step 2.
    void SetMainFolder(const QString &AFolder);
    /// Starts a run; false (with the reason shown) when none could start.
    bool StartExport();
    /// Asks and stops the running export (step "Stop export documents").
    void StopExport();
    bool IsRunning();
    QStringList DownloadedDocuments() const { return FDownloadedDocuments; }
    QString LogText() const;

    QAction *actInputFolder = nullptr;
    QAction *ActionSelectMainFolder = nullptr;
    QAction *ActionExportDocuments = nullptr;
    QAction *ActionStopExportDocuments = nullptr;
    QLineEdit *edtInputFolder = nullptr;
    QLineEdit *edtOutputFolder = nullptr;
    QProgressBar *pbExportDocuments = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    enum TLogKind { lkInfo, lkError, lkDocument };

    void Log(const QString &AText, TLogKind AKind);
    void SetButtonState(int AState);
    void ResetProgress(int ACount);
    void SetInfo(const QString &AText);
    bool BuildDocumentList();
    bool IsExportFinished() const;
    void ExportCurrentDoc();
    void EndExport();
    void DeleteExported();
    QString TargetFolder(qint64 AFolderID, qint64 ACustomerID, const QString &ASyncFolder, const QString &ASub) const;

    TDBC_Factory *FDBC_Factory;
    QString FMainFolder;
    qint64 FCategoryID = 0;
    qint64 FParentSubCategoryID = 0;
    QString FCategoryName;
    TStdThreadPool FThreadPool {QStringLiteral("FormExportDocuments")};
    std::vector<qint64> FQueriedDocuments;
    QStringList FDownloadedDocuments;
    int FCurrentDocIndex = 0;
    QString FExportError;
    QLabel *FInfoPanel = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *btnStopExportDocuments = nullptr;
    QWidget *FProgressGroup = nullptr;
    QTextEdit *cxRichEditLog = nullptr;
    QAction *actClose = nullptr;
};

/// Opens the window in the main window with the export root set.
TfrmExportDocuments *ShowExportDocuments(const QString &AName, qint64 AParentFolderID, qint64 AFolderID);

} // namespace bcv
