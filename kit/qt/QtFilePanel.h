#pragma once
// A kit file panel as Qt's own (not the platform's native) file dialog: it starts in the
// session's folder, lists what the session's filter admits, allows one file or several as
// the session does, and hands the choice (or the cancel) back to the session.
// GUI thread only.

#include <QFileDialog>
#include <memory>

namespace kit {

class PanelSession;
struct ProgramInfo;

class QtFilePanel final : public QFileDialog {
public:
    // `owner` is the window the panel is modal to, or null for the whole application;
    // `program` gives the panel's title, its type box's text and the sample files offered.
    QtFilePanel(std::shared_ptr<PanelSession> session, QWidget* owner, const ProgramInfo& program);

    // The kit has hidden the panel: closes the dialog without choosing or cancelling.
    void CloseFromKit();

protected:
    void done(int result) override;

private:
    void Finished(int result);
    // Shows `folder`'s entry in the side bar as `name`.
    void NameInSideBar(const QString& folder, const QString& name);

    const std::shared_ptr<PanelSession> session_;
    bool closedByKit_ = false;
};

} // namespace kit
