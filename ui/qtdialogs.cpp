/*
 * Puts the program's questions and windows on screen: message boxes, an error report with retry,
 * ignore and abort buttons, the lookup list, save-file and password prompts, and the sheet,
 * hierarchy and help windows. Modal dialogs take the active window as parent. Each such call holds
 * a GiveBackActivation, so that window is active again when the call returns. The hierarchy and
 * help windows are kept and reused while they exist; each sheet call opens a new window.
 */
#include "qtdialogs.h"

#include "accounttree.h"
#include "helpwindow.h"
#include "lookupdialog.h"
#include "tablewindows.h"
#include "widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QMessageBox::StandardButton StandardOf(MsgAnswer a) {
    switch (a) {
    case MsgAnswer::Ok:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    }
    // Covers values outside the listed answers.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QWidget* DialogParent() {
    // Null when no window of the program is active, as before the first screen; the dialog then
    // has no parent.
    return QApplication::activeWindow();
}

// Hands the activation back to the window a dialog was raised over once the
// dialog closes, at once: the caller may move the focus right after the
// answer, before the window system (if any window manager does it at all)
// reports the window active again; until then there is no focused control
// for the move keys to start from.
class GiveBackActivation {
public:
    explicit GiveBackActivation(QWidget* window) : window_(window) {}
    ~GiveBackActivation() {
        // QPointer turns a window destroyed while the dialog was open into null, which is skipped,
        // as are hidden windows and a window already active.
        if (!window_ || !window_->isVisible() || QApplication::activeWindow() == window_)
            return;
        window_->activateWindow();
        // activateWindow asks the window system; setActiveWindow makes Qt treat the window as
        // active right away.
        QApplication::setActiveWindow(window_);
    }
    GiveBackActivation(const GiveBackActivation&) = delete;
    GiveBackActivation& operator=(const GiveBackActivation&) = delete;

private:
    QPointer<QWidget> window_;
};

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const Message& m, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(m.text);
    box->setIcon(IconOf(m.icon));
    box->setWindowTitle(m.title.isEmpty() ? ApplicationTitle() : m.title);
    QMessageBox::StandardButtons buttons;
    // Escape answers Cancel unless there is no Cancel button: Ok alone escapes to Ok, Yes/No
    // escapes to No.
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (m.buttons) {
    case MsgButtons::Ok:
        buttons = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case MsgButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box->setStandardButtons(buttons);
    box->setDefaultButton(StandardOf(DefaultAnswer(m)));
    box->setEscapeButton(escape);
    return box;
}

MsgAnswer AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        // Any other button, NoButton included, counts as Ok.
        return MsgAnswer::Ok;
    }
}

ErrorReportBox::ErrorReportBox(int number, const QString& description, const QString& procedure,
                               QWidget* parent)
    : QMessageBox(parent) {
    setIcon(QMessageBox::Critical);
    setWindowTitle(ApplicationTitle());
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("Error %1").arg(number));
    Q_UNUSED(procedure)
    setInformativeText(description);
    retry_ = addButton(QStringLiteral("&Reintentar"), QMessageBox::AcceptRole);
    goOn_ = addButton(QStringLiteral("&Ignorar"), QMessageBox::ActionRole);
    leave_ = addButton(QStringLiteral("&Anular"), QMessageBox::RejectRole);
    // Leaving the procedure is the safe answer for a reflex Enter too.
    setDefaultButton(static_cast<QPushButton*>(leave_));
    setEscapeButton(leave_);
}

int ErrorReportBox::answer() const {
    const QAbstractButton* b = clickedButton();
    if (b == retry_)
        return ReportAnswer::Retry;
    if (b == goOn_)
        return ReportAnswer::GoOn;
    // Also the answer when no button was clicked (clickedButton is null).
    return ReportAnswer::Leave;
}

MsgAnswer QtDialogs::message(const Message& m) {
    GiveBackActivation giveBack(DialogParent());
    auto box = BuildMessageBox(m, DialogParent());
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    // NoButton means the box closed without a standard button, so the escape button's answer is
    // given.
    if (pressed == QMessageBox::NoButton)
        return AnswerOf(QMessageBox::StandardButton(box->standardButton(box->escapeButton())));
    return AnswerOf(pressed);
}

int QtDialogs::errorReport(int number, const QString& description, const QString& procedure) {
    GiveBackActivation giveBack(DialogParent());
    ErrorReportBox box(number, description, procedure, DialogParent());
    box.exec();
    return box.answer();
}

std::optional<int> QtDialogs::lookup(const LookupRequest& request) {
    GiveBackActivation giveBack(DialogParent());
    LookupDialog dialog(request, DialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.pickedRow();
}

void QtDialogs::sheet(const SheetRequest& request) {
    // Not kept: each call opens a new window with no parent.
    auto* window = new SheetWindow(request);
    window->show();
    window->raise();
    window->activateWindow();
}

void QtDialogs::hierarchy(const QString& title, const std::vector<TreeNode>& nodes) {
    // One hierarchy window at a time: while it exists, a new call retitles it and replaces its
    // nodes instead of opening another.
    if (hierarchy_) {
        hierarchy_->setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
        hierarchy_->tree()->setNodes(nodes);
    } else {
        hierarchy_ = new HierarchyWindow(title, nodes);
    }
    hierarchy_->show();
    hierarchy_->raise();
    hierarchy_->activateWindow();
    QApplication::setActiveWindow(hierarchy_);
}

void QtDialogs::help(const QString& guide, const QString& section) {
    // Created once and reused while it exists. After a failed load it still comes up, showing the
    // notice.
    if (!help_)
        help_ = new HelpWindow;
    help_->show(); // laid out before it scrolls to the section
    if (help_->load(guide))
        help_->showSection(section);
    help_->raise();
    help_->activateWindow();
    QApplication::setActiveWindow(help_);
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& suggested,
                                           const QString& filter) {
    GiveBackActivation giveBack(DialogParent());
    const QString path = QFileDialog::getSaveFileName(DialogParent(), title, suggested, filter);
    // An empty path means the operator cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The typed text is shown as dots; the program's own window may not exist
// yet (the password is asked before the first screen).
std::optional<QString> QtDialogs::password(const QString& title, const QString& label) {
    GiveBackActivation giveBack(DialogParent());
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    // Asks input methods not to show, predict or keep the typed text.
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
