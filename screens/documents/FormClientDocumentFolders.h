// The document folders of the office with their document counts, reached from the Clients menu.
#pragma once

#include <QWidget>

namespace bcv {

class TDBC_Factory;
class TfraDocumentFolders;

/// A child window of the main window holding the folder tree frame: root, private client folders and
/// counts. Main thread; frees itself when closed.
class TfrmClientDocumentFolders : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmClientDocumentFolders(TDBC_Factory *ADBC_Factory, QWidget *AParent = nullptr);

    TfraDocumentFolders *Folders() const { return fraFolders; }

private:
    TfraDocumentFolders *fraFolders;
};

/// Opens the window in the main window and loads it. Raises when no database is connected.
TfrmClientDocumentFolders *ShowFormClientDocumentFolders();

} // namespace bcv
