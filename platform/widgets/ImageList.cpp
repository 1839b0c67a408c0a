/*
 * Keeps pixmaps in a vector whose positions are the indexes callers hold, fitting each added
 * picture to the list's size and answering a bad index with a null picture or icon.
 */
#include "platform/widgets/ImageList.h"

namespace bcv {

TImageList::TImageList(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight) { }

void TImageList::SetSize(int AWidth, int AHeight)
{
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    FWidth = AWidth;
    FHeight = AHeight;
    FImages.clear();
}

int TImageList::Add(const QPixmap &AImage)
{
    QPixmap image = AImage;
    // Scaling ignores the proportions: a 32 by 16 picture added to a 16 by 16 list is squeezed to
    // half its width.
    if (!image.isNull() && (image.width() != FWidth || image.height() != FHeight))
        image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.append(image);
    return Count() - 1;
}

QPixmap TImageList::GetImage(int AIndex) const
{
    return IsValidIndex(AIndex) ? FImages.at(AIndex) : QPixmap();
}

QIcon TImageList::GetIcon(int AIndex) const
{
    const QPixmap image = GetImage(AIndex);
    return image.isNull() ? QIcon() : QIcon(image);
}

} // namespace bcv
