#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class QWidget;

// How the sheet shows one column of the query (found by name, without regard
// to case): its heading, and its kind. A flag (0/1) reads "Sí" or "No"; an
// account code gives two columns, the code as stored (what an import reads)
// under the heading, and the code formatted by format beside it.
struct SheetColumn {
    enum class Kind { Text, Flag, Code };
    QString name;
    QString caption;
    Kind kind = Kind::Text;
    std::function<QString(const QString&)> format = {};
};

// Shows the rows of a query in a sortable table window. Columns not listed
// are headed by their name and shown as read.
class SheetViewer {
public:
    static SheetViewer& instance();
    void ShowSheet(const QString& sql, const QString& connectionText, const QString& title,
                   const QVariantList& binds = {}, const QList<SheetColumn>& columns = {});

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
