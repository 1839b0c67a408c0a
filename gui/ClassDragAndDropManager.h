// Drag and drop of files for one window: drop targets that take files from the file system
// (text/uri-list) and the program's own virtual files, copied into temporary files before the window
// sees them, and drag sources that offer a stored item's content as a virtual file; the manager knows
// which of its own sources is being dragged, so that a drop inside the window is handled as such.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QWidget;

namespace bcv {

class TDragAndDropManager;
class TStdWinSynchronizer;
class TTempFileManager;

/// The program's own drag formats: names of virtual files (UTF-8, one per line) and their contents
/// (one format per file, numbered from 0).
inline constexpr const char *VirtualFileDescriptorMimeType = "application/x-brindlecove-file-descriptor";
QString VirtualFileContentsMimeType(int AIndex);

/// Mime data of virtual files whose contents are read only when a target asks for them.
class TVirtualFileMimeData : public QMimeData
{
    Q_OBJECT

public:
    using TContentReader = std::function<QByteArray(int AIndex)>;

    TVirtualFileMimeData(const QStringList &AFileNames, TContentReader AReader);
    QStringList formats() const override;
    bool hasFormat(const QString &AMimeType) const override;

protected:
    QVariant retrieveData(const QString &AMimeType, QMetaType AType) const override;

private:
    QStringList FFileNames;
    TContentReader FReader;
};

/// Copies ASize bytes (fewer when a read returns nothing) in blocks of at most 65,536 bytes. Raises
/// "Failed to write to temporary file (disk full?)" when a write takes fewer bytes than were read.
void CopyDroppedStream(QIODevice &ASource, qint64 ASize, QIODevice &ATarget);
/// A dropped file's name without folders, control characters and outer blanks.
QString CleanDroppedFileName(const QString &AFileName);
/// The dropped name's extension with its dot when it is a plain one (letters, digits, "_" and "-", at
/// most 16), else empty: it becomes part of a temporary path.
QString CleanDroppedFileExtension(const QString &AFileName);

/// One drop target on one or more controls. Owned by its manager; main thread.
class TDragAndDropTarget : public QObject
{
    Q_OBJECT

public:
    /// True when the window took the file.
    using TExternalDropHandler
        = std::function<bool(const QString &ATempFilePath, const QString &AName, bool AFirstFile)>;
    using TInternalDropHandler = std::function<void(qint64 AID)>;
    /// AState: 0 entering, 2 moving over or dropping, 1 leaving or finished. False refuses the point.
    using TShowDropItemHandler = std::function<bool(const QPoint &APoint, int AState, bool AHandled)>;
    using TAfterDropHandler = std::function<void(TDragAndDropTarget *ATarget)>;

    TDragAndDropTarget(TDragAndDropManager *AManager, const QList<QWidget *> &AControls);
    ~TDragAndDropTarget() override;

    TDragAndDropManager *Manager() const { return FManager; }
    void SetExternalDropHandler(TExternalDropHandler AHandler) { FExternalDropHandler = std::move(AHandler); }
    void SetInternalDropHandler(TInternalDropHandler AHandler) { FInternalDropHandler = std::move(AHandler); }
    void SetShowDropItemHandler(TShowDropItemHandler AHandler) { FShowDropItemHandler = std::move(AHandler); }
    void SetOnAfterDropEventHandler(TAfterDropHandler AHandler) { FOnAfterDropEventHandler = std::move(AHandler); }
    /// Temporary path → display name of the files waiting for the window.
    const QList<QPair<QString, QString>> &DropFileList() const { return FDropFileList; }

    /// The drop steps, as the controls' events run them (public for tests). Each answers the proposed
    /// action, or Qt::IgnoreAction to refuse.
    Qt::DropAction DragEnter(const QMimeData *AData, const QPoint &APoint);
    Qt::DropAction DragOver(const QPoint &APoint);
    void DragLeave();
    /// Copies external files into temporary files and queues the hand-over to the window on the
    /// manager's synchroniser. Raises the copy's failure after emptying the list.
    Qt::DropAction Drop(const QMimeData *AData, const QPoint &APoint);
    /// Hands the copied files to the window (the queued step).
    void FinishExternalDrop();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TDragAndDropManager *FManager;
    QList<QPointer<QWidget>> FControls;
    QList<QPair<QString, QString>> FDropFileList;
    TExternalDropHandler FExternalDropHandler;
    TInternalDropHandler FInternalDropHandler;
    TShowDropItemHandler FShowDropItemHandler;
    TAfterDropHandler FOnAfterDropEventHandler;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// Base of the program's drag sources: a stored item dragged out as a virtual file. Owned by the
/// manager it is added to; main thread.
class TDragAndDropSource
{
public:
    virtual ~TDragAndDropSource() = default;
    TDragAndDropManager *Manager() const { return FManager; }
    /// The content of the dragged item; the caller owns the device. Exceptions leave the drop without
    /// this file.
    virtual std::unique_ptr<QIODevice> GetStream(qint64 AID) = 0;
    /// Runs a drag of the item from the control: an internal drag for the manager's targets, a
    /// virtual file named AFileName for others. Returns the action the target took.
    Qt::DropAction StartDrag(QWidget *AControl, qint64 AID, const QString &AFileName);

private:
    friend class TDragAndDropManager;
    TDragAndDropManager *FManager = nullptr;
};

/// The drop targets and drag sources of one window. Main thread; owns its targets and sources and
/// borrows the session's temp-file manager, which names and removes the temporary files.
class TDragAndDropManager
{
public:
    explicit TDragAndDropManager(TTempFileManager *ATempFileManager);
    ~TDragAndDropManager();
    TDragAndDropManager(const TDragAndDropManager &) = delete;
    TDragAndDropManager &operator=(const TDragAndDropManager &) = delete;

    TDragAndDropTarget *AddTarget(QWidget *ADropTarget, TDragAndDropTarget::TInternalDropHandler AInternalDropHandler,
        TDragAndDropTarget::TShowDropItemHandler AShowDropItemHandler,
        TDragAndDropTarget::TExternalDropHandler AExternalDropHandler);
    TDragAndDropTarget *AddTargets(
        const QList<QWidget *> &ADropTargets, TDragAndDropTarget::TExternalDropHandler AExternalDropHandler);
    /// Takes the source.
    TDragAndDropSource *AddSource(std::unique_ptr<TDragAndDropSource> ADragAndDropSource);
    void Clear();
    void BeginDragFromSource(TDragAndDropSource *ADragSource, qint64 ADragSourceID);
    void EndDragFromSource();

    TTempFileManager *TempFileManager() const { return FTempFileManager; }
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer.get(); }
    TDragAndDropSource *DragSource() const { return FDragSource; }
    qint64 DragSourceID() const { return FDragSourceID; }

private:
    TTempFileManager *FTempFileManager;
    std::vector<std::unique_ptr<TDragAndDropTarget>> FTargets;
    std::vector<std::unique_ptr<TDragAndDropSource>> FSources;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    TDragAndDropSource *FDragSource = nullptr;
    qint64 FDragSourceID = 0;
};

} // namespace bcv
