/*
 * Lets the program's windows take dropped files and internal items, and lets them drag out a
 * stream as a virtual file. A target filters the drag events of its controls and asks the manager
 * whether one of its own sources is dragging, which separates internal from external drops.
 * External content is copied to temporary files inside the drop, and the window's handler gets
 * them later through the synchronizer. The manager owns targets, sources and synchronizer; a
 * source has to be added to it before StartDrag, which sets the shared drag state around the drag
 * loop.
 */
#include "gui/ClassDragAndDropManager.h"

#include "foundation/core/Exception.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDlgMessageBox.h"

#include <QBuffer>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>
#include <QWidget>

namespace bcv {

namespace {

constexpr qint64 CopyBufferSize = 65536;
constexpr int DragImageSize = 64;

/// A file offered by a drag: its name and a way to open its content.
struct TOfferedFile {
    QString Name;
    // Gives null when the content cannot be opened; Drop then passes over that file.
    std::function<std::unique_ptr<QIODevice>()> Open;
};

bool HasVirtualFiles(const QMimeData *AData)
{
    return AData->hasFormat(QString::fromLatin1(VirtualFileDescriptorMimeType))
        && AData->hasFormat(VirtualFileContentsMimeType(0));
}

bool HasLocalFiles(const QMimeData *AData)
{
    if (!AData->hasUrls())
        return false;
    for (const QUrl &url : AData->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

QList<TOfferedFile> OfferedFiles(const QMimeData *AData)
{
    QList<TOfferedFile> files;
    // Virtual files win: local URLs in the same drag are not looked at.
    if (HasVirtualFiles(AData)) {
        const QStringList names = QString::fromUtf8(AData->data(QString::fromLatin1(VirtualFileDescriptorMimeType)))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each opener keeps the bare AData pointer, so it has to run while the drop event is still
        // being handled, as Drop does.
        for (int i = 0; i < names.size(); ++i)
            files.append({names.at(i), [AData, i]() -> std::unique_ptr<QIODevice> {
                              const QString format = VirtualFileContentsMimeType(i);
                              if (!AData->hasFormat(format))
                                  return nullptr;
                              auto buffer = std::make_unique<QBuffer>();
                              buffer->setData(AData->data(format));
                              buffer->open(QIODevice::ReadOnly);
                              return buffer;
                          }});
        return files;
    }
    for (const QUrl &url : AData->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        files.append({QFileInfo(path).fileName(), [path]() -> std::unique_ptr<QIODevice> {
                          // False for folders and for paths that no longer exist, so a dropped
                          // folder is passed over.
                          if (!QFileInfo(path).isFile())
                              return nullptr;
                          auto file = std::make_unique<QFile>(path);
                          if (!file->open(QIODevice::ReadOnly))
                              return nullptr;
                          return file;
                      }});
    }
    return files;
}

} // namespace

QString VirtualFileContentsMimeType(int AIndex)
{
    return QStringLiteral("application/x-brindlecove-file-contents-%1").arg(AIndex);
}

// ---- TVirtualFileMimeData -------------------------------------------------------------------------

TVirtualFileMimeData::TVirtualFileMimeData(const QStringList &AFileNames, TContentReader AReader)
    : FFileNames(AFileNames), FReader(std::move(AReader))
{ }

QStringList TVirtualFileMimeData::formats() const
{
    QStringList result {QString::fromLatin1(VirtualFileDescriptorMimeType)};
    for (int i = 0; i < FFileNames.size(); ++i)
        result.append(VirtualFileContentsMimeType(i));
    return result;
}

bool TVirtualFileMimeData::hasFormat(const QString &AMimeType) const
{
    return formats().contains(AMimeType);
}

// Qt calls this when a format's data is asked for, so the reader runs then and not in the
// constructor. Nothing is kept, so a second request reads again.
QVariant TVirtualFileMimeData::retrieveData(const QString &AMimeType, QMetaType) const
{
    if (AMimeType == QLatin1String(VirtualFileDescriptorMimeType))
        return FFileNames.join(QLatin1Char('\n')).toUtf8();
    for (int i = 0; i < FFileNames.size(); ++i)
        if (AMimeType == VirtualFileContentsMimeType(i))
            return FReader ? FReader(i) : QByteArray();
    return QVariant();
}

// ---- Routines -------------------------------------------------------------------------------------

void CopyDroppedStream(QIODevice &ASource, qint64 ASize, QIODevice &ATarget)
{
    // Blocks of at most 65536 bytes: with full reads, 150000 bytes go as 65536, 65536 and 18928.
    // With size 0 the loop does not run and nothing is written.
    QByteArray buffer(int(qMin(ASize, CopyBufferSize)), Qt::Uninitialized);
    qint64 left = ASize;
    while (left > 0) {
        const qint64 read = ASource.read(buffer.data(), qMin(left, qint64(buffer.size())));
        // Without this a source that ends early would keep returning 0 and the loop would not end.
        if (read <= 0)
            break;
        if (ATarget.write(buffer.constData(), read) < read)
            throw Exception(QStringLiteral("Failed to write to temporary file (disk full?)"));
        left -= read;
    }
}

QString CleanDroppedFileName(const QString &AFileName)
{
    // The later of the two separators counts: in docs/2024\plan.txt they stand at 4 and 9, so the
    // name starts at 10. With none, both searches give -1 and the whole name is kept.
    QString name = AFileName;
    // Names from other programs may carry folders of either kind.
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    QString result;
    for (const QChar c : name)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            result.append(c);
    return result.trimmed();
}

QString CleanDroppedFileExtension(const QString &AFileName)
{
    const QString name = CleanDroppedFileName(AFileName);
    // The last dot counts, so "a.tar.gz" gives ".gz". The result carries its dot, or is empty.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return QString();
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > 16)
        return QString();
    // One character outside ASCII letters, digits, "_" and "-" discards the whole extension; it is
    // not cut down to the allowed part.
    for (const QChar c : extension)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return QString();
    return QLatin1Char('.') + extension;
}

// ---- TDragAndDropTarget ---------------------------------------------------------------------------

TDragAndDropTarget::TDragAndDropTarget(TDragAndDropManager *AManager, const QList<QWidget *> &AControls)
    : FManager(AManager)
{
    for (QWidget *control : AControls) {
        FControls.append(control);
        control->setAcceptDrops(true);
        control->installEventFilter(this);
    }
}

// Clearing the flag makes a FinishExternalDrop still waiting in the synchronizer do nothing.
TDragAndDropTarget::~TDragAndDropTarget()
{
    *FAlive = false;
    for (const QPointer<QWidget> &control : FControls)
        if (control)
            control->removeEventFilter(this);
}

Qt::DropAction TDragAndDropTarget::DragEnter(const QMimeData *AData, const QPoint &APoint)
{
    // A drag from the program's own source also carries file data, so it is sorted out first;
    // without an internal handler it is refused.
    if (FManager->DragSource()) {
        if (!FInternalDropHandler)
            return Qt::IgnoreAction;
        // The second argument is 0 on entry, 2 while moving and just before a drop, 1 on leaving
        // and after a drop. Only with 2 does the answer count: false refuses.
        if (FShowDropItemHandler)
            FShowDropItemHandler(APoint, 0, false);
        return Qt::MoveAction;
    }
    return AData && (HasVirtualFiles(AData) || HasLocalFiles(AData)) ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction TDragAndDropTarget::DragOver(const QPoint &APoint)
{
    if (FShowDropItemHandler && !FShowDropItemHandler(APoint, 2, false))
        return Qt::IgnoreAction;
    return FManager->DragSource() ? Qt::MoveAction : Qt::CopyAction;
}

void TDragAndDropTarget::DragLeave()
{
    if (FShowDropItemHandler)
        FShowDropItemHandler(QPoint(-1, -1), 1, false);
}

Qt::DropAction TDragAndDropTarget::Drop(const QMimeData *AData, const QPoint &APoint)
{
    if (FShowDropItemHandler && !FShowDropItemHandler(APoint, 2, false))
        return Qt::IgnoreAction;
    const bool internal = FManager->DragSource() != nullptr;
    if (internal && !FInternalDropHandler)
        return Qt::IgnoreAction;
    bool handled = false;
    if (!internal && FExternalDropHandler && AData) {
        FDropFileList.clear();
        try {
            for (const TOfferedFile &file : OfferedFiles(AData)) {
                std::unique_ptr<QIODevice> stream;
                // A file that fails to open is skipped and the rest go on, whereas a failure to
                // write the copy ends the whole drop.
                try {
                    stream = file.Open();
                } catch (const std::exception &) {
                    stream.reset();
                }
                if (!stream)
                    continue;
                const QString path = FManager->TempFileManager()->GetTempFileName(CleanDroppedFileExtension(file.Name));
                QFile target(path);
                if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw Exception(QStringLiteral("Failed to write to temporary file (disk full?)"));
                CopyDroppedStream(*stream, stream->size(), target);
                // The writes may only have filled QFile's buffer, so a full disk can show up as
                // late as here.
                if (!target.flush())
                    throw Exception(QStringLiteral("Failed to write to temporary file (disk full?)"));
                FDropFileList.append({path, QFileInfo(CleanDroppedFileName(file.Name)).completeBaseName()});
            }
        } catch (...) {
            FDropFileList.clear();
            throw;
        }
        // The window's handling may show dialogs: it runs after the drop has returned to the dragging
        // program.
        FManager->Synchronizer()->Sync(TReferenceToProcedure([this, alive = std::weak_ptr<bool>(FAlive)] {
            if (const std::shared_ptr<bool> isAlive = alive.lock(); isAlive && *isAlive)
                FinishExternalDrop();
        }));
        handled = true;
    } else if (internal && FInternalDropHandler) {
        // Runs inside the drag loop, while the manager still holds the ID.
        FInternalDropHandler(FManager->DragSourceID());
        handled = true;
    }
    if (FShowDropItemHandler)
        FShowDropItemHandler(APoint, 1, handled);
    // Copy tells another program to keep its originals; Move is answered only to the program's own
    // sources.
    return handled ? (internal ? Qt::MoveAction : Qt::CopyAction) : Qt::IgnoreAction;
}

void TDragAndDropTarget::FinishExternalDrop()
{
    if (FDropFileList.isEmpty())
        return;
    // Taken out first, since a handler may show dialogs, during which another drop can fill the
    // list again.
    const QList<QPair<QString, QString>> files = FDropFileList;
    FDropFileList.clear();
    bool first = true;
    bool accepted = false;
    // The flag first stays true until a file is accepted: if A is refused and B and C are
    // accepted, the handler sees true, true, false.
    for (const auto &file : files)
        if (FExternalDropHandler && FExternalDropHandler(file.first, file.second, first)) {
            first = false;
            accepted = true;
        }
    if (accepted && FOnAfterDropEventHandler)
        FOnAfterDropEventHandler(this);
}

bool TDragAndDropTarget::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both; the position is
        // relative to the control that got the event.
        auto *event = static_cast<QDragMoveEvent *>(AEvent);
        const QPoint point = event->position().toPoint();
        const Qt::DropAction action
            = AEvent->type() == QEvent::DragEnter ? DragEnter(event->mimeData(), point) : DragOver(point);
        if (action == Qt::IgnoreAction) {
            event->ignore();
        } else {
            event->setDropAction(action);
            event->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        DragLeave();
        return true;
    case QEvent::Drop: {
        auto *event = static_cast<QDropEvent *>(AEvent);
        Qt::DropAction action = Qt::IgnoreAction;
        try {
            // Exceptions must not pass through Qt's event delivery; action then stays IgnoreAction
            // and the drop is refused.
            action = Drop(event->mimeData(), event->position().toPoint());
        } catch (const std::exception &e) {
            // Told after the drop has returned, not inside the dragging program's call.
            const QString message = QString::fromUtf8(e.what());
            FManager->Synchronizer()->Sync(TReferenceToProcedure([message] { ShowErrorMessage(message); }));
        }
        if (action == Qt::IgnoreAction) {
            event->ignore();
        } else {
            event->setDropAction(action);
            event->accept();
        }
        return true;
    }
    default:
        return QObject::eventFilter(AWatched, AEvent);
    }
}

// ---- TDragAndDropSource ---------------------------------------------------------------------------

Qt::DropAction TDragAndDropSource::StartDrag(QWidget *AControl, qint64 AID, const QString &AFileName)
{
    // Not deleted here: Qt disposes of a QDrag after exec, and the QDrag owns its mime data.
    auto *drag = new QDrag(AControl);
    // One file name, so the index is not needed. The stream is opened when the content is
    // requested; a null stream gives empty content.
    drag->setMimeData(new TVirtualFileMimeData({AFileName}, [this, AID](int) {
        std::unique_ptr<QIODevice> stream = GetStream(AID);
        return stream ? stream->readAll() : QByteArray();
    }));
    const QPixmap image = QIcon::fromTheme(QStringLiteral("text-x-generic")).pixmap(DragImageSize, DragImageSize);
    if (!image.isNull()) {
        drag->setPixmap(image);
        // For a 64 by 64 image the spot is (32, 56): centred, 8 above the lower edge.
        drag->setHotSpot(QPoint(image.width() / 2, image.height() - 8));
    }
    // Has to precede exec, which runs its own event loop: targets of this program ask DragSource
    // during it.
    FManager->BeginDragFromSource(this, AID);
    Qt::DropAction result = Qt::IgnoreAction;
    try {
        result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    } catch (...) {
        // Cleared on this path too, or later drags from other programs would pass for internal
        // ones.
        FManager->EndDragFromSource();
        throw;
    }
    FManager->EndDragFromSource();
    return result;
}

// ---- TDragAndDropManager --------------------------------------------------------------------------

TDragAndDropManager::TDragAndDropManager(TTempFileManager *ATempFileManager)
    : FTempFileManager(ATempFileManager), FSynchronizer(std::make_unique<TStdWinSynchronizer>())
{ }

TDragAndDropManager::~TDragAndDropManager()
{
    Clear();
}

TDragAndDropTarget *TDragAndDropManager::AddTarget(QWidget *ADropTarget,
    TDragAndDropTarget::TInternalDropHandler AInternalDropHandler,
    TDragAndDropTarget::TShowDropItemHandler AShowDropItemHandler,
    TDragAndDropTarget::TExternalDropHandler AExternalDropHandler)
{
    auto target = std::make_unique<TDragAndDropTarget>(this, QList<QWidget *> {ADropTarget});
    target->SetInternalDropHandler(std::move(AInternalDropHandler));
    target->SetShowDropItemHandler(std::move(AShowDropItemHandler));
    target->SetExternalDropHandler(std::move(AExternalDropHandler));
    FTargets.push_back(std::move(target));
    // The target lives on the heap, so the pointer stays valid as others are added, until Clear.
    return FTargets.back().get();
}

TDragAndDropTarget *TDragAndDropManager::AddTargets(
    const QList<QWidget *> &ADropTargets, TDragAndDropTarget::TExternalDropHandler AExternalDropHandler)
{
    // No internal handler is set, so DragEnter refuses the program's own drags on these controls.
    auto target = std::make_unique<TDragAndDropTarget>(this, ADropTargets);
    target->SetExternalDropHandler(std::move(AExternalDropHandler));
    FTargets.push_back(std::move(target));
    return FTargets.back().get();
}

TDragAndDropSource *TDragAndDropManager::AddSource(std::unique_ptr<TDragAndDropSource> ADragAndDropSource)
{
    ADragAndDropSource->FManager = this;
    FSources.push_back(std::move(ADragAndDropSource));
    return FSources.back().get();
}

void TDragAndDropManager::Clear()
{
    // Reset before the sources go, since FDragSource may point to one of them.
    FDragSource = nullptr;
    FDragSourceID = 0;
    FTargets.clear();
    FSources.clear();
}

void TDragAndDropManager::BeginDragFromSource(TDragAndDropSource *ADragSource, qint64 ADragSourceID)
{
    FDragSource = ADragSource;
    FDragSourceID = ADragSourceID;
}

void TDragAndDropManager::EndDragFromSource()
{
    FDragSource = nullptr;
    FDragSourceID = 0;
}

} // namespace bcv
