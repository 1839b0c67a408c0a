// A list of screen tips: per value a picture with its name and a description, as status columns
// show them in cells, hints and headers.
#pragma once

#include <QPixmap>
#include <QString>
#include <QVector>

namespace bcv {

/// One band of a screen tip: a text and an optional picture.
struct TScreenTipBand {
    QString Text;
    QPixmap Glyph;
};

/// A screen tip: the header band (picture and name) and the description band.
struct TScreenTip {
    TScreenTipBand Header;
    TScreenTipBand Description;
};

/// The tips of one kind of value, index = value. Main thread. Not copyable; owned by its data
/// module. Index access outside the list throws bcv::Exception naming the index.
class TScreenTipRepository
{
public:
    TScreenTipRepository() = default;
    TScreenTipRepository(const TScreenTipRepository &) = delete;
    TScreenTipRepository &operator=(const TScreenTipRepository &) = delete;

    int Count() const { return int(FItems.size()); }
    const TScreenTip &Item(int AIndex) const;
    TScreenTip &Item(int AIndex);
    /// Appends a tip and returns its index.
    int Add(const TScreenTip &ATip);
    void Clear() { FItems.clear(); }

    /// Nestable update bracket; kept so that callers can batch changes as the tips' users expect.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate()
    {
        if (FUpdateCount > 0)
            --FUpdateCount;
    }
    bool IsUpdating() const { return FUpdateCount > 0; }

private:
    QVector<TScreenTip> FItems;
    int FUpdateCount = 0;
};

} // namespace bcv
