#pragma once
// A kit file panel as a dialog of our own: a folder box with the parent button, a side bar of
// places, the folder's entries with their size and date (QtFolderModel, which lists off the GUI
// thread, so a folder of any size leaves the window answering), a file name field that
// completes from the list, the type box, Open and Cancel. It starts in the session's folder,
// lists what the session's filter admits, allows one file or several as the session does, and
// hands the choice (or the cancel) back to the session, with each name's bytes as the folder
// holds them. GUI thread only.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QCompleter;
class QStringListModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeView;

namespace kit {

class PanelSession;
struct ProgramInfo;
class QtFolderModel;

class QtFilePanel final : public QDialog {
public:
    // `owner` is the window the panel is modal to, or null for the whole application;
    // `program` gives the panel's title, its type box's text and the sample files offered.
    QtFilePanel(std::shared_ptr<PanelSession> session, QWidget* owner, const ProgramInfo& program);

    // The kit has hidden the panel: closes the dialog without choosing or cancelling.
    void CloseFromKit();

    // The folder listed (bytes), and a move to another; false, staying put, when `folder` is
    // not one.
    const std::string& Folder() const;
    bool Open(const std::string& folder);
    QtFolderModel* Listing() const { return listing_; }

protected:
    void done(int result) override;
    // Enter acts on the part of the panel that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Open, Enter: goes to the folder named or chosen, or chooses the files.
    void Accept();
    // A double click or Enter on an entry.
    void Activate(int row);
    void SelectionChanged();
    // Offers the names that begin with what is typed in the file name field.
    void Complete();
    void OpenPlace();
    void ShowHidden(bool shown);
    void Finished(int result);
    // The names typed into the file name field, as paths in the folder.
    std::vector<std::string> Typed() const;
    // Chooses the files at `paths`, or says which one is not there.
    void Choose(const std::vector<std::string>& paths);
    void FitToScreen(QWidget* owner);

    const std::shared_ptr<PanelSession> session_;
    QtFolderModel* listing_ = nullptr;
    QLineEdit* location_ = nullptr;
    QToolButton* parent_ = nullptr;
    QListWidget* places_ = nullptr;
    QTreeView* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QStringListModel* completions_ = nullptr;
    QCompleter* completer_ = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // What a selection put into the file name field, and the paths it stands for: a name that
    // is not UTF-8 is chosen by its bytes, not by what the field shows.
    QString selectionText_;
    std::vector<std::string> selectionPaths_;
    std::vector<std::string> chosen_;
    bool hiddenShown_ = false;
    bool closedByKit_ = false;
};

} // namespace kit
