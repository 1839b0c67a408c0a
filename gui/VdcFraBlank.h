// The plainest frame: an empty panel of 320 × 240 that windows embed.
#pragma once

#include <QWidget>

namespace bcv {

/// Main thread; owned by its Qt parent.
class TfraBlank : public QWidget
{
    Q_OBJECT

public:
    explicit TfraBlank(QWidget *AOwner = nullptr);
};

} // namespace bcv
