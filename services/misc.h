#pragma once

#include <QString>
#include <QVariantList>

class QWidget;

// Shows the rows of a query in a sortable table window.
class SheetViewer {
public:
    static SheetViewer& instance();
    void ShowSheet(const QString& sql, const QString& connectionText, const QString& title,
                   const QVariantList& binds = {});

private:
    SheetViewer() = default;
};

// Prepares a screen's window: one without a title takes the program's.
class WindowTools {
public:
    static WindowTools& instance();
    void PrepareWindow(QWidget* screen);

private:
    WindowTools() = default;
};

// Keeps the folder the program runs from.
class FolderInfo {
public:
    static FolderInfo& instance();
    void SetFolder(const QString& folder) { folder_ = folder; }
    QString Folder() const { return folder_; }

private:
    FolderInfo() = default;
    QString folder_;
};

// Starts the report program with the report name and the session.
void LlamarReporte(const QString& report);
