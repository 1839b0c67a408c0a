// A list of same-sized pictures addressed by index, as grids, buttons and panels draw them.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace bcv {

/// Pictures of one size, index = position. Main thread (pixmaps). Not copyable; the owner of the
/// list owns its pictures. An index outside the list gives a null picture; nothing here throws.
class TImageList
{
public:
    explicit TImageList(int AWidth = 16, int AHeight = 16);
    TImageList(const TImageList &) = delete;
    TImageList &operator=(const TImageList &) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    /// Changes the picture size; a list that changes size is emptied, as its pictures no longer fit.
    void SetSize(int AWidth, int AHeight);

    int Count() const { return int(FImages.size()); }
    bool IsValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    /// Appends a picture, scaled to the list's size when it differs; a null picture keeps its slot
    /// empty. Returns its index.
    int Add(const QPixmap &AImage);
    /// The picture at an index, or a null picture.
    QPixmap GetImage(int AIndex) const;
    QIcon GetIcon(int AIndex) const;
    void Clear() { FImages.clear(); }

private:
    int FWidth;
    int FHeight;
    QVector<QPixmap> FImages;
};

} // namespace bcv
