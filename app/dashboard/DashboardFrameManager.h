// The registry behind the dashboard window: the page classes, each page created the first time it is
// chosen and kept for reuse, and the one active page switched in and out of the window.
#pragma once

#include <QList>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace bcv {

class TStdWinSynchronizer;
class TfraDashboardBase;

/// A page class: its frame id and how to make one (the owner is the frame's first parent).
struct TDashboardFrameClass {
    int FrameID;
    std::function<TfraDashboardBase *(QWidget *AOwner)> Create;
    bool operator==(const TDashboardFrameClass &AOther) const { return FrameID == AOther.FrameID; }
};

/// Main thread. Owns the frames it created; at most one frame per id. The synchroniser is the window's
/// and outlives the manager.
class TDashboardFrameManager
{
public:
    explicit TDashboardFrameManager(TStdWinSynchronizer *ASynchronizer);
    /// Deactivates the active frame (as destroying) and frees every frame.
    ~TDashboardFrameManager();
    TDashboardFrameManager(const TDashboardFrameManager &) = delete;
    TDashboardFrameManager &operator=(const TDashboardFrameManager &) = delete;

    void RegisterFrame(TDashboardFrameClass AFrameClass);
    template<class TFrame> void RegisterFrame()
    {
        RegisterFrame({TFrame::FrameID, [](QWidget *AOwner) -> TfraDashboardBase * { return new TFrame(AOwner); }});
    }
    /// Removes the first class of the id.
    void UnregisterFrame(int AFrameID);

    /// Shows the page of the id in the place (a widget with a layout), creating its frame on first use and
    /// queuing its first Reload for the next idle moment. An id without a class leaves no page active.
    void ShowFrame(int AFrameID, QWidget *APlace);

    TfraDashboardBase *ActiveFrame() const { return FActiveFrame; }
    int FrameClassCount() const { return int(FFrameClasses.size()); }
    const TDashboardFrameClass &GetFrameClass(int AIndex) const { return FFrameClasses.at(size_t(AIndex)); }
    int FrameCount() const { return int(FFrames.size()); }
    TfraDashboardBase *GetFrame(int AIndex) const { return FFrames.at(AIndex); }

    /// Frees every frame but the active one (they are made anew at the new scaling when chosen).
    void DpiChanged(int ANewDpi, double AScaleFactor);

private:
    void ActivateFrame(TfraDashboardBase *AFrame, QWidget *APlace);

    TfraDashboardBase *FActiveFrame = nullptr;
    std::vector<TDashboardFrameClass> FFrameClasses;
    QList<TfraDashboardBase *> FFrames;
    TStdWinSynchronizer *FSynchronizer;
};

} // namespace bcv
