#pragma once

#include "dialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <memory>

class HelpWindow;
class HierarchyWindow;
class QCoreApplication;

// The operator's dialogs: message boxes, the error report, lookup lists and
// the two read-only windows (sheet, hierarchy).
class QtDialogs : public Dialogs {
public:
    MsgAnswer message(const Message& m) override;
    int errorReport(int number, const QString& description, const QString& procedure) override;
    std::optional<int> lookup(const LookupRequest& request) override;
    void sheet(const SheetRequest& request) override;
    // One hierarchy window: a later call shows the new nodes in it and
    // raises it again.
    void hierarchy(const QString& title, const std::vector<TreeNode>& nodes) override;
    // One guide window: a later F1 moves it to the new section and raises it.
    void help(const QString& guide, const QString& section) override;
    std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                    const QString& filter) override;
    std::optional<QString> password(const QString& title, const QString& label) override;

private:
    QPointer<HierarchyWindow> hierarchy_;
    QPointer<HelpWindow> help_;
};

// The box that message() shows, built but not shown; an empty title gives
// the program's title. Escape answers Cancel, or No when there is no Cancel.
std::unique_ptr<QMessageBox> BuildMessageBox(const Message& m, QWidget* parent = nullptr);
MsgAnswer AnswerOf(QMessageBox::StandardButton button);

// The error report: "Error N" and the description (the procedure's name is
// not shown), with
// Reintentar (4), Ignorar (5) and Anular (3); Escape and closing answer Anular.
class ErrorReportBox : public QMessageBox {
    Q_OBJECT
public:
    ErrorReportBox(int number, const QString& description, const QString& procedure,
                   QWidget* parent = nullptr);
    QAbstractButton* retryButton() const { return retry_; }
    QAbstractButton* goOnButton() const { return goOn_; }
    QAbstractButton* leaveButton() const { return leave_; }
    // The answer of the button pressed (Anular when none was).
    int answer() const;

private:
    QAbstractButton* retry_;
    QAbstractButton* goOn_;
    QAbstractButton* leave_;
};
