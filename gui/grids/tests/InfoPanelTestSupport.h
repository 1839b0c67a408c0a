// An information panel above a grid frame, with a manual clock, for the panel tests of the frames.
#pragma once

#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/InfoPanel.h"
#include "gui/grids/tests/GridTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace bcv::test {

/// The fixture's window holds the panel and then the frame, shown.
struct TInfoPanelFixture : TGridFixture {
    TInfoPanelFixture()
    {
        auto *layout = new QVBoxLayout(Window.get());
        PanelFrame = new QFrame(Window.get());
        layout->addWidget(PanelFrame);
        layout->addWidget(Frame);
        Panel = std::make_unique<TInfoPanel>(Window.get(), PanelFrame, &Clock);
        Window->show();
    }
    /// The panel's words once its throttled build has run.
    QString PanelText()
    {
        Clock.Advance(1000);
        Panel->Synchronizer().ProcessQueue(false);
        QStringList words;
        for (QLabel *label : Panel->Labels())
            words.append(label->text());
        return words.join(QLatin1Char(' '));
    }

    TStdManualClock Clock;
    QFrame *PanelFrame = nullptr;
    std::unique_ptr<TInfoPanel> Panel;
};

} // namespace bcv::test
