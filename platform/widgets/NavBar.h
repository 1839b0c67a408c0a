// A navigation bar: captioned groups of link items (caption, small image, tag, hint), one selected link
// per group, and a repository of named style items that links take for their normal, hot and pressed
// states.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

namespace bcv {

class TNavBar;
class TNavBarGroup;

/// A look for links: a bold font and a text colour (invalid: the palette's). Owned by its bar.
class TNavBarStyleItem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool Bold = false;
    QColor TextColor;
};

/// One link of a group. Owned by its group; main thread.
class TNavBarItem : public QObject
{
    Q_OBJECT

public:
    TNavBarItem(TNavBarGroup *AGroup, QListWidgetItem *AListItem);

    QString Caption() const;
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 ATag) { FTag = ATag; }
    int SmallImageIndex() const { return FSmallImageIndex; }
    void SetSmallImageIndex(int AIndex) { FSmallImageIndex = AIndex; }
    QString Hint() const;
    void SetHint(const QString &AHint);
    /// The style of the normal, hot and pressed states (none: the bar's default look).
    void SetStyles(TNavBarStyleItem *ANormal, TNavBarStyleItem *AHot, TNavBarStyleItem *APressed);
    TNavBarStyleItem *StyleNormal() const { return FStyleNormal; }
    QListWidgetItem *ListItem() const { return FListItem; }

private:
    QListWidgetItem *FListItem;
    qint64 FTag = 0;
    int FSmallImageIndex = -1;
    QPointer<TNavBarStyleItem> FStyleNormal;
    QPointer<TNavBarStyleItem> FStyleHot;
    QPointer<TNavBarStyleItem> FStylePressed;
};

/// A captioned group of links, one of them selected. Owned by its bar; main thread.
class TNavBarGroup : public QObject
{
    Q_OBJECT

public:
    using TLinkClickHandler = std::function<void(TNavBarItem *ALink)>;

    TNavBarGroup(TNavBar *ABar, const QString &ACaption);

    QString Caption() const { return FCaption; }
    QListWidget *ListWidget() const { return FList; }
    int LinkCount() const { return int(FLinks.size()); }
    TNavBarItem *Link(int AIndex) const { return FLinks.at(AIndex); }
    /// The caption is shown as it is (no accelerator characters).
    TNavBarItem *InsertLink(int APosition, const QString &ACaption);
    /// Frees every link.
    void ClearLinks();
    TNavBarItem *SelectedLink() const;
    /// None clears the selection; no click handler runs.
    void SetSelectedLink(TNavBarItem *ALink);
    void SetOnLinkClick(TLinkClickHandler AHandler) { FOnLinkClick = std::move(AHandler); }
    /// As a user's click: selects the link and runs the click handler.
    void ClickLink(TNavBarItem *ALink);

private:
    QString FCaption;
    QListWidget *FList;
    QList<TNavBarItem *> FLinks;
    TLinkClickHandler FOnLinkClick;
};

/// The bar: its groups from top to bottom and its style repository. Main thread.
class TNavBar : public QWidget
{
    Q_OBJECT

public:
    explicit TNavBar(QWidget *AParent = nullptr);

    TNavBarGroup *AddGroup(const QString &ACaption);
    QVBoxLayout *GroupLayout() const { return FLayout; }
    /// Named entries of any kind; the bar owns them.
    void AddStyle(const QString &AName, QObject *AStyle);
    QObject *FindStyle(const QString &AName) const { return FStyles.value(AName); }
    /// Nested: painting waits for the outermost end, which repaints.
    void BeginUpdate();
    void EndUpdate();

private:
    QVBoxLayout *FLayout;
    QHash<QString, QObject *> FStyles;
    int FUpdateCount = 0;
};

} // namespace bcv
